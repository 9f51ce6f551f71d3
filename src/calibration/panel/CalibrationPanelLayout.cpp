/*
 * Builds the widgets of the calibration panel and wires them to the controller. Editable controls
 * are mostly made through FormRows on the shared binder, so a control's value lives in the form
 * under the control's name; a callback reads it there by the same name and hands it to the
 * controller, the geometry page's values or a method of the panel. Plain buttons are connected
 * directly. Widgets needed after building are kept in members. The two gamma pop-ups get no titles
 * when they are made: fillGammaPopUps supplies them by name, with or without the Bits# entries.
 */
#include "calibration/panel/CalibrationPanel.h"

#include "calibration/manager/CalibrationController.h"
#include "calibration/panel/CalibrationPanel_p.h"
#include "calibration/panel/ColorCalibrationTab.h"
#include "calibration/panel/GammaCalibrationTab_p.h"
#include "calibration/panel/GammaReadingsModel.h"
#include "calibration/panel/PanelDrawer_p.h"
#include "data/plot/DataGraphView.h"
#include "model/services/AppServices.h"
#include "model/values/ValueStrings.h"
#include "widgets/controls/ColourWell.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

// The panel's controls and their connections: the choosers, the status, the pages and the
// readings drawer.

namespace tp {

namespace {

// The order matters: fillGammaPopUps inserts the Bits# modes by index, between the bit-stealing
// modes (4 and 5) and the dithering ones (from 6). An entry added before "2x2 Dithering" shifts
// that place and the indices there must follow.
constexpr const char* kChromaticModes[] = {"Achromatic", "RGB", "Mono Bits++", "Color Bits++",
                                           "Mono 9.6 bits Bit-Stealing", "Mono 10.8 bits Bit-Stealing",
                                           "2x2 Dithering", "4x4 Dithering", "8x8 Dithering"};

}  // namespace

namespace panel {

// Ties the well to the form both ways: the function given to binder.custom paints the well from
// the control's text, and colourChanged writes the well's colour back as text. The row keeps the
// name as a bare pointer and uses it long after this call, so it must be a string literal or live
// as long as the well.
FormRow colourWellRow(SheetBinder& binder, const char* label, const char* name, std::function<void()> changed, int width)
{
    return {.label = label, .kind = FieldKind::Custom, .custom = [&binder, name, changed, width](QWidget* parent) {
                auto* well = new ColourWell(parent);
                // A width of 0, the default, leaves the well at its own size.
                if (width > 0)
                    well->setFixedWidth(width);
                binder.custom(well, QLatin1String(name),
                              [well](const FormControl& control) { well->setColour(getRGBAfromString(control.text)); });
                // A colour shown again in the well is stored as the well gives it back.
                QObject::connect(well, &ColourWell::colourChanged, &binder, [&binder, well, name, changed] {
                    // The text is stored before changed runs, because the callbacks read the
                    // colour back from the form and not from the well.
                    binder.formModel().control(QLatin1String(name)).text = setStringfromColor(well->colour());
                    // An empty std::function throws when called, so a row made without a callback
                    // only stores its colour.
                    if (changed)
                        changed();
                });
                return well;
            }};
}

// The text flows one way, from the form to the label, so there is no callback to give. As in
// colourWellRow, the name is kept as a pointer and must outlive the row.
FormRow labelRow(SheetBinder& binder, const char* label, const char* name, bool wordWrap)
{
    return {.label = label, .kind = FieldKind::Custom, .custom = [&binder, name, wordWrap](QWidget* parent) {
                auto* shown = new QLabel(parent);
                shown->setWordWrap(wordWrap);
                binder.label(shown, QLatin1String(name));
                return shown;
            }};
}

void fillPopUp(SheetForm& form, const QString& name, const QStringList& titles, const QString& selected)
{
    // The comparison covers order as well as content: the same titles in another order are a new
    // list and the items are rebuilt. An equal list skips the removal and adding.
    if (form.items(name) != titles) {
        form.removeAllItems(name);
        for (const QString& title : titles)
            form.addItem(name, title);
    }
    // Runs in both cases, so a pop-up whose titles did not change still takes the selection given
    // here.
    form.selectItemWithTitle(name, selected);
}

}  // namespace panel

// Makes the controls of the panel's head as children of the panel, without placing them in a
// layout. The pop-ups get no titles here. The drawer's button acts on calibrationdeviceDrawer,
// which is looked up at the click and so must exist by then, not yet when this runs.
void CalibrationPanel::buildChoosers()
{
    // A chooser as wide as its least characters; the title chosen goes to the controller.
    // The action holds the controller and the form, not the panel: GCC 12 gets a panel pointer wrong
    // when a lambda nested in another captures it beside a pointer to a member (the sanitized build
    // found the panel's pointer pointing at no panel there).
    using Choose = void (CalibrationController::*)(const QString&);
    CalibrationController* controller = &manager;
    SheetForm* values = form.get();
    // One maker serves both pop-ups, which differ in name, width and the controller's method. The
    // panel pointer is used only while the pop-up is being made; what is kept for later is in the
    // inner lambda.
    const auto chooser = [this, controller, values](const char* name, int characters, Choose choose) {
        // Reads the title at the moment of the change and calls the controller's method through
        // the member pointer. The name is captured as a pointer, so callers pass literals.
        const auto chosen = [controller, values, name, choose] {
            (controller->*choose)(values->titleOfSelectedItem(QLatin1String(name)));
        };
        auto* popUp = qobject_cast<QComboBox*>(FormRows(*binder).make(
            this, {.name = name, .kind = FieldKind::PopUp, .width = characters, .changed = chosen}));
        // With this policy the size hint follows the minimum number of characters and not the
        // longest title, so a long resolution or calibration name cannot widen the panel.
        popUp->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return popUp;
    };
    calibratedResolutionPopUp =
        chooser("calibratedResolutionPopUp", 20, &CalibrationController::setDisplayResolutionWithSelection);
    calibrationPopUpMenu = chooser("calibrationPopUpMenu", 8, &CalibrationController::setCalibrationNameWithSelection);
    // The new name is taken from the form, where the binder keeps the field's text, and goes
    // straight to the controller.
    calibrationNameTextField = qobject_cast<QLineEdit*>(
        FormRows(*binder).make(this, {.name = "calibrationNameTextField", .changed = [this] {
                                          manager.renameCalibration(form->text(QStringLiteral("calibrationNameTextField")));
                                      }}));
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
    // Checked stands for a closed drawer: the handler below closes it when the button becomes
    // checked and opens it when it becomes unchecked. The button therefore starts checked. Setting
    // that here runs nothing, since setChecked does not emit clicked.
    discloseButton = new QPushButton(QStringLiteral("Colorimeter"), this);
    discloseButton->setObjectName(QStringLiteral("discloseButton"));
    discloseButton->setCheckable(true);
    discloseButton->setChecked(true);

    // lambdaScope is the context object of the lambda connections: Qt drops them when it is
    // destroyed, so a lambda holding the panel's pointer is not called after that. Connections to
    // the panel's own methods use the panel itself.
    connect(addCalibration, &QPushButton::clicked, &lambdaScope, [this] {
        // The clicked signal does not tell which keys are held, so the modifiers are asked for at
        // the moment of the click. On macOS Qt reports the Command key as ControlModifier by
        // default.
        const bool control = QApplication::keyboardModifiers() & Qt::ControlModifier;
        manager.addremoveCalibration(CalibrationController::ListButton::Add, control);
    });
    connect(removeCalibration, &QPushButton::clicked, &lambdaScope,
            [this] { manager.addremoveCalibration(CalibrationController::ListButton::Remove); });
    // Ctrl+D duplicates here as it does in the designer's outline.
    auto* duplicate = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this, nullptr, nullptr,
                                    Qt::WidgetWithChildrenShortcut);
    // The shortcut answers only while the focus is in the panel or one of its children, so the
    // same keys stay free for other parts of the window.
    connect(duplicate, &QShortcut::activated, this, &CalibrationPanel::duplicateCalibration);
    // The clicked signal carries the state after the toggle, so on is true when the button has
    // just gone down. The controller gets the new state before applyLocking runs; the reverse
    // order would apply the locking ahead of the change.
    connect(lockButton, &QPushButton::clicked, &lambdaScope, [this](bool on) {
        manager.lockunlockCalibration(on);
        applyLocking();
    });
    connect(closeCalibrationButton, &QPushButton::clicked, this, &CalibrationPanel::closeRequested);
    connect(discloseButton, &QPushButton::clicked, &lambdaScope, [this](bool on) {
        if (on)
            calibrationdeviceDrawer->close();
        else
            calibrationdeviceDrawer->open();
    });
}

// Lays the status out on a grid of six columns. Row 0 holds the progress bar (columns 0 and 1),
// the completion text (2) and the display's name (3 to 5); rows 1 to 3 hold geometry, gamma and
// colour, each with its image in column 0 and its button from column 1.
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
    grid->addWidget(calibrationCompletion, 0, 2);
    // The image and button arguments are references to the panel's pointer members, so the helper
    // fills the members themselves.
    const auto part = [this, grid](int row, int span, const char* imageName, const char* buttonName, QLabel*& image,
                                   QPushButton*& button) {
        image = new QLabel(statusBox);
        image->setObjectName(QLatin1String(imageName));
        image->setFixedSize(20, 20);
        image->setScaledContents(true);
        button = new QPushButton(statusBox);
        button->setObjectName(QLatin1String(buttonName));
        // Being checkable, the button has already toggled when reviseCalibration is called; code
        // there sees the state after the click.
        button->setCheckable(true);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; }"));
        grid->addWidget(image, row, 0);
        grid->addWidget(button, row, 1, 1, span);
        // The capture copies the pointer as it is now, so this must stay after the button is
        // created. Passing the button lets one method serve the three parts.
        connect(button, &QPushButton::clicked, &lambdaScope, [this, button] { reviseCalibration(button); });
    };
    part(1, 5, "calibrationGeometryStatus", "geometryCompleted", calibrationGeometryStatus, geometryCompleted);
    // The gamma button spans one column where the others span five, which leaves columns 2 to 5 of
    // its row for the sub-steps added below.
    part(2, 1, "calibrationGammaStatus", "gammaCompleted", calibrationGammaStatus, gammaCompleted);
    part(3, 5, "calibrationColorStatus", "colorCompleted", calibrationColorStatus, colorCompleted);
    // The index is shared by the names, the titles and gammaSubSteps: the four measured steps come
    // first, then the four checked ones, each in the order W, R, G, B. "Check G" is thus 4 + 2 =
    // 6. A change of order has to be made in both arrays and in the code that reads gammaSubSteps
    // by index.
    constexpr const char* stepNames[] = {"gammaCompleted_MeasuredW", "gammaCompleted_MeasuredR",
                                         "gammaCompleted_MeasuredG", "gammaCompleted_MeasuredB",
                                         "gammaCompleted_CheckedW",  "gammaCompleted_CheckedR",
                                         "gammaCompleted_CheckedG",  "gammaCompleted_CheckedB"};
    // A ticked box is a step still to do; a done step is unticked and greyed.
    constexpr const char* stepTitles[] = {"Measure W", "Measure R", "Measure G", "Measure B",
                                          "Check W",   "Check R",   "Check G",   "Check B"};
    auto* steps = new QGridLayout;
    for (int step = 0; step < 8; ++step) {
        auto* box = new QCheckBox(QLatin1String(stepTitles[step]), statusBox);
        box->setObjectName(QLatin1String(stepNames[step]));
        // The boxes only display progress: mouse clicks pass through them and the keyboard cannot
        // reach them, yet they are not disabled, so greying remains free to mean a done step.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        gammaSubSteps[size_t(step)] = box;
        steps->addWidget(box, 0, step);
    }
    // Column 8, after the boxes in 0 to 7, is empty and takes the spare width, which keeps the
    // boxes together at the left.
    steps->setColumnStretch(8, 1);
    // The sub-steps on the gamma line and the measured display beside the completion, so that the
    // status leaves its lines to the pages.
    grid->addLayout(steps, 2, 2, 1, 4);
    displayNameLabel = new QLabel(statusBox);
    displayNameLabel->setObjectName(QStringLiteral("displayNameLabel"));
    displayNameLabel->setWordWrap(true);
    auto* display = new QHBoxLayout;
    display->addWidget(new QLabel(QStringLiteral("Display:"), statusBox));
    display->addWidget(displayNameLabel, 1);
    grid->addLayout(display, 0, 3, 1, 3);
}

// The page holds fixed text and two buttons and touches no form control. As with the other pages,
// it is a child of the panel and the caller places it.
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

// The colours and the square's side are copied as text into the controller's geometry values; the
// measured side and its unit go through updateSizeGeometry and changeMeasuredUnit instead.
QWidget* CalibrationPanel::buildGeometryPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* rows = new QFormLayout;
    layout->addLayout(rows);
    // Some styles stretch fields across the form by default; this keeps the wells and fields at
    // their own widths.
    rows->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    // The callbacks below keep both references after this function returns, so the geometry values
    // and the form must stay at the same address while the page lives.
    GeometryPage& values = manager.pages().geometry;
    SheetForm& shown = *form;
    // The units are put in the form under the name of the pop-up, which is made further down
    // beside the measured side. Nothing is compared or removed first, unlike in fillPopUp, so this
    // belongs to the single building of the page.
    form->addItem(QStringLiteral("unitGeometryCal"), QStringLiteral("cm"));
    form->addItem(QStringLiteral("unitGeometryCal"), QStringLiteral("in"));
    FormRows(*binder).add(
        rows,
        {panel::colourWellRow(
             *binder, "Square colour:", "colorGeometryCal",
             [this, &values, &shown] {
                 // The well's row has already stored the new colour in the form, so the text read
                 // here is the current one.
                 values.squareColor = shown.text(QStringLiteral("colorGeometryCal"));
                 manager.noteListChange();
             },
             60),
         panel::colourWellRow(
             *binder, "Background colour:", "backcolorGeometryCal",
             [this, &values, &shown] {
                 values.backgroundColor = shown.text(QStringLiteral("backcolorGeometryCal"));
                 manager.noteListChange();
             },
             60),
         {.label = "Square side (pixels):",
          .name = "nbpixelsGeometryCal",
          .width = 90,
          .maximumWidth = 90,
          .changed = [&values, &shown] { values.squarePixelSize = shown.text(QStringLiteral("nbpixelsGeometryCal")); }},
         {.label = "Measured side:",
          .name = "sizeGeometryCal",
          .width = 90,
          .maximumWidth = 90,
          .changed = [this] { updateSizeGeometry(); },
          .beside = [this](QWidget* parent) {
              return FormRows(*binder).make(
                  parent, {.name = "unitGeometryCal", .kind = FieldKind::PopUp, .changed = [this] { changeMeasuredUnit(); }});
          }}});
    layout->addStretch();
    auto* bottom = new QHBoxLayout;
    // Needs no member: the page owns the label and its text is reached through the binder by name.
    auto* lastGeometrycalibrationDate = new QLabel(page);
    lastGeometrycalibrationDate->setToolTip(QStringLiteral("Days since the size was measured; ? when not measured "
                                                           "yet (the calibration then counts as expired)."));
    binder->label(lastGeometrycalibrationDate, QStringLiteral("lastGeometrycalibrationDate"));
    doGeometryCal = new QPushButton(QStringLiteral("Calibrate"), page);
    doGeometryCal->setObjectName(QStringLiteral("doGeometryCal"));
    bottom->addWidget(lastGeometrycalibrationDate);
    bottom->addStretch();
    bottom->addWidget(doGeometryCal);
    layout->addLayout(bottom);
    connect(doGeometryCal, &QPushButton::clicked, this, &CalibrationPanel::geometryCalibrate);
    return page;
}

// Both pop-ups are made here without titles. Their callbacks pass the chosen title to the panel's
// methods, so the titles set by fillGammaPopUps are also the values those methods receive.
QWidget* CalibrationPanel::buildGammaPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* rows = new QFormLayout;
    layout->addLayout(rows);
    FormRows(*binder).add(rows, {{.label = "Measurement:",
                                  .name = "measurementypeGammaCal",
                                  .kind = FieldKind::PopUp,
                                  .changed =
                                      [this] {
                                          changeGammaMeasurementType(
                                              form->titleOfSelectedItem(QStringLiteral("measurementypeGammaCal")));
                                      }},
                                 {.label = "Chromatic mode:",
                                  .name = "gammaChromaticMode",
                                  .kind = FieldKind::PopUp,
                                  .changed = [this] {
                                      changeGammaChromaticMode(form->titleOfSelectedItem(QStringLiteral("gammaChromaticMode")));
                                  }}});
    // gammaModel is dereferenced here and must be set before the page is built. The tab reaches
    // the panel only through the three callbacks: refresh, plot and calibrate, the last with the
    // name of the action. They hold the panel's pointer, which is sound as the tab is a descendant
    // of the panel.
    gammaTab = new GammaCalibrationTab(*binder,
                                       {*gammaModel, [this] { refreshGamma(); }, [this] { plotGammaCalibration(); },
                                        [this](const QString& action) { gammaCalibrate(action); }},
                                       page);
    gammaTab->setObjectName(QStringLiteral("gammaTab"));
    layout->addWidget(gammaTab, 1);
    openReadings = new QPushButton(QStringLiteral("Readings…"), page);
    openReadings->setObjectName(QStringLiteral("openGammaReadings"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(openReadings);
    layout->addLayout(bottom);
    connect(openReadings, &QPushButton::clicked, this, &CalibrationPanel::openGammaReadingsDrawer);
    return page;
}

// The measurement types and chromatic modes: with Bits#, its modes and the ColorCAL II besides.
void CalibrationPanel::fillGammaPopUps(bool bitsSharp)
{
    // "Gamma" always comes first, followed by the colorimeters in the order of the colour page's
    // titles. Without Bits# the title "ColorCal 2" is left out.
    QStringList types{QStringLiteral("Gamma")};
    for (const QString& title : ColorPage::colorimeterTitles())
        if (bitsSharp || title != QLatin1String("ColorCal 2"))
            types << title;
    QStringList modes;
    for (const char* mode : kChromaticModes)
        modes << QLatin1String(mode);
    // The order of the two insertions counts. At 6, "Mono Bits#" pushes "2x2 Dithering" to 7; at
    // 7, "Color Bits#" then lands right after it and the dithering modes follow from 8, making
    // eleven modes of nine. Inserting at 7 first would put "Color Bits#" behind "2x2 Dithering".
    if (bitsSharp) {
        modes.insert(6, QStringLiteral("Mono Bits#"));
        modes.insert(7, QStringLiteral("Color Bits#"));
    }
    // Only the lists are settled here. No current choice is passed on, so the page's values have
    // to be selected again after this call.
    panel::fillPopUp(*form, QStringLiteral("measurementypeGammaCal"), types, QString());
    panel::fillPopUp(*form, QStringLiteral("gammaChromaticMode"), modes, QString());
}

// Builds the table of gamma readings with its export buttons as one widget, which the caller
// places.
QWidget* CalibrationPanel::buildReadingsView()
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("gammaReadingsView"));
    view->setMinimumWidth(320);
    auto* layout = new QVBoxLayout(view);
    gammaReadingsTableview = new QTableView(view);
    gammaReadingsTableview->setObjectName(QStringLiteral("gammaReadingsTableview"));
    // A view does not take ownership of its model, so readings must be created before this and
    // outlive the table or be detached from it.
    gammaReadingsTableview->setModel(readings);
    // A click on a cell selects its whole column, so a selection is made of complete columns.
    gammaReadingsTableview->setSelectionBehavior(QAbstractItemView::SelectColumns);
    // The columns follow their contents and cannot be dragged by the user to another width.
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

}  // namespace tp
