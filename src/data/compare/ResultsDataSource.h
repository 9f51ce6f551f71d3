#pragma once
// The session comparison: session data files the user imports, listed one entry per session, and
// for a chosen reference session every experiment property whose value differs between the listed
// sessions, one column per property (its signature, the path of the value in the experiment tree,
// such as ".0.StepSize" or ".Session.Date") and one row per session whose tree has the reference's
// shape. The sessions and results tables of the panel show sessionsList() and resultColumns().
// Main thread only.

#include "data/database/SessionImportTarget_p.h"
#include "model/values/PropertyList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tp {

class NumericalArray;

class ResultsDataSource : public SessionImportTarget {
public:
    // A column of the results table: the values of one signature in each compared session, null
    // where a session lacks it.
    struct ResultColumn {
        QString signature;
        QString title;
        Array values;
    };

    // Reads the session file at basePath + ".dtspx" (bounded in size and depth) and lists its entry
    // unless an equal one is listed: 0, or fileUnreadable, or fileMalformed without "Experiment" or
    // "Data".
    int importDataFile(const QString& basePath) override;
    // An entry with the same "expName", "subjectName", "groupName", "IDName", "sessionName" and
    // "dateName" is listed; an entry lacking one of them never is.
    bool isEntryAlreadyListed(const Dictionary& entry) const;

    // The chooser opens in the data folder; each chosen file is imported, and each failure logged.
    void addSession();
    void loadDataSetPanelDidEnd(const QStringList& files, int returnCode);
    // The rows leave the list.
    void removeSession(QList<int> rows);

    // The first of the selected rows is the reference; every other entry is compared with it and
    // its "IsSelectedColumn" says whether its tree has the reference's shape. The columns are the
    // differing signatures in character order, then ".Session.Date", ".ExpLastModified" and
    // ".Session.Session" moved to the front. Nothing happens without a selected row.
    void compareSessions(const QList<int>& selectedRows);

    // Whether tree b has the shape of tree a (groups with the same kind and number of entries,
    // leaves with the same name and kind); the signatures of the differing properties of groups are
    // added to toArray.
    static bool CompareSession(const Dictionary& a, const Dictionary& withSession, const QString& withSignature,
                               QStringList& toArray);
    // A report of the differences of two values, none when they agree; differing plain values add
    // their signature to toArray. Dictionaries with different key counts and arrays with different
    // lengths are not compared.
    static std::optional<QString> CompareObject(const Value& a, const Value& withObject,
                                                const QString& withSignature, QStringList& toArray);
    // The value at a signature, none where the tree has none.
    static std::optional<Value> SearchProperty(const Value& tree, const QString& withSignature);
    // The column title of a signature: the names of the groups on its path and the property's key,
    // joined with "/"; none where the tree has none.
    static std::optional<QString> SearchTitle(const Value& tree, const QString& withSignature);

    // The 5 x 5 upper-triangular matrix of 1 to 15 (demonstration content for the results table),
    // and fifteen numbers printed to standard output.
    static std::shared_ptr<NumericalArray> initResultsTable();
    static void writeArrayToLog(const float* array);

    const Array& sessionsList() const { return theSessionsList; }
    Array& sessionsList() { return theSessionsList; }
    const std::vector<ResultColumn>& resultColumns() const { return theResultsList; }
    // The number of rows of the results table: the longest column.
    int resultRowCount() const;

private:
    Array theSessionsList;
    std::vector<ResultColumn> theResultsList;
};

}  // namespace tp
