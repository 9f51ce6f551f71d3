#include "calibration/panel/CalibrationPanel.h"

#include "calibration/colorimeters/ColorimeterChoice.h"
#include "calibration/panel/CalibrationCompletion.h"
#include "calibration/panel/ColorCalibrationTab.h"
#include "calibration/panel/GammaReadingsModel.h"
#include "calibration/panel/PanelDrawer.h"
#include "calibration/records/CalibrationController.h"
#include "calibration/records/CalibrationRecord.h"
#include "calibration/runs/CalibrationExperiment.h"
#include "data/plot/DataGraphView.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/services/AppServices.h"
#include "model/services/DialogService.h"
#include "model/values/ValueStrings.h"
#include "widgets/ColourWell.h"
#include "widgets/ControlSync.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace tp {

using namespace calibration;

namespace {

constexpr const char* kPages[] = {"About", "Geometry", "Gamma", "Color"};
// The help anchor of each page, in the order above.
constexpr const char* kAnchors[] = {"calibration", "geometry", "gamma", "color"};

struct ScreenTypes {
    const char* device;
    QStringList (*types)();
};
QStringList twoScreenTypes()
{
    return {QStringLiteral("CRT"), QStringLiteral("LCD (TFT)")};
}
QStringList spyderScreenTypes()
{
    return {QStringLiteral("CRT"),           QStringLiteral("LCD (TFT)"),
            QStringLiteral("CCFL LCD"),      QStringLiteral("Wide-Gamut CCFL LCD"),
            QStringLiteral("White LED LCD"), QStringLiteral("Wide-Gamut RGB LED LCD"),
            QStringLiteral("CCFL2 LCD")};
}
QStringList crtOnly()
{
    return {QStringLiteral("CRT")};
}
constexpr ScreenTypes kScreenTypes[] = {
    {"Eye-One Display", &twoScreenTypes}, {"Eye-One Pro", &twoScreenTypes}, {"Eye-One Display 2", &twoScreenTypes},
    {"Spyder 2", &twoScreenTypes},        {"Spyder 3", &spyderScreenTypes}, {"Spyder 4", &spyderScreenTypes},
    {"ColorCal 2", &crtOnly},
};

constexpr const char* kMeasurementModes[] = {"Emission", "Ambient Light", "Ambient Light Scan", "Reflectance",
                                             "Reflectance Scan"};
constexpr const char* kChromaticModes[] = {"Achromatic", "RGB", "Mono Bits++", "Color Bits++",
                                           "Mono 9.6 bits Bit-Stealing", "Mono 10.8 bits Bit-Stealing",
                                           "2x2 Dithering", "4x4 Dithering", "8x8 Dithering"};

// The driver's device name of a source title of the colour page; empty for another title.
QString deviceNameOfTitle(const QString& title)
{
    if (title == QLatin1String("Eye-One") || title == QLatin1String("i1 Display 2") || title == QLatin1String("i1 Pro"))
        return QStringLiteral("Eye-One Display");
    if (title == QLatin1String("Spyder 2") || title == QLatin1String("Spyder 3") || title == QLatin1String("Spyder 4")
        || title == QLatin1String("ColorCal 2"))
        return title;
    return {};
}

bool isKnownDevice(const QString& name)
{
    for (const ScreenTypes& row : kScreenTypes)
        if (name == QLatin1String(row.device))
            return true;
    return false;
}

bool needsZeroCalibration(const QString& name)
{
    return name == QLatin1String("Spyder 4") || name == QLatin1String("ColorCal 2");
}

QPixmap calibrationImage(const QString& name)
{
    return QPixmap(paths::resource(QStringLiteral("images/designer/%1.tiff").arg(name)));
}

void selectTitle(QComboBox* popup, const QString& title)
{
    const QSignalBlocker blocker(popup);
    popup->setCurrentIndex(popup->findText(title));
}

void fillPopUp(QComboBox* popup, const QStringList& titles, const QString& selected)
{
    const QSignalBlocker blocker(popup);
    popup->clear();
    popup->addItems(titles);
    popup->setCurrentIndex(popup->findText(selected));
}

void setText(QLineEdit* field, const QString& text)
{
    if (field->text() != text) {
        const QSignalBlocker blocker(field);
        field->setText(text);
    }
}

}  // namespace

CalibrationPanel::CalibrationPanel(CalibrationController& manager, QWidget* parent)
    : QWidget(parent), manager(manager), colorModel(manager), geometryModel(manager),
      readings(new GammaReadingsModel(this)),
      fileOpener([](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })
{
    setWindowTitle(QStringLiteral("Calibration"));
    setObjectName(QStringLiteral("theWindow"));
    auto* outer = new QHBoxLayout(this);
    auto* main = new QVBoxLayout;
    outer->addLayout(main, 1);
    auto* drawers = new QVBoxLayout;
    outer->addLayout(drawers);

    buildChoosers();
    buildStatus();
    theTabView = new QTabWidget(this);
    theTabView->setObjectName(QStringLiteral("theTabView"));
    theTabView->addTab(buildAboutPage(), QStringLiteral("About"));
    theTabView->addTab(buildGeometryPage(), QStringLiteral("Geometry"));
    theTabView->addTab(buildGammaPage(), QStringLiteral("Gamma"));
    colorTabView = new ColorCalibrationTab(this);
    theTabView->addTab(colorTabView, QStringLiteral("Color"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Display:"), this));
    top->addWidget(calibratedResolutionPopUp, 1);
    top->addWidget(new QLabel(QStringLiteral("Calibration:"), this));
    top->addWidget(calibrationPopUpMenu, 1);
    top->addWidget(addCalibration);
    top->addWidget(removeCalibration);
    top->addWidget(lockButton);
    top->addWidget(closeCalibrationButton);
    main->addLayout(top);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Name:"), this));
    nameRow->addWidget(calibrationNameTextField, 1);
    nameRow->addWidget(discloseButton);
    main->addLayout(nameRow);
    main->addWidget(statusBox);
    main->addWidget(theTabView, 1);

    calibrationdeviceDrawer = new PanelDrawer(buildDeviceDrawer(), drawers, QStringLiteral("Colorimeter"), this);
    readingsDrawer = new PanelDrawer(buildReadingsView(), drawers, QStringLiteral("Gamma Readings"), this);
    connectColorPage();
    awakeFromNib();
}

CalibrationPanel::~CalibrationPanel() = default;

void CalibrationPanel::buildChoosers()
{
    calibratedResolutionPopUp = new QComboBox(this);
    calibratedResolutionPopUp->setObjectName(QStringLiteral("calibratedResolutionPopUp"));
    calibratedResolutionPopUp->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    calibratedResolutionPopUp->setMinimumContentsLength(20);
    calibrationPopUpMenu = new QComboBox(this);
    calibrationPopUpMenu->setObjectName(QStringLiteral("calibrationPopUpMenu"));
    calibrationPopUpMenu->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    calibrationPopUpMenu->setMinimumContentsLength(8);
    calibrationNameTextField = new QLineEdit(this);
    calibrationNameTextField->setObjectName(QStringLiteral("calibrationNameTextField"));
    addCalibration = new QPushButton(QStringLiteral("+"), this);
    addCalibration->setObjectName(QStringLiteral("addCalibration"));
    addCalibration->setToolTip(QStringLiteral("Add a calibration (with Control: duplicate the current one)"));
    removeCalibration = new QPushButton(QStringLiteral("−"), this);
    removeCalibration->setObjectName(QStringLiteral("removeCalibration"));
    for (QPushButton* small : {addCalibration, removeCalibration})
        small->setMaximumWidth(32);
    lockButton = new QPushButton(QStringLiteral("Lock"), this);
    lockButton->setObjectName(QStringLiteral("lockButton"));
    lockButton->setCheckable(true);
    closeCalibrationButton = new QPushButton(QStringLiteral("Close"), this);
    closeCalibrationButton->setObjectName(QStringLiteral("closeCalibrationButton"));
    discloseButton = new QPushButton(QStringLiteral("Colorimeter"), this);
    discloseButton->setObjectName(QStringLiteral("discloseButton"));
    discloseButton->setCheckable(true);
    discloseButton->setChecked(true);

    connect(calibratedResolutionPopUp, &QComboBox::textActivated, this,
            [this](const QString& title) { manager.setDisplayResolutionWithSelection(title); });
    connect(calibrationPopUpMenu, &QComboBox::textActivated, this,
            [this](const QString& title) { manager.setCalibrationNameWithSelection(title); });
    connect(calibrationNameTextField, &QLineEdit::editingFinished, this,
            [this] { manager.renameCalibration(calibrationNameTextField->text()); });
    connect(addCalibration, &QPushButton::clicked, this, [this] {
        const bool control = QApplication::keyboardModifiers() & Qt::ControlModifier;
        manager.addremoveCalibration(CalibrationController::ListButton::Add, control);
    });
    connect(removeCalibration, &QPushButton::clicked, this,
            [this] { manager.addremoveCalibration(CalibrationController::ListButton::Remove); });
    connect(lockButton, &QPushButton::clicked, this, [this](bool on) {
        manager.lockunlockCalibration(on);
        applyLocking();
    });
    connect(closeCalibrationButton, &QPushButton::clicked, this, &CalibrationPanel::closeRequested);
    connect(discloseButton, &QPushButton::clicked, this, [this](bool on) {
        if (on)
            calibrationdeviceDrawer->close();
        else
            calibrationdeviceDrawer->open();
    });
}

void CalibrationPanel::buildStatus()
{
    statusBox = new QGroupBox(QStringLiteral("Status"), this);
    auto* grid = new QGridLayout(statusBox);
    calibrationLevelIndicator = new QProgressBar(statusBox);
    calibrationLevelIndicator->setObjectName(QStringLiteral("calibrationLevelIndicator"));
    calibrationLevelIndicator->setRange(0, 100);
    calibrationLevelIndicator->setTextVisible(false);
    calibrationCompletion = new QLabel(statusBox);
    calibrationCompletion->setObjectName(QStringLiteral("calibrationCompletion"));
    grid->addWidget(calibrationLevelIndicator, 0, 0, 1, 2);
    grid->addWidget(calibrationCompletion, 0, 2, 1, 4);
    const auto part = [this, grid](int row, const char* imageName, const char* buttonName, QLabel*& image,
                                   QPushButton*& button) {
        image = new QLabel(statusBox);
        image->setObjectName(QLatin1String(imageName));
        image->setFixedSize(20, 20);
        image->setScaledContents(true);
        button = new QPushButton(statusBox);
        button->setObjectName(QLatin1String(buttonName));
        button->setCheckable(true);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; }"));
        grid->addWidget(image, row, 0);
        grid->addWidget(button, row, 1, 1, 5);
        connect(button, &QPushButton::clicked, this, [this, button] { reviseCalibration(button); });
    };
    part(1, "calibrationGeometryStatus", "geometryCompleted", calibrationGeometryStatus, geometryCompleted);
    part(2, "calibrationGammaStatus", "gammaCompleted", calibrationGammaStatus, gammaCompleted);
    part(4, "calibrationColorStatus", "colorCompleted", calibrationColorStatus, colorCompleted);
    constexpr const char* stepNames[] = {"gammaCompleted_MeasuredW", "gammaCompleted_MeasuredR",
                                         "gammaCompleted_MeasuredG", "gammaCompleted_MeasuredB",
                                         "gammaCompleted_CheckedW",  "gammaCompleted_CheckedR",
                                         "gammaCompleted_CheckedG",  "gammaCompleted_CheckedB"};
    constexpr const char* stepTitles[] = {"W measured", "R measured", "G measured", "B measured",
                                          "W checked",  "R checked",  "G checked",  "B checked"};
    auto* steps = new QGridLayout;
    for (int step = 0; step < 8; ++step) {
        auto* box = new QCheckBox(QLatin1String(stepTitles[step]), statusBox);
        box->setObjectName(QLatin1String(stepNames[step]));
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        gammaSubSteps[size_t(step)] = box;
        steps->addWidget(box, step / 4, step % 4);
    }
    grid->addLayout(steps, 3, 1, 1, 5);
    displayNameLabel = new QLabel(statusBox);
    displayNameLabel->setObjectName(QStringLiteral("displayNameLabel"));
    displayNameLabel->setWordWrap(true);
    grid->addWidget(new QLabel(QStringLiteral("Display:"), statusBox), 5, 0);
    grid->addWidget(displayNameLabel, 5, 1, 1, 5);
}

QWidget* CalibrationPanel::buildAboutPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* text = new QLabel(QStringLiteral("A calibration describes one display in one mode: its pixel size "
                                           "(Geometry), how its luminance grows with the gun levels (Gamma) "
                                           "and the colours of its primaries (Color). Runs take the "
                                           "calibration chosen for their display."),
                            page);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton(QStringLiteral("Help"), page);
    help->setObjectName(QStringLiteral("helpButton"));
    auto* next = new QPushButton(QStringLiteral("Next"), page);
    next->setObjectName(QStringLiteral("nextButton"));
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(next);
    layout->addLayout(buttons);
    connect(help, &QPushButton::clicked, this, &CalibrationPanel::localhelp);
    connect(next, &QPushButton::clicked, this, &CalibrationPanel::nextCalibrationStage);
    return page;
}

QWidget* CalibrationPanel::buildGeometryPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    colorGeometryCal = new ColourWell(page);
    colorGeometryCal->setObjectName(QStringLiteral("colorGeometryCal"));
    backcolorGeometryCal = new ColourWell(page);
    backcolorGeometryCal->setObjectName(QStringLiteral("backcolorGeometryCal"));
    nbpixelsGeometryCal = new QLineEdit(page);
    nbpixelsGeometryCal->setObjectName(QStringLiteral("nbpixelsGeometryCal"));
    sizeGeometryCal = new QLineEdit(page);
    sizeGeometryCal->setObjectName(QStringLiteral("sizeGeometryCal"));
    unitGeometryCal = new QComboBox(page);
    unitGeometryCal->setObjectName(QStringLiteral("unitGeometryCal"));
    unitGeometryCal->addItems({QStringLiteral("cm"), QStringLiteral("in")});
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(sizeGeometryCal);
    sizeRow->addWidget(unitGeometryCal);
    form->addRow(QStringLiteral("Square colour:"), colorGeometryCal);
    form->addRow(QStringLiteral("Background colour:"), backcolorGeometryCal);
    form->addRow(QStringLiteral("Square side (pixels):"), nbpixelsGeometryCal);
    form->addRow(QStringLiteral("Measured side:"), sizeRow);
    layout->addLayout(form);
    layout->addStretch();
    auto* bottom = new QHBoxLayout;
    lastGeometrycalibrationDate = new QLabel(page);
    lastGeometrycalibrationDate->setObjectName(QStringLiteral("lastGeometrycalibrationDate"));
    doGeometryCal = new QPushButton(QStringLiteral("Calibrate"), page);
    doGeometryCal->setObjectName(QStringLiteral("doGeometryCal"));
    bottom->addWidget(lastGeometrycalibrationDate);
    bottom->addStretch();
    bottom->addWidget(doGeometryCal);
    layout->addLayout(bottom);

    GeometryPage& values = manager.pages().geometry;
    connect(colorGeometryCal, &ColourWell::colourChanged, this,
            [this, &values] { values.squareColor = setStringfromColor(colorGeometryCal->colour()); });
    connect(backcolorGeometryCal, &ColourWell::colourChanged, this,
            [this, &values] { values.backgroundColor = setStringfromColor(backcolorGeometryCal->colour()); });
    connect(nbpixelsGeometryCal, &QLineEdit::editingFinished, this,
            [this, &values] { values.squarePixelSize = nbpixelsGeometryCal->text(); });
    connect(sizeGeometryCal, &QLineEdit::editingFinished, this, &CalibrationPanel::updateSizeGeometry);
    connect(unitGeometryCal, &QComboBox::textActivated, this, &CalibrationPanel::changeMeasuredUnit);
    connect(doGeometryCal, &QPushButton::clicked, this, &CalibrationPanel::geometryCalibrate);
    return page;
}

QWidget* CalibrationPanel::buildGammaPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    measurementypeGammaCal = new QComboBox(page);
    measurementypeGammaCal->setObjectName(QStringLiteral("measurementypeGammaCal"));
    measurementypeGammaCal->addItem(QStringLiteral("Gamma"));
    measurementypeGammaCal->addItems(ColorPage::colorimeterTitles());
    gammaChromaticMode = new QComboBox(page);
    gammaChromaticMode->setObjectName(QStringLiteral("gammaChromaticMode"));
    for (const char* mode : kChromaticModes)
        gammaChromaticMode->addItem(QLatin1String(mode));
    form->addRow(QStringLiteral("Measurement:"), measurementypeGammaCal);
    form->addRow(QStringLiteral("Chromatic mode:"), gammaChromaticMode);
    layout->addLayout(form);
    layout->addStretch();
    openReadings = new QPushButton(QStringLiteral("Readings…"), page);
    openReadings->setObjectName(QStringLiteral("openGammaReadings"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(openReadings);
    layout->addLayout(bottom);

    GammaPage& values = manager.pages().gamma;
    connect(measurementypeGammaCal, &QComboBox::textActivated, this,
            [&values](const QString& title) { values.measurementType = title; });
    connect(gammaChromaticMode, &QComboBox::textActivated, this,
            [&values](const QString& title) { values.chromaticMode = title; });
    connect(openReadings, &QPushButton::clicked, this, &CalibrationPanel::openGammaReadingsDrawer);
    return page;
}

QWidget* CalibrationPanel::buildDeviceDrawer()
{
    auto* drawer = new QWidget(this);
    drawer->setObjectName(QStringLiteral("calibrationdeviceDrawer"));
    drawer->setMinimumWidth(260);
    auto* layout = new QVBoxLayout(drawer);
    calibrationdeviceImage = new QLabel(drawer);
    calibrationdeviceImage->setFixedSize(96, 96);
    calibrationdeviceImage->setScaledContents(true);
    layout->addWidget(calibrationdeviceImage, 0, Qt::AlignHCenter);
    auto* form = new QFormLayout;
    const auto field = [drawer, form](const char* name, const char* title) {
        auto* label = new QLabel(drawer);
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(true);
        form->addRow(QLatin1String(title), label);
        return label;
    };
    calibrationdeviceName = field("calibrationdeviceName", "Device:");
    calibrationdeviceManufacturer = field("calibrationdeviceManufacturer", "Maker:");
    calibrationdeviceType = field("calibrationdeviceType", "Type:");
    calibrationdeviceStatus = field("calibrationdeviceStatus", "Status:");
    calibrationdeviceURL = field("calibrationdeviceURL", "Web:");
    calibrationdeviceInfo = field("calibrationdeviceInfo", "Info:");
    layout->addLayout(form);
    calibrationdeviceBox = new QGroupBox(QStringLiteral("Options"), drawer);
    calibrationdeviceBox->setObjectName(QStringLiteral("calibrationdeviceBox"));
    auto* options = new QFormLayout(calibrationdeviceBox);
    EyeOneScreenType = new QComboBox(calibrationdeviceBox);
    EyeOneScreenType->setObjectName(QStringLiteral("EyeOneScreenType"));
    EyeOneMeasurementMode = new QComboBox(calibrationdeviceBox);
    EyeOneMeasurementMode->setObjectName(QStringLiteral("EyeOneMeasurementMode"));
    for (const char* mode : kMeasurementModes)
        EyeOneMeasurementMode->addItem(QLatin1String(mode));
    options->addRow(QStringLiteral("Screen:"), EyeOneScreenType);
    options->addRow(QStringLiteral("Mode:"), EyeOneMeasurementMode);
    layout->addWidget(calibrationdeviceBox);
    selfCalibrationButton = new QPushButton(QStringLiteral("Self-Calibrate"), drawer);
    selfCalibrationButton->setObjectName(QStringLiteral("selfCalibrationButton"));
    selfCalibrationButton->setEnabled(false);
    layout->addWidget(selfCalibrationButton);
    layout->addStretch();
    connect(EyeOneScreenType, &QComboBox::textActivated, this, &CalibrationPanel::setDisplayType);
    connect(selfCalibrationButton, &QPushButton::clicked, this, &CalibrationPanel::selfCalibrate);
    return drawer;
}

QWidget* CalibrationPanel::buildReadingsView()
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("gammaReadingsView"));
    view->setMinimumWidth(320);
    auto* layout = new QVBoxLayout(view);
    gammaReadingsTableview = new QTableView(view);
    gammaReadingsTableview->setObjectName(QStringLiteral("gammaReadingsTableview"));
    gammaReadingsTableview->setModel(readings);
    gammaReadingsTableview->setSelectionBehavior(QAbstractItemView::SelectColumns);
    gammaReadingsTableview->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(gammaReadingsTableview, 1);
    auto* buttons = new QHBoxLayout;
    auto* text = new QPushButton(QStringLiteral("Export…"), view);
    auto* excel = new QPushButton(QStringLiteral("Excel"), view);
    auto* numbers = new QPushButton(QStringLiteral("Numbers"), view);
    buttons->addWidget(text);
    buttons->addWidget(excel);
    buttons->addWidget(numbers);
    layout->addLayout(buttons);
    connect(text, &QPushButton::clicked, this, &CalibrationPanel::textfileDataSummary);
    connect(excel, &QPushButton::clicked, this, &CalibrationPanel::excelDataSummary);
    connect(numbers, &QPushButton::clicked, this, &CalibrationPanel::numbersDataSummary);
    return view;
}

void CalibrationPanel::connectColorPage()
{
    ColorCalibrationTab& tab = *colorTabView;
    const auto startWhenAsked = [this](bool start) {
        refresh();
        if (start)
            updateColorDeviceDrawer();
    };
    connect(tab.measurementypeColorCal, &QComboBox::textActivated, this, [this, startWhenAsked](const QString& type) {
        startWhenAsked(colorModel.changeMetrics(type));
        updateSPDGraph();
    });
    connect(tab.predefinedLXYforRGBWMatrix, &QComboBox::textActivated, this,
            [this, startWhenAsked](const QString& title) {
                colorModel.page().chromaticitySource = title;
                startWhenAsked(colorModel.setCustomLXYforRGBWMatrix(ColorPageModel::Sender::User));
            });
    connect(tab.cieDiagramPopup, &QComboBox::textActivated, this, [this, startWhenAsked](const QString& title) {
        colorModel.page().diagram = title;
        startWhenAsked(colorModel.setCustomLXYforRGBWMatrix(ColorPageModel::Sender::User));
    });
    for (int tag = 0; tag < 12; ++tag) {
        QLineEdit* cell = tab.LxyMatrix4x3[size_t(tag)];
        connect(cell, &QLineEdit::editingFinished, this, [this, cell, tag] {
            if (!colorModel.isChromaticityEditable() || cell->text() == colorModel.readLXYforRGBW().value(tag))
                return;
            colorModel.typeChromaticity(tag, cell->text());
            colorModel.updateChromaticityDiagram(ColorPageModel::Sender::User);
            refresh();
        });
    }
    for (int tag = 0; tag < 9; ++tag) {
        QLineEdit* cell = tab.colorMatrix3x3[size_t(tag)];
        connect(cell, &QLineEdit::editingFinished, this, [this, cell, tag] {
            QStringList cells = colorModel.readLMStoRGB();
            if (!colorModel.isConeMatrixEditable() || tag >= cells.size() || cells[tag] == cell->text())
                return;
            cells[tag] = cell->text();
            colorModel.writeLMStoRGB(cells);
            colorModel.updateColorCalibrationDate();
            refresh();
        });
    }
    connect(tab.predefinedLMStoRGBMatrix, &QComboBox::textActivated, this, [this](const QString& title) {
        colorModel.page().coneSource = title;
        colorModel.setCustomLMStoRGBMatrix(ColorPageModel::Sender::User);
        refresh();
        updateSPDGraph();
    });
    connect(tab.coneFundamentalsPopUpButton, &QComboBox::textActivated, this, [this](const QString& title) {
        colorModel.page().fundamentals = title;
        colorModel.changeConeFundamentals(ColorPageModel::Sender::User);
        refresh();
        updateSPDGraph();
    });
    connect(tab.phosphorsCheck, &QCheckBox::toggled, this, &CalibrationPanel::updateSPDGraph);
    connect(tab.conesCheck, &QCheckBox::toggled, this, &CalibrationPanel::updateSPDGraph);
    connect(tab.gunsColorCal, &QComboBox::textActivated, this,
            [this](const QString& title) { colorModel.changeColorGun(title); });
    connect(tab.backColorCal, &ColourWell::colourChanged, this,
            [this] { colorModel.page().backgroundColor = setStringfromColor(colorTabView->backColorCal->colour()); });
    connect(tab.nbpixelsColorCal, &QLineEdit::editingFinished, this,
            [this] { colorModel.page().squarePixelSize = colorTabView->nbpixelsColorCal->text(); });
    connect(tab.doColorCal, &QPushButton::clicked, this, &CalibrationPanel::colorCalibrate);
}

// ---- Awakening ----
void CalibrationPanel::awakeFromNib()
{
    // Without Bits# the ColorCAL II is offered on neither page.
    const bool bitsSharp = appServices().isBitsSharpEnabled();
    if (bitsSharp) {
        gammaChromaticMode->insertItem(6, QStringLiteral("Mono Bits#"));
        gammaChromaticMode->insertItem(7, QStringLiteral("Color Bits#"));
    } else {
        measurementypeGammaCal->removeItem(measurementypeGammaCal->findText(QStringLiteral("ColorCal 2")));
    }
    fillPopUp(colorTabView->predefinedLXYforRGBWMatrix, ColorPageModel::chromaticitySourceTitles(bitsSharp),
              colorModel.page().chromaticitySource);
    showCloseCalibrationButton(false);
    connect(&manager, &CalibrationController::panelChanged, this, &CalibrationPanel::onPanelChanged);
    connect(&manager, &CalibrationController::lockingChanged, this, &CalibrationPanel::applyLocking);
    onPanelChanged();
}

void CalibrationPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!manager.getCurrentCalibration())
        manager.syncWithDisplayResolution(false);
    refresh();
}

void CalibrationPanel::showCloseCalibrationButton(bool shown)
{
    closeCalibrationButton->setEnabled(shown);
    closeCalibrationButton->setVisible(shown);
}

// ---- Showing a record ----
void CalibrationPanel::onPanelChanged()
{
    if (refreshing)
        return;
    const std::optional<Dictionary> record = manager.getCurrentCalibration();
    const bool another = record.has_value() != shownRecord.has_value()
                         || (record && !record->isIdenticalTo(*shownRecord));
    if (another) {
        updateCalibrationGUIWith(record);
        return;
    }
    refresh();
}

void CalibrationPanel::updateCalibrationGUIWith(const std::optional<Dictionary>& record)
{
    shownRecord = record;
    bool startDevice = false;
    if (record && record->contains(QLatin1String(kColor)))
        startDevice = colorModel.updateColorCalibrationGUI(record->dictionaryValue(QLatin1String(kColor)));
    readings->initGammaReadingsTable(record);
    refresh();
    updateSPDGraph();
    if (startDevice)
        updateColorDeviceDrawer();
}

void CalibrationPanel::refresh()
{
    refreshing = true;
    const std::optional<Dictionary> record = manager.getCurrentCalibration();
    refreshChoosers();
    theTabView->setVisible(record.has_value());
    updateCompletionLevel(record);
    const QString identity = manager.choices().displayIdentity;
    displayNameLabel->setText(identity.isEmpty() ? QStringLiteral("undefined") : identity);
    refreshGeometry();
    refreshGamma();
    refreshColor();
    applyLocking();
    refreshing = false;
}

void CalibrationPanel::refreshChoosers()
{
    const CalibrationChoices& choices = manager.choices();
    {
        const QSignalBlocker blocker(calibratedResolutionPopUp);
        calibratedResolutionPopUp->clear();
        calibratedResolutionPopUp->addItems(choices.resolutions);
        calibratedResolutionPopUp->setCurrentIndex(choices.selectedResolution);
    }
    {
        const QSignalBlocker blocker(calibrationPopUpMenu);
        calibrationPopUpMenu->clear();
        for (const CalibrationItem& item : choices.names) {
            calibrationPopUpMenu->addItem(item.title);
            if (item.expired) {
                const int index = calibrationPopUpMenu->count() - 1;
                QFont bold = calibrationPopUpMenu->font();
                bold.setBold(true);
                calibrationPopUpMenu->setItemData(index, QColor(Qt::red), Qt::ForegroundRole);
                calibrationPopUpMenu->setItemData(index, bold, Qt::FontRole);
            }
        }
        calibrationPopUpMenu->setCurrentIndex(choices.selectedName);
    }
    setText(calibrationNameTextField, choices.nameField);
    calibrationNameTextField->setStyleSheet(choices.nameFieldExpired
                                                ? QStringLiteral("QLineEdit { color: white; background: #c0392b; }")
                                                : QString());
}

void CalibrationPanel::updateCompletionLevel(const std::optional<Dictionary>& record)
{
    const CompletionLevel completion = tp::updateCompletionLevel(
        record ? *record : Dictionary(), appServices().getNbDaysCalibrationWarning(), QDateTime::currentDateTimeUtc());
    const auto showPart = [](const PartStatus& part, QLabel* image, QPushButton* button) {
        image->setPixmap(calibrationImage(part.image));
        image->setToolTip(part.image);
        image->setProperty("imageName", part.image);
        button->setText(part.title);
        button->setChecked(part.state);
        button->setEnabled(part.enabled);
    };
    showPart(completion.geometry, calibrationGeometryStatus, geometryCompleted);
    showPart(completion.gamma, calibrationGammaStatus, gammaCompleted);
    showPart(completion.color, calibrationColorStatus, colorCompleted);
    for (size_t step = 0; step < gammaSubSteps.size(); ++step) {
        gammaSubSteps[step]->setChecked(completion.gammaSteps[step].on);
        gammaSubSteps[step]->setEnabled(completion.gammaSteps[step].enabled);
    }
    calibrationCompletion->setText(completion.text());
    calibrationLevelIndicator->setValue(completion.indicator());
}

void CalibrationPanel::reviseCalibration(QAbstractButton* sender)
{
    const char* page = sender == geometryCompleted ? "Geometry"
                       : sender == colorCompleted  ? "Color"
                       : sender == gammaCompleted  ? "Gamma"
                                                   : nullptr;
    if (page)
        for (int index = 0; index < theTabView->count(); ++index)
            if (theTabView->tabText(index) == QLatin1String(page))
                theTabView->setCurrentIndex(index);
    sender->setChecked(false);
}

void CalibrationPanel::nextCalibrationStage()
{
    theTabView->setCurrentIndex((theTabView->currentIndex() + 1) % theTabView->count());
}

void CalibrationPanel::localhelp()
{
    const QString shown = theTabView->tabText(theTabView->currentIndex());
    for (size_t page = 0; page < std::size(kPages); ++page)
        if (shown == QLatin1String(kPages[page]))
            Q_EMIT helpRequested(QLatin1String(kAnchors[page]), QLatin1String(helpPage));
}

void CalibrationPanel::markAsExpired(const QStringList& names)
{
    for (const QString& name : names) {
        calibrationPopUpMenu->addItem(name);
        calibrationPopUpMenu->setItemData(calibrationPopUpMenu->count() - 1, QColor(Qt::darkGreen), Qt::ForegroundRole);
    }
}

// ---- The device drawer ----
void CalibrationPanel::initCalibrationDeviceInfo(const Dictionary& info)
{
    selfCalibrationButton->setEnabled(false);
    const QString name = info.stringValue(QStringLiteral("DeviceName"));
    calibrationdeviceName->setText(name);
    calibrationdeviceManufacturer->setText(info.stringValue(QStringLiteral("DeviceManufacturer")));
    calibrationdeviceType->setText(info.stringValue(QStringLiteral("DeviceType")));
    const QString url = info.stringValue(QStringLiteral("DeviceURL"));
    setHyperlinkWithTextField(url, url, calibrationdeviceURL, Qt::AlignLeft);
    calibrationdeviceInfo->setText(info.stringValue(QStringLiteral("DeviceInfo")));
    calibrationdeviceImage->setPixmap(
        QPixmap(paths::resource(QStringLiteral("images/calibration/") + info.stringValue(QStringLiteral("DeviceImage")))));
    const bool connected = info.boolValue(QStringLiteral("DeviceStatus"));
    calibrationdeviceStatus->setText(connected ? QStringLiteral("connection Ok") : QStringLiteral("device not connected"));
    calibrationdeviceBox->setVisible(connected);
    calibrationdeviceDrawer->open();
    discloseButton->setChecked(false);
    manager.setCalibrationDeviceInfo(info);
    if (!connected)
        return;
    QStringList types;
    for (const ScreenTypes& row : kScreenTypes)
        if (name == QLatin1String(row.device))
            types = row.types();
    fillPopUp(EyeOneScreenType, types, QString());
    Colorimeter* driver = colorimeterNamed(name);
    if (!needsZeroCalibration(name) || !driver || !driver->needsCalibrate(1))
        return;
    selfCalibrationButton->setEnabled(driver->needsCalibrate(0) && !manager.isLocked());
    const int answer = dialogService().runAlert(
        QStringLiteral("A zero-calibration is required for this device when plugged in"),
        QStringLiteral("We recommend to perform this zero-calibration now. You may also do it at a later time by "
                       "clicking on the 'Self-Calibrate' button."),
        {QStringLiteral("Zero-Calibrate Now"), QStringLiteral("Later")});
    if (answer == 0)
        selfCalibrate();
}

void CalibrationPanel::initCalibrationDeviceOption()
{
    std::optional<Dictionary> info = manager.getCalibrationDeviceInfo();
    if (!info || !isKnownDevice(info->stringValue(QStringLiteral("DeviceName"))))
        return;
    info->setValue(QStringLiteral("DeviceOptions"),
                   Dictionary{{"ScreenType", EyeOneScreenType->currentText()},
                              {"MeasurementMode", EyeOneMeasurementMode->currentText()}});
}

void CalibrationPanel::updateColorDeviceDrawer()
{
    if (!isVisible())
        return;
    const QString title = colorModel.page().chromaticitySource;
    const QString deviceName = deviceNameOfTitle(title);
    Colorimeter* driver = deviceName.isEmpty() ? nullptr : colorimeterNamed(deviceName);
    if (!driver) {
        if (!title.isEmpty())
            appLog(QStringLiteral("Unsupported Colorimeter Device: %1").arg(title));
        calibrationdeviceDrawer->close();
        discloseButton->setChecked(true);
        return;
    }
    QPushButton* calibrate = colorTabView->doColorCal;
    if (!manager.isLocked())
        calibrate->setEnabled(false);
    initCalibrationDeviceInfo(driver->init());
    if (!manager.isLocked())
        calibrate->setEnabled(true);
    const std::optional<Dictionary> record = manager.getCurrentCalibration();
    const QString type = record ? record->stringValue(QLatin1String(kType)) : QString();
    if (!type.isEmpty())
        selectTitle(EyeOneScreenType, type);
    if (EyeOneScreenType->currentText().isEmpty() && EyeOneScreenType->count() > 0)
        EyeOneScreenType->setCurrentIndex(0);
}

void CalibrationPanel::setDisplayType()
{
    if (std::optional<Dictionary> record = manager.getCurrentCalibration())
        record->setValue(QLatin1String(kType), EyeOneScreenType->currentText());
}

void CalibrationPanel::selfCalibrate()
{
    const std::optional<Dictionary> info = manager.getCalibrationDeviceInfo();
    if (!info) {
        appLog(QStringLiteral("No calibrationDeviceInfo!"));
        return;
    }
    if (!needsZeroCalibration(info->stringValue(QStringLiteral("DeviceName"))))
        return;
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const std::optional<Dictionary> record = manager.getCurrentCalibration();
    manager.experimentController().SelfCalibration(
        *info, record ? *record : Dictionary(), black,
        "Cover the colorimeter so that no light can enter it, then press the ESC key",
        "You can now uncover the colorimeter. Press the ESC key to continue", true);
}

// ---- Geometry page ----
void CalibrationPanel::refreshGeometry()
{
    const GeometryPage& values = manager.pages().geometry;
    colorGeometryCal->setColour(getRGBAfromString(values.squareColor));
    backcolorGeometryCal->setColour(getRGBAfromString(values.backgroundColor));
    setText(nbpixelsGeometryCal, values.squarePixelSize);
    setText(sizeGeometryCal, values.squareUnitSize);
    selectTitle(unitGeometryCal, values.unit);
    const std::optional<Dictionary> record = manager.getCurrentCalibration();
    lastGeometrycalibrationDate->setText(GeometryPageModel::lastCalibrationLine(
        record ? record->dictionaryValue(QLatin1String(kGeometry)) : Dictionary(), QDateTime::currentDateTimeUtc()));
}

void CalibrationPanel::updateGeometryCalibration(Dictionary record)
{
    manager.pages().geometry.store(record);
}

void CalibrationPanel::updateGeometryCalibrationGUI(const Dictionary& geometry)
{
    manager.pages().geometry.show(geometry);
    refreshGeometry();
}

void CalibrationPanel::updateSizeGeometry()
{
    if (sizeGeometryCal->text() == manager.pages().geometry.squareUnitSize)
        return;
    geometryModel.updateSizeGeometry(sizeGeometryCal->text());
    refresh();
}

void CalibrationPanel::changeMeasuredUnit()
{
    manager.pages().geometry.squareUnitSize = sizeGeometryCal->text();
    geometryModel.changeMeasuredUnit(unitGeometryCal->currentText());
    refresh();
}

void CalibrationPanel::geometryCalibrate()
{
    std::optional<Dictionary> record = manager.getCurrentCalibration();
    if (!record)
        return;
    updateGeometryCalibration(*record);
    setFocus();
    const double pair[2] = {1.0, 1.0};
    runProgress([&] { manager.experimentController().GeometryCalibration(*record, pair, true); });
}

// ---- Gamma page ----
void CalibrationPanel::refreshGamma()
{
    const GammaPage& values = manager.pages().gamma;
    selectTitle(measurementypeGammaCal, values.measurementType);
    selectTitle(gammaChromaticMode,
                values.chromaticMode.isEmpty() ? appServices().getDefaultChromaticMode() : values.chromaticMode);
}

// ---- Colour page ----
void CalibrationPanel::refreshColor()
{
    ColorCalibrationTab& tab = *colorTabView;
    const ColorPage& values = colorModel.page();
    const bool radiometric = values.measurementType == QLatin1String(ColorPageModel::kRadiometric);
    selectTitle(tab.measurementypeColorCal, values.measurementType);
    tab.colorCalibrationBox->setCurrentWidget(radiometric ? tab.LMStoRGBView : tab.LxyforRGBView);
    selectTitle(tab.predefinedLXYforRGBWMatrix, values.chromaticitySource);
    selectTitle(tab.cieDiagramPopup, values.diagram);
    tab.cieDiagramLabel->setText(colorModel.diagramCaption());
    for (int row = 0; row < 3; ++row)
        tab.rowLabels[size_t(row)]->setText(colorModel.rowLabel(row));
    for (int tag = 0; tag < 12; ++tag) {
        setText(tab.LxyMatrix4x3[size_t(tag)], colorModel.shownChromaticity(tag));
        tab.LxyMatrix4x3[size_t(tag)]->setReadOnly(!colorModel.isChromaticityEditable());
    }
    fillPopUp(tab.predefinedLMStoRGBMatrix, colorModel.coneSourceTitles(), values.coneSource);
    fillPopUp(tab.coneFundamentalsPopUpButton, colorModel.fundamentalsTitles(), values.fundamentals);
    tab.spdfileName->setText(colorModel.spdfileName());
    for (int tag = 0; tag < 9; ++tag) {
        setText(tab.colorMatrix3x3[size_t(tag)], values.coneCells.value(tag));
        tab.colorMatrix3x3[size_t(tag)]->setReadOnly(!colorModel.isConeMatrixEditable());
    }
    tab.backColorCal->setColour(getRGBAfromString(values.backgroundColor));
    setText(tab.nbpixelsColorCal, values.squarePixelSize);
    selectTitle(tab.gunsColorCal, values.guns);
    if (tab.gunsColorCal->currentIndex() < 0) {
        const QSignalBlocker blocker(tab.gunsColorCal);
        tab.gunsColorCal->setCurrentIndex(0);
    }
    const std::optional<Dictionary> record = manager.getCurrentCalibration();
    tab.lastColorcalibrationDate->setText(GeometryPageModel::lastCalibrationLine(
        record ? record->dictionaryValue(QLatin1String(kColor)) : Dictionary(), QDateTime::currentDateTimeUtc()));
    if (!radiometric)
        chromaticityDiagram();
}

void CalibrationPanel::chromaticityDiagram()
{
    // Drawing the diagram touches every pixel: it is drawn again only when what it shows changed.
    const QString shown = colorModel.readLXYforRGBW().join(u' ') + colorModel.page().diagram;
    if (shown == drawnDiagram)
        return;
    drawnDiagram = shown;
    QLabel* view = colorTabView->ciediagramImageView;
    view->setPixmap(QPixmap::fromImage(colorModel.chromaticityDiagram(view->size())));
}

void CalibrationPanel::updateSPDGraph()
{
    DataGraphView* plot = colorTabView->spdGraphView;
    plot->resetData();
    const QList<Dictionary> sets =
        colorModel.spectraDataSets(colorTabView->conesCheck->isChecked(), colorTabView->phosphorsCheck->isChecked());
    if (colorModel.page().fundamentals != QLatin1String(ColorPageModel::kNoFundamentals)) {
        for (const Dictionary& set : sets)
            plot->addData(set);
        plot->setAxesAndLabelsWithXTitle(QStringLiteral("Wavelength (nm)"), QStringLiteral("Relative Energy"), 380.0,
                                         840.0, 0.0, 1.0, 3, 3, 0, 0);
    }
    plot->update();
}

void CalibrationPanel::colorCalibrate()
{
    std::optional<Dictionary> record = manager.getCurrentCalibration();
    if (!record)
        return;
    colorModel.updateColorCalibration(*record);
    setFocus();
    const double pair[2] = {1.0, 1.0};
    const ColorPage& values = colorModel.page();
    const QString source = values.chromaticitySource;
    if (values.measurementType != QLatin1String(ColorPageModel::kColorimetric)
        || !ColorPage::colorimeterTitles().contains(source)) {
        runProgress([&] { manager.experimentController().ColorCalibration(*record, pair, true, std::nullopt); });
        return;
    }
    const auto connected = [this] {
        const std::optional<Dictionary>& info = manager.getCalibrationDeviceInfo();
        return info && isKnownDevice(info->stringValue(QStringLiteral("DeviceName")))
               && info->boolValue(QStringLiteral("DeviceStatus"));
    };
    if (!connected())
        updateColorDeviceDrawer();
    if (!connected())
        return;
    std::optional<Dictionary> result;
    runProgress([&] {
        const QString deviceName = manager.getCalibrationDeviceInfo()->stringValue(QStringLiteral("DeviceName"));
        Colorimeter* driver = colorimeterNamed(deviceName);
        if (needsZeroCalibration(deviceName) && driver && driver->needsCalibrate(0))
            selfCalibrate();
        initCalibrationDeviceOption();
        result = manager.experimentController().ColorCalibration(*record, pair, true, manager.getCalibrationDeviceInfo());
        // The Eye-One has no stop.
        if (driver && deviceNameOfTitle(source) == source)
            driver->stop();
    });
    if (!colorModel.applyColorResult(result))
        updateColorDeviceDrawer();
    refresh();
}

void CalibrationPanel::runProgress(const std::function<void()>& run)
{
    dialogService().setProgressShown(true);
    run();
    dialogService().setProgressShown(false);
}

// ---- Gamma readings ----
void CalibrationPanel::openGammaReadingsDrawer()
{
    if (PanelDrawer::detachDrawers())
        readingsDrawer->open();
    else
        readingsDrawer->toggle();
    initGammaReadingsTable();
}

void CalibrationPanel::initGammaReadingsTable()
{
    readings->initGammaReadingsTable(manager.getCurrentCalibration());
}

bool CalibrationPanel::textfileDataSummary()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = dialogService().runSavePanel(documents, QStringLiteral("GammaReadings.txt"), QStringLiteral("txt"));
    return !path.isEmpty() && readings->textfileDataSummary(path);
}

QString CalibrationPanel::exportSpreadsheet(const char* fileName)
{
    const QString path = readings->spreadsheetDataSummary(fileName);
    if (!path.isEmpty() && !fileOpener(path))
        appLog(QStringLiteral("No application opened '%1'").arg(path));
    return path;
}

QString CalibrationPanel::excelDataSummary()
{
    return exportSpreadsheet(GammaReadingsModel::excelFileName);
}

QString CalibrationPanel::numbersDataSummary()
{
    return exportSpreadsheet(GammaReadingsModel::numbersFileName);
}

// ---- The lock ----
void CalibrationPanel::applyLocking()
{
    const bool open = !manager.isLocked();
    {
        const QSignalBlocker blocker(lockButton);
        lockButton->setChecked(!open);
        lockButton->setText(open ? QStringLiteral("Lock") : QStringLiteral("Unlock"));
    }
    for (QWidget* control : std::initializer_list<QWidget*>{
             calibrationNameTextField, addCalibration, removeCalibration, colorGeometryCal, backcolorGeometryCal,
             nbpixelsGeometryCal, sizeGeometryCal, unitGeometryCal, doGeometryCal, measurementypeGammaCal,
             gammaChromaticMode, colorTabView->measurementypeColorCal, colorTabView->predefinedLXYforRGBWMatrix,
             colorTabView->predefinedLMStoRGBMatrix, colorTabView->backColorCal, colorTabView->nbpixelsColorCal,
             colorTabView->gunsColorCal, colorTabView->doColorCal, EyeOneScreenType, EyeOneMeasurementMode})
        control->setEnabled(open);
    colorTabView->coneFundamentalsPopUpButton->setEnabled(open && colorModel.areSpectraControlsEnabled());
    for (QCheckBox* check : {colorTabView->phosphorsCheck, colorTabView->conesCheck})
        check->setEnabled(colorModel.areSpectraControlsEnabled());
    for (QLineEdit* cell : colorTabView->LxyMatrix4x3)
        cell->setEnabled(open);
    for (QLineEdit* cell : colorTabView->colorMatrix3x3)
        cell->setEnabled(open);
    if (!open)
        selfCalibrationButton->setEnabled(false);
}

}  // namespace tp
