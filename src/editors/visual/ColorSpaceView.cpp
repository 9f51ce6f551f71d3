#include "editors/visual/ColorSpaceView_p.h"

#include "editors/visual/ColorSpaceModel_p.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace tp {
namespace {

// The labels of the three components of each space, in the order of ColorSpaceModel::kSpaces.
constexpr std::array<std::array<const char*, 3>, 9> kComponentLabels{{
    {"H", "S", "B"},
    {"L*", "a*", "b*"},
    {"L", "M", "S"},
    {"R", "G", "B"},
    {"X", "Y", "Z"},
    {"R", "G", "B"},
    {"Y", "u'", "v'"},
    {"L*", "u*", "v*"},
    {"x", "y", "Y"},
}};

}  // namespace

ColorSpaceView::ColorSpaceView(ColorSpaceModel& model, QWidget* parent) : QWidget(parent), model(model)
{
    popUp = new QComboBox(this);
    popUp->setObjectName(QStringLiteral("ColorSpace"));
    popUp->addItems(ColorSpaceModel::spaceNames());
    mark = new QLabel(QStringLiteral("\u26A0"), this);
    mark->setObjectName(QStringLiteral("indicatorColorCalibrationMissing"));
    mark->setToolTip(tr("The colour calibration lacks what this conversion needs"));
    mark->setStyleSheet(QStringLiteral("color: #c62828; font-weight: bold;"));
    pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("spaceTabView"));
    for (int s = 0; s < 9; ++s) {
        auto* page = new QWidget(pages);
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(0, 0, 0, 0);
        for (int k = 0; k < 3; ++k) {
            auto* field = new QLineEdit(page);
            field->setObjectName(QString::fromLatin1(ColorSpaceModel::kSpaces[s].fields[k]));
            field->setMinimumWidth(56);
            auto* label = new QLabel(QString::fromUtf8(kComponentLabels[s][k]), page);
            label->setBuddy(field);
            row->addWidget(label);
            row->addWidget(field, 1);
            fields[s][k] = field;
            connect(field, &QLineEdit::editingFinished, &lambdaScope, [this, s, k] { fieldEdited(s, k); });
        }
        pages->addWidget(page);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Colour space:"), this));
    top->addWidget(popUp, 1);
    top->addWidget(mark);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(pages);
    connect(popUp, &QComboBox::activated, this, &ColorSpaceView::selectColorSpace);
    showModel();
}

void ColorSpaceView::showModel()
{
    const QSignalBlocker blocker(popUp);
    auto* items = qobject_cast<QStandardItemModel*>(popUp->model());
    for (int s = 0; s < popUp->count(); ++s) {
        QStandardItem* item = items->item(s);
        item->setEnabled(model.validateMenuItem(item->text()));
    }
    const int selected = popUp->findText(model.selectedColorSpace());
    popUp->setCurrentIndex(selected);
    if (selected >= 0)
        pages->setCurrentIndex(selected);
    const bool enabled = model.areTrichromaticParametersEnabled();
    popUp->setEnabled(enabled);
    for (int s = 0; s < 9; ++s) {
        for (int k = 0; k < 3; ++k) {
            if (fields[s][k]->text() != model.field(s, k))
                fields[s][k]->setText(model.field(s, k));
            fields[s][k]->setModified(false);
            fields[s][k]->setEnabled(enabled);
        }
    }
    mark->setVisible(model.isCalibrationMissing());
}

void ColorSpaceView::fieldEdited(int space, int component)
{
    QLineEdit* field = fields[space][component];
    if (!field->isModified())
        return;
    field->setModified(false);
    model.setField(space, component, field->text());
    model.controlTextDidEndEditing(true);
    showModel();
    Q_EMIT edited();
}

void ColorSpaceView::selectColorSpace(int index)
{
    // A field still being typed in counts before the switch.
    for (int s = 0; s < 9; ++s)
        for (int k = 0; k < 3; ++k)
            if (fields[s][k]->isModified())
                fieldEdited(s, k);
    model.selectSpace(popUp->itemText(index));
    model.selectColorSpace(true);
    showModel();
    Q_EMIT edited();
}

}  // namespace tp
