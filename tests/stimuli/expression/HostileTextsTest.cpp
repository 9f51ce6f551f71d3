// Hostile expression texts, as a user may type or a file may carry them, through every reader of
// expression texts: each ends within its bound and refuses what it cannot read.
#include "model/expression/ExpressionEval.h"
#include "model/expression/VectorExpression.h"
#include "model/parameters/ParameterFormat.h"
#include "stimuli/shader/GLSLTranslation_p.h"
#include "support/BoundedCall.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tp {
namespace {

// The list mixes non-ASCII letters, unfinished numbers and brackets, operator runs and control
// characters. The lone bytes e2 89 are a cut-off UTF-8 sequence, which fromUtf8 turns into
// replacement characters, so that text counts as non-ASCII later on.
QStringList hostileTexts()
{
    QStringList texts;
    for (const char* text :
         {"a=\u00e9*2", "\u03b1", "\u00b5", "z=\u00b5+x", "_\u00e9", "x\u00e9(1)", "z=1e-7+x", "z=1e", "z=1e+",
          "((((((((", ")", "z=x^", "^^^", "%%%", "z=x%%", "z=[a:", "[[[:]", "a=1;;;;", "z=\u2264\u2264", "\xe2\x89",
          "\x01\x02", "\xef\xbf\xbf", "\xf0\x9f\x98\x80=1", "z=\u0131", "\t\n\r"})
        texts << QString::fromUtf8(text);
    // These stress size instead of spelling: 300 open brackets, a number of 10000 digits, 200
    // accented letters and 500 operators in a row.
    texts << QString(300, u'(') << QStringLiteral("z=") + QString(10000, u'9') << QString(200, QChar(0x00e9))
          << QStringLiteral("z=") + QString(500, u'^');
    return texts;
}

struct Readings {
    LibraryCalls translation;
    int scalar = 0;
    int vector = 0;
};

Readings readAll(const QString& text)
{
    Readings readings;
    readings.translation = callLibraryFunctions(castBooleanToFloat(convertIntToFloatString(text)));
    Dictionary variables;
    // The results of these three calls are dropped, since for them it is enough to return within
    // the time limit.
    cleanParameter(text, variables);
    replaceIdentifier(text, QStringLiteral("x"), QStringLiteral("y"));
    isNumeric(text);
    QByteArray scalar = text.toUtf8();
    float value = 0.0f;
    readings.scalar = EvaluateExpression(scalar.data(), &value, 1);
    // The evaluators get a writable buffer, so the second one receives its own copy and reads the
    // original text whatever happened to the first.
    QByteArray vector = text.toUtf8();
    readings.vector = vectEvaluateExpression(vector.data(), nullptr, 4, 4, 1, {});
    return readings;
}

TEST(HostileTexts, EveryReaderEndsAndTheTranslationRefusesWhatTheLanguageRefuses)
{
    for (const QString& text : hostileTexts()) {
        Readings readings;
        test::callWithin(std::chrono::seconds(5), "reading " + text.left(40).toStdString(),
                         [&] { readings = readAll(text); });
        // U+2264 is exempt, so "z=≤≤" has to end in time but no refusal is demanded of it. A
        // character beyond 16 bits counts through its surrogates, which are both above 0x80.
        const bool nonAscii = std::any_of(text.begin(), text.end(), [](QChar ch) {
            return ch.unicode() >= 0x80 && ch.unicode() != 0x2264;
        });
        if (nonAscii) {
            EXPECT_TRUE(readings.translation.error.startsWith(QLatin1String("Syntax error: ")))
                << text.toStdString() << ": " << readings.translation.error.toStdString();
            // A positive return from the scalar evaluator is an error code.
            EXPECT_GT(readings.scalar, 0) << text.toStdString();
        }
    }
}

}  // namespace
}  // namespace tp
