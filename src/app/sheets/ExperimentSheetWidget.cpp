#include "app/sheets/ExperimentSheetWidget.h"

#include "app/devices/InputOutputDataSource_p.h"
#include "app/devices/InputOutputTableModel_p.h"
#include "app/sheets/ExperimentParametersModel_p.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/sheets/SheetObservers_p.h"
#include "app/sheets/SheetsHost_p.h"
#include "data/SessionInformationDataSource.h"
#include "widgets/forms/SheetBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tp {

namespace {

using namespace experimenttab;

QLabel* warningMark(QWidget* parent)
{
    auto* mark = new QLabel(parent);
    const int side = parent->style()->pixelMetric(QStyle::PM_SmallIconSize);
    mark->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
    mark->setToolTip(QStringLiteral("These settings do not match this workstation"));
    return mark;
}

QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets, bool stretch = false)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    if (stretch)
        layout->addStretch();
    return holder;
}

}  // namespace

ExperimentSheetWidget::ExperimentSheetWidget(SheetsHost& designer, InputOutputDataSource* devices, QWidget* parent)
    : QDialog(parent),
      designer(designer),
      sheet(*designer.experimentSheet()),
      devices(devices),
      binder(new SheetBinder(sheet.form(), designer.sheetObservers(), this)),
      tabs(new QTabWidget(this)),
      lock(new QPushButton(QStringLiteral("Lock"), this)),
      parameters(new QTableView(this)),
      parametersModel(new ExperimentParametersModel(designer.getSessionInformationDataSource(), this))
{
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("experimentSheet"));
    PropertySheets& sheets = designer.propertySheets();

    tabs->setObjectName(QStringLiteral("experimentTabView"));
    struct Tab {
        const char* identifier;
        QWidget* page;
    };
    const Tab pages[] = {{"Authorship", makeAuthorshipTab()},
                         {"Display", makeDisplayTab()},
                         {"Control Settings", makeControlTab()},
                         {"Input/Output", makeIOTab()}};
    for (const Tab& tab : pages) {
        tab.page->setObjectName(QLatin1String(tab.identifier));
        tabs->addTab(tab.page, QLatin1String(tab.identifier));
    }
    binder->tabs(
        tabs,
        [&sheets](const QString& tab) {
            return sheets.shouldSelectTabViewItem(PropertySheets::TabView::Category, tab);
        },
        [&sheets](const QString& tab) { sheets.didSelectTabViewItem(PropertySheets::TabView::Category, tab); });

    auto* help = new QPushButton(QStringLiteral("?"), this);
    help->setObjectName(QStringLiteral("experimentHelpButton"));
    help->setToolTip(QStringLiteral("Help on this tab"));
    connect(help, &QPushButton::clicked, &lambdaScope, [this] {
        if (localhelp)
            localhelp(helpTag, sheet.form().selectedTab());
    });
    lock->setObjectName(QStringLiteral("lockingExperimentButton"));
    lock->setCheckable(true);
    connect(lock, &QPushButton::clicked, &lambdaScope, [this, &sheets](bool locked) {
        sheets.lockunlockProperties(locked);
        lock->setChecked(sheets.lockingStatus());
        lock->setText(sheets.lockingStatus() ? QStringLiteral("Unlock") : QStringLiteral("Lock"));
    });
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &ExperimentSheetWidget::reject);
    connect(ok, &QPushButton::clicked, &lambdaScope, [this, &sheets] {
        // Ends editing in the field that has the focus first, so that its observer runs.
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
        sheets.theSheetOK();
        accept();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addWidget(lock);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);
    resize(sizeHint().expandedTo(QSize(640, 520)));

    // Every text field and the parameter table edit with the variables menu.
    for (QLineEdit* field : findChildren<QLineEdit*>())
        designer.windowWillReturnFieldEditor(field);
    designer.windowWillReturnFieldEditor(parameters);
}

ExperimentSheetWidget::~ExperimentSheetWidget() = default;

void ExperimentSheetWidget::reject()
{
    PropertySheets& sheets = designer.propertySheets();
    if (sheets.currentPropertiesSheet() == QLatin1String("Experiment"))
        sheets.theSheetCancel();
    QDialog::reject();
}

void ExperimentSheetWidget::refresh()
{
    binder->refresh();
    parametersModel->reload();
    const bool locked = designer.propertySheets().lockingStatus();
    lock->setChecked(locked);
    lock->setText(locked ? QStringLiteral("Unlock") : QStringLiteral("Lock"));
}

QWidget* ExperimentSheetWidget::makeAuthorshipTab()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    const struct {
        const char* label;
        const char* control;
    } fields[] = {{"Author:", authorName},   {"Contact:", authorContact}, {"Affiliation:", authorAffiliation},
                  {"Title:", expTitle},      {"Version:", expVersion}};
    for (const auto& field : fields) {
        auto* edit = new QLineEdit(page);
        binder->lineEdit(edit, QLatin1String(field.control));
        form->addRow(QLatin1String(field.label), edit);
    }
    auto* id = new QLineEdit(page);
    id->setMaxLength(ExperimentSheet::expIDLength);
    id->setMaximumWidth(id->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWW")) + 16);
    binder->lineEdit(id, QLatin1String(expID));
    auto* modified = new QLabel(page);
    binder->label(modified, QLatin1String(expLastModified));
    form->addRow(QStringLiteral("Identifier:"),
                 row(page, {id, new QLabel(QStringLiteral("Last modified:"), page), modified}, true));
    auto* description = new QPlainTextEdit(page);
    binder->plainTextEdit(description, QLatin1String(expDescription));
    form->addRow(QStringLiteral("Description:"), description);
    return page;
}

QWidget* ExperimentSheetWidget::makeDisplayTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(makeDisplaySetup(page));
    layout->addWidget(makeViewingGeometry(page));
    layout->addWidget(makeColourAndRendering(page));
    layout->addStretch();
    return page;
}

QWidget* ExperimentSheetWidget::makeDisplaySetup(QWidget* page)
{
    using namespace displaytab;
    ExperimentDisplaySettings& display = sheet.displaySettings();
    auto* setup = new QGroupBox(QStringLiteral("Display and Calibration"), page);
    auto* grid = new QGridLayout(setup);
    const struct {
        const char* label;
        const char* popUp;
        const char* mark;
        ExperimentDisplaySettings::Sender sender;
    } popUps[] = {{"Display:", displays, displaysError, ExperimentDisplaySettings::Sender::Display},
                  {"Resolution:", resolutions, resolutionError, ExperimentDisplaySettings::Sender::Resolution},
                  {"Calibration:", calibrationName, calibrationError, ExperimentDisplaySettings::Sender::Calibration}};
    int line = 0;
    for (const auto& entry : popUps) {
        auto* box = new QComboBox(setup);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        const ExperimentDisplaySettings::Sender sender = entry.sender;
        binder->comboBox(box, QLatin1String(entry.popUp),
                         [&display, sender] { display.changeExperimentDisplaySettings(sender); });
        QLabel* mark = warningMark(setup);
        binder->shownOnly(mark, QLatin1String(entry.mark));
        grid->addWidget(new QLabel(QLatin1String(entry.label), setup), line, 0);
        grid->addWidget(box, line, 1);
        grid->addWidget(mark, line, 2);
        ++line;
    }
    auto* reset = new QPushButton(QStringLiteral("Use Display Preferences"), setup);
    binder->enabledOnly(reset, QLatin1String(calibrationReset));
    connect(reset, &QPushButton::clicked, &lambdaScope, [&display] { display.resetExperimentDisplaySettings(); });
    grid->addWidget(reset, line, 1, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(3, 1);
    return setup;
}

QWidget* ExperimentSheetWidget::makeViewingGeometry(QWidget* page)
{
    using namespace displaytab;
    auto* geometry = new QGroupBox(QStringLiteral("Viewing Geometry"), page);
    auto* geometryGrid = new QGridLayout(geometry);
    const struct {
        const char* label;
        const char* field;
        const char* unit;
    } fields[] = {{"Width:", displaytab::widthMM, "mm"}, {"Height:", displaytab::heightMM, "mm"},
                  {"Viewing distance:", viewingDistance, "mm"}, {"Field of view:", widthFOV, "deg (h)"},
                  {"", heightFOV, "deg (v)"},         {"Nyquist frequency:", nyquist, "cycles/deg"}};
    for (int i = 0; i < 6; ++i) {
        auto* edit = new QLineEdit(geometry);
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000.000000")) + 12);
        binder->lineEdit(edit, QLatin1String(fields[i].field));
        if (i < 2) {
            // The display's size comes from the chosen calibration's geometry (or the Display
            // preferences without one): it is shown here, not typed.
            edit->setReadOnly(true);
            edit->setFocusPolicy(Qt::NoFocus);
            edit->setFrame(false);
            edit->setToolTip(QStringLiteral("Measured by the geometry calibration of the chosen calibration "
                                            "(Calibration panel, Geometry tab), or the screen size of the Display "
                                            "preferences when it has none; it cannot be typed here."));
        }
        const int r = i % 3, c = (i / 3) * 3;
        geometryGrid->addWidget(new QLabel(QLatin1String(fields[i].label), geometry), r, c);
        geometryGrid->addWidget(edit, r, c + 1);
        geometryGrid->addWidget(new QLabel(QLatin1String(fields[i].unit), geometry), r, c + 2);
    }
    geometryGrid->setColumnStretch(6, 1);
    return geometry;
}

QWidget* ExperimentSheetWidget::makeColourAndRendering(QWidget* page)
{
    using namespace displaytab;
    ExperimentDisplaySettings& display = sheet.displaySettings();
    auto* modes = new QGroupBox(QStringLiteral("Colour and Rendering"), page);
    auto* modesForm = new QGridLayout(modes);
    auto* well = new QPushButton(modes);
    well->setFixedSize(48, 22);
    binder->colourWell(well, QLatin1String(backgroundColor), [&display] { display.backgroundColorChanged(); });
    auto* luminance = new QLabel(modes);
    binder->label(luminance, QLatin1String(backgroundLuminance));
    auto* chromatic = new QComboBox(modes);
    binder->comboBox(chromatic, QLatin1String(chromaticMode), [&display] { display.backgroundColorChanged(); });
    auto* renderingBox = new QComboBox(modes);
    binder->comboBox(renderingBox, QLatin1String(rendering));
    auto* cursor = new QCheckBox(QStringLiteral("Show the cursor"), modes);
    binder->checkBox(cursor, QLatin1String(cursorShown));
    auto* gpu = new QCheckBox(QStringLiteral("Compute on the GPU"), modes);
    binder->checkBox(gpu, QLatin1String(useGPU));
    modesForm->addWidget(new QLabel(QStringLiteral("Background:"), modes), 0, 0);
    modesForm->addWidget(
        row(modes, {well, new QLabel(QStringLiteral("Expected luminance (cd/m²):"), modes), luminance}, true), 0, 1, 1,
        3);
    modesForm->addWidget(new QLabel(QStringLiteral("Chromatic mode:"), modes), 1, 0);
    modesForm->addWidget(chromatic, 1, 1);
    modesForm->addWidget(new QLabel(QStringLiteral("Rendering:"), modes), 1, 2);
    modesForm->addWidget(renderingBox, 1, 3);
    modesForm->addWidget(row(modes, {cursor, gpu}, true), 2, 0, 1, 4);
    modesForm->setColumnStretch(4, 1);
    return modes;
}

QWidget* ExperimentSheetWidget::makeControlTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(makeFixationMarks(page));
    layout->addWidget(makeFeedbackSounds(page));
    layout->addWidget(makeNextTrial(page));
    layout->addWidget(makeParametersTable(page), 1);
    return page;
}

QWidget* ExperimentSheetWidget::makeFixationMarks(QWidget* page)
{
    auto* marks = new QGroupBox(QStringLiteral("Fixation"), page);
    auto* grid = new QGridLayout(marks);
    auto* x = new QLineEdit(marks);
    binder->lineEdit(x, QLatin1String(fixationXPos));
    auto* y = new QLineEdit(marks);
    binder->lineEdit(y, QLatin1String(fixationYPos));
    auto* font = new QPushButton(marks);
    binder->titleButton(font, QLatin1String(fixationFontButton), [this, font] {
        bool chosen = false;
        const QFont picked = QFontDialog::getFont(&chosen, sheet.fontButtonClicked(), font);
        if (chosen)
            sheet.changeFont(picked);
    });
    grid->addWidget(new QLabel(QStringLiteral("Position (deg) x:"), marks), 0, 0);
    grid->addWidget(x, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("y:"), marks), 0, 2);
    grid->addWidget(y, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Font:"), marks), 0, 4);
    grid->addWidget(font, 0, 5);
    const struct {
        const char* label;
        const char* mark;
        const char* colour;
    } kinds[] = {{"Fixation:", fixationMark, fixationColor},
                 {"Pre-fixation:", preFixationMark, preFixationColor},
                 {"Post-fixation:", postFixationMark, postFixationColor}};
    for (int i = 0; i < 3; ++i) {
        auto* mark = new QLineEdit(marks);
        binder->lineEdit(mark, QLatin1String(kinds[i].mark));
        auto* well = new QPushButton(marks);
        well->setFixedSize(48, 22);
        binder->colourWell(well, QLatin1String(kinds[i].colour));
        grid->addWidget(new QLabel(QLatin1String(kinds[i].label), marks), 1, i * 2);
        grid->addWidget(row(marks, {mark, well}), 1, i * 2 + 1);
    }
    return marks;
}

QWidget* ExperimentSheetWidget::makeFeedbackSounds(QWidget* page)
{
    auto* sounds = new QGroupBox(QStringLiteral("Feedback Sounds"), page);
    auto* soundGrid = new QGridLayout(sounds);
    const struct {
        const char* label;
        const char* popUp;
    } soundPopUps[] = {{"Correct:", sndCorrect}, {"Incorrect:", sndIncorrect}, {"Indicator:", sndIndicator}};
    for (int i = 0; i < 3; ++i) {
        auto* box = new QComboBox(sounds);
        binder->comboBox(box, QLatin1String(soundPopUps[i].popUp));
        auto* play = new QPushButton(QStringLiteral("Play"), sounds);
        const QString name = QLatin1String(soundPopUps[i].popUp);
        connect(play, &QPushButton::clicked, &lambdaScope, [this, name] { sheet.previewSound(name); });
        soundGrid->addWidget(new QLabel(QLatin1String(soundPopUps[i].label), sounds), 0, i * 2);
        soundGrid->addWidget(row(sounds, {box, play}), 0, i * 2 + 1);
    }
    return sounds;
}

QWidget* ExperimentSheetWidget::makeNextTrial(QWidget* page)
{
    auto* next = new QGroupBox(QStringLiteral("Next Trial"), page);
    auto* nextLayout = new QHBoxLayout(next);
    auto* trigger = new QComboBox(next);
    binder->comboBox(trigger, QLatin1String(nextTrialTrigger),
                     [this] { sheet.changeExperimentControlSettings(QLatin1String(nextTrialTrigger)); });
    auto* device = new QComboBox(next);
    binder->comboBox(device, QLatin1String(nextTrialDevice),
                     [this] { sheet.changeExperimentControlSettings(QLatin1String(nextTrialDevice)); });
    auto* input = new QComboBox(next);
    input->setEditable(true);
    input->setMinimumContentsLength(12);
    binder->comboBox(input, QLatin1String(nextTrialInput));
    nextLayout->addWidget(new QLabel(QStringLiteral("Trigger:"), next));
    nextLayout->addWidget(trigger);
    nextLayout->addWidget(device);
    nextLayout->addWidget(input);
    nextLayout->addStretch();
    return next;
}

QWidget* ExperimentSheetWidget::makeParametersTable(QWidget* page)
{
    auto* table = new QGroupBox(QStringLiteral("Experiment Parameters"), page);
    auto* tableLayout = new QGridLayout(table);
    parameters->setModel(parametersModel);
    parameters->setObjectName(QStringLiteral("experimentParametersTableView"));
    parameters->setSelectionBehavior(QAbstractItemView::SelectRows);
    parameters->setDragDropMode(QAbstractItemView::DragDrop);
    parameters->setDefaultDropAction(Qt::MoveAction);
    parameters->setDragDropOverwriteMode(false);
    parameters->horizontalHeader()->setStretchLastSection(true);
    parameters->verticalHeader()->hide();
    parameters->setMinimumHeight(90);
    auto* add = new QPushButton(QStringLiteral("+"), table);
    auto* remove = new QPushButton(QStringLiteral("−"), table);
    for (QPushButton* button : {add, remove})
        button->setFixedWidth(32);
    connect(add, &QPushButton::clicked, this, &ExperimentSheetWidget::addParameter);
    connect(remove, &QPushButton::clicked, this, &ExperimentSheetWidget::removeParameter);
    tableLayout->addWidget(parameters, 0, 0, 1, 3);
    tableLayout->addWidget(add, 1, 0);
    tableLayout->addWidget(remove, 1, 1);
    tableLayout->setColumnStretch(2, 1);
    return table;
}

QWidget* ExperimentSheetWidget::makeIOTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    if (!devices) {
        layout->addWidget(
            new QLabel(QStringLiteral("No response or trigger devices are known on this workstation."), page));
        layout->addStretch();
        return page;
    }
    auto* table = new QTableView(page);
    table->setObjectName(QStringLiteral("experimentIOTableView"));
    devicesModel = new InputOutputTableModel(*devices, this);
    table->setModel(devicesModel);
    table->setItemDelegate(new PopUpCellDelegate(table));
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    auto* add = new QPushButton(QStringLiteral("+"), page);
    auto* remove = new QPushButton(QStringLiteral("−"), page);
    for (QPushButton* button : {add, remove})
        button->setFixedWidth(32);
    add->setToolTip(QStringLiteral("Adds a device of the last type not yet listed; choose its type in the pop-up "
                                   "that opens"));
    // The new row takes the last type still free; its pop-up opens so that the type wanted is
    // chosen at once.
    connect(add, &QPushButton::clicked, &lambdaScope, [this, table] {
        const int before = devices->numberOfRows();
        devices->addExpResponse();
        if (devices->numberOfRows() == before)
            return;
        const QModelIndex type = devicesModel->index(before, InputOutputTableModel::typeColumn);
        table->setFocus();
        table->setCurrentIndex(type);
        table->edit(type);
    });
    connect(remove, &QPushButton::clicked, &lambdaScope, [this, table] {
        devices->selectRow(table->currentIndex().row());
        devices->removeExpResponse();
    });
    layout->addWidget(table, 1);
    layout->addWidget(row(page, {add, remove}, true));
    return page;
}

void ExperimentSheetWidget::addParameter()
{
    parameters->setFocus();
    const int added = designer.getSessionInformationDataSource().addSubjectParameter();
    parametersModel->reload();
    parameters->selectRow(added);
    parameters->edit(parametersModel->index(added, 0));
}

void ExperimentSheetWidget::removeParameter()
{
    parameters->setFocus();
    designer.getSessionInformationDataSource().removeSubjectParameter(parameters->currentIndex().row());
    parametersModel->reload();
}

}  // namespace tp
