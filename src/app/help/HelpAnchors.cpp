#include "app/help/HelpAnchors.h"

#include <iterator>

namespace tp {

QString preferencesPageAnchor(const QString& pageIdentifier)
{
    for (const PreferencesPageAnchor& row : preferencesPageAnchors)
        if (pageIdentifier == QLatin1String(row.page))
            return QString::fromLatin1(row.anchor);
    return {};
}

HelpTarget helpTargetForTag(int tag, const QString& selectedPreferencesPage)
{
    if (tag < 0 || tag >= int(std::size(helpAnchors)))
        return {HelpTarget::Kind::OutOfRange, {}, {}};
    const HelpAnchor& row = helpAnchors[tag];
    const QString page = row.page ? QString::fromLatin1(row.page) : QString();
    const QString anchor =
        tag == 0 ? preferencesPageAnchor(selectedPreferencesPage) : QString::fromLatin1(row.anchor);
    if (anchor.isEmpty())
        return {HelpTarget::Kind::Nothing, page, {}};
    if (!page.isEmpty())
        return {HelpTarget::Kind::DesignerPage, page, anchor};
    return {HelpTarget::Kind::HelpBook, {}, anchor};
}

}  // namespace tp
