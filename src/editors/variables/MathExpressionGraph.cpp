/*
 * Turns an expression with bracketed names into data sets for a graph, and computes the frames of
 * stacked panes. rewriteWithoutBrackets separates the names' defaults from the formula,
 * ExpressionSampler::sample puts them in front of it as assignments and evaluates the text once
 * per frame, and expressionDataSets accepts the result only when the sampling ran to its end. The
 * sampler reuses one result object, so a reference it returned earlier shows the new samples after
 * the next call.
 */
#include "editors/variables/MathExpressionGraph.h"

#include "model/expression/ExpressionEval.h"
#include "model/values/StringExtensions.h"
#include "model/values/ValueStrings.h"

#include <QColor>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace tp {

QStringList expressionTemplateTitles()
{
    QStringList titles;
    for (const ExpressionTemplate& entry : kExpressionTemplates)
        titles << QString::fromLatin1(entry.title);
    return titles;
}

QString expressionTemplateText(const QString& title)
{
    for (const ExpressionTemplate& entry : kExpressionTemplates)
        if (title == QLatin1String(entry.title))
            return QString::fromLatin1(entry.text);
    return {};
}

QString expressionLines(const QString& oneLine)
{
    return QString(oneLine).replace(QLatin1Char(';'), QLatin1Char('\n'));
}

QString expressionOneLine(const QString& lines)
{
    return QString(lines).replace(QLatin1Char('\n'), QLatin1Char(';'));
}

// As an example, sin([f:2]*[TIME]+[f]) becomes sin(f*TIME+f) with the single default f=2: the bare
// [f] brings a 0 that does not replace the 2, and TIME is recorded at first but erased at the end.
BracketFreeExpression rewriteWithoutBrackets(const QString& expression)
{
    BracketFreeExpression result;
    const auto record = [&](const QString& name, float value) {
        for (auto& [known, defaultValue] : result.defaults) {
            if (known == name) {
                if (defaultValue == 0.0f)
                    defaultValue = value;
                return;
            }
        }
        result.defaults.emplace_back(name, value);
    };
    qsizetype position = 0;
    while (position < expression.size()) {
        const qsizetype open = expression.indexOf(QLatin1Char('['), position);
        const qsizetype close = open < 0 ? -1 : expression.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) {
            result.expression += expression.mid(position);
            break;
        }
        result.expression += expression.mid(position, open - position);
        const QString inside = expression.mid(open + 1, close - open - 1);
        QString name = inside;
        float value = 0.0f;
        if (inside.count(QLatin1Char(':')) == 1) {
            const qsizetype colon = inside.indexOf(QLatin1Char(':'));
            name = inside.left(colon);
            value = float(inside.mid(colon + 1).trimmed().toDouble());
        }
        result.expression += name;
        record(name, value);
        position = close + 1;
    }
    // A default for DURATION would stand after the sampler's own assignment in the prefix and
    // override it.
    std::erase_if(result.defaults, [](const auto& entry) {
        return entry.first == QLatin1String("TIME") || entry.first == QLatin1String("DURATION");
    });
    return result;
}

const ExpressionSamples& ExpressionSampler::sample(const QString& oneLineExpression, float duration,
                                                   float frameDuration)
{
    result.times.clear();
    result.values.clear();
    result.minimum = FLT_MAX;
    result.maximum = FLT_MIN;
    result.complete = false;
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(frameDuration > 0.0f))
        return result;
    const BracketFreeExpression rewritten = rewriteWithoutBrackets(oneLineExpression);
    QString assignments = QString::asprintf("DURATION=%f;", double(duration));
    // With a duration of 0.5 and a default f=2, the finished prefix is
    // DURATION=0.500000;f=2.000000; and TIME follows it for each sample.
    for (const auto& [name, value] : rewritten.defaults)
        assignments += QStringLiteral("%1=%2;").arg(name, QString::asprintf("%f", double(value)));
    // Folding accents letter by letter gives the same text whether it is done on the parts or on
    // each sample's whole text; the parts are folded once.
    prefix = stringWithoutAccents(assignments).toUtf8();
    body = stringWithoutAccents(rewritten.expression).toUtf8();

    // A duration of 0.5 s at 1/60 s per frame gives 30 samples, from 0 to about 0.483, so the end
    // itself is not sampled. A count of zero or below skips the loop but still ends as complete,
    // with no samples.
    const long count = std::lround(duration / frameDuration);
    if (count > 0) {
        result.times.reserve(std::size_t(count));
        result.values.reserve(std::size_t(count));
    }
    char number[64];
    float t = 0.0f;
    for (long k = 0; k < count; ++k) {
        const int length = std::snprintf(number, sizeof number, "TIME=%f;", double(t));
        // The text is rebuilt for each sample because the number's length can change, as from
        // 9.983333 to 10.000000, which moves the body; the extra byte is for the closing zero.
        text.resize(std::size_t(prefix.size()) + std::size_t(length) + std::size_t(body.size()) + 1);
        char* out = text.data();
        out = std::copy(prefix.cbegin(), prefix.cend(), out);
        out = std::copy(number, number + length, out);
        out = std::copy(body.cbegin(), body.cend(), out);
        *out = '\0';
        float value = 0.0f;
        if (EvaluateExpression(text.data(), &value, 1) != 0)
            return result;
        result.times.push_back(double(t));
        result.values.push_back(double(value));
        result.minimum = std::min(result.minimum, value);
        result.maximum = std::max(result.maximum, value);
        t += frameDuration;
    }
    result.complete = true;
    return result;
}

std::vector<Dictionary> expressionDataSets(const ExpressionSamples& samples)
{
    if (!samples.complete || samples.times.empty())
        return {};
    Array x, y;
    x.reserve(qsizetype(samples.times.size()));
    y.reserve(qsizetype(samples.values.size()));
    for (std::size_t i = 0; i < samples.times.size(); ++i) {
        x.append(samples.times[i]);
        y.append(samples.values[i]);
    }
    const auto dataSet = [&](const QColor& colour, const char* symbols, double symbolSize) {
        return Dictionary{{"Type", "XY"},
                          {"X", x},
                          {"Y", y},
                          {"YMin", double(samples.minimum)},
                          {"YMax", double(samples.maximum)},
                          {"NbTicks", 5},
                          {"Color", setStringfromColor(colour)},
                          {"Symbols", symbols},
                          {"SymbolSize", symbolSize}};
    };
    return {dataSet(QColor(Qt::blue), "Plain Line", 2.0), dataSet(QColor(Qt::red), "Filled Circle", 3.0)};
}

std::vector<QRectF> splitLayout(const QSizeF& size, double divider, const std::vector<SplitPane>& panes)
{
    std::vector<QRectF> frames(panes.size());
    if (panes.empty())
        return frames;
    const double width = size.width();
    const double height = size.height();
    const double count = double(panes.size());
    double shown = 0.0;
    for (std::size_t i = 1; i < panes.size(); ++i)
        if (!panes[i].collapsed)
            shown += panes[i].height;
    const double available = height - kSplitPaneLimit - (count - 1) * divider;
    // The division happens only when available is at least 0 and below shown, so shown is positive
    // there. For a height of 216, a divider of 6 and one open lower pane of 240, available is 120
    // and scale 0.5, which gives that pane 120 and the first one 90.
    const double scale = available >= shown ? 1.0 : (available < 0 ? 0.0 : available / shown);
    double y = height;
    // Works upward from the bottom edge and stops at 1, which also keeps the unsigned index from
    // wrapping; a collapsed pane still takes up its divider.
    for (std::size_t i = panes.size() - 1; i >= 1; --i) {
        if (!panes[i].collapsed) {
            const double paneHeight = std::floor(scale * panes[i].height);
            y -= paneHeight;
            frames[i] = QRectF(0, y, width, paneHeight);
        } else {
            frames[i] = QRectF(0, y, width, 0);
        }
        y -= divider;
    }
    // The first pane also receives the pixels lost to floor, and falls below kSplitPaneLimit when
    // the view itself is too small.
    frames[0] = QRectF(0, 0, width, y);
    return frames;
}

}  // namespace tp
