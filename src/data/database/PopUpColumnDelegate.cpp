#include "data/database/PopUpColumnDelegate_p.h"

#include <QComboBox>

namespace tp {

PopUpColumnDelegate::PopUpColumnDelegate(QStringList items, QObject* parent)
    : QStyledItemDelegate(parent), choices(std::move(items))
{
}

QWidget* PopUpColumnDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const
{
    auto* menu = new QComboBox(parent);
    menu->addItems(choices);
    menu->setFrame(false);
    QFont font = option.font;
    font.setPointSizeF(font.pointSizeF() * 0.85);
    menu->setFont(font);
    // The choice is stored as soon as it is made, not when the cell loses focus.
    connect(menu, &QComboBox::activated, this, &PopUpColumnDelegate::commitAndCloseEditor);
    return menu;
}

void PopUpColumnDelegate::commitAndCloseEditor()
{
    auto* menu = qobject_cast<QComboBox*>(sender());
    if (!menu)
        return;
    Q_EMIT commitData(menu);
    Q_EMIT closeEditor(menu);
}

void PopUpColumnDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* menu = static_cast<QComboBox*>(editor);
    const int found = menu->findText(index.data(Qt::EditRole).toString());
    // A cell with no choice yet offers the first item.
    menu->setCurrentIndex(found >= 0 ? found : 0);
}

void PopUpColumnDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}

}  // namespace tp
