#include "data/SessionInformationSheet.h"

#include "data/DataController.h"
#include "data/SessionInformationDataSource.h"
#include "data/database/GroupListModel.h"
#include "data/database/SubjectListModel.h"
#include "widgets/tables/KeyedRowsModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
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
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tp {

namespace {

QLineEdit* shownField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

// Sets a field's text unless it already holds it, so that typing is never disturbed.
void showText(QLineEdit* field, const QString& text)
{
    if (field->text() != text)
        field->setText(text);
}

void showText(QPlainTextEdit* view, const QString& text)
{
    if (view->toPlainText() != text)
        view->setPlainText(text);
}

}  // namespace

SessionInformationSheet::SessionInformationSheet(SessionInformationDataSource& source, QWidget* parent)
    : QDialog(parent), source(source)
{
    setWindowTitle(QStringLiteral("Session Information"));
    setWindowModality(Qt::WindowModal);

    run = new QPushButton(QStringLiteral("Run"), this);
    run->setDefault(true);
    testRun = new QPushButton(QStringLiteral("Test Run"), this);
    testRun->setToolTip(QStringLiteral("Run without recording; with Control held, repeat until aborted"));
    testRun->setAutoDefault(false);
    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(testRun);
    buttons->addWidget(run);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeExperimentBox());
    layout->addWidget(makeSubjectBox(), 1);
    layout->addWidget(makeSessionBox());
    layout->addLayout(buttons);

    connectFields();
    refresh();
}

QWidget* SessionInformationSheet::makeExperimentBox()
{
    auto* box = new QGroupBox(QStringLiteral("Experiment"), this);
    experimentID = new QLineEdit(box);
    // Five base-36 digits.
    experimentID->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]{0,5}")), experimentID));
    experimentID->setMaximumWidth(experimentID->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWW")) + 12);
    nextID = new QPushButton(QStringLiteral("Next ID"), box);
    nextID->setAutoDefault(false);
    experimentTitle = shownField(box);
    viewingDistance = shownField(box);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(experimentID);
    idRow->addWidget(nextID);
    idRow->addStretch(1);
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("ID:"), idRow);
    form->addRow(QStringLiteral("Title:"), experimentTitle);
    form->addRow(QStringLiteral("Viewing distance (mm):"), viewingDistance);
    return box;
}

QWidget* SessionInformationSheet::makeSubjectBox()
{
    auto* box = new QGroupBox(QStringLiteral("Subject"), this);
    subjectName = new QComboBox(box);
    subjectName->setPlaceholderText(QStringLiteral("Choose a subject"));
    subjectName->setMinimumContentsLength(16);
    groupName = new QComboBox(box);
    groupName->setPlaceholderText(QStringLiteral("Choose a group"));
    groupName->setMinimumContentsLength(16);
    if (DataController* database = source.dataController()) {
        subjectName->setModel(&database->getSubjectsController());
        subjectName->setModelColumn(SubjectListModel::Name);
        groupName->setModel(&database->getGroupsController());
        groupName->setModelColumn(GroupListModel::Name);
    }
    subjectAge = shownField(box);
    subjectGender = shownField(box);
    subjectHandedness = shownField(box);
    // Wide enough for the longest texts they show.
    const int margin = 16;
    subjectAge->setMinimumWidth(subjectAge->fontMetrics().horizontalAdvance(QStringLiteral("999 m")) + margin);
    subjectGender->setMinimumWidth(subjectGender->fontMetrics().horizontalAdvance(QStringLiteral("Female")) + margin);
    subjectHandedness->setMinimumWidth(subjectHandedness->fontMetrics().horizontalAdvance(QStringLiteral("Right"))
                                       + margin);
    auto* attributes = new QHBoxLayout;
    attributes->addWidget(new QLabel(QStringLiteral("Age:"), box));
    attributes->addWidget(subjectAge);
    attributes->addWidget(new QLabel(QStringLiteral("Gender:"), box));
    attributes->addWidget(subjectGender);
    attributes->addWidget(new QLabel(QStringLiteral("Handedness:"), box));
    attributes->addWidget(subjectHandedness);

    subjectValues = new QTableView(box);
    subjectValues->setModel(&source.subjectValues());
    subjectValues->verticalHeader()->hide();
    subjectValues->horizontalHeader()->setStretchLastSection(true);
    subjectValues->setMinimumHeight(80);

    notesTabView = new QTabWidget(box);
    groupNotes = new QPlainTextEdit(notesTabView);
    groupNotes->setReadOnly(true);
    subjectNotes = new QPlainTextEdit(notesTabView);
    subjectNotes->setReadOnly(true);
    notesTabView->addTab(groupNotes, QStringLiteral("Group"));
    notesTabView->addTab(subjectNotes, QStringLiteral("Subject"));
    notesTabView->setMinimumHeight(80);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), subjectName);
    form->addRow(QString(), attributes);
    form->addRow(QStringLiteral("Group:"), groupName);
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Subject parameters:"), box));
    layout->addWidget(subjectValues, 1);
    layout->addWidget(notesTabView, 1);
    return box;
}

QWidget* SessionInformationSheet::makeSessionBox()
{
    auto* box = new QGroupBox(QStringLiteral("Session"), this);
    sessionIndex = new QLineEdit(box);
    sessionIndex->setValidator(new QIntValidator(1, 999999, sessionIndex));
    sessionIndex->setMaximumWidth(sessionIndex->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 12);
    sessionError = new QLabel(box);
    sessionError->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    sessionError->setToolTip(QStringLiteral("A file stands where a session folder should be"));
    auto* indexRow = new QHBoxLayout;
    indexRow->addWidget(sessionIndex);
    indexRow->addWidget(sessionError);
    indexRow->addStretch(1);

    dataFolder = shownField(box);
    chooseFolder = new QPushButton(QStringLiteral("Choose…"), box);
    chooseFolder->setAutoDefault(false);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(dataFolder, 1);
    folderRow->addWidget(chooseFolder);
    subjectFolder = new QCheckBox(QStringLiteral("One folder per subject"), box);

    notes = new QLineEdit(box);
    resetNotes = new QPushButton(QStringLiteral("Clear"), box);
    resetNotes->setAutoDefault(false);
    auto* notesRow = new QHBoxLayout;
    notesRow->addWidget(notes, 1);
    notesRow->addWidget(resetNotes);

    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Index:"), indexRow);
    form->addRow(QStringLiteral("Data folder:"), folderRow);
    form->addRow(QString(), subjectFolder);
    form->addRow(QStringLiteral("Notes:"), notesRow);
    return box;
}

void SessionInformationSheet::connectFields()
{
    connect(&source, &SessionInformationDataSource::sheetChanged, this, &SessionInformationSheet::refresh);
    connect(&source, &SessionInformationDataSource::sessionInformationValidated, &lambdaScope,
            [this] { done(RecordingRun); });
    connect(experimentID, &QLineEdit::textEdited, &source, &SessionInformationDataSource::setExperimentID);
    connect(nextID, &QPushButton::clicked, &source, &SessionInformationDataSource::generateNewExpID);
    connect(sessionIndex, &QLineEdit::textEdited, &source, &SessionInformationDataSource::setSessionIndex);
    connect(notes, &QLineEdit::textEdited, &source, &SessionInformationDataSource::setNotes);
    connect(resetNotes, &QPushButton::clicked, &source, &SessionInformationDataSource::resetNotes);
    connect(chooseFolder, &QPushButton::clicked, &source, &SessionInformationDataSource::selectDataFolder);
    connect(subjectFolder, &QCheckBox::toggled, &source, &SessionInformationDataSource::setSubjectFolderOn);
    connect(subjectName, &QComboBox::activated, &lambdaScope, [this](int row) {
        const auto* list = qobject_cast<SubjectListModel*>(subjectName->model());
        source.selectSubject(list && row >= 0 && row < list->rowCount() ? std::optional(list->subjectAt(row).id)
                                                                         : std::nullopt);
    });
    connect(groupName, &QComboBox::activated, &lambdaScope, [this](int row) {
        const auto* list = qobject_cast<GroupListModel*>(groupName->model());
        source.selectGroup(list && row >= 0 && row < list->rowCount() ? std::optional(list->groupAt(row).id)
                                                                       : std::nullopt);
    });
    // A list read again keeps the choice shown.
    for (QComboBox* popUp : {subjectName, groupName}) {
        connect(popUp->model(), &QAbstractItemModel::modelReset, this, &SessionInformationSheet::refresh);
        connect(popUp->model(), &QAbstractItemModel::rowsInserted, this, &SessionInformationSheet::refresh);
    }
    connect(run, &QPushButton::clicked, this, &SessionInformationSheet::runClicked);
    connect(testRun, &QPushButton::clicked, &lambdaScope, [this] {
        const bool repeat = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
        done(repeat ? RepeatedTestRun : TestRun);
    });
    connect(cancel, &QPushButton::clicked, &lambdaScope, [this] { done(Cancelled); });
}

void SessionInformationSheet::refresh()
{
    showText(experimentID, source.getExperimentID());
    showText(experimentTitle, source.getExperimentTitle());
    showText(viewingDistance, source.getViewingDistance());
    nextID->setEnabled(source.isNextIDEnabled());
    if (const auto* list = qobject_cast<SubjectListModel*>(subjectName->model())) {
        const std::optional<qint64> chosen = source.selectedSubjectID();
        subjectName->setCurrentIndex(chosen ? list->rowOf(*chosen) : -1);
    }
    if (const auto* list = qobject_cast<GroupListModel*>(groupName->model())) {
        const std::optional<qint64> chosen = source.selectedGroupID();
        groupName->setCurrentIndex(chosen ? list->rowOf(*chosen) : -1);
    }
    showText(subjectAge, source.getSubjectAge());
    showText(subjectGender, source.getSubjectGender());
    showText(subjectHandedness, source.getSubjectHandedness());
    showText(sessionIndex, source.getSessionIndex());
    sessionError->setVisible(source.isWarningShown());
    showText(dataFolder, source.getDataFolder());
    dataFolder->setToolTip(source.getDataFolder());
    const QSignalBlocker quiet(subjectFolder);
    subjectFolder->setChecked(source.isSubjectFolderOn());
    subjectFolder->setEnabled(source.isSubjectFolderEnabled());
    showText(notes, source.getNotes());
    showText(groupNotes, source.getGroupNotes());
    showText(subjectNotes, source.getSubjectNotes());
    notesTabView->setCurrentWidget(source.getNotesTab() == QLatin1String("Group") ? groupNotes : subjectNotes);
}

void SessionInformationSheet::runClicked()
{
    // Ends any editing still open, so the check sees what was typed.
    run->setFocus();
    source.validateSessionInformation();
}

}  // namespace tp
