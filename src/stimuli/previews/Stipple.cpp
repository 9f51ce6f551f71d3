#include "stimuli/previews/Stipple_p.h"

#include <QList>
#include <QPen>

#include <bit>

namespace tp {

namespace {

constexpr int kPatternBits = 16;

// Lengths, in bits, of the runs of equal bits from the first 1 bit to bit 15: drawn and blank
// alternately, beginning drawn.
QList<qreal> runsFrom(quint16 pattern, int firstBit)
{
    QList<qreal> runs;
    for (int bit = firstBit; bit < kPatternBits;) {
        const int value = (pattern >> bit) & 1;
        int length = 0;
        for (; bit < kPatternBits && ((pattern >> bit) & 1) == value; ++bit)
            ++length;
        runs << qreal(length);
    }
    return runs;
}

}  // namespace

quint16 ConvertStippledPattern(const QString& pattern)
{
    unsigned value = 0;
    for (const QChar c : pattern)
        value = (value << 1) | (c == u'1' ? 1u : 0u);
    return quint16(value);
}

void SetStippledPath(QPen& pen, quint16 pattern, qreal scale)
{
    if (pattern == 0xFFFF) {
        pen.setStyle(Qt::SolidLine);
        return;
    }
    if (pattern == 0) {
        pen.setStyle(Qt::NoPen);
        return;
    }
    // The blank bits before the first drawn one close the dash, and the dash starts that many bits
    // before its end. A pattern drawn at both ends instead joins its last run to its first one, the
    // two being one run when the pattern repeats; a dash of odd length would not repeat in step.
    const int leading = std::countr_zero(pattern);
    QList<qreal> runs = runsFrom(pattern, leading);
    const bool endsDrawn = runs.size() % 2 == 1;
    qreal phase = 0.0;
    if (leading > 0) {
        if (endsDrawn)
            runs << qreal(leading);
        else
            runs.back() += qreal(leading);
        phase = qreal(kPatternBits - leading);
    } else if (endsDrawn) {
        phase = runs.takeLast();
        runs.front() += phase;
    }
    // Qt measures the dash in pen widths; a pen of width 0 is one pixel wide.
    const qreal unit = scale / (pen.widthF() > 0.0 ? pen.widthF() : 1.0);
    for (qreal& run : runs)
        run *= unit;
    pen.setDashPattern(runs);
    pen.setDashOffset(phase * unit);
}

}  // namespace tp
