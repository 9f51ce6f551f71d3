/*
 * Builds the widgets common to the element-list panes and passes what the user does with them to
 * the list, which holds all the data shown here. makeListAndPreview must run first, since the
 * other methods use the list and the widgets it sets. A selection or slider change goes to the
 * list, then showLogic, supplied by the derived pane, shows the new state. showListAndControls
 * does the common part of that showing.
 */
#include "editors/elements/ElementListPane.h"

#include "editors/base/FileChooser.h"
#include "editors/base/SavePreviewPanel.h"
#include "editors/elements/PreviewView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tp {

namespace {

// The narrowest and widest a list is made to show its columns: wider, it would push the settings
// beside it off a laptop's screen, and it scrolls instead.
constexpr int kNarrowestList = 300;
constexpr int kWidestList = 520;

// Ends the typing in the focused field of the pane, so that a pending edit is taken first.
void commitPaneTyping(QWidget* pane)
{
    // A line edit does not emit editingFinished when a popup takes its focus, so a command picked
    // from the preview's menu would otherwise run on the value from before the typing.
    if (QWidget* focused = pane->focusWidget())
        if (auto* field = qobject_cast<QLineEdit*>(focused))
            Q_EMIT field->editingFinished();
}

}  // namespace

QHBoxLayout* ElementListPane::makeListAndPreview(ElementListFrame& shownList, std::span<const Column> columns,
                                                 QAbstractItemView::EditTriggers edits)
{
    // Set before makePreview, which reads the scaling factor from it. Only the address is kept, so
    // the list must outlive its use here.
    list = &shownList;
    makeTable(columns, edits);
    makePreview();
    auto* left = new QVBoxLayout;
    left->addWidget(table, 1);
    left->addWidget(preview, 2);
    left->addWidget(scale);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    return layout;
}

void ElementListPane::makeTable(std::span<const Column> columns, QAbstractItemView::EditTriggers edits)
{
    table = new QTableWidget(0, int(columns.size()), this);
    for (int c = 0; c < table->columnCount(); ++c)
        table->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromLatin1(columns[std::size_t(c)].second)));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(edits);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumHeight(90);
    table->setMinimumWidth(kNarrowestList);
    connect(table, &QTableWidget::itemSelectionChanged, &lambdaScope, [this] { selectionChanged(); });
}

void ElementListPane::makePreview()
{
    preview = new PreviewView(this);
    preview->setMinimumSize(160, 160);
    menu = new QMenu(QStringLiteral("My Context Menu"), this);
    menu->addAction(QStringLiteral("OpenGL Preview"), &lambdaScope, [this] { doPreview(); });
    menu->addAction(QStringLiteral("Save OpenGL Movie As..."), &lambdaScope, [this] { doSaveMovieAs(); });
    preview->setContextMenu(menu);
    scale = new QSlider(Qt::Horizontal, this);
    scale->setRange(1, 60);
    // Set before the connection below, so that the first value does not call showLogic while the
    // pane is still being built. The cast drops a fraction and the slider keeps to its range: 12.7
    // shows as 12, 80 as 60.
    scale->setValue(int(list->scalingFactor));
    connect(scale, &QSlider::valueChanged, &lambdaScope, [this](int value) {
        list->updateScalingFactor(float(value));
        showLogic();
    });
    savePanel = new SavePreviewPanel(this);
}

QWidget* ElementListPane::boxColumn(std::initializer_list<QWidget*> boxes)
{
    auto* controls = new QWidget(this);
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    for (QWidget* box : boxes)
        column->addWidget(box);
    column->addStretch(1);
    return controls;
}

void ElementListPane::showListAndControls(const CellText& text, const std::function<Qt::ItemFlags(int c)>& flags)
{
    {
        // Without the block, clearSelection would reach selectionChanged, which would hand the
        // list an empty selection and call showLogic again from inside this showing.
        const QSignalBlocker block(table);
        const Array& rows = list->rows();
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
        // The title is set before the fit, which measures it with the cells.
        table->horizontalHeaderItem(0)->setText(list->itemsNumberTitle());
        fitTableToColumns();
        table->clearSelection();
        for (int r : list->selectedRows())
            table->selectionModel()->select(table->model()->index(r, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    fields.showTied();
    preview->resetPreview();
    const Array& items = list->previewItems();
    for (qsizetype i = 0; i < items.count(); ++i)
        preview->addPreview(items.at(i));
    preview->update();
}

void ElementListPane::fitTableToColumns()
{
    // Every column whole, its title and its longest cell, the last one too before it stretches.
    QHeaderView* header = table->horizontalHeader();
    // A stretched last section fills the view, so the header's length could not fall below the
    // present width; unstretched, it is the sum of the columns' own widths.
    header->setStretchLastSection(false);
    table->resizeColumnsToContents();
    // Room for the scroll bar is counted even while it is hidden. Columns of 400 with a frame of 1
    // and a bar of 14 ask for 416; columns of 700 end at the widest, 520, and scroll.
    const int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width() + header->length();
    header->setStretchLastSection(true);
    table->setMinimumWidth(std::clamp(width, kNarrowestList, kWidestList));
}

void ElementListPane::selectionChanged()
{
    std::vector<int> selected;
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows)
        selected.push_back(index.row());
    list->tableViewAction(std::move(selected), table->currentRow());
    showLogic();
}

void ElementListPane::doPreview()
{
    commitPaneTyping(this);
    list->doPreview();
}

void ElementListPane::doSaveMovieAs()
{
    commitPaneTyping(this);
    savePanel->setMovieMode();
    // The code is passed on untested, so telling acceptance from cancelling is left to the list.
    beginSheet(savePanel, window(), [this](int code) {
        savePanel->hide();
        list->savepreviewSheetDidEnd(savePanel->choices(), code);
    });
}

}  // namespace tp
