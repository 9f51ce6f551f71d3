/*
 * Stacks a table of sessions above a table of comparison results and routes the buttons to one
 * data source, on which both table models are built. Each command takes the same path: it changes
 * the source first, then resets the model or models that show it, and the reset makes the view fit
 * its columns again. The source is addressed by row numbers from the sessions table, so the
 * selection has to be read before that table is reset.
 */
#include "data/compare/ResultsPanel.h"

#include "data/compare/ComparisonTables_p.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tp {

// The two views start without a parent; the splitter adopts them and the layout adopts the
// splitter, so they are deleted with the panel.
ResultsPanel::ResultsPanel(QWidget* parent)
    : QWidget(parent), sessions(new SessionsTableModel(source, this)), results(new ComparisonResultsModel(source, this)),
      sessionsTableView(new QTableView), resultsTableView(new QTableView)
{
    setWindowTitle(QStringLiteral("Results"));
    sessionsTableView->setModel(sessions);
    sessionsTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    sessionsTableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sessionsTableView->horizontalHeader()->setStretchLastSection(true);
    sessionsTableView->verticalHeader()->hide();
    sessionsTableView->setWordWrap(false);
    resultsTableView->setModel(results);
    resultsTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultsTableView->setWordWrap(false);
    resultsTableView->verticalHeader()->hide();
    // Both tables fit their columns to what they show whenever it changes.
    connect(sessions, &QAbstractItemModel::modelReset, sessionsTableView, &QTableView::resizeColumnsToContents);
    connect(results, &QAbstractItemModel::modelReset, resultsTableView, &QTableView::resizeColumnsToContents);

    auto* add = new QPushButton(QStringLiteral("Add…"));
    auto* remove = new QPushButton(QStringLiteral("Remove"));
    auto* compare = new QPushButton(QStringLiteral("Compare"));
    add->setToolTip(QStringLiteral("Add session data files to the list"));
    remove->setToolTip(QStringLiteral("Remove the selected sessions from the list"));
    compare->setToolTip(QStringLiteral("Compare every listed session with the first selected one"));
    connect(add, &QPushButton::clicked, this, &ResultsPanel::addSession);
    connect(remove, &QPushButton::clicked, this, &ResultsPanel::removeSession);
    connect(compare, &QPushButton::clicked, this, &ResultsPanel::compareSessions);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(compare);

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(sessionsTableView);
    splitter->addWidget(resultsTableView);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(640, 420);
}

ResultsPanel::~ResultsPanel() = default;

int ResultsPanel::importDataFile(const QString& basePath)
{
    const int code = source.importDataFile(basePath);
    // Reset whatever the code says; the importer gets the code unchanged and deals with a failure
    // itself.
    sessions->reset();
    return code;
}

QList<int> ResultsPanel::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : sessionsTableView->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model promises no order. Rows picked as 4, 1, 3 are handed on as 1, 3, 4, so
    // the first is the topmost.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ResultsPanel::addSession()
{
    source.addSession();
    sessions->reset();
}

void ResultsPanel::removeSession()
{
    source.removeSession(selectedRows());
    sessionsTableView->clearSelection();
    sessions->reset();
}

void ResultsPanel::compareSessions()
{
    // The rows are read before the resets, because a model reset drops the view's selection.
    source.compareSessions(selectedRows());
    sessions->reset();
    results->reset();
}

}  // namespace tp
