#pragma once
// The logic of the math editor: the expression templates, the rewriting of an expression's
// bracketed names (with their defaults) into plain variables, its sampling over the event's
// duration at one sample per video frame, the two data sets that plot it, and the layout rule of the
// editor's split view. No widget here; MathEditorPanel shows it.

#include "model/values/PropertyList.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace tp {

struct ExpressionTemplate {
    const char* title;
    const char* text;
};
// Names in brackets with ":" carry the default value used for the graph.
inline constexpr ExpressionTemplate kExpressionTemplates[] = {
    {"Sinusoidal Modulation", "sin(2*pi*[frequency:1]*[TIME]+[phase:0])"},
    {"Gaussian Modulation", "exp(-(([TIME]-[center:0.5])^2)/(2*([sigma:0.125]^2)))"},
    {"Gabor Modulation",
     "sin(2*pi*[frequency:4]*[TIME]+[phase:0])*exp(-(([TIME]-[center:0.5])^2)/(2*([sigma:0.125]^2)))"},
    {"Pulse Modulation", "abs([TIME]-[center:0.5])<[halfwidth:0.050]"},
    {"Triangle Modulation", "rect(1-abs(2*([center:0.5]-[TIME])))"},
    {"Square-wave Modulation", "(1+sign(sin(2*pi*[frequency:1]*[TIME]+[phase:0])))/2"},
    {"Triangle-wave Modulation", "2*(abs(2*([TIME]*[frequency:1]-floor([TIME]*[frequency:1]+0.5)))-0.5)"},
    {"Sawtooth Modulation", "(1+(2*(([TIME]+0.5)*[frequency:1]-floor(([TIME]+0.5)*[frequency:1]+0.5))))/2"},
};
QStringList expressionTemplateTitles();
// The text of a template; a null string for any other title.
QString expressionTemplateText(const QString& title);

// The expression's statements one per line, and back on one line joined by ";".
QString expressionLines(const QString& oneLine);
QString expressionOneLine(const QString& lines);

// An expression without square brackets: each bracketed part replaced by its name, and each name's
// default ("[name:value]" gives value, any other bracket 0; a later default replaces an earlier
// one only when that one is 0). "TIME" and "DURATION" have no default: the sampling sets them.
struct BracketFreeExpression {
    QString expression;
    std::vector<std::pair<QString, float>> defaults;  // in order of first appearance
};
BracketFreeExpression rewriteWithoutBrackets(const QString& expression);

// The plotted samples: times from 0 in steps of one frame, the expression's values, and the
// running bounds (the maximum starts at the smallest normalised float, so the plot's upper bound
// never falls below it).
struct ExpressionSamples {
    std::vector<double> times;
    std::vector<double> values;
    float minimum = 0.0f;
    float maximum = 0.0f;
    // Every sample evaluated to a value (an error or a final assignment ends the sampling).
    bool complete = false;
};

// Samples an expression (statements on one line) over a duration in seconds at one sample per frame
// (frame duration in seconds, single precision): N = lroundf(duration / frame) samples, each
// evaluated alone with DURATION, the defaults and TIME set first. Keeps its text buffer between
// calls, so a graph redrawn at every keystroke allocates only when the text grows.
class ExpressionSampler {
public:
    const ExpressionSamples& sample(const QString& oneLineExpression, float duration, float frameDuration);
    const ExpressionSamples& samples() const { return result; }

private:
    ExpressionSamples result;
    QByteArray prefix;
    QByteArray body;
    std::vector<char> text;
};

// The two data sets of a complete, non-empty sampling: a blue plain line and red filled circles.
std::vector<Dictionary> expressionDataSets(const ExpressionSamples& samples);

// ---- The split view of the editor: the expression above, the graph below.
// A divider is kept this far from either end.
inline constexpr double kSplitPaneLimit = 90.0;
inline double constrainSplitMinCoordinate(double proposed) { return proposed + kSplitPaneLimit; }
inline double constrainSplitMaxCoordinate(double proposed) { return proposed - kSplitPaneLimit; }
struct SplitPane {
    double height = 0.0;
    bool collapsed = false;
};
// The frames of the panes after a resize to size: the panes after the first keep their heights,
// scaled down together when the first would keep less than kSplitPaneLimit, and the first takes
// the rest; collapsed panes get no height.
std::vector<QRectF> splitLayout(const QSizeF& size, double divider, const std::vector<SplitPane>& panes);

}  // namespace tp
