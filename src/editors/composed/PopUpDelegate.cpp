/*
 * Shows and edits a cell whose value is an index into a list of titles. The view asks for a combo
 * box, setEditorData selects the stored index in it, and a choice sends the new index back through
 * commitData to setModelData.
 */
#include "editors/composed/PopUpDelegate_p.h"

#include <QComboBox>

namespace tp {

PopUpDelegate::PopUpDelegate(std::function<QStringList()> itemList, QObject* parent)
    : QStyledItemDelegate(parent), items(std::move(itemList))
{
}

QString PopUpDelegate::displayText(const QVariant& value, const QLocale&) const
{
    bool ok = false;
    const int index = value.toInt(&ok);
    // An index outside the list, -1 included, gives an empty string, as does a value that is no
    // number.
    return ok ? items().value(index) : QString();
}

QWidget* PopUpDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* popUp = new QComboBox(parent);
    popUp->setFrame(false);
    QFont font = popUp->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    popUp->setFont(font);
    popUp->addItems(items());
    // The choice is committed as soon as it is made, as a pop-up cell does.
    connect(popUp, &QComboBox::activated, &lambdaScope, [this, popUp] {
        // createEditor is const but the delegate's signals are not, hence the cast. Commit comes
        // before close, while the editor still holds the choice.
        auto* self = const_cast<PopUpDelegate*>(this);
        Q_EMIT self->commitData(popUp);
        Q_EMIT self->closeEditor(popUp);
    });
    return popUp;
}

void PopUpDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(Qt::EditRole).toInt());
}

void PopUpDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, static_cast<QComboBox*>(editor)->currentIndex(), Qt::EditRole);
}

}  // namespace tp
