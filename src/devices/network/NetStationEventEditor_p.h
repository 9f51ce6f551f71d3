#pragma once
// The event editor of the recording station, as a plain model: the event's code, label,
// description and duration, and the rows of typed key/value pairs, with the key table's data
// source. The designer's view shows it; the controller loads and reads an event's trigger settings
// through it.
//
// A row is {"KeyName", "TypeName", "ValueName"}; the type is one of netStationKeyTypes(). The code
// and a key's name are four characters on the wire: the view's formatter lets no more be typed.

#include "model/values/PropertyList.h"

#include <QString>

#include <functional>

namespace tp {

class NetStationEventEditor {
public:
    // The column identifiers, which are also the keys of a row.
    static const QString& keyNameColumn();    // "KeyName"
    static const QString& typeNameColumn();   // "TypeName"
    static const QString& valueNameColumn();  // "ValueName"
    // The formatter of the code field and of the key-name column: a text of at most four
    // characters.
    static bool isFourCharacterText(const QString& text);

    // {"Duration": number, "Code", "Label", "Description", "Keys": [{"Name", "Type", "Value"}]}.
    Dictionary getEventProperties() const;
    // Shows trigger settings: the duration of "Duration"; code, label and description from the
    // settings, else the texts "code", "label", "description"; the key rows of "Keys".
    void setEventProperties(const Dictionary& settings);

    // Appends {"key<rows>", "TEXT", "undefined"} and selects it.
    void addKey();
    // Removes the selected row.
    void removeKey();

    // ---- the key table's data source
    int numberOfRows() const;
    // The type column gives the index of the row's type among the key types (-1 when it is none of
    // them); the other columns their text.
    Value objectValue(const QString& column, int row) const;
    // The type column takes the index of the chosen type and stores its title; the other columns a
    // text.
    void setObjectValue(const Value& value, const QString& column, int row);

    // The editor's state, as the view shows it.
    QString code = QStringLiteral("code");
    QString label = QStringLiteral("label");
    QString description = QStringLiteral("description");
    double duration = 0.0;  // milliseconds
    Array keyList;
    int selectedRow = -1;
    // Called when settings were loaded (the view shows them again).
    std::function<void()> onReload;

private:
    Dictionary rowAt(int row) const;
};

}  // namespace tp
