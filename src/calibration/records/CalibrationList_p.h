#pragma once
// The calibration list: every calibration record of every display and mode, in the order of
// creation, and its file "DefaultCalibrations.ctspx" (an XML property list whose root is the array
// of records) in the application-support folder. A record is found by display index, resolution
// text and name; lookups give the first match in list order, and the record itself, not a copy.
//
// The file holds the lab's calibrations: one that exists but cannot be read is set aside under a
// dated name before anything is written, and saving goes through the one checked atomic writer, so
// a failed save leaves the previous file whole.

#include "model/values/PropertyList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tp {

class CalibrationList {
public:
    static constexpr const char* fileName = "DefaultCalibrations.ctspx";
    // The list file in the application-support folder (made when missing).
    static QString defaultPath();

    // An empty list kept in the given file.
    explicit CalibrationList(QString path = defaultPath());

    // Reads the file; a missing or unreadable file leaves the list empty (logged), and an unreadable
    // one is first set aside. Entries that are not dictionaries are skipped (logged). False when the
    // list starts empty for want of a readable file.
    bool load();
    // Writes the whole list atomically; false (logged) when it could not be written.
    bool save() const;
    // Writes the list when it differs from what the file was last read or written with; true when
    // the file holds the list.
    bool saveChanges() const;

    const QString& path() const { return file; }
    // The records, in list order (the array itself: its records are the list's).
    const Array& records() const { return list; }
    qsizetype count() const { return list.count(); }

    std::optional<Dictionary> retrieve(const QString& name, int display, const QString& resolution) const;
    // The names of the records of a display and mode, in list order.
    QStringList names(int display, const QString& resolution) const;
    void append(const Dictionary& record);
    // Removes that very record; false when it is not in the list.
    bool remove(const Dictionary& record);

private:
    void setAside();

    QString file;
    Array list;
    // The file's content as last read or written, so that an unchanged list is not written again.
    mutable QByteArray written;
    // Set when an unreadable file could not be set aside: saving would destroy it.
    bool keepUnreadableFile = false;
};

}  // namespace tp
