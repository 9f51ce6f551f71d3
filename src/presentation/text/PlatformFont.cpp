#include "presentation/text/PlatformFont.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace tp {
namespace {

struct StyleWord {
    const char* word;
    bool bold;
    bool italic;
};
constexpr StyleWord styleWords[] = {
    {"Bold", true, false},
    {"Italic", false, true},
    {"Oblique", false, true},
    {"BoldItalic", true, true},
    {"BoldOblique", true, true},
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

// Compared without blanks, as font texts write names ("LiberationSerif" for "Liberation Serif",
// "C059[UKWN]" for "C059 [UKWN]"); Qt's own lookup would read "C059[UKWN]-Bold" as the family
// "C059" of a foundry "UKWN]-Bold" and lose the style. Case decides first: two foundries may differ
// in it alone ("D050000L [URW ]" and "D050000L [urw]").
std::optional<QString> familyNamed(const QString& name, const QStringList& families)
{
    const QString wanted = withoutBlanks(name);
    for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive})
        for (const QString& family : families)
            if (withoutBlanks(family).compare(wanted, sensitivity) == 0)
                return family;
    return std::nullopt;
}

InstalledFace withStyle(QString family, QStringView style)
{
    InstalledFace face{std::move(family)};
    for (const StyleWord& word : styleWords) {
        if (style.compare(QLatin1String(word.word), Qt::CaseInsensitive) == 0) {
            face.bold = word.bold;
            face.italic = word.italic;
        }
    }
    return face;
}

// A name that the system's font configuration maps onto another family (as it maps "Helvetica" to
// a metric-compatible font) rather than onto the fallback that any unknown name gets.
bool isAliased(const QString& name)
{
    static const QString fallback = resolvedFamily(QStringLiteral("Tessaphorine No Such Family"));
    return resolvedFamily(name).compare(fallback, Qt::CaseInsensitive) != 0;
}

QFont sizedFont(const InstalledFace& face, int pixelSize)
{
    QFont font(face.family);
    font.setWeight(face.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(face.italic);
    font.setPixelSize(pixelSize > 0 ? pixelSize : 1);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace

std::optional<InstalledFace> installedFace(const QString& name, const QStringList& families)
{
    if (name.isEmpty())
        return std::nullopt;
    if (std::optional<QString> family = familyNamed(name, families))
        return InstalledFace{std::move(*family)};
    const qsizetype dash = name.lastIndexOf(u'-');
    if (dash > 0)
        if (std::optional<QString> family = familyNamed(name.left(dash), families))
            return withStyle(std::move(*family), QStringView(name).mid(dash + 1));
    return std::nullopt;
}

std::optional<QFont> platformFont(const QString& name, int pixelSize)
{
    if (name.isEmpty())
        return std::nullopt;
    if (const std::optional<InstalledFace> face = installedFace(name, QFontDatabase::families()))
        return sizedFont(*face, pixelSize);
    // The family the configuration draws for the name, so that a font chooser or a label shows the
    // face that is used rather than the name written in the experiment.
    if (isAliased(name))
        return sizedFont(InstalledFace{resolvedFamily(name)}, pixelSize);
    const qsizetype dash = name.lastIndexOf(u'-');
    if (dash > 0 && isAliased(name.left(dash)))
        return sizedFont(withStyle(resolvedFamily(name.left(dash)), QStringView(name).mid(dash + 1)), pixelSize);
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
