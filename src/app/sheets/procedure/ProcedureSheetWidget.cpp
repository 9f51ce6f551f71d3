/*
 * Builds the window for a procedure's settings and connects its controls to the procedure sheet.
 * The controls are bound by name to the sheet's form and steppers, which hold the values; user
 * actions call the sheet's methods, and those update the form. Small helpers make the recurring
 * rows, pop-ups and steppers, and one method builds each tab. The reaction time view and the two
 * condition models belong to the sheet and are only shown here, so connections to them and the
 * view's parent must be released with the window.
 */
#include "app/sheets/procedure/ProcedureSheetWidget.h"

#include "app/sheets/procedure/ProcedureSheet_p.h"
#include "app/sheets/SheetControlBindings_p.h"
#include "app/sheets/SheetsHost_p.h"
#include "editors/variables/VariableListDataSource.h"
#include "editors/visual/ReactionTimeView.h"
#include "model/files/Paths.h"
#include "widgets/controls/SmallControls.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetBinder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace tp {

using namespace proceduretab;

namespace {

// The pictures of the four spatial layouts, in the pop-up's order.
constexpr const char* spatialLayoutImages[] = {"vertsplitwithnumber16.tif", "horisplitwithnumber16.tif",
                                               "squaresplitwithnumber16.tif", "diagsplitwithnumber16.tif"};

// Places the widgets side by side, with the stretch at the end taking the spare width so that they
// stay at the left. Adding them to the layout makes the holder their parent, whatever parent they
// were created with.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();
    return holder;
}

// The table shows a model that the sheet owns; a Qt view does not take ownership of its model, so
// closing the window leaves the conditions intact.
QTableView* conditionsTable(QWidget* parent, VariableListDataSource& model, SheetsHost& designer)
{
    auto* table = new QTableView(parent);
    table->setModel(&model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, so the remove button has at most one selected condition to act on.
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setMinimumHeight(80);
    designer.windowWillReturnFieldEditor(table);
    return table;
}

}  // namespace

ProcedureSheetWidget::ProcedureSheetWidget(SheetsHost& designer, QWidget* parent)
    : CategorySheetDialog(designer, designer.procedureSheet().form(), QStringLiteral("Procedure"), helpTag, parent),
      sheet(designer.procedureSheet())
{
    setObjectName(QStringLiteral("procedureSheet"));
    tabView()->setObjectName(QStringLiteral("procedureTabView"));
    lockButton()->setObjectName(QStringLiteral("lockingProcedureButton"));
    // The second argument is the identifier the sheet passes to selectTab(), so these strings must
    // equal those of ProcedureSheet::tabIdentifiers().
    addTab(makeAFCTab(), QStringLiteral("nAFC"));
    addTab(makeYesNoTab(), QStringLiteral("Yes/No"));
    addTab(makeDiscTab(), QStringLiteral("Disc"));
    addTab(makeAdjustTab(), QStringLiteral("Adjust"));
    addTab(makeExamplesTab(), QStringLiteral("Examples"));

    // The cast is unchecked and relies on the base dialog having installed a vertical box layout.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Inserting at 0 moves what the base class laid out down by one, so index 2 below places the
    // reaction times directly after the base's first item.
    layout->insertWidget(0, makeCommonSettings());
    auto* reactionTimes = new QGroupBox(QStringLiteral("Reaction Times"), this);
    auto* rtLayout = new QVBoxLayout(reactionTimes);
    // The layout makes the group box the view's parent, although the sheet created the view. The
    // destructor undoes this.
    rtLayout->addWidget(&sheet.reactionTimeView());
    layout->insertWidget(2, reactionTimes);
    // Called once the tabs and both group boxes exist, and before the size hint is read for the
    // initial size.
    finishTabs();
    resize(sizeHint().expandedTo(QSize(760, 640)));
}

// Qt deletes child widgets with their parent, so the view has to be detached before the base
// destructor runs. Without a parent it is then deleted by ~ProcedureSheet, or shown again in a new
// window.
ProcedureSheetWidget::~ProcedureSheetWidget()
{
    // The view is the sheet's: it outlives this window.
    sheet.reactionTimeView().setParent(nullptr);
}

// Updates the controls, then disables the item of a missing device. Items are recognised by the
// ending of their text, which has to match the format ProcedureSheet uses for them.
void ProcedureSheetWidget::refresh()
{
    // The base class goes first, so that the loop below works on the items as they are after the
    // update.
    CategorySheetDialog::refresh();
    // The item of a device that is not on this workstation names it but cannot be chosen.
    if (auto* items = qobject_cast<QStandardItemModel*>(devices->model()))
        for (int i = 0; i < items->rowCount(); ++i)
            if (QStandardItem* item = items->item(i))
                item->setEnabled(!item->text().endsWith(QLatin1String(" Not Found!")));
}

// Turns a row of the sheet's tables into one for this window, adding widths and the actions that
// keep field and stepper equal. The row is copied, because the tables are shared constants.
FormRow ProcedureSheetWidget::steppedRow(const FormRow& field, std::function<void()> after)
{
    FormRow row = field;
    row.width = 60;
    row.maximumWidth = 90;
    // The sheet defined the stepper's range with its value; making the row must not define it again.
    row.steps.reset();
    // Each of the two keeps the other equal, then the field's own rule runs.
    row.changed = [this, name = row.name, after] {
        // Synchronising comes before the extra action, so that action reads the same value from
        // the field and from the stepper.
        sheet.syncTextStepper(name);
        if (after)
            after();
    };
    row.stepped = [this, stepperName = row.stepper, after] {
        // Passes the stepper's own name. Its "Stepper" ending tells syncTextStepper to copy from
        // the stepper to the field and not the other way round.
        sheet.syncTextStepper(stepperName);
        if (after)
            after();
    };
    return row;
}

std::vector<FormRow> ProcedureSheetWidget::steppedRows(ProcedureFields group)
{
    std::vector<FormRow> rows;
    for (const FormRow& field : ProcedureSheet::fields(group))
        rows.push_back(steppedRow(field));
    return rows;
}

// Makes the first row of the group and ignores the rest, so it suits groups with a single row such
// as ResponseTime and Eccentricity. The group must not be empty.
QWidget* ProcedureSheetWidget::steppedField(QWidget* parent, ProcedureFields group, std::function<void()> after)
{
    return FormRows(binder(), &sheet.steppers())
        .make(parent, steppedRow(ProcedureSheet::fields(group).front(), std::move(after)));
}

// For steppers that pick an interval or answer instead of editing a number. No text field is
// synchronised with them; the callback shows what belongs to the new step. Their ranges are
// already defined in the sheet's steppers.
QWidget* ProcedureSheetWidget::choosingStepper(QWidget* parent, const char* stepper, std::function<void()> clicked)
{
    auto* control = new ValueStepper(parent);
    binder().stepper(control, sheet.steppers(), QLatin1String(stepper), std::move(clicked));
    return control;
}

// FormRows returns a plain widget. The cast is unchecked and depends on the PopUp kind being made
// as a QComboBox.
QComboBox* ProcedureSheetWidget::popUp(QWidget* parent, const char* name, std::function<void()> chosen)
{
    return static_cast<QComboBox*>(FormRows(binder()).make(
        parent, {.name = QLatin1String(name), .kind = FieldKind::PopUp, .changed = std::move(chosen)}));
}

// The callback stores the choice through the sheet's selectInput, which assigns it to the interval
// or answer the neighbouring stepper stands on.
QComboBox* ProcedureSheetWidget::inputComboBox(QWidget* parent, const char* name, std::function<void()> chosen)
{
    return static_cast<QComboBox*>(FormRows(binder()).make(
        parent, {.name = QLatin1String(name), .kind = FieldKind::ComboBox, .width = 14, .changed = std::move(chosen)}));
}

QWidget* ProcedureSheetWidget::checkBox(QWidget* parent, const char* name, const char* title,
                                        std::function<void()> clicked)
{
    return FormRows(binder()).make(
        parent, {.label = title, .name = QLatin1String(name), .kind = FieldKind::Check, .changed = std::move(clicked)});
}

QWidget* ProcedureSheetWidget::makeCommonSettings()
{
    auto* box = new QGroupBox(QStringLiteral("Every Trial"), this);
    auto* grid = new QGridLayout(box);
    FormRows rows(binder(), &sheet.steppers());
    rows.add(grid, 0, 0,
             {{.label = "Temporal modulation:",
               .name = tempModType,
               .kind = FieldKind::PopUp,
               .changed = [this] { sheet.updateTrialTemporalModulation(); }}});
    // The returned value is the next free row. Three timing rows starting at row 1 give 4, so the
    // check boxes move down by themselves when a timing row is added.
    const int checks = rows.add(grid, 1, 0, steppedRows(ProcedureFields::Timing));
    // The check boxes side by side under the rows, in a grid of their own in the rows' two columns.
    auto* marks = new QGridLayout;
    grid->addLayout(marks, checks, 0, 1, 2);
    // The column after the last check box takes the spare width, which keeps the boxes together at
    // the left.
    const int room = rows.across(marks, 0, 0, ProcedureSheet::fields(ProcedureFields::Marks));
    marks->setColumnStretch(room, 1);

    // The response's rows stand right of a gap (column 2); its check boxes in the column of the labels.
    rows.add(grid, 0, 3,
             {{.label = "Response device:",
               .kind = FieldKind::Custom,
               .custom = [this](QWidget* parent) { return responseDeviceRow(parent); }}});
    FormRowList flags = ProcedureSheet::fields(ProcedureFields::ResponseFlags);
    // Works on a copy, because one row gets an action and a field beside it that exist only in
    // this window.
    std::vector<FormRow> responseRows(flags.begin(), flags.end());
    for (FormRow& row : responseRows)
        if (row.name == QLatin1String(responseTimeLimited)) {
            row.changed = [this] { sheet.updateTimeLimitedResponse(); };
            // The response time field is created with its check box, and updateTimeLimitedResponse
            // enables it only while that box is checked.
            row.beside = [this](QWidget* parent) { return steppedField(parent, ProcedureFields::ResponseTime); };
        }
    rows.add(grid, 1, 2, responseRows);
    grid->setColumnMinimumWidth(2, 16);
    // Column 5 lies to the right of the response settings and takes the spare width, so the two
    // halves do not drift apart.
    grid->setColumnStretch(5, 1);
    return box;
}

// Builds the device pop-up with a warning mark beside it and keeps the pop-up in a member, because
// refresh() needs it to disable the item of a missing device.
QWidget* ProcedureSheetWidget::responseDeviceRow(QWidget* parent)
{
    devices = popUp(parent, responseDevice, [this] {
        // Another device has other inputs, so the assigned ones are reset first; the refresh
        // afterwards brings the window in line with the changed form.
        sheet.updateIntervalInputWithResponseDevice();
        refresh();
    });
    // The items are replaced on each fill and the names vary in length, so the width follows the
    // contents.
    devices->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QLabel* mark = warningMark(parent, QStringLiteral("This device is not enabled on this workstation"));
    // The mark follows the form's visibility flag, which showResponseDevice sets when the stored
    // device is not among the valid ones.
    binder().shownOnly(mark, QLatin1String(responseDeviceError));
    return row(parent, {devices, mark});
}

QWidget* ProcedureSheetWidget::makeAFCTab()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    FormRows rows(binder(), &sheet.steppers());
    // Typing a count and stepping it both report the count stepper as the sender. That works
    // because the stepper already holds the typed value by then, and updateIntervalInput reads the
    // count from the stepper.
    rows.add(grid, 0, 0, {steppedRow(ProcedureSheet::fields(ProcedureFields::Alternatives).front(), [this] {
                              sheet.updateAFCIntervalInput(QLatin1String(afcNStepper));
                          })});
    auto* spatial = popUp(page, afcSpatialConf);
    // Read once through a pixmap: an icon made from a TIFF file's path reads on past its only image,
    // and libtiff complains of it in the log.
    for (int i = 0; i < int(std::size(spatialLayoutImages)); ++i)
        spatial->setItemIcon(i, QIcon(QPixmap(paths::resource(QStringLiteral("images/") + QLatin1String(spatialLayoutImages[i])))));
    QWidget* type = binder().radioMatrix(page, QLatin1String(afcType), [this] {
        // The layout and the eccentricity belong to spatial alternatives only.
        const bool isSpatial = sheet.form().indexOfSelectedItem(QLatin1String(afcType)) == 0;
        sheet.form().setVisible(QLatin1String(afcSpatialConf), isSpatial);
        sheet.form().setVisible(QLatin1String(afcEccBox), isSpatial);
        sheet.updateWithAFCType();
    });
    grid->addWidget(new QLabel(QStringLiteral("Alternatives shown:"), page), 1, 0, Qt::AlignTop);
    grid->addWidget(row(page, {type, spatial}), 1, 1);
    auto* eccentricity = new QWidget(page);
    auto* eccentricityLayout = new QHBoxLayout(eccentricity);
    eccentricityLayout->setContentsMargins(0, 0, 0, 0);
    eccentricityLayout->addWidget(new QLabel(QStringLiteral("Eccentricity (deg):"), eccentricity));
    eccentricityLayout->addWidget(steppedField(eccentricity, ProcedureFields::Eccentricity));
    // Label and field sit in one widget, so the single flag set by the callback above hides both.
    binder().shownOnly(eccentricity, QLatin1String(afcEccBox));
    grid->addWidget(eccentricity, 2, 0, 1, 2);

    auto* input = new QGroupBox(QStringLiteral("Response Input"), page);
    auto* inputLayout = new QHBoxLayout(input);
    auto* interval = new QLabel(input);
    binder().label(interval, QLatin1String(afcInterval));
    inputLayout->addWidget(new QLabel(QStringLiteral("Interval"), input));
    inputLayout->addWidget(interval);
    // Sends its own name, which tells updateIntervalInput to keep the chosen interval. Another
    // sender would set it back to 1.
    inputLayout->addWidget(choosingStepper(input, afcIntervalStepper,
                                           [this] { sheet.updateAFCIntervalInput(QLatin1String(afcIntervalStepper)); }));
    inputLayout->addWidget(inputComboBox(input, afcInput, [this] { sheet.selectAFCIntervalInput(); }));
    inputLayout->addStretch();
    grid->addWidget(input, 3, 0, 1, 2);

    auto* pedestal = new QGroupBox(QStringLiteral("Pedestal"), page);
    auto* pedestalGrid = new QGridLayout(pedestal);
    rows.add(pedestalGrid, 0, 0,
             {{.label = "Variable:",
               .kind = FieldKind::Custom,
               .custom = variableComboBoxMaker(designer, sheet.form(), afcPedestalParameter)}});
    // Two pedestal rows starting at row 1 give 3 here, which puts the type buttons directly below
    // them.
    const int types = rows.add(pedestalGrid, 1, 0, steppedRows(ProcedureFields::Pedestal));
    // The empty callback means that no other control depends on the pedestal's type.
    pedestalGrid->addWidget(binder().radioMatrix(pedestal, QLatin1String(afcPedestalType), {}), types, 1);
    grid->addWidget(pedestal, 0, 2, 4, 1, Qt::AlignTop);
    grid->setColumnStretch(3, 1);
    // The empty row below takes the spare height and keeps the groups at the top.
    grid->setRowStretch(4, 1);
    return page;
}

// Lays out the response input and the order of standard and test at the left, and the decision's
// variables in a column at the right that takes the spare width.
QWidget* ProcedureSheetWidget::makeYesNoTab()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* input = new QGroupBox(QStringLiteral("Response Input"), page);
    auto* inputLayout = new QHBoxLayout(input);
    auto* answer = new QLabel(input);
    answer->setMinimumWidth(50);
    binder().label(answer, QLatin1String(yesNoResponse));
    inputLayout->addWidget(answer);
    inputLayout->addWidget(choosingStepper(input, yesNoInputStepper, [this] { sheet.updateYesNoInput(); }));
    inputLayout->addWidget(inputComboBox(input, yesNoInput, [this] { sheet.selectYesNoInput(); }));
    inputLayout->addStretch();
    grid->addWidget(input, 0, 0);

    auto* order = new QGroupBox(QStringLiteral("Standard and Test"), page);
    auto* orderGrid = new QGridLayout(order);
    // The order's other controls depend on this box: the callback enables the two events and the
    // interval only while it is checked and enabled.
    orderGrid->addWidget(checkBox(order, randomizeStandardTest, "Random order",
                                  [this] { sheet.updateWithStandardTestRandomization(); }),
                         0, 0, 1, 2);
    const int between = FormRows(binder()).add(orderGrid, 1, 0,
                                                {{.label = "Standard:", .name = standardEvent, .kind = FieldKind::PopUp},
                                                 {.label = "Test:", .name = testEvent, .kind = FieldKind::PopUp}});
    orderGrid->addWidget(checkBox(order, insertISI, "Interval between them"), between, 0, 1, 2);
    grid->addWidget(order, 1, 0, Qt::AlignTop);

    auto* decision = new QGroupBox(QStringLiteral("Decision"), page);
    auto* decisionLayout = new QVBoxLayout(decision);
    yesNoVariables = conditionsTable(decision, sheet.yesNoVariables(), designer);
    yesNoVariables->setObjectName(QStringLiteral("procedureYesNoVariables"));
    auto* add = new QPushButton(QStringLiteral("+"), decision);
    auto* remove = new QPushButton(QStringLiteral("−"), decision);
    for (QPushButton* button : {add, remove})
        button->setFixedWidth(32);
    // The table is read from the member at the time of the click, so the model learns which table
    // asked. Yes/No has a single set of conditions, and the model can therefore be changed
    // directly.
    connect(add, &QPushButton::clicked, &lambdaScope, [this] { sheet.yesNoVariables().addVariable(yesNoVariables); });
    connect(remove, &QPushButton::clicked, &lambdaScope,
            [this] { sheet.yesNoVariables().removeVariable(yesNoVariables); });
    decisionLayout->addWidget(yesNoVariables, 1);
    decisionLayout->addWidget(row(decision, {add, remove, new QLabel(QStringLiteral("Combined with:"), decision),
                                             popUp(decision, yesNoVarCombine)}));
    grid->addWidget(decision, 0, 1, 2, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

// The tab edits one interval at a time: the stepper chooses it, and the input and the conditions
// table then show what belongs to that interval.
QWidget* ProcedureSheetWidget::makeDiscTab()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // The count follows its stepper only.
    FormRows(binder(), &sheet.steppers())
        .add(grid, 0, 0,
             {{.label = "Intervals:",
               .name = discN,
               .maximumWidth = 60,
               .stepper = discNStepper,
               .stepped = [this] { sheet.updateDiscIntervalInput(QLatin1String(discNStepper)); },
               .readOnly = true}});

    auto* input = new QGroupBox(QStringLiteral("Interval"), page);
    auto* inputGrid = new QGridLayout(input);
    auto* interval = new QLabel(input);
    binder().label(interval, QLatin1String(discInterval));
    // The label shows the interval's number from the form, so it changes when a new count moves
    // the stepper as well as when the user clicks.
    inputGrid->addWidget(row(input, {interval, choosingStepper(input, discIntervalStepper, [this] {
                                         sheet.updateDiscIntervalInput(QLatin1String(discIntervalStepper));
                                     }),
                                     new QLabel(QStringLiteral("Input:"), input),
                                     inputComboBox(input, discInput, [this] { sheet.selectDiscIntervalInput(); })}),
                         0, 0);
    discVariables = conditionsTable(input, sheet.discVariables(), designer);
    discVariables->setObjectName(QStringLiteral("procedureDiscVariables"));
    // The model outlives this window, so the connection is tied to lambdaScope and ends with it.
    // Otherwise an edit after closing could call a lambda whose window is gone.
    connect(&sheet.discVariables(), &QAbstractItemModel::dataChanged, &lambdaScope,
            [this] { sheet.tableViewDiscVariableValueAction(); });
    inputGrid->addWidget(discVariables, 1, 0);
    auto* add = new QPushButton(QStringLiteral("+"), input);
    auto* remove = new QPushButton(QStringLiteral("−"), input);
    for (QPushButton* button : {add, remove})
        button->setFixedWidth(32);
    // Goes through the sheet and not straight to the model as on the Yes/No tab, because Disc
    // keeps separate condition values for each interval.
    connect(add, &QPushButton::clicked, &lambdaScope, [this] { sheet.addDiscVariable(discVariables); });
    connect(remove, &QPushButton::clicked, &lambdaScope, [this] { sheet.removeDiscVariable(discVariables); });
    inputGrid->addWidget(row(input, {add, remove, new QLabel(QStringLiteral("Combined with:"), input),
                                     popUp(input, discVarCombine, [this] { sheet.changeDiscCombination(); })}),
                         2, 0);
    grid->addWidget(input, 1, 0, 1, 2);

    auto* multiple = new QGroupBox(QStringLiteral("Multiple Responses"), page);
    auto* multipleLayout = new QVBoxLayout(multiple);
    // The four boxes below depend on this one. Only it needs a callback, which enables or disables
    // them together.
    multipleLayout->addWidget(checkBox(multiple, collectMultipleResponses, "Collect several responses",
                                       [this] { sheet.updateWithMultipleResponses(); }));
    multipleLayout->addWidget(checkBox(multiple, reportTotalDuration, "Report the total duration"));
    multipleLayout->addWidget(checkBox(multiple, reportSelectionNumber, "Report the selections"));
    multipleLayout->addWidget(checkBox(multiple, reportSwappingStatistics, "Report the swaps"));
    multipleLayout->addWidget(checkBox(multiple, pressReleaseDetection, "Detect presses and releases"));
    multipleLayout->addStretch();
    grid->addWidget(multiple, 0, 2, 2, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget* ProcedureSheetWidget::makeAdjustTab()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // These rows are copies, so the loop can attach the step type to the step size without
    // touching the sheet's tables.
    std::vector<FormRow> values = steppedRows(ProcedureFields::Adjust);
    for (FormRow& row : values)
        if (row.name == QLatin1String(adjustStepSize))
            row.beside = [this](QWidget* parent) {
                // Choosing absolute or relative steps runs the same update as the adaptive check
                // box.
                return popUp(parent, adjustStepSizeType, [this] { sheet.updateWithAdaptiveAdjust(); });
            };
    FormRows rows(binder(), &sheet.steppers());
    rows.add(grid, 0, 0,
             {{.label = "Adjusted variable:", .kind = FieldKind::Custom,
               .custom = variableComboBoxMaker(designer, sheet.form(), adjustParameter)}});
    // Four adjustment rows starting at row 1 give 5, the row in which the response input is placed
    // further down.
    const int below = rows.add(grid, 1, 0, values);

    auto* adaptive = new QGroupBox(QStringLiteral("Adaptive"), page);
    auto* adaptiveGrid = new QGridLayout(adaptive);
    adaptiveGrid->addWidget(checkBox(adaptive, adjustAdaptive, "Adaptive adjustment",
                                     [this] { sheet.updateWithAdaptiveAdjust(); }),
                            0, 0, 1, 2);
    // The rows start at 1 because the check box fills row 0 of this group. They keep the analysed
    // reversals within the reversals through syncTextStepper.
    rows.add(adaptiveGrid, 1, 0, steppedRows(ProcedureFields::Adaptive));
    grid->addWidget(adaptive, 0, 3, 4, 1, Qt::AlignTop);

    auto* input = new QGroupBox(QStringLiteral("Response Input"), page);
    auto* inputLayout = new QHBoxLayout(input);
    auto* answer = new QLabel(input);
    answer->setMinimumWidth(30);
    binder().label(answer, QLatin1String(adjustResponse));
    inputLayout->addWidget(answer);
    // The steps 0 to 2 choose an answer, and updateAdjustInput then shows its label and its
    // assigned input.
    inputLayout->addWidget(choosingStepper(input, adjustInputStepper, [this] { sheet.updateAdjustInput(); }));
    inputLayout->addWidget(inputComboBox(input, adjustInput, [this] { sheet.selectAdjustInput(); }));
    inputLayout->addStretch();
    grid->addWidget(input, below, 0, 1, 4);
    grid->setColumnStretch(4, 1);
    // The stretch is placed relative to the response input's row, so it stays underneath if
    // adjustment rows are added.
    grid->setRowStretch(below + 1, 1);
    return page;
}

// The page holds explanatory text and binds no control to the form, which fits the sheet: for this
// kind it fills and writes the common settings only.
QWidget* ProcedureSheetWidget::makeExamplesTab()
{
    return makeTextPage(
        QStringLiteral("A procedure presents the stimuli of one trial and collects the answer.\n\n"
                       "nAFC: the target is in one of n intervals or places; the answer names it.\n"
                       "Yes/No: one presentation; the answer says whether the target was seen.\n"
                       "Disc: n intervals, each with its own decision conditions.\n"
                       "Adjust: the subject adjusts a variable until the criterion is met.\n\n"
                       "Hold Control and click a tab to change the kind of this procedure."));
}

}  // namespace tp
