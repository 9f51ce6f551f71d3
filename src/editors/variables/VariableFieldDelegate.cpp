/*
 * Lets the standard delegate build the cell editor and, when that is a line edit, attaches the
 * variables menu to it with the table as its control.
 */
#include "editors/variables/VariableFieldDelegate.h"

#include "editors/variables/CustomFieldEditorForVariables.h"

#include <QAbstractItemView>
#include <QLineEdit>

namespace tp {

VariableFieldDelegate::VariableFieldDelegate(DesignerServices& designer, QObject* parent)
    : QStyledItemDelegate(parent), designer(designer)
{
}

QWidget* VariableFieldDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // The editor's parent is the table's viewport; the table is the control being edited.
        QWidget* table = parent ? qobject_cast<QAbstractItemView*>(parent->parentWidget()) : nullptr;
        // When no table is found the pointer is null, and the line edit itself becomes the
        // control.
        CustomFieldEditorForVariables::install(designer, line, table);
    }
    return editor;
}

}  // namespace tp
