/*
 * Builds the composed-stimuli editor as a stack of four table pages, two of which also have a
 * preview and timing controls, and keeps them in step with an EventsDataSource, `logic`, which
 * holds the state. A user's change runs from the form into logic.staticControls or
 * logic.dynamicControls and then into an update call that reads it there. The way back is by
 * signals: showControls() refills the form, the previews take new pictures, and the tables follow
 * the logic's selected row. The flag `showing` breaks the loop between a view's selection and the
 * logic's. Pages, views and models are found by the integer value of ComposedTable, so the order
 * in which the pages are built matters.
 */
#include "editors/composed/ComposedStimuliPane.h"

#include "editors/base/BoundControl.h"
#include "editors/base/FileChooser.h"
#include "editors/base/SavePreviewPanel.h"
#include "editors/composed/ComposedTableModel.h"
#include "editors/composed/DynamicModes_p.h"
#include "editors/composed/PopUpDelegate_p.h"
#include "editors/composed/PreviewPictureView_p.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/FormRows.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace tp {

namespace {

// The scale sliders hold log10 of the preview's scale factor, in hundredths.
constexpr int kSliderSteps = 100;

// The form's controls.
const QString kStaticComposition = QStringLiteral("staticComposition");
const QString kStaticScale = QStringLiteral("staticScale");
const QString kStaticDuration = QStringLiteral("staticDuration");
const QString kStaticDurationStepper = QStringLiteral("staticDurationStepper");
const QString kStaticWarning = QStringLiteral("staticDurationWarning");
const QString kDynamicComposition = QStringLiteral("dynamicComposition");
const QString kDynamicScale = QStringLiteral("dynamicScale");
const QString kFlickerMode = QStringLiteral("flickerMode");
const QString kFrequency = QStringLiteral("temporalFrequency");
// One name for two buttons: makeArrows() binds both the up and the down arrow to it, so a single
// setEnabled() or setVisible() on the form serves the pair.
const QString kFrequencyArrows = QStringLiteral("temporalFrequencyArrows");
const QString kFrequencyUnreliable = QStringLiteral("temporalFrequencyUnreliable");
const QString kDynamicDuration = QStringLiteral("dynamicDuration");
const QString kDurationArrows = QStringLiteral("dynamicDurationArrows");
const QString kAdjustDuration = QStringLiteral("adjustDuration");

// The slider runs from -100 to 100, which is -1 to 1 in log10 and so a factor of 0.1 to 10.
// Position 50, for example, gives 0.5 and a factor of about 3.16; position 0 is the natural size.
FormRow scaleRow(const QString& name, std::function<void()> changed)
{
    return {.label = "Scale",
            .name = name,
            .kind = FieldKind::Slider,
            .changed = std::move(changed),
            .range = NumberRange{-kSliderSteps, kSliderSteps},
            .tooltip = "Preview scale (log10 of the factor)"};
}

// The fixed height of 12 lets two arrows stacked without spacing stand 24 pixels high, beside a
// one-line field.
QToolButton* arrow(Qt::ArrowType type, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(type);
    button->setAutoRaise(true);
    button->setFixedSize(18, 12);
    return button;
}

// The first column takes the room left by the others, which keep the given widths in order.
void fitColumns(QTableView* view, std::initializer_list<int> widths)
{
    // A stretching last section would ignore the width given to it below. The view needs its model
    // by now, because the calls here address sections that exist only once the model has supplied
    // columns.
    QHeaderView* header = view->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // Widths start at column 1, since column 0 stretches: {92, 90} makes column 1 92 pixels wide
    // and column 2 90.
    int column = 1;
    for (const int width : widths)
        header->resizeSection(column++, width);
    // With no widths given, column 1 stretches as well and shares the room equally with column 0.
    // This case assumes a table of at least two columns.
    if (widths.size() == 0)
        header->setSectionResizeMode(1, QHeaderView::Stretch);
}

// A caution mark shown when the form's control of that name is.
QLabel* cautionIcon(QWidget* parent, SheetBinder& binder, const QString& name, const QString& tip)
{
    auto* icon = new QLabel(parent);
    icon->setPixmap(QPixmap::fromImage(composed::cautionImage().scaled(18, 18, Qt::KeepAspectRatio,
                                                                       Qt::SmoothTransformation)));
    icon->setToolTip(tip);
    // The icon's visibility is driven by name: showControls() calls form.setVisible() with the
    // same name, and nothing else here shows or hides the label.
    binder.shownOnly(icon, name);
    return icon;
}

// A field kept narrow with its stepper, a unit and a control after them, on one line at the left:
// the field is the row's, the others are made in turn by their makers.
struct SteppedField {
    FormRow field;
    int maximumWidth;
    std::function<QWidget*(QWidget* parent)> stepper;
    // May be null when no unit is wanted, as for the static duration, whose row label already
    // carries the unit.
    const char* unit;
    std::function<QWidget*(QWidget* parent)> after;
};

// Making order and layout order differ: the unit label is made first but placed third, so the line
// reads field, stepper, unit, last control. Both makers are called before the function returns and
// are not kept, so a caller may pass a temporary SteppedField. The holder belongs to `parent`.
QWidget* steppedField(SheetBinder& binder, QWidget* parent, const SteppedField& row)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* unit = nullptr;
    if (row.unit) {
        // Shown with its field; bound before it, so that the binder gives the field for its name.
        unit = new QLabel(QObject::tr(row.unit), holder);
        binder.shownOnly(unit, row.field.name);
    }
    QWidget* field = FormRows(binder).make(holder, row.field);
    field->setMaximumWidth(row.maximumWidth);
    layout->addWidget(field);
    layout->addWidget(row.stepper(holder));
    if (unit)
        layout->addWidget(unit);
    layout->addWidget(row.after(holder));
    // The stretch takes the spare width, which keeps the controls together at the left when the
    // pane is widened.
    layout->addStretch();
    return holder;
}

}  // namespace

ComposedStimuliPane::ComposedStimuliPane(DesignerServices& designer, QWidget* parent)
    : QWidget(parent), logic(designer)
{
    // Lets the logic ask for text still being typed before it works with the durations or the
    // frequency.
    logic.endEditing = [this] { commitTyping(); };
    // The button's title is the form's text for this name; it is set before buildDynamicPage()
    // makes the button and binds it to that name.
    form.setText(kAdjustDuration, tr("Adjust Durations"));
    savePanel = new SavePreviewPanel(this);
    pages = new QStackedWidget(this);
    // The four pages must be added in the order of the ComposedTable values, because showTable()
    // uses the value as the page index: static 0, dynamic 1, conditional 2, association 3.
    pages->addWidget(buildStaticPage());
    pages->addWidget(buildDynamicPage());
    pages->addWidget(buildTablePage(ComposedTable::Conditional, {{"ConditionName", "Condition"}, {"StimulusName", "Stimulus"}}));
    pages->addWidget(buildTablePage(ComposedTable::Association, {{"StimulusName", "Stimulus"}, {"ValueName", "Value"}}));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);

    connect(&logic, &EventsDataSource::staticViewChanged, &lambdaScope,
            [this] { staticPreview->showPicture(&logic.staticViewImage()); });
    connect(&logic, &EventsDataSource::dynamicViewChanged, &lambdaScope,
            [this] { dynamicPreview->showPicture(logic.dynamicViewImage()); });
    connect(&logic, &EventsDataSource::controlsChanged, this, &ComposedStimuliPane::showControls);
    connect(&logic, &EventsDataSource::rowSelected, &lambdaScope, [this](ComposedTable table, int row) {
        QTableView* view = tableView(table);
        // When `showing` is set, the change came from the view itself or is being shown already,
        // so there is nothing to pass on.
        if (!view || showing)
            return;
        // selectRow() makes the view emit currentRowChanged at once. The flag keeps that handler
        // from sending the row back to the logic and running the table's action as if the user had
        // clicked.
        showing = true;
        if (row >= 0)
            view->selectRow(row);
        else
            view->clearSelection();
        showing = false;
    });
    resize(560, 340);
    showControls();
    // Comes last, after the pages have bound their controls and showControls() has gone through
    // its names. A new control has to be declared before this point.
    form.refuseUndeclaredNames();
}

ComposedStimuliPane::~ComposedStimuliPane()
{
    // The destructor's body runs before the members and child widgets go, so the animation ends
    // while dynamicPreview, which receives its pictures, still exists.
    logic.stopDynamicAnimation();
}

void ComposedStimuliPane::showTable(ComposedTable table)
{
    pages->setCurrentIndex(int(table));
}

QTableView* ComposedStimuliPane::tableView(ComposedTable table) const
{
    return tables[int(table)];
}

ComposedTableModel* ComposedStimuliPane::tableModel(ComposedTable table) const
{
    return models[int(table)];
}

// Makes the view and model of one table and wires the selection both ways. Each pair in `shown` is
// a column identifier, handed to the model, and the title. Both objects are children of the pane;
// the view moves to its page when a layout there takes it.
QTableView* ComposedStimuliPane::makeTable(ComposedTable table, std::vector<std::pair<const char*, const char*>> shown)
{
    std::vector<ComposedTableModel::Column> columns;
    for (const auto& [identifier, title] : shown)
        columns.push_back({identifier, title});
    auto* model = new ComposedTableModel(logic, table, columns, this);
    auto* view = new QTableView(this);
    // Must come before the connection to selectionModel() below: setModel() gives the view a new
    // selection model, and a connection made to an earlier one would not follow.
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, &lambdaScope,
            [this, table](const QModelIndex& current) {
                if (showing)
                    return;
                // The logic may answer selectRow() with rowSelected; the flag stops that answer
                // from selecting in the view again. It is cleared before tableViewAction(), so a
                // selection the action itself changes does reach the view.
                showing = true;
                logic.selectRow(table, current.row());
                showing = false;
                logic.tableViewAction(table);
            });
    // A model reset forgets the view's selection: the logic's is shown again.
    connect(model, &QAbstractItemModel::modelReset, &lambdaScope, [this, table, view] {
        // This handler was connected after setModel(), so it runs after the view and its selection
        // model have done their own reset. The flag makes it a pure redisplay: the logic gets no
        // selectRow() and no action. A negative selected row leaves the view without a selection.
        showing = true;
        if (logic.selectedRow(table) >= 0)
            view->selectRow(logic.selectedRow(table));
        showing = false;
    });
    tables[int(table)] = view;
    models[int(table)] = model;
    return view;
}

QWidget* ComposedStimuliPane::buildTablePage(ComposedTable table, std::vector<std::pair<const char*, const char*>> columns)
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    QTableView* view = makeTable(table, std::move(columns));
    // Column 1 is the stimulus here. The choices are passed as a function, not as a list fixed
    // when the page is built. The view is the delegate's parent because setItemDelegateForColumn()
    // does not take ownership.
    if (table == ComposedTable::Conditional)
        view->setItemDelegateForColumn(1, new PopUpDelegate([this] { return logic.conditionalChoices(); }, view));
    fitColumns(view, {});
    layout->addWidget(view);
    return page;
}

// The static preview's menu has four items, the dynamic one's the last two. The titles double as
// commands: menuItemChosen() compares them with the same constants, so a title changed in one
// place alone would make its item do nothing. Each action keeps its own copies of the menu and
// item titles.
QMenu* ComposedStimuliPane::previewMenu(const char* title, bool withImageItems)
{
    auto* menu = new QMenu(QString::fromLatin1(title), this);
    const QString menuTitle = QString::fromLatin1(title);
    QStringList items;
    if (withImageItems)
        items << QString::fromLatin1(EventsDataSource::kCopy) << QString::fromLatin1(EventsDataSource::kSaveImage);
    items << QString::fromLatin1(EventsDataSource::kOpenGLPreview) << QString::fromLatin1(EventsDataSource::kSaveMovie);
    for (const QString& item : items)
        menu->addAction(item, this, [this, menuTitle, item] { menuItemChosen({menuTitle, item}); });
    return menu;
}

void ComposedStimuliPane::menuItemChosen(const PreviewMenuItem& item)
{
    // Copy works on the static preview without looking at item.menu-like details, which fits
    // because the dynamic menu is built without this item. A title that matches none of the four
    // is ignored.
    if (item.title == QLatin1String(EventsDataSource::kCopy))
        doCopyPreviewToPasteBoard();
    else if (item.title == QLatin1String(EventsDataSource::kSaveImage))
        doSaveImageAs(item);
    else if (item.title == QLatin1String(EventsDataSource::kOpenGLPreview))
        logic.doOpenGLPreview(item);
    else if (item.title == QLatin1String(EventsDataSource::kSaveMovie))
        doSaveOpenGLMovieAs(item);
}

// Places the table at the left, with the preview, scale slider and check box in a column beside
// it, and returns an empty grid spanning both columns underneath for the caller's own rows.
QGridLayout* ComposedStimuliPane::layOutPage(QWidget* page, QTableView* view, PreviewPictureView* preview,
                                             const FormRow& scale, const FormRow& check)
{
    FormRows rows(binder);
    auto* layout = new QGridLayout(page);
    layout->addWidget(view, 0, 0);
    auto* side = new QVBoxLayout;
    layout->addLayout(side, 0, 1);
    // The stretch factor gives spare height to the picture and leaves the slider and check box at
    // their natural heights.
    side->addWidget(preview, 1);
    // The check box comes before the slider in the focus order.
    QWidget* checkBox = rows.make(page, check);
    auto* scaleRow = new QGridLayout;
    side->addLayout(scaleRow);
    rows.across(scaleRow, 0, 0, {scale});
    side->addWidget(checkBox);
    auto* controls = new QGridLayout;
    layout->addLayout(controls, 1, 0, 1, 2);
    // The table and the side column share the width 5 to 3: at the initial 560 pixels that is
    // about 350 to 210, before margins and spacing.
    layout->setColumnStretch(0, 5);
    layout->setColumnStretch(1, 3);
    return controls;
}

QWidget* ComposedStimuliPane::buildStaticPage()
{
    auto* page = new QWidget(this);
    QTableView* view = makeTable(ComposedTable::Static, {{"StimulusName", "Stimulus"},
                                                         {"OperationName", "Operation"},
                                                         {"StrengthName", "Strength (%)"}});
    view->setItemDelegateForColumn(1, new PopUpDelegate([] { return composed::operationTitles(); }, view));
    fitColumns(view, {92, 90});
    staticPreview = new PreviewPictureView(page);
    staticPreview->setContextMenu(previewMenu(EventsDataSource::kStaticMenu, true));

    const FormRow scale = scaleRow(kStaticScale, [this] {
        // The slider's position is read as text and divided as a float: "50" gives 0.5. Text that
        // is not a number reads as 0, which is the natural scale.
        logic.scaleUpdateStaticComposing(form.text(kStaticScale).toFloat() / kSliderSteps);
    });
    const FormRow composition{.label = "Composition", .name = kStaticComposition, .kind = FieldKind::Check,
                              .changed = [this] {
                                  // Stored before the call, because previewStaticComposing() takes
                                  // no argument and has to find the new state in staticControls.
                                  logic.staticControls.composition = form.isChecked(kStaticComposition);
                                  logic.previewStaticComposing();
                              }};
    QGridLayout* controls = layOutPage(page, view, staticPreview, scale, composition);
    FormRows(binder).across(controls, 0, 0, {{.label = "Duration (s):", .kind = FieldKind::Custom,
                                              .custom = [this](QWidget* parent) { return makeStaticDuration(parent); }}});
    return page;
}

QWidget* ComposedStimuliPane::makeStaticDuration(QWidget* parent)
{
    // The stepper's entry is defined before binder.stepper() below binds the arrows to it by name.
    steppers.define(kStaticDurationStepper, {0.0, 1.0e6, 0.1});
    const FormRow field{.name = kStaticDuration, .changed = [this] {
                            logic.staticControls.durationText = form.text(kStaticDuration);
                            // The argument says which control is the source: true after the text
                            // was typed, false after the stepper moved. The matching member of
                            // staticControls is filled just before in both cases.
                            logic.updateStaticDuration(true);
                        }};
    const auto stepper = [this](QWidget* holder) {
        auto* arrows = new ValueStepper(holder);
        binder.stepper(arrows, steppers, kStaticDurationStepper, [this] {
            logic.staticControls.durationStepper = steppers.value(kStaticDurationStepper);
            logic.updateStaticDuration(false);
        });
        return arrows;
    };
    const auto warning = [this](QWidget* holder) {
        return cautionIcon(holder, binder, kStaticWarning, tr("The children's durations differ"));
    };
    return steppedField(binder, parent, {field, 80, stepper, nullptr, warning});
}

QWidget* ComposedStimuliPane::buildDynamicPage()
{
    auto* page = new QWidget(this);
    QTableView* view = makeTable(ComposedTable::Dynamic, {{"StimulusName", "Stimulus"},
                                                          {"NbFrameName", "Frames"},
                                                          {"DurationName", "Duration (s)"}});
    fitColumns(view, {52, 88});
    dynamicPreview = new PreviewPictureView(page);
    dynamicPreview->setContextMenu(previewMenu(EventsDataSource::kDynamicMenu, false));

    const FormRow scale = scaleRow(kDynamicScale, [this] {
        logic.scaleUpdateDynamicComposing(form.text(kDynamicScale).toFloat() / kSliderSteps);
    });
    const FormRow animate{.label = "Animate", .name = kDynamicComposition, .kind = FieldKind::Check,
                          .changed = [this] {
                              logic.dynamicControls.composition = form.isChecked(kDynamicComposition);
                              logic.previewDynamicComposing();
                          }};
    QGridLayout* controls = layOutPage(page, view, dynamicPreview, scale, animate);
    // The titles go into the form under the pop-up's name before the rows below make the control.
    for (const QString& title : dynamicmodes::titles())
        form.addItem(kFlickerMode, title);
    FormRows(binder).add(
        controls, 0, 0,
        {{.label = "Mode:", .name = kFlickerMode, .kind = FieldKind::PopUp, .changed = [this] {
              logic.dynamicControls.mode = form.titleOfSelectedItem(kFlickerMode);
              // Mode, frequency, duration, their arrows and the adjust button all end in this one
              // method; the sender tells it which control changed, and so which value of
              // dynamicControls is the new one.
              logic.updateTemporalFrequency(EventsDataSource::DynamicSender::FlickerMode);
          }, .span = 4},
         {.label = "Frequency:", .kind = FieldKind::Custom, .span = 4,
          .custom = [this](QWidget* parent) { return makeFrequency(parent); }},
         {.label = "Duration:", .kind = FieldKind::Custom, .span = 4,
          .custom = [this](QWidget* parent) { return makeDynamicDuration(parent); }}});
    return page;
}

QWidget* ComposedStimuliPane::makeFrequency(QWidget* parent)
{
    using Sender = EventsDataSource::DynamicSender;
    const FormRow field{.name = kFrequency, .changed = [this] {
                            logic.dynamicControls.frequencyText = form.text(kFrequency);
                            logic.updateTemporalFrequency(Sender::Frequency);
                        }};
    const auto arrows = [this](QWidget* holder) {
        return makeArrows(holder, kFrequencyArrows, &EventsDataSource::DynamicControls::frequencyStepper,
                          Sender::FrequencyStepper);
    };
    const auto unreliable = [this](QWidget* holder) {
        return cautionIcon(holder, binder, kFrequencyUnreliable,
                           tr("A child's duration is not one number: the frequency is unreliable"));
    };
    return steppedField(binder, parent, {field, 70, arrows, "Hz", unreliable});
}

QWidget* ComposedStimuliPane::makeDynamicDuration(QWidget* parent)
{
    using Sender = EventsDataSource::DynamicSender;
    const FormRow field{.name = kDynamicDuration, .changed = [this] {
                            logic.dynamicControls.durationText = form.text(kDynamicDuration);
                            logic.updateTemporalFrequency(Sender::Duration);
                        }};
    const auto arrows = [this](QWidget* holder) {
        return makeArrows(holder, kDurationArrows, &EventsDataSource::DynamicControls::durationStepper,
                          Sender::DurationStepper);
    };
    const auto adjust = [this](QWidget* holder) {
        auto* button = new QPushButton(holder);
        // Takes the place of the caution mark in the other stepped fields. Its title was set in
        // the constructor, and showControls() shows it when adjustDurationShown is set.
        binder.titleButton(button, kAdjustDuration,
                           [this] { logic.updateTemporalFrequency(Sender::AdjustDuration); });
        return button;
    };
    return steppedField(binder, parent, {field, 70, arrows, "s", adjust});
}

// `stepper` points to the member of DynamicControls that receives the step, so the same code
// serves the frequency and the duration; `sender` has to name the same quantity.
QWidget* ComposedStimuliPane::makeArrows(QWidget* parent, const QString& name,
                                         int EventsDataSource::DynamicControls::*stepper,
                                         EventsDataSource::DynamicSender sender)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const int step : {1, -1}) {
        QToolButton* button = arrow(step > 0 ? Qt::UpArrow : Qt::DownArrow, box);
        // Enabled and shown as the form's control of that name; their own show has nothing to add.
        binder.custom(button, name, [](const FormControl&) {});
        connect(button, &QToolButton::clicked, &lambdaScope, [this, stepper, step, sender] {
            // The step is a pulse: a click on the frequency's up arrow sets frequencyStepper to 1,
            // runs the update and puts it back to 0. Without the reset, a later update from
            // another control would still find the old step.
            logic.dynamicControls.*stepper = step;
            logic.updateTemporalFrequency(sender);
            logic.dynamicControls.*stepper = 0;
        });
        layout->addWidget(button);
    }
    return box;
}

// Copies a field's text into the logic without running an update, unlike the fields' own change
// handlers. Names other than the three text fields are ignored.
void ComposedStimuliPane::takeTyped(const QString& name)
{
    auto& s = logic.staticControls;
    auto& d = logic.dynamicControls;
    QString* text = name == kStaticDuration ? &s.durationText
                    : name == kFrequency    ? &d.frequencyText
                    : name == kDynamicDuration ? &d.durationText
                                               : nullptr;
    if (text)
        *text = form.text(name);
}

void ComposedStimuliPane::commitTyping()
{
    // Only what the user typed and has not yet handed over: the fields show the logic's values
    // otherwise.
    typing.endTyping();
}

// Writes the logic's state into the form, and runs at construction and on controlsChanged. The
// scale sliders are not touched here, so they keep the user's position.
void ComposedStimuliPane::showControls()
{
    // Done first, as the fields are about to be overwritten with the logic's texts. Typing that
    // should count has to be handed over by commitTyping() before this runs.
    typing.forget();
    const auto& s = logic.staticControls;
    form.setText(kStaticDuration, s.durationText);
    steppers.setValue(kStaticDurationStepper, s.durationStepper);
    form.setVisible(kStaticWarning, s.durationWarningShown);
    form.setChecked(kStaticComposition, s.composition);
    const auto& d = logic.dynamicControls;
    form.selectItemWithTitle(kFlickerMode, d.mode);
    form.setText(kFrequency, d.frequencyText);
    form.setEnabled(kFrequency, d.frequencyEnabled);
    form.setVisible(kFrequency, d.frequencyShown);
    form.setEnabled(kFrequencyArrows, d.frequencyStepperEnabled);
    // The arrows share the field's flag, so both come and go together; the Hz label follows the
    // field through its own binding.
    form.setVisible(kFrequencyArrows, d.frequencyShown);
    form.setVisible(kFrequencyUnreliable, d.frequencyUnreliableShown);
    form.setText(kDynamicDuration, d.durationText);
    form.setEnabled(kDurationArrows, d.durationStepperEnabled);
    form.setVisible(kAdjustDuration, d.adjustDurationShown);
    form.setChecked(kDynamicComposition, d.composition);
}

// This accessor and those below look the widget up by its form name instead of keeping a pointer,
// so the type asked for must match the control the page made under that name.
QCheckBox* ComposedStimuliPane::staticCompositionBox() const
{
    return boundControl<QCheckBox>(binder, kStaticComposition);
}

QCheckBox* ComposedStimuliPane::dynamicCompositionBox() const
{
    return boundControl<QCheckBox>(binder, kDynamicComposition);
}

QSlider* ComposedStimuliPane::staticScaleSlider() const
{
    return boundControl<QSlider>(binder, kStaticScale);
}

QSlider* ComposedStimuliPane::dynamicScaleSlider() const
{
    return boundControl<QSlider>(binder, kDynamicScale);
}

QLineEdit* ComposedStimuliPane::staticDurationField() const
{
    return boundControl<QLineEdit>(binder, kStaticDuration);
}

QLabel* ComposedStimuliPane::staticDurationWarningIcon() const
{
    return boundControl<QLabel>(binder, kStaticWarning);
}

QComboBox* ComposedStimuliPane::flickerModePopUp() const
{
    return boundControl<QComboBox>(binder, kFlickerMode);
}

// Both the field and its Hz label are bound to this name; getting the field back relies on the
// binding order kept in steppedField().
QLineEdit* ComposedStimuliPane::temporalFrequencyField() const
{
    return boundControl<QLineEdit>(binder, kFrequency);
}

QLineEdit* ComposedStimuliPane::dynamicDurationField() const
{
    return boundControl<QLineEdit>(binder, kDynamicDuration);
}

QPushButton* ComposedStimuliPane::adjustStimuliDurationButton() const
{
    return boundControl<QPushButton>(binder, kAdjustDuration);
}

void ComposedStimuliPane::doCopyPreviewToPasteBoard()
{
    const QImage* picture = staticPreview->picture();
    if (!picture || picture->isNull())
        return;
    // The picture is encoded in full before the clipboard is touched, so a failed save, for
    // instance without a TIFF writer, leaves the earlier clipboard contents in place.
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    if (!picture->save(&buffer, "TIFF"))
        return;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/tiff"), tiff);
    QApplication::clipboard()->clear();
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void ComposedStimuliPane::doSaveImageAs(const PreviewMenuItem& item)
{
    savePanel->setImageMode();
    openSavePreviewPanel(item);
}

void ComposedStimuliPane::doSaveOpenGLMovieAs(const PreviewMenuItem& item)
{
    // Hands over a duration or frequency still being typed, so that the movie is made with the
    // values the user sees in the fields.
    commitTyping();
    savePanel->setMovieMode();
    openSavePreviewPanel(item);
}

void ComposedStimuliPane::openSavePreviewPanel(const PreviewMenuItem& item)
{
    // The item is captured by value because the sheet may end after this function, and the
    // caller's item, are gone. The end code goes to the logic unchecked, on cancelling as well,
    // and the panel's choices are read at that moment, not when the sheet opens.
    beginSheet(savePanel, window(), [this, item](int code) {
        savePanel->hide();
        logic.savepreviewSheetDidEnd(savePanel->choices(), code, item);
    });
}

}  // namespace tp
