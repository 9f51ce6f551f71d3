/*
 * Builds the session dialog from three boxes of form rows and a row of buttons, and ties each
 * control to a named field of the form. Data flows in a circle: refresh() has the data source fill
 * the form, the binder carries the form's values to the controls, and edits and button actions go
 * back to the data source, whose sheetChanged signal leads to the next refresh. The dialog closes
 * through done() with one of its codes, and for a recording run only after the data source has
 * reported the session as validated.
 */
#include "data/SessionInformationSheet.h"

#include "data/database/DataController.h"
#include "data/database/GroupListModel.h"
#include "data/database/SessionInformationDataSource.h"
#include "data/database/SubjectListModel.h"
#include "widgets/controls/SmallControls.h"
#include "widgets/tables/KeyedRowsModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tp {

namespace {

// Wide enough for the longest text a field holds, with the margin around it.
int widthFor(const QWidget* widget, const char* longest, int margin)
{
    // Measured in the widget's own font, so the width follows the font: the advance of "WWWWWWW"
    // plus 12 pixels for the identifier field.
    return widget->fontMetrics().horizontalAdvance(QLatin1String(longest)) + margin;
}

void showText(QPlainTextEdit* view, const QString& text)
{
    // Setting the text resets the cursor and the scroll position, so an unchanged text is left
    // alone; otherwise each refresh would throw the reader back to the top of the notes.
    if (view->toPlainText() != text)
        view->setPlainText(text);
}

}  // namespace

// Members are initialised in the order they are declared: the form, then the binder that is given
// the form, then the rows that are given the binder. Keep that order in the class.
SessionInformationSheet::SessionInformationSheet(SessionInformationDataSource& source, QWidget* parent)
    : QDialog(parent), source(source), binder(form, &source)
{
    setWindowTitle(QStringLiteral("Session Information"));
    setWindowModality(Qt::WindowModal);

    // The buttons are made first, so that they come first in the focus chain.
    QLayout* buttons = makeButtons();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeExperimentBox());
    // The only box with a stretch factor, so extra height goes to the subject's table and notes.
    layout->addWidget(makeSubjectBox(), 1);
    layout->addWidget(makeSessionBox());
    layout->addLayout(buttons);

    connect(&source, &SessionInformationDataSource::sheetChanged, this, &SessionInformationSheet::refresh);
    // The lambda hangs on lambdaScope rather than on the sheet. As the last member, the scope is
    // destroyed first, which cuts the connection before the form and binder go.
    connect(&source, &SessionInformationDataSource::sessionInformationValidated, &lambdaScope,
            [this] { done(RecordingRun); });
    // The first fill comes after all the boxes are made, so every field is already declared and
    // bound when the values arrive.
    refresh();
    form.refuseUndeclaredNames();
}

QLayout* SessionInformationSheet::makeButtons()
{
    run = new QPushButton(QStringLiteral("Run"), this);
    // Return triggers Run. The other buttons give up auto-default, which push buttons in a dialog
    // have by default; with it, whichever of them had the focus would take Return over.
    run->setDefault(true);
    testRun = new QPushButton(QStringLiteral("Test Run"), this);
    testRun->setToolTip(QStringLiteral("Run without recording; with Control held, repeat until aborted"));
    testRun->setAutoDefault(false);
    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(run, &QPushButton::clicked, this, &SessionInformationSheet::runClicked);
    connect(testRun, &QPushButton::clicked, &lambdaScope, [this] {
        // Control is read at the moment of the click, not when the sheet opens.
        const bool repeat = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
        // Test runs skip validateSessionInformation and close at once. QDialog emits accepted()
        // only for code 1 and rejected() only for code 0, so a caller waiting for a test run must
        // look at finished() or the result.
        done(repeat ? RepeatedTestRun : TestRun);
    });
    // Escape ends in the same way, since QDialog's reject() closes with code 0, the value of
    // Cancelled.
    connect(cancel, &QPushButton::clicked, &lambdaScope, [this] { done(Cancelled); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    // The stretch keeps Cancel at the left edge and pushes the two run buttons to the right.
    buttons->addStretch(1);
    buttons->addWidget(testRun);
    buttons->addWidget(run);
    return buttons;
}

// Returns a factory instead of a button, because the row supplies the parent widget when it builds
// the field. Title and name are captured as bare pointers, so pass string literals or other text
// that outlives the factory.
std::function<QWidget*(QWidget*)> SessionInformationSheet::actionButton(const char* title,
                                                                      void (SessionInformationDataSource::*action)(),
                                                                      const char* name)
{
    return [this, title, action, name](QWidget* parent) {
        auto* button = new QPushButton(QString::fromUtf8(title), parent);
        button->setAutoDefault(false);
        // The click goes straight to the data source; the sheet learns of the result only through
        // sheetChanged.
        connect(button, &QPushButton::clicked, &source, action);
        binder.enabledOnly(button, QLatin1String(name));
        return button;
    };
}

QWidget* SessionInformationSheet::makeExperimentBox()
{
    auto* box = new QGroupBox(QStringLiteral("Experiment"), this);
    // The pattern allows zero to five characters, so a half-typed identifier such as "1A" counts
    // as valid input while the user is still typing. Lower-case letters are let through too. The
    // validator is a child of its field and is deleted with it.
    rows.add(new QFormLayout(box),
             {{.label = "ID:",
               .name = "experimentID",
               .maximumWidth = widthFor(box, "WWWWWWW", 12),
               .beside = actionButton("Next ID", &SessionInformationDataSource::generateNewExpID, "nextID"),
               .validator =
                   [](QObject* field) {
                       // Five base-36 digits.
                       const QRegularExpression digits(QStringLiteral("[0-9A-Za-z]{0,5}"));
                       return new QRegularExpressionValidator(digits, field);
                   }},
              {.label = "Title:", .name = "experimentTitle", .readOnly = true},
              {.label = "Viewing distance (mm):", .name = "viewingDistance", .readOnly = true}});
    return box;
}

// Describes one pop-up row and defers making the combo box until the row is built. The label, name
// and placeholder are kept as bare pointers, so they must be string literals or live as long as
// the sheet.
FormRow SessionInformationSheet::entryRow(const char* label, const char* name, QAbstractItemModel* list,
                                          int nameColumn, const char* placeholder,
                                          void (SessionInformationDataSource::*select)(std::optional<qint64>))
{
    // The choice reaches the data source and the form through pointers of their own, not the sheet's:
    // GCC 12 got a captured sheet pointer wrong beside a pointer to a member (the sanitized build found
    // it null).
    SessionInformationDataSource* data = &source;
    const SheetForm* values = &form;
    SheetBinder::Action chosen = [data, values, name, select] {
        // The identifier is read back from the form, so the binder has to store the choice there
        // before it calls this action. An empty text means no entry and passes nullopt; "42"
        // passes 42.
        const QString id = values->text(QLatin1String(name));
        (data->*select)(id.isEmpty() ? std::nullopt : std::optional(id.toLongLong()));
    };
    SheetBinder* entries = &binder;
    // A pop-up listing a column of the list rather than the form's items: it shows the entry whose
    // identifier is the control's text, and a choice puts that entry's identifier there.
    return {.label = label,
            .kind = FieldKind::Custom,
            .custom = [entries, list, nameColumn, placeholder, name, chosen](QWidget* parent) {
                auto* box = new QComboBox(parent);
                // Reserves room for about 16 characters, so the pop-up keeps a usable width even
                // when its list is empty.
                box->setMinimumContentsLength(16);
                box->setPlaceholderText(QString::fromUtf8(placeholder));
                // Without a database there is no list model, and the box is bound to the form's
                // own items under the same name.
                if (!list) {
                    entries->comboBox(box, QLatin1String(name), chosen);
                    return box;
                }
                // The box does not take ownership of the list, which belongs to the database and
                // outlasts the sheet's use of it.
                box->setModel(list);
                box->setModelColumn(nameColumn);
                // The column supplies the names the user sees, while IdentifierRole supplies the
                // value stored in the form, so two entries with the same name stay distinct.
                entries->modelPopUp(box, QLatin1String(name), EntryListModel::IdentifierRole, chosen);
                return box;
            }};
}

QWidget* SessionInformationSheet::makeSubjectBox()
{
    auto* box = new QGroupBox(QStringLiteral("Subject"), this);
    auto* layout = new QVBoxLayout(box);
    auto* fields = new QFormLayout;
    layout->addLayout(fields);
    // Read once, while the sheet is built: a database given to the data source afterwards does not
    // reach the pop-ups of a sheet that is already open. Without one, both lists are null and the
    // rows are still made.
    DataController* database = source.dataController();
    SubjectListModel* subjects = database ? &database->getSubjectsController() : nullptr;
    GroupListModel* groups = database ? &database->getGroupsController() : nullptr;
    rows.add(fields, {entryRow("Name:", "subject", subjects, SubjectListModel::Name, "Choose a subject",
                               &SessionInformationDataSource::selectSubject),
                      {.kind = FieldKind::Custom,
                       .custom = [this](QWidget* parent) { return makeAttributes(parent); },
                       .indented = true},
                      entryRow("Group:", "group", groups, GroupListModel::Name, "Choose a group",
                               &SessionInformationDataSource::selectGroup)});
    // A list read again may have lost the chosen entry: the sheet shows the data source's fields again.
    for (QAbstractItemModel* list : std::initializer_list<QAbstractItemModel*>{subjects, groups}) {
        // Null when there is no database; connecting to it would only produce a Qt warning.
        if (!list)
            continue;
        // The sheet is the receiver, so Qt drops these connections when it is destroyed while the
        // lists live on.
        connect(list, &QAbstractItemModel::modelReset, this, &SessionInformationSheet::refresh);
        connect(list, &QAbstractItemModel::rowsInserted, this, &SessionInformationSheet::refresh);
    }

    subjectValues = new QTableView(box);
    // The table bypasses the form: it watches the data source's model directly and follows that
    // model's own change signals rather than refresh().
    subjectValues->setModel(&source.subjectValues());
    subjectValues->verticalHeader()->hide();
    subjectValues->horizontalHeader()->setStretchLastSection(true);
    subjectValues->setMinimumHeight(80);
    QWidget* notes = makeNotesTabs(box);
    layout->addWidget(new QLabel(QStringLiteral("Subject parameters:"), box));
    // The table and the notes have equal stretch and share the spare height; the rows above keep
    // their natural size.
    layout->addWidget(subjectValues, 1);
    layout->addWidget(notes, 1);
    return box;
}

// The chosen subject's age, gender and handedness, on one line under the name.
QWidget* SessionInformationSheet::makeAttributes(QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* grid = new QGridLayout(line);
    grid->setContentsMargins(0, 0, 0, 0);
    // Wide enough for the longest texts they show.
    const int margin = 16;
    // All three are read-only and lie in a single grid row starting at cell (0, 0). Their widths
    // are fixed from sample texts, "999 m" for the age, so the line does not shift when another
    // subject is chosen.
    rows.across(grid, 0, 0,
                {{.label = "Age:", .name = "subjectAge", .width = widthFor(parent, "999 m", margin), .readOnly = true},
                 {.label = "Gender:", .name = "subjectGender", .width = widthFor(parent, "Female", margin),
                  .readOnly = true},
                 {.label = "Handedness:", .name = "subjectHandedness", .width = widthFor(parent, "Right", margin),
                  .readOnly = true}});
    return line;
}

// The group's and the subject's notes, each on a tab; the form names the tab in front. The pages
// are shown by their tab view, so they are bound through it.
QWidget* SessionInformationSheet::makeNotesTabs(QWidget* parent)
{
    auto* tabs = new QTabWidget(parent);
    auto* groupNotes = new QPlainTextEdit(tabs);
    groupNotes->setReadOnly(true);
    auto* subjectNotes = new QPlainTextEdit(tabs);
    subjectNotes->setReadOnly(true);
    tabs->addTab(groupNotes, QStringLiteral("Group"));
    tabs->addTab(subjectNotes, QStringLiteral("Subject"));
    tabs->setMinimumHeight(80);
    // One tab widget carries three bindings, told apart by their names: the two note texts and the
    // tab in front. Each callback captures plain pointers to the pages, which are children of the
    // tab widget and live as long as it does.
    binder.custom(tabs, QStringLiteral("groupNotes"),
                  [groupNotes](const FormControl& notes) { showText(groupNotes, notes.text); });
    binder.custom(tabs, QStringLiteral("subjectNotes"),
                  [subjectNotes](const FormControl& notes) { showText(subjectNotes, notes.text); });
    binder.custom(tabs, QStringLiteral("notesTab"), [tabs, groupNotes, subjectNotes](const FormControl& tab) {
        // Only the exact text "Group" brings up the group's notes; any other text, an empty one
        // included, shows the subject's.
        tabs->setCurrentWidget(tab.text == QLatin1String("Group") ? groupNotes : subjectNotes);
    });
    return tabs;
}

QWidget* SessionInformationSheet::makeSessionBox()
{
    auto* box = new QGroupBox(QStringLiteral("Session"), this);
    // The index accepts whole numbers from 1 to 999999. The check box row reads its new state from
    // the form and hands it to the data source, so here too the form must be updated before the
    // callback runs.
    rows.add(new QFormLayout(box),
             {{.label = "Index:",
               .name = "sessionIndex",
               .maximumWidth = widthFor(box, "00000000", 12),
               .beside =
                   [this](QWidget* parent) {
                       // The tp:: is needed: inside this class the plain name finds the member
                       // warningMark(), which hides the free function that makes the label.
                       QLabel* mark = tp::warningMark(parent, QStringLiteral("A file stands where a session "
                                                                             "folder should be"));
                       // The form's sessionError field decides whether the mark is visible; the
                       // sheet makes no check of its own.
                       binder.shownOnly(mark, QStringLiteral("sessionError"));
                       return mark;
                   },
               .validator = [](QObject* field) { return new QIntValidator(1, 999999, field); }},
              {.label = "Data folder:",
               .name = "dataFolder",
               .beside = actionButton("Choose…", &SessionInformationDataSource::selectDataFolder, "chooseFolder"),
               .readOnly = true},
              {.label = "One folder per subject",
               .name = "subjectFolder",
               .kind = FieldKind::Check,
               .changed = [this] { source.setSubjectFolderOn(form.isChecked(QStringLiteral("subjectFolder"))); },
               .indented = true},
              {.label = "Notes:",
               .name = "notes",
               .beside = actionButton("Clear", &SessionInformationDataSource::resetNotes, "resetNotes")}});
    // The whole path, which the field may be too narrow to show.
    QLineEdit* folder = dataFolderField();
    // A second binding under a name already in use: the row's own binding shows the path in the
    // field, and this one copies it to the tool tip.
    binder.custom(folder, QStringLiteral("dataFolder"), [folder](const FormControl& path) {
        folder->setToolTip(path.text);
    });
    return box;
}

// Runs once at construction, then whenever the data source reports a change or a list is reset or
// gains rows. It only passes values towards the form, so calling it repeatedly is harmless to the
// data source's choices as far as the sheet is concerned.
void SessionInformationSheet::refresh()
{
    source.showIn(form);
}

void SessionInformationSheet::runClicked()
{
    // Ends any editing still open, so the check sees what was typed.
    run->setFocus();
    // Nothing closes here. The sheet ends with RecordingRun when sessionInformationValidated
    // arrives, and stays open for correction if it does not.
    source.validateSessionInformation();
}

// The accessors keep no pointers of their own; each asks the binder for the control bound under a
// name. The strings must match those used in the make functions above, so rename a field in both
// places.
QLineEdit* SessionInformationSheet::experimentIDField() const { return binder.bound<QLineEdit>(QStringLiteral("experimentID")); }
QLineEdit* SessionInformationSheet::experimentTitleField() const { return binder.bound<QLineEdit>(QStringLiteral("experimentTitle")); }
QLineEdit* SessionInformationSheet::viewingDistanceField() const { return binder.bound<QLineEdit>(QStringLiteral("viewingDistance")); }
// This button was bound by actionButton(), under the name that also enables it.
QPushButton* SessionInformationSheet::nextIDButton() const { return binder.bound<QPushButton>(QStringLiteral("nextID")); }
QComboBox* SessionInformationSheet::subjectPopUp() const { return binder.bound<QComboBox>(QStringLiteral("subject")); }
QComboBox* SessionInformationSheet::groupPopUp() const { return binder.bound<QComboBox>(QStringLiteral("group")); }
QLineEdit* SessionInformationSheet::subjectAgeField() const { return binder.bound<QLineEdit>(QStringLiteral("subjectAge")); }
QLineEdit* SessionInformationSheet::subjectGenderField() const { return binder.bound<QLineEdit>(QStringLiteral("subjectGender")); }
QLineEdit* SessionInformationSheet::subjectHandednessField() const
{
    return binder.bound<QLineEdit>(QStringLiteral("subjectHandedness"));
}
QLineEdit* SessionInformationSheet::sessionIndexField() const { return binder.bound<QLineEdit>(QStringLiteral("sessionIndex")); }
QLabel* SessionInformationSheet::warningMark() const { return binder.bound<QLabel>(QStringLiteral("sessionError")); }
QLineEdit* SessionInformationSheet::dataFolderField() const { return binder.bound<QLineEdit>(QStringLiteral("dataFolder")); }
QPushButton* SessionInformationSheet::chooseFolderButton() const { return binder.bound<QPushButton>(QStringLiteral("chooseFolder")); }
QCheckBox* SessionInformationSheet::subjectFolderSwitch() const { return binder.bound<QCheckBox>(QStringLiteral("subjectFolder")); }
QLineEdit* SessionInformationSheet::notesField() const { return binder.bound<QLineEdit>(QStringLiteral("notes")); }
// The tab widget is looked up by its "notesTab" binding, not by either of the note texts.
QTabWidget* SessionInformationSheet::notesTabs() const { return binder.bound<QTabWidget>(QStringLiteral("notesTab")); }

}  // namespace tp
