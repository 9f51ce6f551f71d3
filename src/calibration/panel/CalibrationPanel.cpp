/*
 * Builds the calibration window, fills its controls from the manager and the page models, and
 * starts the geometry and colour measurements. A change signalled by the manager reaches
 * onPanelChanged(), which loads a different record into the models through
 * updateCalibrationGUIWith() or merely calls refresh(). refresh() then copies the models' values
 * into the form's rows and applies the lock last. Edits travel the other way: a handler reads the
 * form, hands the value to a model and calls refresh(). shownRecord remembers which record the
 * models were loaded from, and the refreshing flag keeps the panel from answering signals raised
 * by its own writes.
 */
#include "calibration/panel/CalibrationPanel.h"

#include "calibration/colorimeters/ColorimeterChoice_p.h"
#include "calibration/manager/CalibrationController.h"
#include "calibration/panel/CalibrationCompletion_p.h"
#include "calibration/panel/CalibrationPanel_p.h"
#include "calibration/panel/ColorCalibrationTab.h"
#include "calibration/panel/GammaCalibrationProcedure_p.h"
#include "calibration/panel/GammaCalibrationTab_p.h"
#include "calibration/panel/GammaPageModel.h"
#include "calibration/panel/GammaRunOnExperiment_p.h"
#include "calibration/panel/GammaReadingsModel.h"
#include "calibration/panel/PanelDrawer_p.h"
#include "calibration/records/CalibrationRecord.h"
#include "calibration/runs/CalibrationExperiment.h"
#include "data/plot/DataGraphView.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/services/AppServices.h"
#include "model/services/DialogService.h"
#include "model/values/ValueStrings.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/views/ScreenFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace tp {
namespace {

// These titles are compared with the tab texts, so a tab renamed in the constructor must be
// renamed here too, or localhelp() finds no match and emits nothing. The position pairs a title
// with its anchor: "Gamma" is entry 2 here, and so is "gamma" below.
constexpr const char* kPages[] = {"About", "Geometry", "Gamma", "Color"};
// The help anchor of each page, in the order above.
constexpr const char* kAnchors[] = {"calibration", "geometry", "gamma", "color"};

// The name comes without folder or extension. QPixmap gives a null pixmap for a file it cannot
// load, so a wrong name leaves the label blank instead of raising an error.
QPixmap calibrationImage(const QString& name)
{
    return QPixmap(paths::resource(QStringLiteral("images/designer/%1.tiff").arg(name)));
}

// Passed to the binder as the observer of the form's fields. Only the end of an edit is reported
// to the manager; single keystrokes are ignored, so a half-typed value does not count as a change
// of the list.
class EditsKeptByManager : public FormObserver {
public:
    explicit EditsKeptByManager(CalibrationController& manager) : manager(manager) {}
    void textFieldDidEndEditing(SheetForm&, const QString&) override { manager.noteListChange(); }
    void textFieldDidChange(SheetForm&, const QString&) override {}

private:
    CalibrationController& manager;
};

}  // namespace

// The manager is held by reference and must outlive the panel. The binder is given the form and
// the observer, so both are declared before it in the class: members are created in that order and
// destroyed in reverse, which lets the binder go first.
CalibrationPanel::CalibrationPanel(CalibrationController& manager, QWidget* parent)
    : QWidget(parent), manager(manager), form(std::make_unique<SheetForm>()),
      edits(std::make_unique<EditsKeptByManager>(manager)),
      binder(std::make_unique<SheetBinder>(*form, edits.get())), colorModel(manager), geometryModel(manager),
      readings(new GammaReadingsModel(this)), gammaModel(std::make_unique<GammaPageModel>(manager)),
      fileOpener([](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })
{
    setWindowTitle(QStringLiteral("Calibration"));
    setObjectName(QStringLiteral("theWindow"));
    auto* outer = new QHBoxLayout(this);
    auto* main = new QVBoxLayout;
    outer->addLayout(main, 1);
    auto* drawers = new QVBoxLayout;
    outer->addLayout(drawers);

    // The widget pointers have no initial value in the class. The choosers and the status box must
    // therefore be built before the layouts below place them.
    buildChoosers();
    buildStatus();
    theTabView = new QTabWidget(this);
    theTabView->setObjectName(QStringLiteral("theTabView"));
    // Each page scrolls only when the screen is too low for it, so that the panel fits a 768-line
    // screen and shows its pages whole on a larger one.
    const auto scrolled = [](QWidget* page) { return new ScrollingPage(page); };
    theTabView->addTab(scrolled(buildAboutPage()), QStringLiteral("About"));
    theTabView->addTab(scrolled(buildGeometryPage()), QStringLiteral("Geometry"));
    theTabView->addTab(scrolled(buildGammaPage()), QStringLiteral("Gamma"));
    // The callbacks capture the panel and reach refresh() and updateSPDGraph(), which both use
    // colorTabView. That pointer is set only when this constructor call returns, so the tab must
    // not call them while it is being built.
    colorTabView = new ColorCalibrationTab(*binder,
                                           {colorModel, [this] { refresh(); }, [this] { updateSPDGraph(); },
                                            [this] { updateColorDeviceDrawer(); }, [this] { colorCalibrate(); }},
                                           this);
    theTabView->addTab(scrolled(colorTabView), QStringLiteral("Color"));

    // The choosers and the name on one line, so that the pages keep the height of a laptop's screen.
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Display:"), this));
    top->addWidget(calibratedResolutionPopUp, 1);
    top->addWidget(new QLabel(QStringLiteral("Calibration:"), this));
    top->addWidget(calibrationPopUpMenu, 1);
    top->addWidget(addCalibration);
    top->addWidget(removeCalibration);
    top->addWidget(new QLabel(QStringLiteral("Name:"), this));
    top->addWidget(calibrationNameTextField, 1);
    top->addWidget(lockButton);
    top->addWidget(discloseButton);
    top->addWidget(closeCalibrationButton);
    main->addLayout(top);
    main->addWidget(statusBox);
    main->addWidget(theTabView, 1);

    calibrationdeviceDrawer = new PanelDrawer(buildDeviceDrawer(), drawers, QStringLiteral("Colorimeter"), this);
    readingsDrawer = new PanelDrawer(buildReadingsView(), drawers, QStringLiteral("Gamma Readings"), this);
    makeGammaProcedure();
    // The panel is also lent to modal windows (the set-up assistant's calibration step), where each
    // of its buttons would be a default that Return in a field presses: "+" would add a calibration
    // in place of the value typed. Return ends a field's editing and presses nothing.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // Comes after the pages, the drawers and the gamma procedure are built, because it ends with a
    // first showing of the record, which writes to controls on the pages and in the status box.
    awakeFromNib();
    form->refuseUndeclaredNames();
}

// Defined here, where the types held by unique_ptr are complete; the header only declares them
// forward, and deleting through such a pointer needs the full type.
CalibrationPanel::~CalibrationPanel() = default;

// ---- Awakening ----
void CalibrationPanel::awakeFromNib()
{
    // Without Bits# the ColorCAL II is offered on neither page.
    const bool bitsSharp = appServices().isBitsSharpEnabled();
    fillGammaPopUps(bitsSharp);
    panel::fillPopUp(*form, QStringLiteral("predefinedLXYforRGBWMatrix"),
                     ColorPageModel::chromaticitySourceTitles(bitsSharp), colorModel.page().chromaticitySource);
    showCloseCalibrationButton(false);
    connect(&manager, &CalibrationController::panelChanged, this, &CalibrationPanel::onPanelChanged);
    connect(&manager, &CalibrationController::lockingChanged, this, &CalibrationPanel::setCustomLocking);
    connect(&manager, &CalibrationController::calibrationNameSelected, this, &CalibrationPanel::checkBitStealing);
    // Called directly because no signal has arrived yet. If the manager already has a record, it
    // differs from the empty shownRecord and is loaded in full; if it has none, both are empty and
    // a plain refresh() follows.
    onPanelChanged();
}

void CalibrationPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    showCurrent();
}

void CalibrationPanel::showCurrent()
{
    // A calibration that is already current is kept; the display is consulted only when there is
    // none. Since showEvent() comes here each time the panel is shown, this test is what preserves
    // the user's choice when the window is hidden and shown again.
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
    // refresh() writes to many controls, and a panelChanged arriving meanwhile would start it
    // again from within. Such a signal is dropped, not queued.
    if (refreshing)
        return;
    const std::optional<Dictionary> record = manager.getCurrentCalibration();
    // The first test catches a record that appeared or vanished. The second runs only when both
    // sides agree, so if record has a value then shownRecord has one too and can be dereferenced.
    // Two empty values count as no change.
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
    // Remembered before anything else, so that a panelChanged raised by the loading below compares
    // equal and does not load the same record again.
    shownRecord = record;
    // The colour model only reports that a colorimeter should be started; the start itself waits
    // until the pages and the graph show the new record.
    bool startDevice = false;
    if (record && record->contains(QLatin1String(calibration::kColor)))
        startDevice = colorModel.updateColorCalibrationGUI(record->dictionaryValue(QLatin1String(calibration::kColor)));
    readings->initGammaReadingsTable(record);
    showGammaRecord(record);
    refresh();
    updateSPDGraph();
    if (startDevice)
        updateColorDeviceDrawer();
}

void CalibrationPanel::duplicateCalibration()
{
    // Locked, the panel adds nothing, as its add button is then disabled.
    if (!manager.isLocked())
        manager.addremoveCalibration(CalibrationController::ListButton::Add, true);
}

void CalibrationPanel::refresh()
{
    // Set for the whole rewriting of the controls and cleared before noteListChange(), so a signal
    // raised by that last call is handled normally. The lock is applied after the pages because it
    // reads states that belong to the gamma and colour models. Without a record the tabs are
    // hidden, but the rest is still filled from empty values.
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
    // The pages are shown again after every edit and measurement: what changed is kept within a
    // second (the list is written only when it differs from the file).
    manager.noteListChange();
}

// The pop-ups are emptied and refilled on each refresh, which loses their selection; it is set
// again from the indexes the manager keeps. Titles and indexes must therefore come from the same
// choices object.
void CalibrationPanel::refreshChoosers()
{
    const CalibrationChoices& choices = manager.choices();
    const QString resolutions = QStringLiteral("calibratedResolutionPopUp");
    form->removeAllItems(resolutions);
    for (const QString& resolution : choices.resolutions)
        form->addItem(resolutions, resolution);
    form->selectItemAtIndex(resolutions, choices.selectedResolution);
    // A display's title names its resolution, depth and rate: the chooser shows the longest whole.
    const QFontMetrics metrics(calibratedResolutionPopUp->font());
    int widest = 0;
    for (const QString& resolution : choices.resolutions)
        widest = std::max(widest, metrics.horizontalAdvance(resolution));
    // The style adds the frame and the arrow to the bare text width, so the longest title fits on
    // any platform's look. With no resolutions the text width is 0 and just the style's own
    // minimum remains.
    QStyleOptionComboBox option;
    option.initFrom(calibratedResolutionPopUp);
    calibratedResolutionPopUp->setMinimumWidth(
        calibratedResolutionPopUp->style()
            ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, metrics.height()), calibratedResolutionPopUp)
            .width());
    // An expired calibration's name is bold and red.
    const QString names = QStringLiteral("calibrationPopUpMenu");
    form->removeAllItems(names);
    for (const CalibrationItem& item : choices.names)
        form->addItem(names, item.title, item.expired ? ItemMark::BoldRed : ItemMark::Plain);
    form->selectItemAtIndex(names, choices.selectedName);
    form->setText(QStringLiteral("calibrationNameTextField"), choices.nameField);
    calibrationNameTextField->setStyleSheet(choices.nameFieldExpired
                                                ? QStringLiteral("QLineEdit { color: white; background: #c0392b; }")
                                                : QString());
}

void CalibrationPanel::updateCompletionLevel(const std::optional<Dictionary>& record)
{
    // The tp:: prefix is needed: this method has the same name as the free function and hides it.
    // A missing record is passed as an empty dictionary, so the status lights and boxes are still
    // set and do not keep those of the previous record.
    const CompletionLevel completion = tp::updateCompletionLevel(
        record ? *record : Dictionary(), appServices().getNbDaysCalibrationWarning(), QDateTime::currentDateTimeUtc());
    const auto showPart = [](const PartStatus& part, QLabel* image, QPushButton* button) {
        image->setPixmap(calibrationImage(part.image));
        image->setToolTip(part.image);
        // A pixmap does not remember which file it came from, so the name is kept as a property
        // from which the image shown can be told.
        image->setProperty("imageName", part.image);
        button->setText(part.title);
        button->setChecked(part.state);
        button->setEnabled(part.enabled);
    };
    showPart(completion.geometry, calibrationGeometryStatus, geometryCompleted);
    showPart(completion.gamma, calibrationGammaStatus, gammaCompleted);
    showPart(completion.color, calibrationColorStatus, colorCompleted);
    // Boxes and steps are paired by position, so the completion must supply at least as many steps
    // as the panel has boxes, which is eight.
    for (size_t step = 0; step < gammaSubSteps.size(); ++step) {
        gammaSubSteps[step]->setChecked(completion.gammaSteps[step].on);
        gammaSubSteps[step]->setEnabled(completion.gammaSteps[step].enabled);
    }
    calibrationCompletion->setText(completion.text());
    calibrationLevelIndicator->setValue(completion.indicator());
}

void CalibrationPanel::reviseCalibration(QAbstractButton* sender)
{
    // The page is found by its tab text and not by a fixed index, so the tabs can be reordered
    // freely. A sender that is none of the three buttons changes no page but is still unchecked
    // below.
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
    // The remainder wraps from the last page to the first: with four tabs, Color is index 3 and (3
    // + 1) % 4 gives 0, the About page. The constructor adds the tabs, so the count is not zero.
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
    // The names are appended after those already in the pop-up. They last until the next
    // refreshChoosers(), which empties it and fills it from the manager's list alone.
    for (const QString& name : names)
        form->addItem(QStringLiteral("calibrationPopUpMenu"), name, ItemMark::DarkGreen);
}

// ---- Geometry page ----
void CalibrationPanel::refreshGeometry()
{
    // The fields come from the manager's geometry page, not from the record; only the date line
    // reads the record, with an empty dictionary standing in when there is none.
    const GeometryPage& values = manager.pages().geometry;
    form->setText(QStringLiteral("colorGeometryCal"), values.squareColor);
    form->setText(QStringLiteral("backcolorGeometryCal"), values.backgroundColor);
    form->setText(QStringLiteral("nbpixelsGeometryCal"), values.squarePixelSize);
    form->setText(QStringLiteral("sizeGeometryCal"), values.squareUnitSize);
    form->selectItemWithTitle(QStringLiteral("unitGeometryCal"), values.unit);
    const std::optional<Dictionary> record = manager.getCurrentCalibration();
    form->setText(QStringLiteral("lastGeometrycalibrationDate"), GeometryPageModel::lastCalibrationLine(
        record ? record->dictionaryValue(QLatin1String(calibration::kGeometry)) : Dictionary(),
        QDateTime::currentDateTimeUtc()));
}

void CalibrationPanel::updateGeometryCalibration(Dictionary record)
{
    manager.pages().geometry.store(record);
}

void CalibrationPanel::updateGeometryCalibrationGUI(const Dictionary& geometry)
{
    // Only the geometry rows are rewritten. Unlike a full refresh(), this does not tell the
    // manager that the list may have changed.
    manager.pages().geometry.show(geometry);
    refreshGeometry();
}

void CalibrationPanel::updateSizeGeometry()
{
    const QString typed = form->text(QStringLiteral("sizeGeometryCal"));
    // A field can end its editing without having been altered, and such a visit must not count as
    // a new size. The comparison is between texts, so "10" and "10.0" are different entries.
    if (typed == manager.pages().geometry.squareUnitSize)
        return;
    geometryModel.updateSizeGeometry(typed);
    refresh();
}

void CalibrationPanel::changeMeasuredUnit()
{
    // The size on screen is stored before the unit changes, because refresh() writes the stored
    // size back into the field and would otherwise replace one that was typed but not yet taken
    // over.
    manager.pages().geometry.squareUnitSize = form->text(QStringLiteral("sizeGeometryCal"));
    geometryModel.changeMeasuredUnit(form->titleOfSelectedItem(QStringLiteral("unitGeometryCal")));
    refresh();
}

void CalibrationPanel::geometryCalibrate()
{
    std::optional<Dictionary> record = manager.getCurrentCalibration();
    if (!record)
        return;
    updateGeometryCalibration(*record);
    // Taking the keyboard focus ends the editing of the field that held it before the measurement
    // starts.
    setFocus();
    const double pair[2] = {1.0, 1.0};
    runProgress([&] { manager.experimentController().GeometryCalibration(*record, pair, true); });
}

// ---- Gamma page ----
// ---- Colour page ----
void CalibrationPanel::refreshColor()
{
    ColorCalibrationTab& tab = *colorTabView;
    const ColorPage& values = colorModel.page();
    // Any type other than radiometric shows the chromaticity view, so an unknown value still leads
    // to a usable page.
    const bool radiometric = values.measurementType == QLatin1String(ColorPageModel::kRadiometric);
    form->selectItemWithTitle(QStringLiteral("measurementypeColorCal"), values.measurementType);
    tab.colorCalibrationBox->setCurrentWidget(radiometric ? tab.LMStoRGBView : tab.LxyforRGBView);
    form->selectItemWithTitle(QStringLiteral("predefinedLXYforRGBWMatrix"), values.chromaticitySource);
    form->selectItemWithTitle(QStringLiteral("cieDiagramPopup"), values.diagram);
    form->setText(QStringLiteral("cieDiagramLabel"), colorModel.diagramCaption());
    for (int row = 0; row < 3; ++row)
        form->setText(tab.rowLabels[size_t(row)]->objectName(), colorModel.rowLabel(row));
    for (int tag = 0; tag < 12; ++tag) {
        form->setText(ColorCalibrationTab::chromaticityCell(tag), colorModel.shownChromaticity(tag));
        // Read-only follows the chosen source, while enabling follows the lock in applyLocking().
        // A cell accepts typing only when both allow it, so neither setting may stand in for the
        // other.
        tab.LxyMatrix4x3[size_t(tag)]->setReadOnly(!colorModel.isChromaticityEditable());
    }
    panel::fillPopUp(*form, QStringLiteral("predefinedLMStoRGBMatrix"), colorModel.coneSourceTitles(), values.coneSource);
    panel::fillPopUp(*form, QStringLiteral("coneFundamentalsPopUpButton"), colorModel.fundamentalsTitles(),
                     values.fundamentals);
    form->setText(QStringLiteral("spdfileName"), colorModel.spdfileName());
    for (int tag = 0; tag < 9; ++tag) {
        form->setText(ColorCalibrationTab::coneCell(tag), values.coneCells.value(tag));
        tab.colorMatrix3x3[size_t(tag)]->setReadOnly(!colorModel.isConeMatrixEditable());
    }
    form->setText(QStringLiteral("backColorCal"), values.backgroundColor);
    form->setText(QStringLiteral("nbpixelsColorCal"), values.squarePixelSize);
    // A gun title that the pop-up does not contain selects its first item. Only the control
    // changes; the value in the model stays as it was.
    if (!form->selectItemWithTitle(QStringLiteral("gunsColorCal"), values.guns))
        form->selectItemAtIndex(QStringLiteral("gunsColorCal"), 0);
    const std::optional<Dictionary> record = manager.getCurrentCalibration();
    form->setText(QStringLiteral("lastColorcalibrationDate"),
                  GeometryPageModel::lastCalibrationLine(
                      record ? record->dictionaryValue(QLatin1String(calibration::kColor)) : Dictionary(),
                      QDateTime::currentDateTimeUtc()));
    // The radiometric view hides the diagram, so it is not computed until the chromaticity view is
    // shown.
    if (!radiometric)
        chromaticityDiagram();
}

void CalibrationPanel::chromaticityDiagram()
{
    // Drawing the diagram touches every pixel: it is drawn again only when what it shows changed.
    const QString shown =
        colorModel.readLXYforRGBW().join(u' ') + colorModel.page().diagram + colorModel.page().chromaticitySource;
    // The key joins the chromaticities, the diagram's name and the source. Whatever else comes to
    // influence the drawing must be added to it, or the old picture stays.
    if (shown == drawnDiagram)
        return;
    drawnDiagram = shown;
    QLabel* view = colorTabView->ciediagramImageView;
    // The diagram is drawn a little larger than its view and shown whole, scaled down to it as an
    // image view shows a larger image: cut instead, it would lose its axis names and top labels.
    QImage diagram = colorModel.chromaticityDiagram(view->size());
    // The proportions are kept, so the tighter side decides: a 330 by 360 image in a 300 by 300
    // view is scaled by 300/360 to 275 by 300. A null image skips the scaling and clears the view.
    if (!diagram.isNull() && (diagram.width() > view->width() || diagram.height() > view->height()))
        diagram = diagram.scaled(view->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    view->setPixmap(QPixmap::fromImage(diagram));
}

void CalibrationPanel::updateSPDGraph()
{
    DataGraphView* plot = colorTabView->spdGraphView;
    plot->resetData();
    const QList<Dictionary> sets = colorModel.spectraDataSets(form->isChecked(QStringLiteral("conesCheck")),
                                                              form->isChecked(QStringLiteral("phosphorsCheck")));
    // The plot was emptied above, so with no fundamentals chosen it stays without curves and axes,
    // even when the phosphors box is checked.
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
    // A colorimeter is used only for a colorimetric measurement whose source is one of the
    // colorimeter titles. In the other cases, such as a radiometric page, the run gets no device
    // information and no instrument is started.
    if (values.measurementType != QLatin1String(ColorPageModel::kColorimetric)
        || !ColorPage::colorimeterTitles().contains(source)) {
        runProgress([&] { manager.experimentController().ColorCalibration(*record, pair, true, std::nullopt); });
        return;
    }
    // Asks the manager afresh at each call, so the second test sees what updateColorDeviceDrawer()
    // achieved. A device counts as connected when its information exists, its name is known and
    // its status is true.
    const auto connected = [this] {
        const std::optional<Dictionary>& info = manager.getCalibrationDeviceInfo();
        return info && panel::isKnownDevice(info->stringValue(QStringLiteral("DeviceName")))
               && info->boolValue(QStringLiteral("DeviceStatus"));
    };
    if (!connected())
        updateColorDeviceDrawer();
    // Still no instrument after the attempt to start one: the run is given up before the progress
    // indicator is shown.
    if (!connected())
        return;
    std::optional<Dictionary> result;
    runProgress([&] {
        const QString deviceName = manager.getCalibrationDeviceInfo()->stringValue(QStringLiteral("DeviceName"));
        Colorimeter* driver = colorimeterNamed(deviceName);
        // The driver may be null, so it is tested before it is asked whether it needs calibrating.
        // A zero calibration has to come before the options are set and the readings taken.
        if (panel::needsZeroCalibration(deviceName) && driver && driver->needsCalibrate(0))
            selfCalibrate();
        initCalibrationDeviceOption();
        result = manager.experimentController().ColorCalibration(*record, pair, true, manager.getCalibrationDeviceInfo());
        // The Eye-One has no stop.
        if (driver && panel::deviceNameOfTitle(source) == source)
            driver->stop();
    });
    // An empty or refused result sends the user back to the device drawer. The pages are shown
    // again in either case.
    if (!colorModel.applyColorResult(result))
        updateColorDeviceDrawer();
    refresh();
}

// The work runs to its end before this returns, which is why callers may pass lambdas that capture
// their local variables by reference.
void CalibrationPanel::runProgress(const std::function<void()>& run)
{
    dialogService().setProgressShown(true);
    run();
    dialogService().setProgressShown(false);
}

// ---- Gamma readings ----
void CalibrationPanel::openGammaReadingsDrawer()
{
    // Detached drawers are windows of their own, so asking again opens them and never closes them;
    // an attached drawer is toggled. The table is reloaded in both cases.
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
    // An empty path means that the save panel was cancelled. It becomes code 0, for which the
    // function below returns false without writing anything.
    return saveDataSummaryPanelDidEnd(path, path.isEmpty() ? 0 : 1);
}

bool CalibrationPanel::saveDataSummaryPanelDidEnd(const QString& path, int returnCode)
{
    return returnCode == 1 && readings->textfileDataSummary(path, selectedReadingColumns());
}

QList<int> CalibrationPanel::selectedReadingColumns() const
{
    QList<int> columns;
    // Qt reports a column here only when all its rows are selected, so a few selected cells give
    // an empty list, the same as no selection.
    for (const QModelIndex& column : gammaReadingsTableview->selectionModel()->selectedColumns())
        columns.append(column.column());
    return columns;
}

QString CalibrationPanel::exportSpreadsheet(const char* fileName)
{
    const QString path = readings->spreadsheetDataSummary(fileName, selectedReadingColumns());
    // An empty path means that nothing was written, so nothing is opened. When no application
    // takes the file, this is only logged and the path is still returned, because the export
    // itself succeeded.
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
void CalibrationPanel::setCustomLocking()
{
    // The gamma model renews its state before the lock is applied, since applyLocking() reads its
    // controls. This is skipped while locked or without a record.
    if (!manager.isLocked() && manager.getCurrentCalibration())
        gammaModel->changeGammaGun();
    applyLocking();
}

void CalibrationPanel::applyLocking()
{
    const bool open = !manager.isLocked();
    {
        // setChecked() emits toggled(); the blocker keeps this update of the display from being
        // taken for a press of the button.
        const QSignalBlocker blocker(lockButton);
        lockButton->setChecked(!open);
        lockButton->setText(open ? QStringLiteral("Lock") : QStringLiteral("Unlock"));
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{addCalibration, removeCalibration, doGeometryCal, colorTabView->doColorCal})
        control->setEnabled(open);
    for (const char* name :
         {"calibrationNameTextField", "colorGeometryCal", "backcolorGeometryCal", "nbpixelsGeometryCal", "sizeGeometryCal", "unitGeometryCal",
          "measurementypeGammaCal", "gammaChromaticMode", "measurementypeColorCal", "predefinedLXYforRGBWMatrix",
          "predefinedLMStoRGBMatrix", "backColorCal", "nbpixelsColorCal", "gunsColorCal", "EyeOneScreenType",
          "EyeOneMeasurementMode", "backcolorGammaCal", "nbpixelsGammaCal", "nbreadingsGammaCal", "gunsGammaCal"})
        form->setEnabled(QLatin1String(name), open);
    // Unlocked, the typed gamma and the measurements follow the measurement type.
    const GammaPageControls& gamma = gammaModel->controls();
    form->setEnabled(QStringLiteral("gammaValue"), open && gamma.gammaFieldEnabled);
    form->setEnabled(QStringLiteral("gammaValueStepper"), open && gamma.gammaFieldEnabled);
    form->setEnabled(QStringLiteral("doGammaCal"), open && gamma.doCalibrationEnabled);
    form->setEnabled(QStringLiteral("coneFundamentalsPopUpButton"), open && colorModel.areSpectraControlsEnabled());
    // The lock is left out on purpose for these two: they choose which curves are drawn and edit
    // nothing in the record.
    for (const char* check : {"phosphorsCheck", "conesCheck"})
        form->setEnabled(QLatin1String(check), colorModel.areSpectraControlsEnabled());
    for (int tag = 0; tag < 12; ++tag)
        form->setEnabled(ColorCalibrationTab::chromaticityCell(tag), open);
    for (int tag = 0; tag < 9; ++tag)
        form->setEnabled(ColorCalibrationTab::coneCell(tag), open);
    // The button is only ever switched off here. Unlocking does not switch it on again, as that
    // depends on the instrument and not on the lock.
    if (!open)
        selfCalibrationButton->setEnabled(false);
}

}  // namespace tp
