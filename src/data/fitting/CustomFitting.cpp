/*
 * Plots one column of a summary table against one of the variables named in its rows, and fits a
 * user-written model to the points. customFitChoicesOf lists what can be picked, customFitRequest
 * packs the picks with a copy of the table, and customFitting does the work from that request.
 * There the transform and the model are checked first, then the rows are sorted by x, fitted,
 * given error bars and framed by axis ranges. A failed check or too few rows ends the work with no
 * data set, while a failed fit still leaves the points to plot.
 */
#include "data/fitting/CustomFitting.h"

#include "data/fitting/PerformanceFits_p.h"
#include "data/tables/ResultValues_p.h"
#include "methods/fitting/CustomDataSetFit.h"
#include "methods/fitting/CustomFunctionReduction.h"
#include "model/expression/ExpressionEval.h"
#include "model/files/Log.h"
#include "model/parameters/ParameterEvaluation.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// y written so that it reads back as the same single-precision number, then the transform.
int transformed(const QString& transform, double y, float& out, QString& text)
{
    // The text assigns y first and then runs the transform on it, so 1/y with a y of 2 gives 0.5.
    // It is also handed back so that the caller can log what was evaluated.
    text = QStringLiteral("y=") + expressionNumber(float(y)) + u';' + transform;
    std::string utf8 = text.toStdString();
    return EvaluateExpression(utf8.data(), &out, 1);
}

// A nonzero code means the evaluation failed: it is logged under the label in which, and y comes
// back unchanged, so one bad value does not stop the others.
double transformedOrKept(const QString& transform, double y, const char* which)
{
    float out = 0;
    QString text;
    const int code = transformed(transform, y, out, text);
    if (code != 0) {
        appLog(QStringLiteral("Error %1 when Transform %2: %3").arg(code).arg(QLatin1String(which), text));
        return y;
    }
    return out;
}

// The index is the row's place in the table before sorting, by which customFitting finds the
// matching y and deviation.
struct Row {
    QString x;
    qsizetype index;
};

// A row text is a list such as "A = 1, B = 2"; with xVariable "B" it adds a Row whose x is "2".
// Rows that do not name the variable add nothing, so the result may be empty.
std::vector<Row> rowsOf(const Dictionary& table, const QString& xVariable)
{
    std::vector<Row> rows;
    const Array variables = table.dictionaryValue(QStringLiteral("Variables")).arrayValue(QStringLiteral("Data"));
    for (qsizetype i = 0; i < variables.count(); ++i) {
        for (const QString& pair : variables.at(i).toString().split(QStringLiteral(", "))) {
            const QStringList parts = pair.split(QStringLiteral(" = "));
            if (parts.count() >= 2 && parts.at(0) == xVariable)
                rows.push_back({parts.at(1), i});
        }
    }
    // Sorts by number, so "9" comes before "10"; rows with equal x keep their table order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return floatSort(a.x, b.x) < 0; });
    return rows;
}

// Fits the model to the points into the data set's "FitData" (its parameters, their deviations,
// the function's name and text): true, or false with the data set marked as a failed fit. A transform
// given with deviations is applied by the fit itself.
bool fitInto(Dictionary& out, const CustomFitRequest& request, const Array& x, const Array& y, const Array* sigma,
             const QString* transform, const QString& function, FitMonitor* monitor)
{
    const FitSettingCodes& s = request.settings;
    // The transform goes to the fit only along with deviations. Without them customFitting has
    // already transformed y, and passing it here would apply it twice.
    const std::optional<Array> fit =
        customfitDataSet(x, y, sigma, request.model, sigma ? transform : nullptr, s.method, s.iterations,
                         s.goodnessBits, s.precision, s.weighting, 0, s.stability, monitor, nullptr, request.seed);
    if (!fit || fit->isEmpty()) {
        errorFit(out, kInvalidFitArgumentsError);
        return false;
    }
    appLog(QStringLiteral("Custom Fitting Results: %1").arg(describe(*fit)));
    out.setValue(QStringLiteral("FitData"), Dictionary{{"ParamsName", results::valuesOfKey(*fit, "VarName")},
                                                      {"FitParams", results::valuesOfKey(*fit, "MeanValue")},
                                                      {"FitStDeviations", results::valuesOfKey(*fit, "StdValue")},
                                                      {"FitName", request.functionName},
                                                      {"FitFunction", function}});
    out.setValue(QStringLiteral("FitTag"), qint64(kCustomFittingTag));
    return true;
}

// The error bars "-Y" and "+Y" of each point, one deviation each side, transformed with the points
// when there is a transform; the y range then spans the bars.
void addErrorBars(Dictionary& out, Array& y, const Array& sigma, const QString* transform, float& yMin, float& yMax)
{
    Array lower, upper;
    for (qsizetype i = 0; i < y.count(); ++i) {
        // The plain value is read before y is replaced below, since both ends of the bar are taken
        // from it.
        const double value = y.at(i).toDouble();
        const double spread = sigma.at(i).toDouble();
        double low = value - spread;
        double high = value + spread;
        // Each end is transformed on its own because a transform need not be linear: with 1/y, a
        // value of 2 and a spread of 1 give a point at 0.5 with ends at 1 and about 0.33.
        if (transform) {
            y.replace(i, transformedOrKept(*transform, value, "y"));
            low = transformedOrKept(*transform, value - spread, "-y");
            high = transformedOrKept(*transform, value + spread, "+y");
        }
        lower.append(low);
        upper.append(high);
        // A falling transform puts low above high, so the ends are ordered for the range; the two
        // lists keep them as computed.
        const float a = float(std::min(low, high));
        const float b = float(std::max(low, high));
        // The first point replaces the range passed in, which was measured without the bars.
        yMin = i == 0 ? a : std::min(yMin, a);
        yMax = i == 0 ? b : std::max(yMax, b);
    }
    out.setValue(QStringLiteral("-Y"), lower);
    out.setValue(QStringLiteral("+Y"), upper);
}

}  // namespace

QString cleanupFittedVariable(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[;\\n\\r]"));
    QString cleaned;
    for (QString piece : text.split(separators)) {
        // A comment runs to the end of its piece, so a semicolon ends it just as a line break
        // does: "# half; y/2" gives "y/2".
        const qsizetype comment = piece.indexOf(u'#');
        if (comment >= 0)
            piece.truncate(comment);
        piece = piece.trimmed();
        if (!piece.isEmpty())
            cleaned += piece + u';';
    }
    // Kept pieces hold no separators, so only the last semicolon is left to strip: "a=2;a*y;"
    // becomes "a=2;a*y". With nothing kept, both loops stop at once and the result is empty.
    const auto isEdge = [](QChar c) { return c == u';' || c == u'\n' || c == u'\r'; };
    qsizetype begin = 0;
    qsizetype end = cleaned.size();
    while (begin < end && isEdge(cleaned.at(begin)))
        ++begin;
    while (end > begin && isEdge(cleaned.at(end - 1)))
        --end;
    return cleaned.mid(begin, end - begin);
}

int floatSort(const QString& a, const QString& b)
{
    // Single precision decides, so "1" and "1.0" tie, as do numbers that round to the same float.
    const float x = Value(a).toFloat();
    const float y = Value(b).toFloat();
    if (y > x)
        return -1;
    if (x > y)
        return 1;
    return 0;
}

CustomFitChoicesOfTable customFitChoicesOf(const Dictionary& table)
{
    CustomFitChoicesOfTable choices;
    for (const Value& row : table.dictionaryValue(QStringLiteral("Variables")).arrayValue(QStringLiteral("Data")))
        for (const QString& pair : row.toString().split(QStringLiteral(", "))) {
            const QString name = pair.section(QStringLiteral(" = "), 0, 0);
            // Rows repeat the same variables, so known names are dropped; an empty row text still
            // splits into one empty piece, which is dropped too.
            if (!name.isEmpty() && !choices.variables.contains(name))
                choices.variables.append(name);
        }
    for (const QString& name : table.keys())
        if (name != QLatin1String("Condition") && name != QLatin1String("Task") && name != QLatin1String("Variables"))
            choices.columns.append(name);
    return choices;
}

CustomFitRequest customFitRequest(const Dictionary& table, const CustomFitRequest& choices)
{
    // A table already held by the choices is replaced by the deep copy.
    CustomFitRequest request = choices;
    request.table = table.deepMutableCopy();
    return request;
}

CustomFitResult customFitting(const CustomFitRequest& request, FitMonitor* monitor)
{
    CustomFitResult result;
    const QString transform = cleanupFittedVariable(request.transform);
    // An empty transform, as the group shows for no function, transforms nothing either.
    const bool hasTransform = !transform.isEmpty() && transform != QLatin1String("y");
    if (hasTransform && !checkExpressionSyntax(transform)) {
        appLog(QStringLiteral("syntax error in fittedVariable: %1").arg(transform));
        return result;
    }
    const QString function = reduceCustomFunction(request.model, false).stringValue(QLatin1String(kReducedFunction));
    // A blank model skips the check, so the points can be plotted without one. The log shows the
    // model as typed, not its reduced form.
    if (!request.model.trimmed().isEmpty() && !checkExpressionSyntax(function)) {
        appLog(QStringLiteral("syntax error in fittingFunction: %1").arg(request.model));
        return result;
    }
    const std::vector<Row> rows = rowsOf(request.table, request.xVariable);
    if (rows.size() < 2)
        return result;

    const Array yData = request.table.dictionaryValue(request.yColumn).arrayValue(QStringLiteral("Data"));
    // Without a dictionary under the chosen name there are no deviations: no error bars, and the
    // transform is applied to y here.
    const bool hasSigma = request.table.value(request.sigmaColumn).isDictionary();
    const Array sigmaData = request.table.dictionaryValue(request.sigmaColumn).arrayValue(QStringLiteral("Data"));
    Array x, y, sigma;
    for (const Row& row : rows) {
        x.append(row.x);
        // A row past the end of a column gets an empty y or a deviation of 0, which keeps x, y and
        // sigma equally long, as addErrorBars needs.
        const Value value = row.index < yData.count() ? yData.at(row.index) : Value();
        y.append(hasTransform && !hasSigma ? Value(transformedOrKept(transform, value.toDouble(), "y")) : value);
        if (hasSigma)
            sigma.append(row.index < sigmaData.count() ? sigmaData.at(row.index) : Value(0.0));
    }
    float xMin = x.at(0).toFloat(), xMax = xMin, yMin = y.at(0).toFloat(), yMax = yMin;
    for (qsizetype i = 0; i < x.count(); ++i) {
        xMin = std::min(xMin, x.at(i).toFloat());
        xMax = std::max(xMax, x.at(i).toFloat());
        yMin = std::min(yMin, y.at(i).toFloat());
        yMax = std::max(yMax, y.at(i).toFloat());
    }

    Dictionary out{{"Type", "XY"}, {"X", x}, {"Y", y}};
    // Method 0 means no fit, as does the function name "None"; the points are plotted either way.
    if (request.functionName != QLatin1String("None") && request.settings.method != 0)
        result.fitted = fitInto(out, request, x, y, hasSigma ? &sigma : nullptr, hasTransform ? &transform : nullptr,
                                function, monitor);
    // Must follow the fit: with deviations the fit applies the transform itself and needs the
    // plain y, which addErrorBars replaces in place.
    if (hasSigma)
        addErrorBars(out, y, sigma, hasTransform ? &transform : nullptr, yMin, yMax);
    // Opens a flat range before the margins are added: a range of 4 to 4 becomes 2 to 6, then
    // about 1.8 to 6.6.
    widenFlatRange(yMin, yMax);
    out.setValue(QStringLiteral("XMin"), xMin);
    out.setValue(QStringLiteral("XMax"), xMax);
    out.setValue(QStringLiteral("YMin"), 0.9f * yMin);
    out.setValue(QStringLiteral("YMax"), 1.1f * yMax);
    out.setValue(QStringLiteral("XTitle"), request.xVariable);
    out.setValue(QStringLiteral("YTitle"), request.yColumn);
    out.setValue(QStringLiteral("Color"), results::blue());
    out.setValue(QStringLiteral("doPlot"), true);
    result.dataSet = out;
    return result;
}

}  // namespace tp
