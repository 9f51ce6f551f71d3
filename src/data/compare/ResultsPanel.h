#pragma once
// The "Results" panel: the imported sessions above, the properties that differ from the chosen
// reference session below, and the commands to add and remove sessions and to compare them. It
// owns the comparison and is where the subjects panel's analysis import goes. Main thread only.

#include "data/compare/ResultsDataSource.h"

#include <QWidget>

class QPushButton;
class QTableView;

namespace tp {

class ComparisonResultsModel;
class SessionsTableModel;

class ResultsPanel : public QWidget, public SessionImportTarget {
    Q_OBJECT

public:
    explicit ResultsPanel(QWidget* parent = nullptr);
    ~ResultsPanel() override;

    ResultsDataSource& dataSource() { return source; }
    QTableView& sessionsTable() { return *sessionsTableView; }
    QTableView& resultsTable() { return *resultsTableView; }

    // Imports into the comparison, and the sessions table shows the list anew.
    int importDataFile(const QString& basePath) override;

public Q_SLOTS:
    void addSession();
    void removeSession();
    void compareSessions();

private:
    QList<int> selectedRows() const;

    ResultsDataSource source;
    SessionsTableModel* sessions;
    ComparisonResultsModel* results;
    QTableView* sessionsTableView;
    QTableView* resultsTableView;
};

}  // namespace tp
