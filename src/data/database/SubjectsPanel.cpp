/*
 * Builds the panel of subject, parameter, group and session tables with a notes drawer, and ties
 * it to the controller. The tables show the controller's models and, save for the parameters,
 * share its selections, so the remove buttons need pass no rows. State comes back by signals: a
 * locking change goes to applyLocking(), a changed selection or a reset list to showNotes().
 * showNotes() records whose notes are on display, and storeNotes() writes the text back to that
 * entry when an editor loses focus or the drawer is closed. Widgets must exist before the signals
 * are connected and the first state is applied.
 */
#include "data/database/SubjectsPanel.h"

#include "data/database/DataController.h"
#include "data/database/GroupListModel.h"
#include "data/database/PopUpColumnDelegate_p.h"
#include "data/database/SessionImportTarget_p.h"
#include "data/database/SessionListModel_p.h"
#include "data/database/SubjectListModel.h"
#include "model/services/AppServices.h"
#include "model/settings/PreferenceNames.h"
#include "widgets/forms/FormRows.h"
#include "widgets/tables/KeyedRowsModel.h"
#include "widgets/views/EventFilterLifetime.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace tp {

const QStringList SubjectsPanel::genderItems = {QStringLiteral("Male"), QStringLiteral("Female")};
const QStringList SubjectsPanel::handItems = {QStringLiteral("Right"), QStringLiteral("Left"),
                                              QStringLiteral("Both"), QStringLiteral("NA")};

namespace {

// These names serve as form keys and as the editors' object names: eventFilter() passes the object
// name on, and storeNotes() compares it with them to tell which entry to write.
const QString subjectNotesName = QStringLiteral("subjectNotes");
const QString groupNotesName = QStringLiteral("groupNotes");

// Sets up what the four tables have in common. With a null selection the view keeps the selection
// model that setModel() gave it.
QTableView* makeTable(QAbstractItemModel& model, QItemSelectionModel* selection, QWidget* parent)
{
    auto* table = new QTableView(parent);
    table->setModel(&model);
    // Must follow setModel(), which installs a fresh selection model and would replace a shared
    // one set earlier.
    if (selection)
        table->setSelectionModel(selection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setStretchLastSection(true);
    // applyLocking() puts this same set back on unlocking, so a change here belongs there too.
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::SelectedClicked);
    return table;
}

QPushButton* smallButton(const QString& text, const QString& tip, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setToolTip(tip);
    // In a dialog, an auto-default button can be pressed by Enter typed in another field; here
    // that could remove entries.
    button->setAutoDefault(false);
    return button;
}

// The + and − buttons under a list: as narrow as their sign allows.
QPushButton* signButton(const QString& sign, const QString& tip, QWidget* parent)
{
    QPushButton* button = smallButton(sign, tip, parent);
    // Measured on a fixed text, not on the sign, so both buttons come out equally wide: with a
    // plus of 8 pixels, 3 × 8 + 16 = 40.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("+++")) + 16);
    return button;
}

// Puts a bold title above the content and the buttons, if any, below it. The layout makes the
// content a child of the new box, whatever parent it was created with.
QWidget* titled(const QString& title, QWidget* content, QLayout* buttons, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(title, box);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    layout->addWidget(content, 1);
    if (buttons)
        layout->addLayout(buttons);
    return box;
}

}  // namespace

SubjectsPanel::SubjectsPanel(DataController& controller, QWidget* parent)
    : QWidget(parent), controller(controller)
{
    auto* lists = new QSplitter(Qt::Vertical, this);
    lists->addWidget(makeListsArea());
    lists->addWidget(makeSessionsArea());
    lists->setStretchFactor(0, 1);
    lists->setStretchFactor(1, 1);

    lock = smallButton(QStringLiteral("Lock"), QStringLiteral("Lock or unlock changes to the database"), this);
    lock->setCheckable(true);
    drawerToggle = smallButton(QStringLiteral("Notes"), QStringLiteral("Show the notes of the selection"), this);
    drawerToggle->setCheckable(true);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(drawerToggle);
    top->addWidget(lock);

    auto* body = new QHBoxLayout;
    body->addWidget(lists, 1);
    body->addWidget(makeDrawer());

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);

    // Connected before the controller is woken, so a signal it sends while waking already reaches
    // the panel. Both steps use the buttons, tables and editors made above, so they cannot move
    // further up.
    connectActions();
    awakeFromNib();
    notesForm.refuseUndeclaredNames();
}

QWidget* SubjectsPanel::makeListsArea()
{
    auto* area = new QSplitter(Qt::Horizontal, this);

    // The selection is the controller's own, so what is selected here is what its delete actions
    // and showNotes() work on.
    subjects = makeTable(controller.getSubjectsController(), &controller.subjectsSelection(), area);
    // A view does not take ownership of a column's delegate; the table as parent is what deletes
    // it.
    subjects->setItemDelegateForColumn(SubjectListModel::Gender, new PopUpColumnDelegate(genderItems, subjects));
    subjects->setItemDelegateForColumn(SubjectListModel::Handedness, new PopUpColumnDelegate(handItems, subjects));
    subjects->horizontalHeader()->setStretchLastSection(false);
    // The mode for all columns comes first, since it would overwrite the one set for the name
    // column. The name then takes the spare width and the others fit their contents.
    subjects->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    subjects->horizontalHeader()->setSectionResizeMode(SubjectListModel::Name, QHeaderView::Stretch);
    addSubject = signButton(QStringLiteral("+"), QStringLiteral("Add a subject"), this);
    removeSubjects = signButton(QStringLiteral("−"), QStringLiteral("Remove the selected subjects"), this);
    auto* subjectButtons = new QHBoxLayout;
    subjectButtons->addWidget(addSubject);
    subjectButtons->addWidget(removeSubjects);
    subjectButtons->addStretch(1);

    // No selection is shared here: nothing outside this table follows which parameter is selected.
    parameters = makeTable(controller.subjectValues(), nullptr, area);
    parameters->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* subjectSide = new QSplitter(Qt::Vertical, area);
    subjectSide->addWidget(titled(QStringLiteral("Subjects"), subjects, subjectButtons, subjectSide));
    subjectSide->addWidget(titled(QStringLiteral("Subject Parameters"), parameters, nullptr, subjectSide));
    subjectSide->setStretchFactor(0, 3);
    subjectSide->setStretchFactor(1, 1);

    groups = makeTable(controller.getGroupsController(), &controller.groupsSelection(), area);
    groups->horizontalHeader()->setSectionResizeMode(GroupListModel::Name, QHeaderView::Stretch);
    groups->horizontalHeader()->setSectionResizeMode(GroupListModel::Sessions, QHeaderView::ResizeToContents);
    addGroup = signButton(QStringLiteral("+"), QStringLiteral("Add a group"), this);
    removeGroups = signButton(QStringLiteral("−"), QStringLiteral("Remove the selected groups"), this);
    auto* groupButtons = new QHBoxLayout;
    groupButtons->addWidget(addGroup);
    groupButtons->addWidget(removeGroups);
    groupButtons->addStretch(1);

    area->addWidget(subjectSide);
    area->addWidget(titled(QStringLiteral("Groups"), groups, groupButtons, area));
    area->setStretchFactor(0, 3);
    area->setStretchFactor(1, 1);
    return area;
}

QWidget* SubjectsPanel::makeSessionsArea()
{
    sessions = makeTable(controller.getSubjectSessionsController(), &controller.sessionsSelection(), this);
    sessions->horizontalHeader()->setStretchLastSection(false);
    sessions->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The two free-text columns share the width that the fitted columns leave.
    sessions->horizontalHeader()->setSectionResizeMode(SessionListModel::Notes, QHeaderView::Stretch);
    sessions->horizontalHeader()->setSectionResizeMode(SessionListModel::Estimates, QHeaderView::Stretch);
    removeSessions = signButton(QStringLiteral("−"), QStringLiteral("Remove the selected sessions"), this);
    switchStatus = smallButton(QStringLiteral("Switch Import"),
                               QStringLiteral("Turn over the import mark of the selected sessions"), this);
    analyse = smallButton(QStringLiteral("Analyse"), QStringLiteral("Compare the marked sessions"), this);
    plot = smallButton(QStringLiteral("Plot"), QStringLiteral("Plot the marked sessions"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(removeSessions);
    buttons->addWidget(switchStatus);
    buttons->addStretch(1);
    buttons->addWidget(analyse);
    buttons->addWidget(plot);
    return titled(QStringLiteral("Sessions"), sessions, buttons, this);
}

QWidget* SubjectsPanel::makeDrawer()
{
    drawer = new QWidget(this);
    auto* layout = new QVBoxLayout(drawer);
    layout->setContentsMargins(0, 0, 0, 0);
    FormRows rows(binder);
    // The casts are unchecked: they hold only as long as a field of kind Lines is made as a
    // QPlainTextEdit. Another kind here needs another member type.
    subjectNotes = static_cast<QPlainTextEdit*>(
        rows.make(drawer, {.name = subjectNotesName, .kind = FieldKind::Lines}));
    groupNotes = static_cast<QPlainTextEdit*>(rows.make(drawer, {.name = groupNotesName, .kind = FieldKind::Lines}));
    // The filter lets eventFilter() see the editors lose focus, which is when typed notes are
    // stored.
    installFilterWhileOwnerLives(*subjectNotes, *this, *this);
    installFilterWhileOwnerLives(*groupNotes, *this, *this);
    layout->addWidget(new QLabel(QStringLiteral("Subject Notes"), drawer));
    layout->addWidget(subjectNotes, 1);
    layout->addWidget(new QLabel(QStringLiteral("Group Notes"), drawer));
    layout->addWidget(groupNotes, 1);
    drawer->setMinimumWidth(150);
    drawer->setMaximumWidth(240);
    // Hidden to agree with the toggle, which starts unchecked; from then on the toggle's signal
    // shows and hides it.
    drawer->hide();
    return drawer;
}

void SubjectsPanel::connectActions()
{
    // A new subject or group is named at once: its name opens for typing.
    connect(addSubject, &QPushButton::clicked, &lambdaScope, [this] {
        // When nothing was created, nothing opens. The row is looked up by id because the list has
        // its own order, so the new entry need not be last.
        if (const std::optional<SubjectEntry> created = controller.addSubject())
            editName(subjects, controller.getSubjectsController().rowOf(created->id), SubjectListModel::Name);
    });
    connect(addGroup, &QPushButton::clicked, &lambdaScope, [this] {
        if (const std::optional<GroupEntry> created = controller.addGroup())
            editName(groups, controller.getGroupsController().rowOf(created->id), GroupListModel::Name);
    });
    connect(removeSubjects, &QPushButton::clicked, &controller, &DataController::deleteSelectedSubjects);
    connect(removeGroups, &QPushButton::clicked, &controller, &DataController::deleteSelectedGroups);
    connect(removeSessions, &QPushButton::clicked, &controller, &DataController::deleteSelectedSessions);
    connect(switchStatus, &QPushButton::clicked, &controller, &DataController::switchSessionsStatus);
    // The lambdas use members of the panel; with lambdaScope as context, the connections end when
    // it is destroyed.
    connect(plot, &QPushButton::clicked, &lambdaScope,
            [this] { controller.importSessions(DataController::ImportSender::PlotButton); });
    connect(analyse, &QPushButton::clicked, &lambdaScope,
            [this] { controller.importSessions(DataController::ImportSender::AnalyseButton); });
    connect(lock, &QPushButton::clicked, &controller, &DataController::lockunlockCalibration);
    // The button only asks for the change; its text and the state of the other widgets follow from
    // this signal, so a lock changed elsewhere shows here as well.
    connect(&controller, &DataController::lockingChanged, this, &SubjectsPanel::applyLocking);
    connect(&controller, &DataController::importTargetsChanged, &lambdaScope, [this] {
        plot->setEnabled(controller.plottingOutlineView() != nullptr);
        // Visibility stands for the analyser preference that awakeFromNib() read. isVisibleTo() is
        // used because isVisible() would be false while the panel itself is not on screen.
        analyse->setEnabled(analyse->isVisibleTo(this) && controller.analyzingTableView() != nullptr);
    });
    // Follows toggled, not clicked, so that closeAllDrawer() unchecking the button in code hides
    // the drawer too.
    connect(drawerToggle, &QPushButton::toggled, &lambdaScope, [this](bool open) { drawer->setVisible(open); });
    connect(&controller.subjectsSelection(), &QItemSelectionModel::selectionChanged, this, &SubjectsPanel::showNotes);
    connect(&controller.groupsSelection(), &QItemSelectionModel::selectionChanged, this, &SubjectsPanel::showNotes);
    // A reset clears a selection without sending selectionChanged, so the resets are followed as
    // well; otherwise the drawer could keep the notes and id of an entry that is no longer
    // selected.
    connect(&controller.getSubjectsController(), &QAbstractItemModel::modelReset, this, &SubjectsPanel::showNotes);
    connect(&controller.getGroupsController(), &QAbstractItemModel::modelReset, this, &SubjectsPanel::showNotes);
}

void SubjectsPanel::awakeFromNib()
{
    // Comes first, as the lines below read the controller's import targets, lock and selections.
    controller.awakeFromNib();
    // The comparison of sessions is an optional feature.
    const bool analyzer = appServices().getPrefsForKey(QLatin1String(preference::analyzerFeature)).toBool();
    analyse->setVisible(analyzer);
    plot->setEnabled(controller.plottingOutlineView() != nullptr);
    analyse->setEnabled(analyzer && controller.analyzingTableView() != nullptr);
    // The signals only report changes, so the state at the start is applied by hand.
    applyLocking(controller.isLocked());
    showNotes();
}

// Brings the widgets in line with the lock. The import switch, plot and analyse buttons are left
// as they are.
void SubjectsPanel::applyLocking(bool locked)
{
    // Setting the check mark in code does not send clicked, so this does not ask the controller to
    // change the lock again.
    lock->setChecked(locked);
    lock->setText(locked ? QStringLiteral("Unlock") : QStringLiteral("Lock"));
    for (QPushButton* button : {addSubject, removeSubjects, addGroup, removeGroups, removeSessions})
        button->setEnabled(!locked);
    // Unlocking alone does not open an editor: an id of 0 means no single entry is on display, so
    // typed text would have nowhere to go.
    subjectNotes->setReadOnly(locked || notesSubject == 0);
    groupNotes->setReadOnly(locked || notesGroup == 0);
    for (QTableView* table : {subjects, groups, parameters, sessions})
        table->setEditTriggers(locked ? QAbstractItemView::NoEditTriggers
                                      : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                            | QAbstractItemView::SelectedClicked);
}

// Opens a cell for typing. A row or column outside the model gives an invalid index, and nothing
// happens.
void SubjectsPanel::editName(QTableView* table, int row, int column)
{
    const QModelIndex name = table->model()->index(row, column);
    if (!name.isValid())
        return;
    table->scrollTo(name);
    // NoUpdate moves only the current cell and leaves the selection alone, so the notes and
    // sessions on display do not change because of it.
    table->selectionModel()->setCurrentIndex(name, QItemSelectionModel::NoUpdate);
    table->setFocus();
    table->edit(name);
}

// Tells whether the drawer is open within the panel, even while the panel itself is hidden.
bool SubjectsPanel::isDrawerOpen() const
{
    return drawer->isVisibleTo(const_cast<SubjectsPanel*>(this));
}

void SubjectsPanel::closeAllDrawer()
{
    // Stored before hiding, while the editors still hold the text and the ids still name its
    // entries.
    storeNotes(subjectNotesName);
    storeNotes(groupNotesName);
    drawerToggle->setChecked(false);
    // Unchecking a toggle that is already unchecked sends no signal, so the drawer is hidden
    // explicitly as well.
    drawer->hide();
}

// The drawer shows the notes of the one selected subject and of the one selected group.
void SubjectsPanel::showNotes()
{
    // Answers the row when exactly one is selected, else -1: two selected subjects give -1, so the
    // drawer shows no notes rather than those of one of them.
    const auto onlySelected = [](const QItemSelectionModel& selection) {
        const QModelIndexList rows = selection.selectedRows();
        return rows.size() == 1 ? rows.front().row() : -1;
    };
    const int subjectRow = onlySelected(controller.subjectsSelection());
    const int groupRow = onlySelected(controller.groupsSelection());
    const SubjectListModel& subjectList = controller.getSubjectsController();
    const GroupListModel& groupList = controller.getGroupsController();
    // storeNotes() writes to these ids, not to the current selection, so the text goes back to the
    // entry it was taken from. 0 stands for none.
    notesSubject = subjectRow >= 0 ? subjectList.subjectAt(subjectRow).id : 0;
    notesGroup = groupRow >= 0 ? groupList.groupAt(groupRow).id : 0;
    const QString subjectText = subjectRow >= 0 ? subjectList.subjectAt(subjectRow).notes : QString();
    const QString groupText = groupRow >= 0 ? groupList.groupAt(groupRow).notes : QString();
    notesForm.setText(subjectNotesName, subjectText);
    notesForm.setText(groupNotesName, groupText);
    // Repeated from applyLocking() because the other half of the condition, whether a single entry
    // is shown, has just changed.
    subjectNotes->setReadOnly(controller.isLocked() || notesSubject == 0);
    groupNotes->setReadOnly(controller.isLocked() || notesGroup == 0);
}

bool SubjectsPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: it goes on to the base class and then to the editor, which needs
    // it to finish its own focus handling.
    if (event->type() == QEvent::FocusOut && (watched == subjectNotes || watched == groupNotes))
        storeNotes(watched->objectName());
    return QWidget::eventFilter(watched, event);
}

void SubjectsPanel::showEvent(QShowEvent* event)
{
    // Done at each show event, so the listed files are looked at again whenever the panel comes
    // back into view.
    controller.lookAgainAtListedFiles();
    QWidget::showEvent(event);
}

// Writes one editor's text back to the entry it belongs to; the argument is the editor's name, not
// the text. With no entry on display it does nothing.
void SubjectsPanel::storeNotes(const QString& notes)
{
    // Read-only while the database is locked or no single entry is selected.
    if (controller.isLocked())
        return;
    const QString text = notesForm.text(notes);
    if (notes == subjectNotesName && notesSubject != 0) {
        // The entry is fetched anew and only its notes are replaced, so a name or date changed
        // since the notes were shown is not overwritten. An entry that is gone is skipped, and
        // equal text is not written: leaving the editor without typing, or closing the drawer just
        // after a store, costs no commit.
        if (std::optional<SubjectEntry> entry = controller.subject(notesSubject); entry && entry->notes != text) {
            entry->notes = text;
            controller.changeSubject(*entry);
        }
    } else if (notes == groupNotesName && notesGroup != 0) {
        // The same rule for groups: fetch anew, compare, and commit only a real difference.
        if (std::optional<GroupEntry> entry = controller.group(notesGroup); entry && entry->notes != text) {
            entry->notes = text;
            controller.changeGroup(*entry);
        }
    }
}

}  // namespace tp
