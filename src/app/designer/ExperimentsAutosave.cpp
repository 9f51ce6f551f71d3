#include "app/designer/ExperimentsAutosave_p.h"

#include <QAbstractItemModel>

namespace tp {

ExperimentsAutosave::ExperimentsAutosave(const QAbstractItemModel& tree, std::function<bool()> save,
                                         int intervalMs, QObject* parent)
    : QObject(parent), save(std::move(save))
{
    wait.setSingleShot(true);
    wait.setInterval(intervalMs);
    connect(&wait, &QTimer::timeout, &lambdaScope, [this] { this->save(); });
    const auto note = [this] { noteChange(); };
    connect(&tree, &QAbstractItemModel::dataChanged, &lambdaScope, note);
    connect(&tree, &QAbstractItemModel::rowsInserted, &lambdaScope, note);
    connect(&tree, &QAbstractItemModel::rowsRemoved, &lambdaScope, note);
    connect(&tree, &QAbstractItemModel::rowsMoved, &lambdaScope, note);
    connect(&tree, &QAbstractItemModel::layoutChanged, &lambdaScope, note);
    connect(&tree, &QAbstractItemModel::modelReset, &lambdaScope, note);
}

void ExperimentsAutosave::noteChange()
{
    // A wait already running is not restarted: steady editing still writes once per interval.
    if (!wait.isActive())
        wait.start();
}

}  // namespace tp
