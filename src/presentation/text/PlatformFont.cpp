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

QString withoutBlanks(QString name)
{
    name.remove(u' ');
    return name;
}

// An installed family named with or without its blanks ("LiberationSerif" for "Liberation Serif",
// as font texts write names).
std::optional<QString> installedFamily(const QString& name)
{
    if (QFontDatabase::hasFamily(name))
        return name;
    for (const QString& family : QFontDatabase::families())
        if (withoutBlanks(family).compare(name, Qt::CaseInsensitive) == 0)
            return family;
    return std::nullopt;
}

// A name that the system's font configuration maps onto another family (as it maps "Helvetica" to
// a metric-compatible font) rather than onto the fallback that any unknown name gets.
bool isAliased(const QString& name)
{
    static const QString fallback = resolvedFamily(QStringLiteral("Tessaphorine No Such Family"));
    return resolvedFamily(name).compare(fallback, Qt::CaseInsensitive) != 0;
}

QFont sized(QFont font, int pixelSize)
{
    font.setPixelSize(pixelSize > 0 ? pixelSize : 1);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont styled(const QString& family, QStringView style)
{
    QFont font(family);
    for (const StyleWord& word : styleWords) {
        if (style == QLatin1String(word.word)) {
            font.setWeight(word.weight);
            font.setItalic(word.italic);
        }
    }
    return font;
}

}  // namespace

std::optional<QFont> platformFont(const QString& name, int pixelSize)
{
    if (name.isEmpty())
        return std::nullopt;
    const qsizetype dash = name.indexOf(u'-');
    const QString familyPart = dash > 0 ? name.left(dash) : QString();
    const QStringView style = dash > 0 ? QStringView(name).mid(dash + 1) : QStringView();
    if (const std::optional<QString> family = installedFamily(name))
        return sized(QFont(*family), pixelSize);
    if (dash > 0)
        if (const std::optional<QString> family = installedFamily(familyPart))
            return sized(styled(*family, style), pixelSize);
    if (isAliased(name))
        return sized(QFont(name), pixelSize);
    if (dash > 0 && isAliased(familyPart))
        return sized(styled(familyPart, style), pixelSize);
    return std::nullopt;
}

QString platformFontName(const QFont& font)
{
    QString name = withoutBlanks(font.family());
    if (font.bold() && font.italic())
        name += QStringLiteral("-BoldItalic");
    else if (font.bold())
        name += QStringLiteral("-Bold");
    else if (font.italic())
        name += QStringLiteral("-Italic");
    return name;
}

}  // namespace tp
