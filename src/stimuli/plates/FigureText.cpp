#include "stimuli/plates/FigureText_p.h"

#include "model/files/Log.h"
#include "stimuli/plates/PlateKinds.h"

#include <QFont>
#include <QFontMetrics>

#include <cstdlib>
#include <vector>

namespace tp {
namespace {

// White medium square, large circle, white up-pointing triangle, white diamond, a private-use
// character, outlined star, florette and heart.
constexpr char32_t kForms[] = {0x25FB, 0x25EF, 0x25B3, 0x25C7, 0xF8FF, 0x2729, 0x273F, 0x2764};
constexpr char16_t kHOTV[] = u"HOTV";
constexpr char16_t kSloan[] = u"CDHKNORSVZ";

std::vector<char32_t> findDrawableForms()
{
    // The default font's metrics answer with the fallback fonts that drawing would use.
    const QFontMetrics metrics{QFont()};
    std::vector<char32_t> drawable;
    QStringList dropped;
    for (char32_t form : kForms) {
        if (metrics.inFontUcs4(form))
            drawable.push_back(form);
        else
            dropped << QStringLiteral("U+%1").arg(uint(form), 4, 16, QLatin1Char('0')).toUpper();
    }
    if (!dropped.isEmpty())
        logWarning(QStringLiteral("GenerateDiskSampling"),
                   QStringLiteral("no installed font draws the form characters %1; plates choose among the others")
                       .arg(dropped.join(QStringLiteral(", "))));
    // Without any font for them the whole set stays, so that a form is still chosen.
    if (drawable.empty())
        drawable.assign(std::begin(kForms), std::end(kForms));
    return drawable;
}

QString character(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

}  // namespace

bool isTextFigure(int targetKind)
{
    switch (targetKind) {
    case PlateTarget::SingleDigit:
    case PlateTarget::TwoDigitNumber:
    case PlateTarget::Form:
    case PlateTarget::HOTV:
    case PlateTarget::Sloan:
    case PlateTarget::Custom:
        return true;
    default:
        return false;
    }
}

std::span<const char32_t> drawableForms()
{
    static const std::vector<char32_t> forms = findDrawableForms();
    return forms;
}

QString drawFigureText(int targetKind, const PlateSymbols& symbols)
{
    switch (targetKind) {
    case PlateTarget::SingleDigit:
        return QString::number(random() % 10);
    case PlateTarget::TwoDigitNumber:
        return QString::number(random() % 90 + 10);
    case PlateTarget::Form: {
        const std::span<const char32_t> forms = drawableForms();
        return character(forms[std::size_t(random() % long(forms.size()))]);
    }
    case PlateTarget::HOTV:
        return QString(QChar(kHOTV[random() % 4]));
    case PlateTarget::Sloan:
        return QString(QChar(kSloan[random() % 10]));
    case PlateTarget::Custom: {
        // Symbols are whole characters, also those beyond the basic plane.
        const QString* text = std::get_if<QString>(&symbols);
        const QList<uint> characters = text ? text->toUcs4() : QList<uint>();
        if (characters.isEmpty())
            return QStringLiteral("?");
        return character(char32_t(characters[random() % characters.size()]));
    }
    default:
        return {};
    }
}

}  // namespace tp
