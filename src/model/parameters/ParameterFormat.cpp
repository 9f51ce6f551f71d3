/*
 * Turns property text into format dictionaries and answers questions about them. getVariableFormat
 * asks isExpression first; text that fails is split on commas, question marks, colons and
 * backslashes, in that order, and the first split that fits picks the parser, with classify as the
 * last resort. Lists, ranges and steps send their parenthesised modifiers back through
 * getVariableFormat, so formats nest, and a modifier without a valid format leaves the whole text
 * without one. No parse result is kept here between calls; a Sequence format carries its own
 * position, which advanceSequence moves on.
 */
#include "model/parameters/ParameterFormat.h"

#include "model/expression/ExpressionEval.h"
#include "model/files/Log.h"
#include "model/values/StringExtensions.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace tp {

using namespace format;

namespace {

Value leadingFloat(const QString& text) { return Value(float(doubleValueOf(text))); }

bool isFloatFormat(const Dictionary& format) { return typeOf(format) == kFloat; }

// A nested part is kept as its number when it is a plain number, else as its whole format.
Value numberOrFormat(const Dictionary& format)
{
    // isVariableBasedTimeVarying relies on this: it takes a number under Min, Max or Duration as
    // fixed, and a nested format there as something that may change between trials.
    if (isFloatFormat(format))
        return Value(format.floatValue(kValue));
    return format;
}

// Parses the inner text of a modifier into format[key]; false when it has no valid format.
bool setModifier(Dictionary& format, const QString& key, const QString& inner, const Dictionary* variables)
{
    // The recursion gives a modifier the full grammar, so the inner text «[v]» becomes a nested
    // Variable format. When the inner text fails, format is left untouched.
    const std::optional<Dictionary> parsed = getVariableFormat(inner, variables);
    if (!parsed)
        return false;
    format.setValue(key, numberOrFormat(*parsed));
    return true;
}

// Reads one number at pos (sign, digits, fraction, exponent) and moves past it; false when the
// text at pos is not a number.
bool scanNumber(const QString& text, qsizetype& pos)
{
    const qsizetype n = text.size();
    auto isDigit = [&](qsizetype i) { return i < n && text[i] >= u'0' && text[i] <= u'9'; };
    qsizetype i = pos;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (isDigit(i)) {
            ++i;
            ++digits;
        }
    }
    // A sign or a point alone is no number. pos has not been changed yet, so a failed scan moves
    // nothing.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        // An exponent counts only when a digit follows: «2e-3» is taken whole, while in «2e» the
        // scan ends after the 2 and the caller meets the «e».
        if (isDigit(j)) {
            while (isDigit(j))
                ++j;
            i = j;
        }
    }
    pos = i;
    return true;
}

// Counts the numbers of a text whose other characters are blanks, ",", ":", "(", ")" and "%";
// -1 when anything else is written. The first number is read into first.
int countNumbers(const QString& text, double* first)
{
    static const QString skipped = QStringLiteral(" ,:()%");
    int count = 0;
    qsizetype pos = 0;
    while (true) {
        while (pos < text.size() && skipped.contains(text[pos]))
            ++pos;
        // Text without any number, such as empty text, ends here with 0, which whatIsParameter
        // treats like -1.
        if (pos == text.size())
            return count;
        const qsizetype start = pos;
        // A sign belongs to the number after it, so «3-2» counts as two numbers, 3 and -2, and is
        // not mistaken for a single one.
        if (!scanNumber(text, pos))
            return -1;
        if (count == 0 && first)
            *first = doubleValueOf(QStringView(text).mid(start, pos - start));
        ++count;
    }
}

// «1,2,3(0.5)» gives the values 1, 2, 3 and Duration 0.5; «(0.3)1,2» gives 1, 2 and Probability
// 0.3. The prefix is looked for only when the last item has no suffix. items must not be empty,
// and getVariableFormat passes at least two.
std::optional<Dictionary> parseList(const QStringList& items, const Dictionary* variables)
{
    Dictionary format{{kFormatType, kMultiple}};
    std::vector<Value> values;
    values.reserve(size_t(items.size()));
    for (const QString& item : items)
        values.push_back(leadingFloat(item));
    if (const auto suffix = ParenthesesSuffix(items.last())) {
        values.back() = suffix->rest;
        if (!setModifier(format, kDuration, suffix->inner, variables))
            return std::nullopt;
    } else if (const auto prefix = ParenthesesPrefix(items.first())) {
        values.front() = prefix->rest;
        if (!setModifier(format, kProbability, prefix->inner, variables))
            return std::nullopt;
    }
    format.setValue(kValues, Array(std::move(values)));
    return format;
}

// Quoted items stay text and keep their quotes: «'a'?2» gives the text «'a'» and the number 2.
// Items are not trimmed, so a blank before the opening quote sends an item to the number branch.
Dictionary parseAssociation(const QStringList& items)
{
    Array values;
    for (const QString& item : items) {
        if (item.startsWith(u'\'') && item.endsWith(u'\''))
            values.append(item);
        else
            values.append(leadingFloat(item));
    }
    return Dictionary{{kFormatType, kAssociation}, {kValues, values}};
}

// «0:10(2)» gives Min 0, Max 10 and Speed 2. The modifier must be cut off before the bounds are
// parsed. The bounds also go through setModifier, so either may be a nested format.
std::optional<Dictionary> parseRange(QString minText, QString maxText, const Dictionary* variables)
{
    Dictionary format{{kFormatType, kRange}};
    if (const auto suffix = ParenthesesSuffix(maxText)) {
        maxText = suffix->rest;
        if (!setModifier(format, kSpeed, suffix->inner, variables))
            return std::nullopt;
    } else if (const auto prefix = ParenthesesPrefix(minText)) {
        minText = prefix->rest;
        if (!setModifier(format, kProbability, prefix->inner, variables))
            return std::nullopt;
    }
    return setModifier(format, kMin, minText, variables) && setModifier(format, kMax, maxText, variables)
               ? std::optional<Dictionary>(format)
               : std::nullopt;
}

// Empty text parses to this format, which is how parseSteps recognises a count or an end that was
// left out.
bool isEmptyExpression(const Dictionary& format)
{
    return typeOf(format) == kExpression && format.stringValue(kValue).isEmpty();
}

void logUnknownFormat(const QString& text)
{
    appLog(QStringLiteral("unknown format(tag=%1 isExpressionFormat: 0): %2").arg(whatIsParameter(text)).arg(text));
}

// The number of values that "a:n:b" may ask for: far above any list of levels or of per-frame
// values, and small enough that making them takes no noticeable time or memory.
constexpr float kMaximumSteps = 1.0e6f;

// "a:n:b": n values evenly spaced from a to b, or one value a lasting "Duration" («2::(0.5)»). A
// count above kMaximumSteps (or not a number) is refused as an unknown format.
std::optional<Dictionary> parseSteps(const QString& text, QString a, const QString& n, QString b,
                                     const Dictionary* variables)
{
    Dictionary format{{kFormatType, kMultiple}};
    if (const auto suffix = ParenthesesSuffix(b)) {
        b = suffix->rest;
        if (!setModifier(format, kDuration, suffix->inner, variables))
            return std::nullopt;
    } else if (const auto prefix = ParenthesesPrefix(a)) {
        a = prefix->rest;
        if (!setModifier(format, kProbability, prefix->inner, variables))
            return std::nullopt;
    } else if (b.startsWith(u'(') && b.count(u'(') == 1) {
        // In «2::(0.5)» the end is nothing but a modifier, which ParenthesesSuffix refuses because
        // nothing stands before the parenthesis. inner becomes «0.5»; without a closing
        // parenthesis it is all the text after the opening one.
        const qsizetype close = b.indexOf(u')');
        const QString inner = close < 0 ? b.mid(1) : b.mid(1, close - 1);
        b = QStringLiteral("");  // empty, not null: it parses as the empty expression
        if (!setModifier(format, kDuration, inner, variables))
            return std::nullopt;
    }
    const auto first = getVariableFormat(a, variables);
    const auto count = getVariableFormat(n, variables);
    const auto last = getVariableFormat(b, variables);
    if (!first || !count || !last)
        return std::nullopt;
    if (isEmptyExpression(*count) && isEmptyExpression(*last)) {
        // The start is stored as its whole format, even when it is a plain number, and no Values
        // list is made. isVariableBasedTimeVarying tells the two shapes of a Multiple apart by the
        // presence of Value.
        format.setValue(kValue, *first);
        return format;
    }
    // The spacing is worked out now, not per trial, so a variable or an expression in any of the
    // three parts leaves the text without a format.
    if (!isFloatFormat(*first) || !isFloatFormat(*count) || !isFloatFormat(*last))
        return std::nullopt;
    const float from = first->floatValue(kValue);
    const float to = last->floatValue(kValue);
    // Equal ends need no list: the format turns into a Float and keeps a Duration or Probability
    // set above. The size of the count is not looked at, so «3:0:3» is simply 3.
    if (from == to) {
        format.setValue(kFormatType, kFloat);
        format.setValue(kValue, from);
        return format;
    }
    const float asked = count->floatValue(kValue);
    // The negated test also refuses NaN, for which the comparison is false. It has to precede the
    // conversion to int, which is undefined for values that int cannot hold.
    if (!(asked <= kMaximumSteps)) {
        logUnknownFormat(text);
        return std::nullopt;
    }
    // Fractions are cut off (4.7 gives 4), and a count of 2 or less, even a negative one, gives 2,
    // so the divisor steps - 1 below cannot be zero.
    const int steps = asked > 2.0f ? int(asked) : 2;
    Array values;
    values.reserve(steps);
    // «0:5:1» gives 0, 0.25, 0.5, 0.75 and 1. Each value is computed from the start, not from the
    // value before it, so rounding errors do not add up.
    for (int i = 0; i < steps; ++i)
        values.append(from + float(i) * (to - from) / float(steps - 1));
    format.setValue(kValues, values);
    return format;
}

// Index starts at 0, so advanceSequence hands out the first item first.
Dictionary parseSequence(const QStringList& items)
{
    Array values;
    for (const QString& item : items)
        values.append(leadingFloat(item));
    return Dictionary{{kFormatType, kSequence}, {kValues, values}, {kIndex, 0}};
}

// Every bracketed entry becomes its bare name in the expression text; the names and their written
// defaults are listed in order of first appearance.
Dictionary parseExpression(const QString& text)
{
    // For example, «2*[a]+[b:3]*[a:5]» gives the text «2*a+b*a», the names a and b, and the
    // defaults «5» and «3».
    QString expression;
    QStringList names;
    QStringList defaults;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        const qsizetype open = text.indexOf(u'[', pos);
        if (open < 0) {
            expression += text.mid(pos);
            break;
        }
        expression += text.mid(pos, open - pos);
        pos = open + 1;
        const qsizetype close = text.indexOf(u']', pos);
        // An entry without a closing bracket ends the parse: the text before it is kept and the
        // rest is left out.
        if (close < 0)
            break;
        const QStringList parts = text.mid(pos, close - pos).split(u':');
        const QString& name = parts.first();
        const bool hasDefault = parts.size() > 1;
        const qsizetype known = names.indexOf(name);
        if (known < 0) {
            names.append(name);
            defaults.append(hasDefault ? parts[1] : kNoDefault);
        } else if (hasDefault && defaults[known] == kNoDefault) {
            // A later mention can supply a default that the first one left out, but one already
            // written stays: «[a:2]+[a:3]» keeps 2.
            defaults[known] = parts[1];
        }
        // A leading $ is dropped from the expression text only; VarsList keeps it.
        expression += name.startsWith(u'$') ? name.mid(1) : name;
        pos = close + 1;
    }
    Array varsList;
    Array defaultValues;
    // VarsList and DefaultValues run in parallel: the same index means the same variable.
    for (qsizetype i = 0; i < names.size(); ++i) {
        varsList.append(names[i]);
        defaultValues.append(defaults[i]);
    }
    return Dictionary{{kFormatType, kExpression},
                      {kValue, expression},
                      {kVarsList, varsList},
                      {kDefaultValues, defaultValues}};
}

// Keeps these entries away from parseVariable, so that classify can make an expression with the
// name in VarsList, where isVariableBasedTimeVarying looks for TIME. The match is case-sensitive.
bool isReservedTimeEntry(const QString& text)
{
    return text == QLatin1String("[TIME]") || text == QLatin1String("[DURATION]") ||
           text.startsWith(QLatin1String("[TIME:")) || text.startsWith(QLatin1String("[DURATION:"));
}

// «[a:3]» splits into «[a» and «3]»: Value gets its bracket back as «[a]», and DefaultValue is the
// text «3». Without a colon there is no DefaultValue key.
Dictionary parseVariable(const QString& text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() < 2)
        return Dictionary{{kFormatType, kVariable}, {kValue, text}};
    return Dictionary{{kFormatType, kVariable},
                      {kValue, parts[0] + u']'},
                      {kDefaultValue, trimmingCharactersInSet(parts[1], u"]")}};
}

// The last step of the parser: a variable, a number, an expression, or no format.
std::optional<Dictionary> classify(const QString& text, bool passedExpressionTest)
{
    double number = 0.0;
    // The kind is checked before passedExpressionTest, since a lone number or variable must become
    // a Float or Variable even when it is also valid expression syntax.
    int code = whatIsParameter(text);
    if (code == SingleVariable && !isReservedTimeEntry(text))
        return parseVariable(text);
    if (code == SingleNumber) {
        // The characters that countNumbers skips do not affect the value: «(5)%» is read as 5.
        countNumbers(text, &number);
        return Dictionary{{kFormatType, kFloat}, {kValue, float(number)}};
    }
    if (passedExpressionTest)
        return parseExpression(text);
    logUnknownFormat(text);
    return std::nullopt;
}

}  // namespace

std::optional<Dictionary> getVariableFormat(const Value& value, const Dictionary* variables)
{
    // Only null is refused here; empty text goes on and becomes an empty expression, which
    // parseSteps depends on.
    if (value.isNull() || (value.isString() && value.toString().isNull()))
        return std::nullopt;
    const QString text = value.isString() ? trimmingCharactersInSet(value.toString(), u" \t")
                         : value.isNumber() ? value.toString()
                                            : describe(value);
    // This test comes before any split, so separators inside valid expression syntax are left
    // alone.
    if (isExpression(text, variables))
        return classify(text, true);

    // The order of the splits decides mixed text: once the expression test has failed, «1:2,3» is
    // a list, because the comma is tried before the colon.
    const QStringList items = text.split(u',');
    if (items.size() >= 2)
        return parseList(items, variables);
    const QStringList choices = text.split(u'?');
    if (choices.size() >= 2)
        return parseAssociation(choices);
    const QStringList parts = text.split(u':');
    if (parts.size() == 2)
        return parseRange(parts[0], parts[1], variables);
    if (parts.size() == 3)
        return parseSteps(text, parts[0], parts[1], parts[2], variables);
    const QStringList sequence = text.split(u'\\');
    if (sequence.size() >= 2)
        return parseSequence(sequence);
    return classify(text, false);
}

bool isExpression(const QString& text, const Dictionary* variables)
{
    if (text.isNull())
        return false;
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        // Comments end with their line, so they must be cut before the lines are joined with
        // semicolons, or they could hide the statements that follow.
        const qsizetype comment = line.indexOf(u'#');
        if (comment >= 0)
            line.truncate(comment);
    }
    QString declarations;
    if (variables) {
        variables->forEach([&](const QString& key, const Value&) {
            // The syntax check needs the names declared but not their real values, so a random
            // number serves. Each call draws once per variable and thereby advances the shared
            // random() sequence. Fixed notation avoids exponents, which the language reads
            // differently.
            const double testValue = double(random()) * kRandomDrawScale;
            declarations += trimmingCharactersInSet(key, u"[]") + QStringLiteral(" = ") +
                            QString::number(testValue, 'f', 6) + u';';
        });
    }
    lines.prepend(declarations);
    // A null QString equals an empty one, so this drops lines emptied by comment removal, and the
    // declarations when there are none.
    lines.removeAll(QString());
    return checkExpressionSyntax(lines.join(u';')) == 1;
}

int whatIsParameter(const QString& text)
{
    if (!text.startsWith(u'[')) {
        if (text.contains(u'[') || text.contains(u']'))
            return NotAPlainParameter;
        const int count = countNumbers(text, nullptr);
        if (count <= 0)
            return NotAPlainParameter;
        return count == 1 ? SingleNumber : SeveralNumbers;
    }
    // The first closing bracket must be the last character: «[a]» is a variable, while «[a]+[b]»
    // is not, nor is «[a», where indexOf gives -1.
    const qsizetype close = text.indexOf(u']');
    return close == text.size() - 1 ? SingleVariable : NotAPlainParameter;
}

std::optional<ParenthesisedModifier> ParenthesesSuffix(const QString& text)
{
    QStringList parts = text.split(u'(');
    if (parts.size() < 2 || parts.first().isEmpty())
        return std::nullopt;
    // The head ends at the first opening parenthesis. For «3(f(2))» the head is «3» and the
    // rejoined rest «f(2))» splits into «f(2» and two empty pieces; dropping the last and joining
    // again gives the inner text «f(2)».
    const QString head = parts.takeFirst();
    QStringList pieces = parts.join(u'(').split(u')');
    if (!pieces.last().isEmpty())
        return std::nullopt;
    pieces.removeLast();
    return ParenthesisedModifier{pieces.join(u')'), head};
}

std::optional<ParenthesisedModifier> ParenthesesPrefix(const QString& text)
{
    QStringList parts = text.split(u')');
    if (parts.size() < 2 || parts.last().isEmpty())
        return std::nullopt;
    // The mirror image of ParenthesesSuffix: the tail starts after the last closing parenthesis,
    // and the text must begin with an opening one, so «1(2)3» is refused.
    const QString tail = parts.takeLast();
    QStringList pieces = parts.join(u')').split(u'(');
    if (!pieces.first().isEmpty())
        return std::nullopt;
    pieces.removeFirst();
    return ParenthesisedModifier{pieces.join(u'('), tail};
}

bool isIndependentConstant(const Value& record)
{
    if (!record.isDictionary())
        return false;
    const Dictionary format = record.toDictionary();
    return format.stringValue(kVariableType) == kIndependent && typeOf(format) == kFloat;
}

std::optional<float> advanceSequence(Dictionary format)
{
    const Array values = format.arrayValue(kValues);
    if (values.isEmpty())
        return std::nullopt;
    // Negative indexes count as 0 and large ones wrap: with three items, index 5 reads item 2 and
    // stores 0 as the next.
    const qint64 index = std::max<qint64>(0, format.longLongValue(kIndex)) % values.count();
    format.setValue(kIndex, (index + 1) % values.count());
    return values.at(qsizetype(index)).toFloat();
}

QString replaceIdentifier(const QString& expression, const QString& name, const QString& replacement)
{
    // An empty name would match without moving pos forward, and the loop below might not end.
    if (name.isEmpty())
        return expression;
    auto isIdentifierCharacter = [](QChar ch) { return ch.isLetterOrNumber() || ch == u'_'; };
    QString result;
    qsizetype pos = 0;
    while (true) {
        // Replacing «a» in «tan(x)+a» first hits the letter inside «tan», which has identifier
        // characters beside it, and then accepts the hit at position 7.
        qsizetype found = expression.indexOf(name, pos, Qt::CaseInsensitive);
        while (found >= 0) {
            const qsizetype after = found + name.size();
            const bool startsIdentifier = found == 0 || !isIdentifierCharacter(expression[found - 1]);
            const bool endsIdentifier = after == expression.size() || !isIdentifierCharacter(expression[after]);
            if (startsIdentifier && endsIdentifier)
                break;
            found = expression.indexOf(name, found + 1, Qt::CaseInsensitive);
        }
        if (found < 0)
            break;
        result += QStringView(expression).mid(pos, found - pos);
        result += replacement;
        // The search resumes after the replaced name in the original text, so a replacement that
        // contains the name is not replaced again.
        pos = found + name.size();
    }
    result += QStringView(expression).mid(pos);
    return result;
}

bool isVariableBasedTimeVarying(const Dictionary& format)
{
    const QString type = typeOf(format);
    if (type == kExpression) {
        const Array names = format.arrayValue(kVarsList);
        // TIME alone gives the same samples in every trial. A second name makes the answer true,
        // and DURATION counts as one.
        return names.contains(QStringLiteral("TIME")) && names.count() > 1;
    }
    if (type == kRange) {
        if (!format.value(kMin).isNumber() || !format.value(kMax).isNumber())
            return true;
        return !format.value(kSpeed).isNumber();
    }
    if (type == kMultiple) {
        if (format.contains(kDuration) && !format.value(kDuration).isNumber())
            return true;
        // A Multiple with a Values list has its numbers fixed at parse time, so only its Duration,
        // tested above, could vary.
        if (!format.contains(kValue))
            return false;
        return !format.value(kValue).isNumber();
    }
    return false;
}

}  // namespace tp
