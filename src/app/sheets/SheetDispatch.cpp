/*
 * Looks a kind up row by row in the dispatch table by exact, case-sensitive comparison.
 */
#include "app/sheets/SheetDispatch_p.h"

namespace tp {

const SheetDispatchRow* sheetDispatchRow(const QString& kind)
{
    for (const SheetDispatchRow& row : sheetDispatchTable)
        if (kind == QLatin1String(row.kind))
            return &row;
    return nullptr;
}

}  // namespace tp
