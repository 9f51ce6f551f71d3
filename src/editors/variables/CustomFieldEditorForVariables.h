#pragma once
// The text editing of the designer's property fields and table cells, with a "Variables" context
// menu: "Editor" opens the designer's math editor on the text being edited, and the system and user
// variables of the edited experiment insert their name in square brackets in place of the selection.
// The menu is rebuilt from the designer at each request, so it always lists the current variables.
//
// It attaches to the line edit that holds the text (a field of a pane, or the editor a table's
// delegate makes for a cell) and lives as long as that line edit. Its control is what the user is
// editing: the line edit itself, or the table view whose cell it edits.

#include "model/services/ConnectionScope.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QLineEdit;
class QMenu;

namespace tp {

class DesignerServices;

class CustomFieldEditorForVariables : public QObject {
    Q_OBJECT

public:
    // Attaches to editor (its parent); control is the line edit itself when null.
    CustomFieldEditorForVariables(DesignerServices& designer, QLineEdit* editor, QWidget* control = nullptr);
    static CustomFieldEditorForVariables* install(DesignerServices& designer, QLineEdit* editor,
                                                  QWidget* control = nullptr);
    // The field editor attached to a line edit; null when there is none.
    static CustomFieldEditorForVariables* of(const QLineEdit* editor);

    // The menu titled "Variables": "Editor", a separator, the system variables, a separator, the
    // user variables. Both separators are there even when a list is empty.
    std::unique_ptr<QMenu> menuForEvent();
    // "[name]" in place of the selection, at the cursor.
    void setTextFieldWithVariable(const QString& name);
    // Opens the designer's math editor on this text.
    void showEditorPalette();
    // The duration text of the event being edited.
    QString getEventDuration() const;

    QLineEdit* textEditor() const { return editor; }
    // The control being edited (its delegate): the line edit, or the table view of the cell.
    QWidget* delegate() const { return control; }

private:
    void showMenu(const QPoint& position);

    DesignerServices& designer;
    QLineEdit* editor;
    QPointer<QWidget> control;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
