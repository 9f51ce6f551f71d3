#include "presentation/text/PlatformFont.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace tp {
namespace {

struct StyleWord {
    const char* word;
    QFont::Weight weight;
    bool italic;
};
constexpr StyleWord styleWords[] = {
    {"Bold", QFont::Bold, false},
    {"Italic", QFont::Normal, true},
    {"Oblique", QFont::Normal, true},
    {"BoldItalic", QFont::Bold, true},
    {"BoldOblique", QFont::Bold, true},
};

QString resolvedFamily(const QString& family)
{
    return QFontInfo(QFont(family)).family();
}

// A family is there when it is installed, or when the system's font configuration maps its name
// onto another family (as it maps "Helvetica" to a metric-compatible font) rather than onto the
// fallback that any unknown name gets.
bool familyExists(const QString& family)
{
    if (QFontDatabase::hasFamily(family))
        return true;
    static const QString fallback = resolvedFamily(QStringLiteral("Tessaphorine No Such Family"));
    return resolvedFamily(family).compare(fallback, Qt::CaseInsensitive) != 0;
}

QFont sized(QFont font, int pixelSize)
{
    font.setPixelSize(pixelSize > 0 ? pixelSize : 1);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace

std::optional<QFont> platformFont(const QString& name, int pixelSize)
{
    if (name.isEmpty())
        return std::nullopt;
    if (familyExists(name))
        return sized(QFont(name), pixelSize);
    const qsizetype dash = name.indexOf(u'-');
    if (dash <= 0 || !familyExists(name.left(dash)))
        return std::nullopt;
    QFont font(name.left(dash));
    const QString style = name.mid(dash + 1);
    for (const StyleWord& word : styleWords) {
        if (style == QLatin1String(word.word)) {
            font.setWeight(word.weight);
            font.setItalic(word.italic);
        }
    }
    return sized(font, pixelSize);
}

}  // namespace tp
