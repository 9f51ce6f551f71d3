#pragma once
// The session data text: everything the analysis window shows for one item of the result tree, as
// text a statistics package reads. A header line, the item's titles, then each table as its summary
// text (the spreadsheet's columns and cell texts, tab-separated) followed by one empty line. Lines
// end with a line feed (kTextLineEnd). Files are written in ISO Latin 1.

#include "model/values/PropertyList.h"

#include <QString>

#include <optional>

namespace tp {

inline constexpr char kSessionDataHeader[] = "TESSAPHORINE SESSION DATA\n";

// The text of an item: an experiment item gives its three titles, each result table that has a tab
// under its name, then each of its groups with its titles and table; a group or data set gives its
// titles and its own table; any other item the header line alone.
QString sessionDataText(const Dictionary& item);

// The summary text of a table shown in the spreadsheet, all rows and columns.
QString spreadsheetText(const std::optional<Dictionary>& table);

// The file stem "Exp_{identifier}_Subject_{subject}_Session_{number}" of an experiment item: the
// title before " - ", the subject before " (group #" and the session before " (", each made a safe
// file-name component so the file stays in the folder it is written to.
QString sessionDataFileStem(const Dictionary& item);

// Writes the text whole at path in ISO Latin 1; false with the reason when the text holds a
// character Latin 1 lacks or the file cannot be written (the file there before stays as it was).
bool writeSessionDataText(const QString& path, const QString& text, QString* error = nullptr);

// The first free name for a spreadsheet program's temporary file in the folder: "tsptmp.{ext}",
// then "tsptmp1.{ext}", "tsptmp2.{ext}", ...
QString firstFreeTemporaryPath(const QString& folder, const QString& extension);

}  // namespace tp
