#pragma once
// The item delegate of the designer's editable tables: a cell is edited in a line edit that carries
// the "Variables" menu (CustomFieldEditorForVariables), with the table as the control being edited.

#include <QStyledItemDelegate>

namespace tp {

class DesignerServices;

class VariableFieldDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit VariableFieldDelegate(DesignerServices& designer, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    DesignerServices& designer;
};

}  // namespace tp
