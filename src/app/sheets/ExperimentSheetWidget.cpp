/*
 * Builds the experiment sheet's window, four tabs of controls bound by name to the form model that
 * the sheet's logic fills and reads. Values travel through the binder, while actions such as a
 * changed device, a font or a sound preview call the sheet or its display settings directly. Most
 * fields come from the sheet's own row tables, which are copied and given widget factories here
 * before they are laid out. The parameter and device tables stand outside the form: they have
 * models over their own data sources, so changes to the parameter rows have to be followed by a
 * reload of that model.
 */
#include "app/sheets/ExperimentSheetWidget.h"

#include "app/devices/InputOutputDataSource_p.h"
#include "app/devices/InputOutputTableModel_p.h"
#include "app/sheets/ExperimentParametersModel_p.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/sheets/SheetObservers_p.h"
#include "app/sheets/SheetsHost_p.h"
#include "data/database/SessionInformationDataSource.h"
#include "widgets/controls/SmallControls.h"
#include "widgets/forms/FormKeys.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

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
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tp {

namespace {

using namespace experimenttab;

// Packs several widgets into one, so that they fit a single cell of a form or grid. The layout
// takes them over as children of the holder, whatever parent they were made with.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets, bool stretch = false)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    // Without margins the packed widgets line up with the single fields in neighbouring cells.
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    if (stretch)
        layout->addStretch();
    return holder;
}

}  // namespace

// The sheet is dereferenced here, so the designer has to have one already, and its form has to
// outlive this window. The parameter table and its model are made before the tabs because
// makeParametersTable() uses both. The devices may be null.
ExperimentSheetWidget::ExperimentSheetWidget(SheetsHost& designer, InputOutputDataSource* devices, QWidget* parent)
    : CategorySheetDialog(designer, designer.experimentSheet()->form(), QStringLiteral("Experiment"), helpTag, parent),
      sheet(*designer.experimentSheet()),
      devices(devices),
      parameters(new QTableView(this)),
      parametersModel(new ExperimentParametersModel(designer.getSessionInformationDataSource(), this))
{
    setObjectName(QStringLiteral("experimentSheet"));
    tabView()->setObjectName(QStringLiteral("experimentTabView"));
    helpButton()->setObjectName(QStringLiteral("experimentHelpButton"));
    lockButton()->setObjectName(QStringLiteral("lockingExperimentButton"));
    // The titles are the strings of ExperimentSheet::tabIdentifiers(), in the same order. The node
    // stores one of them as its open tab, so a title changed here has to change there too.
    addTab(makeAuthorshipTab(), QStringLiteral("Authorship"));
    addTab(makeDisplayTab(), QStringLiteral("Display"));
    addTab(makeControlTab(), QStringLiteral("Control Settings"));
    addTab(makeIOTab(), QStringLiteral("Input/Output"));
    // Comes after the last addTab(), once the set of tabs is complete.
    finishTabs();
    // The parameter table's cells edit with the variables menu too.
    designer.windowWillReturnFieldEditor(parameters);
    // Takes at least 640 by 520: a size hint of 700 by 480 opens at 700 by 520.
    resize(sizeHint().expandedTo(QSize(640, 520)));
}

ExperimentSheetWidget::~ExperimentSheetWidget() = default;

void ExperimentSheetWidget::refresh()
{
    // The base class brings the bound controls up to date; the parameter rows are not in the form
    // and need the reload that follows.
    CategorySheetDialog::refresh();
    parametersModel->reload();
}

QWidget* ExperimentSheetWidget::makeAuthorshipTab()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    // Room for seven wide letters in the page's font, plus 16 pixels for the field's frame and
    // padding.
    const int identifierWidth = page->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWW")) + 16;
    std::vector<FormRow> authorship = ExperimentSheet::rows(ExperimentPlace::Authorship);
    // Just the identifier needs a widget of its own; the other rows are built from their kind. The
    // rows are this function's copies, so the changes do not reach the sheet's tables.
    for (FormRow& entry : authorship) {
        if (entry.name != QLatin1String(expID))
            continue;
        entry.maximumWidth = identifierWidth;
        entry.custom = [this, identifierWidth](QWidget* parent) {
            // Longer text is cut to the identifier's characters.
            auto* edit = new QLineEdit(parent);
            edit->setMaximumWidth(identifierWidth);
            // The same limit that storedExpID() applies on write-back, so what the user types is
            // what gets stored.
            edit->setMaxLength(ExperimentSheet::expIDLength);
            binder().lineEdit(edit, QLatin1String(expID));
            return edit;
        };
        // The last-modified text has no row of its own and travels beside the identifier. It is a
        // label, so it can be shown but not edited.
        entry.beside = [this](QWidget* parent) {
            auto* modified = new QLabel(parent);
            binder().label(modified, QLatin1String(expLastModified));
            return row(parent, {new QLabel(QStringLiteral("Last modified:"), parent), modified});
        };
    }
    FormRows(binder()).add(form, authorship);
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
    // Owned by the sheet and captured by reference in the callbacks below, which therefore must
    // not outlive it.
    ExperimentDisplaySettings& display = sheet.displaySettings();
    auto* setup = new QGroupBox(QStringLiteral("Display and Calibration"), page);
    auto* grid = new QGridLayout(setup);
    // Each pop-up's warning mark shows while its choice does not match this workstation.
    const auto popUp = [this, &display](const char* label, const char* name, const char* mark,
                                        ExperimentDisplaySettings::Sender sender) {
        // The sender tells the display settings which of the three choices changed, so one method
        // can serve them all.
        return FormRow{.label = label,
                       .name = name,
                       .kind = FieldKind::PopUp,
                       .changed = [&display, sender] { display.changeExperimentDisplaySettings(sender); },
                       .beside = [this, mark](QWidget* parent) {
                           QLabel* warning = warningMark(parent, QStringLiteral("These settings do not match this workstation"));
                           // Bound for visibility alone: the mark's text is fixed, and the form's
                           // entry of this name decides whether it shows.
                           binder().shownOnly(warning, QLatin1String(mark));
                           return warning;
                       }};
    };
    using Sender = ExperimentDisplaySettings::Sender;
    // The returned row places the button under the pop-ups, so a pop-up added to the list moves
    // the button down by itself.
    const int line = FormRows(binder()).add(
        grid, 0, 0,
        {popUp("Display:", displays, displaysError, Sender::Display),
         popUp("Resolution:", resolutions, resolutionError, Sender::Resolution),
         popUp("Calibration:", calibrationName, calibrationError, Sender::Calibration)});
    // The lists change with the display chosen: each pop-up keeps the width of its items.
    for (QComboBox* box : setup->findChildren<QComboBox*>())
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* reset = new QPushButton(QStringLiteral("Use Display Preferences"), setup);
    // Bound for its enabled state; the click is connected separately because the button holds no
    // value. A fill disables it before the display settings are examined.
    binder().enabledOnly(reset, QLatin1String(calibrationReset));
    // lambdaScope is the connection's context: when it is destroyed the connection goes with it,
    // and the callback can no longer run.
    connect(reset, &QPushButton::clicked, &lambdaScope, [&display] { display.resetExperimentDisplaySettings(); });
    grid->addWidget(reset, line, 1, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(3, 1);
    return setup;
}

QWidget* ExperimentSheetWidget::makeViewingGeometry(QWidget* page)
{
    auto* geometry = new QGroupBox(QStringLiteral("Viewing Geometry"), page);
    auto* grid = new QGridLayout(geometry);
    // Wide enough for four digits, the point and six decimals in the group's font, with 12 pixels
    // to spare for the frame.
    const int width = geometry->fontMetrics().horizontalAdvance(QStringLiteral("0000.000000")) + 12;
    // Each field of one width, its unit in the next column; a read-only one is shown, not typed:
    // drawn without a frame and passed over by the Tab key.
    const auto laidOut = [this, width](GeometryPlace place) {
        std::vector<FormRow> rows = placedRows(ExperimentDisplaySettings::geometryRows(), int(place));
        for (FormRow& row : rows) {
            // The unit is copied into the callback before the next line clears it on the row.
            // Clearing it leaves the label made here as the one place where it is shown.
            row.beside = [unit = row.unit](QWidget* parent) { return new QLabel(QLatin1String(unit), parent); };
            row.unit = nullptr;
            row.width = width;
            row.fixedWidth = true;
            if (!row.readOnly)
                continue;
            // Turned into a custom field because the frame and focus settings go beyond what the
            // row describes. It is still bound by its name, so computed values keep appearing in
            // it.
            row.kind = FieldKind::Custom;
            row.custom = [this, width, name = row.name](QWidget* parent) {
                auto* edit = new QLineEdit(parent);
                edit->setFixedWidth(width);
                edit->setReadOnly(true);
                edit->setFocusPolicy(Qt::NoFocus);
                edit->setFrame(false);
                binder().lineEdit(edit, name);
                return edit;
            };
        }
        return rows;
    };
    FormRows rows(binder());
    rows.add(grid, 0, 0, laidOut(GeometryPlace::Size));
    // A field takes three columns, for label, value and unit: the sizes fill columns 0 to 2, the
    // angles 3 to 5, and column 6 takes the spare width.
    rows.add(grid, 0, 3, laidOut(GeometryPlace::Angles));
    grid->setColumnStretch(6, 1);
    return geometry;
}

QWidget* ExperimentSheetWidget::makeColourAndRendering(QWidget* page)
{
    using namespace displaytab;
    ExperimentDisplaySettings& display = sheet.displaySettings();
    auto* modes = new QGroupBox(QStringLiteral("Colour and Rendering"), page);
    auto* grid = new QGridLayout(modes);
    FormRows rows(binder());
    // The colour well and the chromatic mode both report through backgroundColorChanged(), so a
    // change of either is treated as a change of the background.
    rows.add(grid, 0, 0,
             {{.label = "Background:",
               .kind = FieldKind::Custom,
               .span = 3,
               .custom = [this, &display](QWidget* parent) {
                   QWidget* well = FormRows(binder()).make(parent, {.name = backgroundColor,
                                                                    .kind = FieldKind::Colour,
                                                                    .changed = [&display] {
                                                                        display.backgroundColorChanged();
                                                                    }});
                   auto* luminance = new QLabel(parent);
                   // Bound as a label: the luminance is written by the display settings through
                   // the form and cannot be typed.
                   binder().label(luminance, QLatin1String(backgroundLuminance));
                   return row(parent, {well, new QLabel(QStringLiteral("Expected luminance (cd/m²):"), parent), luminance},
                              true);
               }},
              {.label = "Chromatic mode:", .name = chromaticMode, .kind = FieldKind::PopUp,
               .changed = [&display] { display.backgroundColorChanged(); }}});
    // Placed at row 1, column 2, to stand beside the chromatic mode: that row is the second of the
    // list above, with its label and pop-up in columns 0 and 1.
    rows.add(grid, 1, 2, {{.label = "Rendering:", .name = rendering, .kind = FieldKind::PopUp}});
    // The two boxes share the third line across all four columns, so their long labels do not
    // widen a column of fields above.
    grid->addWidget(row(modes,
                        {rows.make(modes, {.label = "Show the cursor", .name = cursorShown, .kind = FieldKind::Check}),
                         rows.make(modes, {.label = "Compute on the GPU", .name = useGPU, .kind = FieldKind::Check})},
                        true),
                    2, 0, 1, 4);
    grid->setColumnStretch(4, 1);
    return modes;
}

QWidget* ExperimentSheetWidget::makeControlTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(makeFixationMarks(page));
    layout->addWidget(makeFeedbackSounds(page));
    layout->addWidget(makeNextTrial(page));
    // The one part with a stretch factor: extra height goes to the parameter table, and the groups
    // above keep theirs.
    layout->addWidget(makeParametersTable(page), 1);
    return page;
}

QWidget* ExperimentSheetWidget::makeFixationMarks(QWidget* page)
{
    auto* marks = new QGroupBox(QStringLiteral("Fixation"), page);
    auto* grid = new QGridLayout(marks);
    std::vector<FormRow> position = ExperimentSheet::rows(ExperimentPlace::FixationPosition);
    for (FormRow& row : position)
        if (row.kind == FieldKind::Custom)
            row.custom = [this, name = row.name](QWidget* parent) {
                auto* font = new QPushButton(parent);
                binder().titleButton(font, name, [this, font] {
                    bool chosen = false;
                    // fontButtonClicked() runs before the dialog opens: it turns the button's
                    // title into an installed font, updates the title and gives the dialog its
                    // starting choice. Cancelling leaves chosen false, and changeFont() is not
                    // called.
                    const QFont picked = QFontDialog::getFont(&chosen, sheet.fontButtonClicked(), font);
                    if (chosen)
                        sheet.changeFont(picked);
                });
                return font;
            };
    FormRows rows(binder());
    rows.across(grid, 0, 0, position);
    // A mark's text and the colour well that follows it, in one cell.
    const std::vector<FormRow> marksShown = ExperimentSheet::rows(ExperimentPlace::FixationMarks);
    std::vector<FormRow> cells;
    // Six rows become three cells: a mark takes the colour row that follows it, and the loop skips
    // that row when it reaches it.
    for (auto mark = marksShown.begin(); mark != marksShown.end(); ++mark) {
        if (mark->kind == FieldKind::Colour)
            continue;
        const auto next = std::next(mark);
        // The end is tested before the next row is read, so a mark in last place is valid. A mark
        // with no colour after it gets an empty name and is shown without a well.
        const QString colour = next != marksShown.end() && next->kind == FieldKind::Colour ? next->name : QString();
        cells.push_back({.label = mark->label,
                         .kind = FieldKind::Custom,
                         .custom = [this, text = mark->name, colour](QWidget* parent) {
                             FormRows made(binder());
                             QWidget* field = made.make(parent, {.name = text});
                             if (colour.isEmpty())
                                 return row(parent, {field});
                             QWidget* well = made.make(parent, {.name = colour, .kind = FieldKind::Colour});
                             return row(parent, {field, well});
                         }});
    }
    rows.across(grid, 1, 0, cells);
    return marks;
}

QWidget* ExperimentSheetWidget::makeFeedbackSounds(QWidget* page)
{
    auto* sounds = new QGroupBox(QStringLiteral("Feedback Sounds"), page);
    auto* grid = new QGridLayout(sounds);
    // A sound's pop-up and the button that plays the chosen sound, in one cell.
    std::vector<FormRow> cells;
    // The callback holds its own copy of the row, since the list being walked is a temporary that
    // is gone once the loop ends.
    for (const FormRow& sound : ExperimentSheet::rows(ExperimentPlace::Sounds))
        cells.push_back({.label = sound.label, .kind = FieldKind::Custom, .custom = [this, sound](QWidget* parent) {
                             QWidget* box = FormRows(binder()).make(parent, {.name = sound.name, .kind = FieldKind::PopUp});
                             auto* play = new QPushButton(QStringLiteral("Play"), parent);
                             // Passes the pop-up's name rather than a sound, so the click plays
                             // what is selected at that moment.
                             connect(play, &QPushButton::clicked, &lambdaScope,
                                     [this, name = sound.name] { sheet.previewSound(name); });
                             return row(parent, {box, play});
                         }});
    FormRows(binder()).across(grid, 0, 0, cells);
    return sounds;
}

QWidget* ExperimentSheetWidget::makeNextTrial(QWidget* page)
{
    auto* next = new QGroupBox(QStringLiteral("Next Trial"), page);
    auto* grid = new QGridLayout(next);
    // A choice shows what follows from it; the input is typed or chosen.
    std::vector<FormRow> choices = ExperimentSheet::rows(ExperimentPlace::NextTrial);
    // The trigger and the device are pop-ups and pass their name on, which shows or hides the
    // other controls or refills the inputs. The remaining row, the input, gets the editable box
    // instead.
    for (FormRow& choice : choices) {
        if (choice.kind == FieldKind::PopUp)
            choice.changed = [this, name = choice.name] { sheet.changeExperimentControlSettings(name); };
        else
            choice.custom = [this](QWidget* parent) { return typedKeysComboBox(parent); };
    }
    // The returned column is the one that takes the spare width, which keeps the three controls
    // together at the left.
    const int end = FormRows(binder()).across(grid, 0, 0, choices);
    grid->setColumnStretch(end, 1);
    return next;
}

QWidget* ExperimentSheetWidget::typedKeysComboBox(QWidget* parent)
{
    // Typed keys join the list of the input's choices.
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // An entry typed by the user lands after the existing items, and the index test below depends
    // on that.
    box->setInsertPolicy(QComboBox::InsertAtBottom);
    box->setMinimumContentsLength(12);
    // The typed entry the box put among its items joins the form's items before the binder, told of
    // the choice, shows the form's items again (which would drop it): connected before the binder is.
    const QString name = QLatin1String(nextTrialInput);
    SheetForm& form = binder().formModel();
    // The index tells a typed entry from a listed one. With three inputs in the form, listed ones
    // have indexes 0 to 2; a typed one arrives as 3 and is added, so the form and the box hold the
    // same items again.
    connect(box, &QComboBox::activated, &binder(), [box, &form, name](int index) {
        if (index >= form.items(name).size())
            form.addItem(name, box->itemText(index));
    });
    binder().comboBox(box, name, {});
    return box;
}

QWidget* ExperimentSheetWidget::makeParametersTable(QWidget* page)
{
    auto* table = new QGroupBox(QStringLiteral("Experiment Parameters"), page);
    auto* tableLayout = new QGridLayout(table);
    parameters->setModel(parametersModel);
    parameters->setObjectName(QStringLiteral("experimentParametersTableView"));
    parameters->setSelectionBehavior(QAbstractItemView::SelectRows);
    parameters->setDragDropMode(QAbstractItemView::DragDrop);
    // A drag inside the table reorders its rows, so it moves them rather than copying.
    parameters->setDefaultDropAction(Qt::MoveAction);
    // Drops go between rows instead of onto cells, so a dragged parameter does not replace the one
    // it lands on.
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
    // The table spans three columns: the buttons stand in the first two, and the empty third takes
    // the spare width and keeps them at the left.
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
    // Without a device source the tab still exists, to keep the four tabs complete, but holds just
    // the message. devicesModel is then not created.
    if (!devices) {
        layout->addWidget(
            new QLabel(QStringLiteral("No response or trigger devices are known on this workstation."), page));
        layout->addStretch();
        return page;
    }
    auto* table = new QTableView(page);
    table->setObjectName(QStringLiteral("experimentIOTableView"));
    devicesModel = new InputOutputTableModel(*devices, this);
    // Has to come before the column modes are set below: a header has no sections until its view
    // has a model.
    table->setModel(devicesModel);
    table->setItemDelegate(new PopUpCellDelegate(table));
    // A device's name ("#0: Virtual core XTEST keyboard") takes the room the type and the default
    // mark leave.
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(InputOutputTableModel::typeColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(InputOutputTableModel::nameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(InputOutputTableModel::defaultColumn, QHeaderView::ResizeToContents);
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
        // The count before the call is also the new row's index: with two devices listed, the
        // added one is row 2. An unchanged count means nothing was added, so there is no cell to
        // open.
        const int before = devices->numberOfRows();
        devices->addExpResponse();
        if (devices->numberOfRows() == before)
            return;
        const QModelIndex type = devicesModel->index(before, InputOutputTableModel::typeColumn);
        // The table gets the focus back from the button before the cell is opened, so the keyboard
        // goes to the new row.
        table->setFocus();
        table->setCurrentIndex(type);
        table->edit(type);
    });
    connect(remove, &QPushButton::clicked, &lambdaScope, [this, table] {
        // The source removes its own selected row, so the table's current row has to be handed
        // over first. That row is -1 when no cell is current.
        devices->selectRow(table->currentIndex().row());
        devices->removeExpResponse();
    });
    layout->addWidget(table, 1);
    layout->addWidget(row(page, {add, remove}, true));
    return page;
}

void ExperimentSheetWidget::addParameter()
{
    // Taking the focus back also ends an edit still open in another cell; Qt's usual delegate
    // stores the text when its editor loses the focus. This has to happen before the rows change.
    parameters->setFocus();
    const int added = designer.getSessionInformationDataSource().addSubjectParameter();
    // The view learns of the new row through this reload, so selecting the row and opening its
    // name have to wait for it. The index comes from the source, which decides where the row goes.
    parametersModel->reload();
    parameters->selectRow(added);
    parameters->edit(parametersModel->index(added, 0));
}

void ExperimentSheetWidget::removeParameter()
{
    // As in addParameter(), an open edit is ended first, while its row still exists.
    parameters->setFocus();
    // Acts on the current cell's row, not on the whole selection, so one call removes one
    // parameter at most. With no current cell the source is passed -1.
    designer.getSessionInformationDataSource().removeSubjectParameter(parameters->currentIndex().row());
    parametersModel->reload();
}

}  // namespace tp
