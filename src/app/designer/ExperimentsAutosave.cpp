#include "app/designer/ExperimentsAutosave.h"

#include <QAbstractItemModel>

namespace tp {

ExperimentsAutosave::ExperimentsAutosave(const QAbstractItemModel& tree, std::function<bool()> save,
                                         int intervalMs, QObject* parent)
    : QObject(parent), save(std::move(save))
{
    wait.setSingleShot(true);
    wait.setInterval(intervalMs);
    connect(&wait, &QTimer::timeout, this, [this] { this->save(); });
    const auto note = [this] { noteChange(); };
    connect(&tree, &QAbstractItemModel::dataChanged, this, note);
    connect(&tree, &QAbstractItemModel::rowsInserted, this, note);
    connect(&tree, &QAbstractItemModel::rowsRemoved, this, note);
    connect(&tree, &QAbstractItemModel::rowsMoved, this, note);
    connect(&tree, &QAbstractItemModel::layoutChanged, this, note);
    connect(&tree, &QAbstractItemModel::modelReset, this, note);
}

void ExperimentsAutosave::noteChange()
{
    // A wait already running is not restarted: steady editing still writes once per interval.
    if (!wait.isActive())
        wait.start();
}

}  // namespace tp
