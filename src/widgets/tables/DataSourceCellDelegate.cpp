/*
 * Edits table cells with a pop-up where the model offers choices, and otherwise with the standard
 * editor, limited in length if the model asks for it. For a pop-up cell the edit value is the row
 * of the choice, not its title.
 */
#include "widgets/tables/DataSourceCellDelegate.h"

#include "widgets/controls/CustomTextFieldFormatter.h"
#include "widgets/tables/DataSourceTableModel.h"

#include <QComboBox>
#include <QLineEdit>

namespace tp {

namespace {

bool isPopUp(const QModelIndex& index)
{
    // An empty list of choices is still valid data, so such a cell gets a pop-up too.
    return index.data(DataSourceTableModel::ChoicesRole).isValid();
}

}  // namespace

QWidget* DataSourceCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    if (isPopUp(index)) {
        auto* popUp = new QComboBox(parent);
        popUp->addItems(index.data(DataSourceTableModel::ChoicesRole).toStringList());
        connect(popUp, &QComboBox::activated, &lambdaScope, [this, popUp] {
            auto* self = const_cast<DataSourceCellDelegate*>(this);
            // The choice is committed before closing, as closing gives up the editor. The cast is
            // needed because createEditor() is const and the signals are not.
            Q_EMIT self->commitData(popUp);
            Q_EMIT self->closeEditor(popUp);
        });
        return popUp;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    const int maximum = index.data(DataSourceTableModel::MaximumLengthRole).toInt();
    if (auto* field = qobject_cast<QLineEdit*>(editor); field && maximum > 0) {
        // The field owns the formatter as its parent; setValidator() does not take ownership.
        auto* formatter = new CustomTextFieldFormatter(field);
        formatter->setMaximumLength(maximum);
        field->setValidator(formatter);
    }
    return editor;
}

void DataSourceCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Both tests are needed: the standard editor for a bool is a combo box as well, and belongs to
    // the base class.
    if (auto* popUp = qobject_cast<QComboBox*>(editor); popUp && isPopUp(index)) {
        // A negative row shows the first choice.
        popUp->setCurrentIndex(std::max(0, index.data(Qt::EditRole).toInt()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void DataSourceCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* popUp = qobject_cast<QComboBox*>(editor); popUp && isPopUp(index)) {
        model->setData(index, popUp->currentIndex(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

}  // namespace tp
