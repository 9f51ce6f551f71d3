#pragma once
// The command editor of a serial trigger device, as a plain model: the rows of serial commands an
// event sends, the concatenation and byte-order settings, and the table's data source. The
// designer's view shows it; the controller loads and reads the event's trigger settings through it.
//
// A row is {"CommandName", "TypeName", "ValueName"}; the command is "write", "send" or "TTL", and
// the type's choices depend on it:
//   "write"  "bool", "byte", "int", "float", "text", "string"
//   "send"   "bool", "byte", "word", "int", "long"
//   "TTL"    "DTR (pin4)", "RTS (pin7)", the value being the pulse length in video frames

#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tp {

class SerialCommandEditor {
public:
    // The column identifiers, which are also the keys of a row.
    static const QString& commandColumn();  // "CommandName"
    static const QString& typeColumn();     // "TypeName"
    static const QString& valueColumn();    // "ValueName"

    static QStringList commandChoices();
    // The type choices of a command; none for an unknown command.
    static QStringList typeChoices(const QString& command);
    // The placeholder of a row's value field.
    static QString valuePlaceholder(const QString& command);
    // The byte orders of the pop-up: "Little", "Big".
    static QStringList endiannessChoices();

    // The trigger settings shown: {"Commands": [{"Command", "Type", "Value"}...],
    // "ConcatenateData", "ConcatenateSeparator" (only when concatenating), "Endianness"}.
    Dictionary getEventProperties() const;
    // Shows trigger settings: the separator is on only for a "ConcatenateData" of YES (its text
    // from the settings, else ","), the byte order the settings' one, else "Little".
    void setEventProperties(const Dictionary& settings);

    // Appends the row {"write", "string", "AT<CR>"} and selects it.
    void addData();
    // Removes the selected row.
    void removeData();
    // The separator field follows the concatenation check box.
    void enableSeparator();

    // ---- the table's data source
    int numberOfRows() const;
    // The command and type columns give the index of the row's title among their choices (-1 when
    // it is not one of them); the value column its text.
    Value objectValue(const QString& column, int row) const;
    // The command and type columns take the index of the chosen title; the value column a text.
    // Choosing a command resets the row's type to its first fitting one ("string" for "write",
    // "bool" for "send", "DTR (pin4)" for "TTL"), and for "TTL" the value to "0".
    void setObjectValue(const Value& value, const QString& column, int row);
    // The pop-up of a row's type cell, filled just before it is shown: the choices of the row's
    // command (an unknown command is logged) and the selected one, the first when the row's type is
    // not among them.
    struct TypeCell {
        QStringList choices;
        int selected = -1;
    };
    TypeCell typeCell(int row) const;

    // The editor's state, as the view shows it.
    Array commandsList;
    int selectedRow = -1;
    bool concatenate = false;
    bool separatorEnabled = false;
    QString separator = QStringLiteral(",");
    QString endianness = QStringLiteral("Little");
    // Called when settings were loaded (the view shows them again).
    std::function<void()> onReload;

private:
    Dictionary rowAt(int row) const;
};

}  // namespace tp
