#include "model/settings/FontNames.h"

#include "model/services/AppServices.h"
#include "model/values/PropertyList.h"
#include "model/values/TextScanner_p.h"
#include "model/values/ValueStrings.h"

#include <QFontDatabase>

#include <optional>

namespace tp {

namespace {

// An installed font by a blank-free name: a family written without its blanks ("DejaVuSans" for
// "DejaVu Sans"), optionally followed by "-" and one of its styles ("LiberationSans-Bold"), as
// PostScript names are. Matching ignores case. The answer is the blank-free spelling of the
// family (and style) found.

QString compact(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

bool sameCompactName(QStringView a, QStringView b)
{
    return compact(a).compare(compact(b), Qt::CaseInsensitive) == 0;
}

std::optional<QString> findInstalledFont(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families)
        if (sameCompactName(family, name))
            return compact(family);
    const qsizetype dash = name.lastIndexOf(u'-');
    if (dash <= 0)
        return std::nullopt;
    const QStringView familyPart = QStringView(name).left(dash);
    const QStringView stylePart = QStringView(name).mid(dash + 1);
    for (const QString& family : families) {
        if (!sameCompactName(family, familyPart))
            continue;
        for (const QString& style : QFontDatabase::styles(family))
            if (sameCompactName(style, stylePart))
                return compact(family) + u'-' + compact(style);
    }
    return std::nullopt;
}

// The size a font lookup gives for a requested size: the platform's default of 12 points for none.
double lookUpSize(double requested)
{
    return requested > 0.0 ? requested : 12.0;
}

}  // namespace

QString checkFontSizeName(const QString& text)
{
    Scanner scanner(text);
    const QString name = scanner.upTo(u" ").toString();
    const double size = lookUpSize(doubleValueOf(scanner.upTo(u" ")));
    if (const auto font = findInstalledFont(name))
        return text == *font ? text : fontString(*font, size);
    // The default font need not be installed either; its name then stands as written rather
    // than leaving the text without a font name.
    const QString defaultName = getFontNamefromString(appServices().getDefaultFont());
    const auto fallback = findInstalledFont(defaultName);
    return fontString(fallback.value_or(defaultName), size);
}

}  // namespace tp
