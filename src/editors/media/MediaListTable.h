#pragma once
// The table of a media list pane: the frame's entries in the member's columns, rows selected (the
// frame shows the selected entry), edited in place where the frame allows it and reordered by
// dragging inside the table under the member's private type.

#include "editors/media/MediaListFrame_p.h"
#include "editors/media/MediaListTableModel_p.h"

#include <QItemSelection>
#include <QTableView>

namespace tp {

class MediaListTable : public QTableView, public MediaListFrame::TableView {
    Q_OBJECT

public:
    MediaListTable(MediaListFrame& frame, QList<MediaListTableModel::Column> columns, QWidget* parent = nullptr);
    ~MediaListTable() override;

    MediaListTableModel* listModel() const { return tableModel; }

    // MediaListFrame::TableView
    void reloadData() override;
    void showTitle(const QString& title) override;
    void showSelection(const std::vector<int>& rows) override;

private:
    void selectionDidChange(const QItemSelection& selected);

    MediaListFrame& frame;
    MediaListTableModel* tableModel;
    bool showingSelection = false;
};

}  // namespace tp
