#pragma once
// The session information sheet's controller. So far it holds the experiment-identifier generator
// that the designer uses for new experiments and for experiments whose identifier clashes.

#include <QString>
#include <QStringList>

namespace tp {

class DataController;

class SessionInformationDataSource {
public:
    // The database whose experiment entries also block identifiers; null means none. Not owned.
    explicit SessionInformationDataSource(const DataController* database = nullptr);

    void setDataController(const DataController* controller) { database = controller; }

    // Experiment identifiers are five base-36 digits ("0"-"9", "A"-"Z"), the most significant
    // first. Counts up from fromID (its first five characters taken in upper case, right-aligned;
    // 00001 when it is missing, not ASCII or holds another character) until the identifier is
    // neither in inUse (exact comparison) nor the identifier of a database entry; after ZZZZZ comes
    // 00000.
    QString getNewExpID(const QStringList& inUse, const QString& fromID) const;

private:
    const DataController* database;
};

}  // namespace tp
