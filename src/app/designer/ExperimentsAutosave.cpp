/*
 * Turns the change signals of a tree model into noteChange calls, while the save function and the
 * interval go to the delayed-save member.
 */
#include "app/designer/ExperimentsAutosave_p.h"

#include <QAbstractItemModel>

namespace tp {

ExperimentsAutosave::ExperimentsAutosave(const QAbstractItemModel& tree, std::function<bool()> save,
                                         int intervalMs, QObject* parent)
    : QObject(parent), delayed(std::move(save), intervalMs)
{
    const auto note = [this] { noteChange(); };
    // Sorting may arrive only as layoutChanged and a full reload only as modelReset, so the row
    // signals alone would miss changes.
    connect(&tree, &QAbstractItemModel::dataChanged, &lambdaScope, note);
    connect(&tree, &QAbstractItemModel::rowsInserted, &lambdaScope, note);
    connect(&tree, &QAbstractItemModel::rowsRemoved, &lambdaScope, note);
    connect(&tree, &QAbstractItemModel::rowsMoved, &lambdaScope, note);
    connect(&tree, &QAbstractItemModel::layoutChanged, &lambdaScope, note);
    connect(&tree, &QAbstractItemModel::modelReset, &lambdaScope, note);
}

}  // namespace tp
