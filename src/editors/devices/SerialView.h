#pragma once
// The command editor of a serial trigger device, shown in the designer's trigger tab and in the
// "Remote PC" page of the serial devices pane: the table of commands (command and type as pop-ups,
// the type's choices those of the row's command, the value as text), the add and remove buttons,
// the concatenation box with its separator and the byte-order pop-up. Its logic is the controller's
// SerialCommandEditor; the view fills its form from the editor, and each change of the form's
// controls, a typed text at once, is handed over to the editor.

#include "editors/devices/DeviceEditorView.h"
#include "model/services/ConnectionScope.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tp {

class DataSourceTableModel;
class SerialCommandEditor;
class SerialController;

class SerialView : public DeviceEditorView {
    Q_OBJECT

public:
    // A view of the given size, which stays its default size.
    explicit SerialView(QSize size, QWidget* parent = nullptr);
    ~SerialView() override;

    // The controller whose command editor the view shows and edits.
    void setController(SerialController* controller);
    QTableView* getDataTable() const { return commandsTableView; }
    // Appends the row {"write", "string", "AT<CR>"} and selects it; removes the selected row.
    void addData();
    void removeData();
    // Shows the editor's rows and settings again.
    void showEditor();

    QCheckBox* concatenateCheckBox() const { return concatenate; }
    QLineEdit* concatenateSeparator() const { return separator; }
    QComboBox* sendEndianness() const { return endianness; }
    QPushButton* addButton() const { return add; }
    QPushButton* removeButton() const { return remove; }

private:
    SerialCommandEditor* editor() const;
    QHBoxLayout* makeControls();
    void takeEdit(const QString& control) override;
    void selectEditorRow();

    SerialController* controller = nullptr;
    QTableView* commandsTableView;
    DataSourceTableModel* model = nullptr;
    QCheckBox* concatenate;
    QLineEdit* separator;
    QComboBox* endianness;
    QPushButton* add;
    QPushButton* remove;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
