#pragma once
// The event editor of the EEG recording station, shown in the designer's trigger tab and in the
// network devices pane: the event's code (four characters at most), label, duration in
// milliseconds and description, and the table of typed keys (a key's name four characters at
// most, its type one of the seven key types) with the add and remove buttons. Its logic is the
// controller's NetStationEventEditor; the view fills its form from the editor, and each change of
// the form's texts is handed over to the editor at once.

#include "editors/devices/DeviceEditorView.h"
#include "model/services/ConnectionScope.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace tp {

class DataSourceTableModel;
class NetStationController;
class NetStationEventEditor;

class NetStationView : public DeviceEditorView {
    Q_OBJECT

public:
    explicit NetStationView(QSize size, QWidget* parent = nullptr);
    ~NetStationView() override;

    void setController(NetStationController* controller);
    // Appends {"key<rows>", "TEXT", "undefined"} and selects it; removes the selected key.
    void addKey();
    void removeKey();
    // Shows the editor's event again.
    void showEditor();

    QLineEdit* codeField() const { return code; }
    QLineEdit* labelField() const { return label; }
    QLineEdit* durationField() const { return duration; }
    QPlainTextEdit* descriptionField() const { return description; }
    QTableView* keyTableView() const { return keys; }
    QPushButton* addButton() const { return add; }
    QPushButton* removeButton() const { return remove; }

private:
    NetStationEventEditor* editor() const;
    void makeEventRows(QVBoxLayout* page);
    QWidget* makeCodeRow(QWidget* parent);
    void takeEdit(const QString& control) override;
    void selectEditorRow();

    NetStationController* controller = nullptr;
    QLineEdit* code;
    QLineEdit* label;
    QLineEdit* duration;
    QPlainTextEdit* description;
    QTableView* keys;
    DataSourceTableModel* model = nullptr;
    QPushButton* add;
    QPushButton* remove;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
