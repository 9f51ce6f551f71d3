#pragma once
// What the device editor views with a table share: the table of an editor's rows and its add and
// remove buttons.

class QPushButton;
class QTableView;
class QWidget;

namespace tp::deviceview {

// A table of whole rows, one selected at a time, whose cells the data-source delegate edits.
QTableView* rowsTable(const char* name, QWidget* parent);
// The "+" or "-" button under a table of rows.
QPushButton* rowButton(const char* title, const char* name, QWidget* parent);

}  // namespace tp::deviceview
