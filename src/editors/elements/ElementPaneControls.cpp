#include "editors/elements/ElementPaneControls_p.h"

#include "editors/base/FileChooser.h"
#include "editors/base/SavePreviewPanel.h"
#include "editors/elements/PreviewView.h"
#include "editors/visual/CoordinateView_p.h"
#include "widgets/controls/SmallControls.h"
#include "widgets/controls/ValueStepper.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

#include <climits>

namespace tp::elementpane {

QTableWidget* rowTable(QWidget* pane, TableColumns columns, QAbstractItemView::EditTriggers edits)
{
    auto* table = new QTableWidget(0, int(columns.size()), pane);
    for (int c = 0; c < table->columnCount(); ++c)
        table->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromLatin1(columns[std::size_t(c)].second)));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(edits);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumHeight(90);
    table->setMinimumWidth(300);
    return table;
}

void showRows(QTableWidget* table, const ElementListFrame& frame, const CellText& text,
              const std::function<Qt::ItemFlags(int c)>& flags)
{
    const QSignalBlocker block(table);
    const Array& rows = frame.rows();
    table->setRowCount(int(rows.count()));
    for (int r = 0; r < int(rows.count()); ++r) {
        const Dictionary row = rows.at(r).toDictionary();
        for (int c = 0; c < table->columnCount(); ++c) {
            QTableWidgetItem* item = table->item(r, c);
            if (!item)
                table->setItem(r, c, item = new QTableWidgetItem);
            item->setText(text(r, row, c));
            if (flags)
                item->setFlags(flags(c));
        }
    }
    table->horizontalHeaderItem(0)->setText(frame.itemsNumberTitle());
    table->resizeColumnsToContents();
    table->clearSelection();
    for (int r : frame.selectedRows())
        table->selectionModel()->select(table->model()->index(r, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

std::vector<int> selectedRows(const QTableWidget* table)
{
    std::vector<int> selected;
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows)
        selected.push_back(index.row());
    return selected;
}

QSlider* scaleSlider(QWidget* pane, ElementListFrame& frame, std::function<void()> shown)
{
    auto* scale = new QSlider(Qt::Horizontal, pane);
    scale->setRange(1, 60);
    scale->setValue(int(frame.scalingFactor));
    QObject::connect(scale, &QSlider::valueChanged, pane, [&frame, shown](int value) {
        frame.updateScalingFactor(float(value));
        shown();
    });
    return scale;
}

QHBoxLayout* layOutPane(QWidget* pane, QTableWidget* table, PreviewView* preview, QSlider* scale)
{
    auto* left = new QVBoxLayout;
    left->addWidget(table, 1);
    left->addWidget(preview, 2);
    left->addWidget(scale);
    auto* layout = new QHBoxLayout(pane);
    layout->addLayout(left, 1);
    return layout;
}

void showText(QLineEdit* field, const QString& text, bool enabled)
{
    if (field->text() != text)
        field->setText(text);
    field->setEnabled(enabled);
}

void showStepper(ValueStepper* stepper, double value, bool enabled)
{
    const QSignalBlocker block(stepper);
    stepper->setValue(value);
    stepper->setEnabled(enabled);
}

void selectTitle(QComboBox* popUp, const QString& title)
{
    const QSignalBlocker block(popUp);
    popUp->setCurrentIndex(popUp->findText(title));
}

void addNumberRow(QObject* owner, QFormLayout* form, const char* label, QLineEdit*& field, ValueStepper*& stepper,
                  double maximum, double increment, NumberEdit edit, std::function<void()> shown)
{
    QWidget* parent = form->parentWidget();
    field = numberField(parent);
    stepper = new ValueStepper(parent);
    stepper->setStepper(0.0, maximum, increment, 0.0);
    form->addRow(QString::fromLatin1(label), withStepper(field, stepper, parent));
    QLineEdit* f = field;
    QObject::connect(field, &QLineEdit::editingFinished, owner, [f, edit, shown] {
        edit(f->text(), std::nullopt);
        shown();
    });
    ValueStepper* s = stepper;
    QObject::connect(stepper, &ValueStepper::valueChanged, owner, [s, edit, shown] {
        edit(QString(), s->value());
        shown();
    });
}

TimeRow addTimeRows(QObject* owner, QFormLayout* form, ElementListFrame& frame, bool lifetime,
                    std::function<void()> shown)
{
    const auto action = [&frame, lifetime](bool frames) {
        return [&frame, lifetime, frames](const QString& text, std::optional<double> stepped) {
            TimeControls& controls = lifetime ? frame.lifetime : frame.duration;
            TimeSender sender;
            if (frames) {
                if (stepped)
                    controls.framesStepper = long(*stepped);
                else
                    controls.framesText = text;
                sender = stepped ? TimeSender::FramesStepper : TimeSender::FramesField;
            } else {
                if (stepped)
                    controls.secsStepper = *stepped;
                else
                    controls.secsText = text;
                sender = stepped ? TimeSender::SecsStepper : TimeSender::SecsField;
            }
            if (lifetime)
                frame.updateLifetime(sender);
            else
                frame.updateDuration(sender);
        };
    };
    TimeRow row;
    addNumberRow(owner, form, "Seconds:", row.secs, row.secsStepper, 100000, 1.0 / 60.0, action(false), shown);
    addNumberRow(owner, form, "Frames:", row.frames, row.framesStepper, INT_MAX, 1, action(true), shown);
    return row;
}

QGroupBox* lifetimeBox(QObject* owner, QWidget* parent, ElementListFrame& frame, LifetimeControls& made,
                       const QStringList& modes, const QStringList& dynamicModes, TitleChosen modeChosen,
                       TitleChosen dynamicModeChosen, std::function<void()> shown)
{
    auto* box = new QGroupBox(QStringLiteral("Lifetime"), parent);
    auto* form = new QFormLayout(box);
    made.time = addTimeRows(owner, form, frame, true, std::move(shown));
    made.mode = popUp(box, modes);
    QObject::connect(made.mode, &QComboBox::textActivated, owner, std::move(modeChosen));
    made.dynamicMode = popUp(box, dynamicModes);
    QObject::connect(made.dynamicMode, &QComboBox::textActivated, owner, std::move(dynamicModeChosen));
    form->addRow(QStringLiteral("Lifetime mode:"), made.mode);
    form->addRow(QStringLiteral("Dynamic mode:"), made.dynamicMode);
    return box;
}

void showLifetime(const LifetimeControls& controls, const ElementListFrame& frame)
{
    showTime(controls.time, frame.lifetime, frame.frameDuration());
    selectTitle(controls.mode, frame.lifetimeModeTitle);
    selectTitle(controls.dynamicMode, frame.dynamicModeTitle);
}

TitleChosen storeTitle(QString& title, std::function<void()> edited)
{
    return [&title, edited](const QString& chosen) {
        title = chosen;
        edited();
    };
}

QGroupBox* durationBox(QObject* owner, QWidget* parent, ElementListFrame& frame, TimeRow& made,
                       std::function<void()> shown)
{
    auto* box = new QGroupBox(QStringLiteral("Duration"), parent);
    auto* form = new QFormLayout(box);
    made = addTimeRows(owner, form, frame, false, std::move(shown));
    return box;
}

void showTime(const TimeRow& row, const TimeControls& time, float frameDuration)
{
    showText(row.secs, time.secsText, time.secsEnabled);
    showStepper(row.secsStepper, time.secsStepper, time.secsStepperEnabled);
    row.secsStepper->setSingleStep(frameDuration);
    showText(row.frames, time.framesText, time.framesEnabled);
    showStepper(row.framesStepper, double(time.framesStepper), time.framesStepperEnabled);
}

QMenu* previewMenu(QWidget* owner, PreviewView* preview, std::function<void()> doPreview,
                   std::function<void()> doSaveMovieAs)
{
    auto* menu = new QMenu(QStringLiteral("My Context Menu"), owner);
    menu->addAction(QStringLiteral("OpenGL Preview"), owner, std::move(doPreview));
    menu->addAction(QStringLiteral("Save OpenGL Movie As..."), owner, std::move(doSaveMovieAs));
    preview->setContextMenu(menu);
    return menu;
}

void watchPosition(QObject* owner, CoordinateView* view, std::function<void()> shown)
{
    QObject::connect(view->positionCoordinates(), &QComboBox::activated, owner, shown);
    for (int entry = 0; entry < 2; ++entry) {
        QObject::connect(view->positionField(entry), &QLineEdit::editingFinished, owner, shown);
        QObject::connect(view->positionStepper(entry), &ValueStepper::valueChanged, owner, shown);
    }
}

void runPreview(QWidget* pane, ElementListFrame& frame)
{
    commitTyping(pane);
    frame.doPreview();
}

void saveMovieAs(QWidget* pane, SavePreviewPanel* panel, ElementListFrame& frame)
{
    commitTyping(pane);
    panel->setMovieMode();
    beginSheet(panel, pane->window(), [panel, &frame](int code) {
        panel->hide();
        frame.savepreviewSheetDidEnd(panel->choices(), code);
    });
}

void showPreview(PreviewView* preview, const Array& items)
{
    preview->resetPreview();
    for (qsizetype i = 0; i < items.count(); ++i)
        preview->addPreview(items.at(i));
    preview->update();
}

void commitTyping(QWidget* pane)
{
    if (QWidget* focused = pane->focusWidget())
        if (auto* field = qobject_cast<QLineEdit*>(focused))
            Q_EMIT field->editingFinished();
}

}  // namespace tp::elementpane
