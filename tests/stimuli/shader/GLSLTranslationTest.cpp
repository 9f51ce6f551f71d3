/*
 * Runs expression text through the passes that turn it into GLSL and compares the results with
 * tables of expected text. The first tests chain the number pass and the operator pass, or call
 * one of them alone. The later ones cover bracketed parameters, which also fill a dictionary of
 * variables, and the library-call pass, which returns both a text and an error. The last part
 * feeds single characters to the language's own parser and to the library-call pass, so that a
 * change to what one of them accepts has to be matched in the other.
 */
#include "stimuli/shader/GLSLTranslation_p.h"

#include "model/expression/ExpressionContext.h"
#include "support/BoundedCall.h"

#include <gtest/gtest.h>

#include <vector>

namespace tp {
namespace {

struct Rewriting {
    const char* expression;
    const char* glsl;
};

// The number pass, then the operator pass, as the program generator runs them.
QString translated(const char* expression)
{
    // The inner call runs first, so the operator pass meets literals already in float form:
    // "z=2^x+1" becomes "z=2.000000^x+1.000000" and then "z=pow(2.000000,x)+1.000000".
    return castBooleanToFloat(convertIntToFloatString(QString::fromUtf8(expression)));
}

TEST(GLSLTranslation, RewritesNumbersComparisonsAndOperators)
{
    const Rewriting cases[] = {
        {"z=2^x+1", "z=pow(2.000000,x)+1.000000"},
        {"z=e^(-r)+0", "z=exp((-r))+0.000000"},
        {"z=a%b+1", "z=mod(a,b)+1.000000"},
        {"z=x<y", "z=float(x<y)"},
        {"z=x\u2264y&y\u22641", "z=float(x<=y&&y<=1.000000)"},
        {"z=x\u2265y|y\u2260x\u2248y", "z=float(x>=y||y!=x==y)"},
        // Two "=": an ASCII comparison is left alone.
        {"z=x<=y", "z=x<=y"},
        {"a=x^y;b=y%2", "a=pow(x,y);b=mod(y,2.000000)"},
        {"z=(x+1)^(y-1)", "z=pow((x+1.000000),(y-1.000000))"},
        {"z=x^y^2", "z=pow(x,pow(y,2.000000))"},
    };
    for (const Rewriting& c : cases)
        EXPECT_EQ(translated(c.expression), QString::fromUtf8(c.glsl)) << c.expression;
}

// Operands that run to an edge of the statement, signed exponents, calls and signs in front of
// a power: rewritten as the language reads them.
TEST(GLSLTranslation, TakesOperandsAsTheLanguageReadsThem)
{
    // A sign binds tighter than the power, so -x^2 squares -x. In "a-x^2" the minus has an operand
    // on its left and stays a subtraction, while in "a--x^2" only the second minus goes into the
    // pow. An exponent ends before the next operator, so "2^+x*3" multiplies the finished power,
    // and a call such as sin(x) is one operand together with its name.
    const Rewriting cases[] = {
        {"z=x^2", "z=pow(x,2.000000)"},
        {"x^2", "pow(x,2.000000)"},
        {"z=x^2;za=y^2", "z=pow(x,2.000000);za=pow(y,2.000000)"},
        {"z=2^-x", "z=pow(2.000000,-x)"},
        {"z=2^+x*3", "z=pow(2.000000,+x)*3.000000"},
        {"z=-x^2", "z=pow(-x,2.000000)"},
        {"z=a*-x^2", "z=a*pow(-x,2.000000)"},
        {"z=a-x^2", "z=a-pow(x,2.000000)"},
        {"z=a--x^2", "z=a-pow(-x,2.000000)"},
        {"z=exp(-x^2)", "z=exp(pow(-x,2.000000))"},
        {"z=sin(x)^2", "z=pow(sin(x),2.000000)"},
        {"z=2^sin(x+1)", "z=pow(2.000000,sin(x+1.000000))"},
        {"z=x%-3", "z=mod(x,-3.000000)"},
    };
    for (const Rewriting& c : cases)
        EXPECT_EQ(translated(c.expression), QString::fromUtf8(c.glsl)) << c.expression;
}

// Calls the operator replacement directly, for one operator. The text has to come back unchanged
// and still holding its "^", so the search must give up there instead of looking until no operator
// is left.
TEST(GLSLTranslation, StopsWhereAnOperandIsMissing)
{
    // In order: no right operand, no left operand, a parenthesis that is never closed, and one
    // that was never opened.
    const Rewriting cases[] = {
        {"z=x^", "z=x^"},
        {"z=^x", "z=^x"},
        {"z=x^(y", "z=x^(y"},
        {"z=x)^y", "z=x)^y"},
    };
    for (const Rewriting& c : cases)
        EXPECT_EQ(replaceOperatorWithFunction(QString::fromUtf8(c.expression), u'^', QStringLiteral("pow")),
                  QString::fromUtf8(c.glsl))
            << c.expression;
}

// Literals keep the value the language reads: "%f" where its six decimals do, else the shortest
// text that does.
TEST(GLSLTranslation, WritesLiteralsWithTheLanguagesValue)
{
    // Values are those of single precision. 0.0000001 would print as 0.000000 with six decimals,
    // so it takes the exponent form, and 16777217 is 2^24+1, which a float rounds to 16777216.
    // Reading "1.2.3" drops the second fraction but still applies an exponent after it, so
    // "1.2.3e1" is 12. In "2e-x" no digit follows the sign, so the literal is just 2. Digits
    // within a name, as in x2, are left alone.
    const Rewriting cases[] = {
        {"z=2*x+0.5", "z=2.000000*x+0.500000"},
        {"z=x2+1", "z=x2+1.000000"},
        {"z=.25", "z=0.250000"},
        {"z=0.0000001", "z=1e-07"},
        {"z=0.123456789", "z=0.12345679"},
        {"z=16777217", "z=16777216.000000"},
        {"z=1.2.3*x", "z=1.200000*x"},
        {"z=3x", "z=3.000000x"},
        {"z=2,3", "z=2.000000,3.000000"},
        {"z=x 2", "z=x 2"},
        {"z=1e-7+x", "z=1e-07+x"},
        {"z=2E+3*x", "z=2000.000000*x"},
        {"z=1.5e3", "z=1500.000000"},
        {"z=.5e-1-x", "z=0.050000-x"},
        {"z=1.2.3e1", "z=12.000000"},
        {"z=2e-x", "z=2.000000e-x"},
    };
    for (const Rewriting& c : cases)
        EXPECT_EQ(convertIntToFloatString(QString::fromUtf8(c.expression)), QString::fromUtf8(c.glsl)) << c.expression;
}

// Spaces around the number, a sign, a point at either end and an exponent are accepted, but the
// whole text must be used up: "2x" and "1 2" fail on what is left over.
TEST(GLSLTranslation, IsNumericReadsOneWholeNumber)
{
    const std::pair<const char*, bool> cases[] = {
        {"1", true},   {"-2.5", true},  {" +3. ", true}, {".5", true},   {"1e-7", true}, {"2E+3", true},
        {"", false},   {".", false},    {"-", false},    {"1e", false},  {"1.2.3", false}, {"x", false},
        {"2x", false}, {"1 2", false},
    };
    for (const auto& [text, numeric] : cases)
        EXPECT_EQ(isNumeric(QString::fromLatin1(text)), numeric) << text;
}

TEST(GLSLTranslation, CleanParameterNamesBracketedVariablesAndKeepsTheirDefaults)
{
    // cleanParameter writes into this dictionary as well as returning text, so the value checks
    // depend on the call before them. One start value is non-zero and the other zero because a
    // default such as ":5" is treated differently in the two cases.
    Dictionary variables{{QStringLiteral("speed"), 2.0}, {QStringLiteral("gain"), 0.0}};
    EXPECT_EQ(cleanParameter(QStringLiteral("sin([TIME]*[speed:5])+[gain:3]*[DURATION]+[level]"), variables),
              QStringLiteral("sin(time*speed)+gain*duration+level"));
    EXPECT_EQ(variables.doubleValue(QStringLiteral("time")), 0.0);
    EXPECT_EQ(variables.doubleValue(QStringLiteral("speed")), 2.0);  // a non-zero value stays
    EXPECT_EQ(variables.doubleValue(QStringLiteral("gain")), 3.0);   // a zero one takes the default
    EXPECT_TRUE(variables.contains(QStringLiteral("duration")));
    EXPECT_EQ(variables.doubleValue(QStringLiteral("level")), 0.0);
    // Without a closing bracket nothing is taken as a variable and the text stays as it was.
    EXPECT_EQ(cleanParameter(QStringLiteral("1+[open"), variables), QStringLiteral("1+[open"));
}

TEST(GLSLTranslation, CallsTheLibrarysFunctionsWhereGLSLMeansSomethingElse)
{
    // GLSL's mod(-1.0,3.0) is 2.0, where a remainder in the manner of C's fmod is -1.0, so keeping
    // the plain name would change results. Names are matched whole, which leaves "powder" and
    // "signal" alone, and text that is already GLSL, such as "vec2 z_xy", passes through
    // untouched.
    const Rewriting cases[] = {
        {"z=pow(x,y)+mod(x,y)", "z=_pow(x,y)+_fmod(x,y)"},
        {"z=sign(x)*round(y)", "z=_sign(x)*_roundeven(y)"},
        {"z=SIN(x)+Exp(y)", "z=sin(x)+exp(y)"},
        {"z=float(x<y)*step(x,y)", "z=float(x<y)*step(x,y)"},
        {"vec2 z_xy=GratingElement(x,y,r);z=z_xy.x", "vec2 z_xy=GratingElement(x,y,r);z=z_xy.x"},
        {"z=powder+signal", "z=powder+signal"},
    };
    for (const Rewriting& c : cases) {
        const LibraryCalls calls = callLibraryFunctions(QString::fromLatin1(c.expression));
        EXPECT_EQ(calls.text, QString::fromLatin1(c.glsl)) << c.expression;
        EXPECT_TRUE(calls.error.isEmpty()) << c.expression;
    }
}

TEST(GLSLTranslation, RefusesFunctionsNoFragmentCanCompute)
{
    // The error quotes the name in lower case even where the expression says MEAN. rnd and irand
    // are refused without parentheses too, so it is the name that counts and not the form of a
    // call.
    const std::pair<const char*, const char*> cases[] = {
        {"z=conv(x,y)", "'conv'"},        {"z=mag(x)", "'mag'"},           {"z=shift(x,1,0)", "'shift'"},
        {"z=unoise(x,3,1)", "'unoise'"},  {"z=x/MEAN(x)", "'mean'"},       {"z=length(x)", "'length'"},
        {"z=norm(x,0,1)", "'norm'"},      {"z=randg(0,1)", "'randg'"},     {"z=x*rnd", "'rnd'"},
        {"z=irand+x", "'irand'"},         {"z=degtopix(x)", "'degtopix'"},
    };
    for (const auto& [expression, name] : cases) {
        const LibraryCalls calls = callLibraryFunctions(QString::fromLatin1(expression));
        EXPECT_TRUE(calls.error.contains(QLatin1String(name))) << expression << ": " << calls.error.toStdString();
        EXPECT_TRUE(calls.error.contains(QLatin1String("no GLSL form"))) << expression;
    }
}

// The language's reader on the character alone: false when it refuses it.
bool languageReads(const QString& character)
{
    // A named local keeps the bytes alive for the whole parse; a pointer into the temporary from
    // toUtf8() would be invalid by then.
    QByteArray text = character.toUtf8();
    expr::ExpressionContext& c = expr::context();
    c.expression = text.data();
    c.ERANC = text.data();
    try {
        expr::Parse(c);
        return true;
    } catch (const expr::ExpressionFailure&) {
        return false;
    }
}

// Both readers of an expression text take the same characters: a character the language refuses
// is the same syntax error in the translation, named whole, and the translation always ends.
TEST(GLSLTranslation, RefusesExactlyTheCharactersTheLanguageRefuses)
{
    std::vector<QString> characters;
    for (char16_t code = 1; code < 0x80; ++code)
        characters.emplace_back(QChar(code));
    // U+1D465 needs two UTF-16 units, so the list holds strings and not single QChars.
    for (const char* text : {"\u00e9", "\u00df", "\u00ff", "\u00b5", "\u00c0", "\u00aa", "\u03b1", "\u03a9", "\u2264",
                             "\u2265", "\u2260", "\u2248", "\u20ac", "\u0131", "\U0001d465"})
        characters.push_back(QString::fromUtf8(text));
    struct Answer {
        bool language;
        LibraryCalls translation;
    };
    // Sized beforehand so that the timed call can store by index. The comparisons come afterwards
    // and do not count towards the five seconds.
    std::vector<Answer> answers(characters.size());
    test::callWithin(std::chrono::seconds(5), "the translation of single characters", [&] {
        // The language gets the bare character, while the translation gets it inside a statement,
        // for example "z=éx2".
        for (std::size_t k = 0; k < characters.size(); ++k)
            answers[k] = {languageReads(characters[k]),
                          callLibraryFunctions(QStringLiteral("z=") + characters[k] + QStringLiteral("x2"))};
    });
    for (std::size_t k = 0; k < characters.size(); ++k) {
        const QString& character = characters[k];
        const QString& error = answers[k].translation.error;
        // Shows the first UTF-16 unit only, so U+1D465 appears in the trace as U+d835.
        SCOPED_TRACE(QStringLiteral("U+%1").arg(character[0].unicode(), 4, 16, QLatin1Char('0')).toStdString());
        EXPECT_EQ(error.isEmpty(), answers[k].language);
        if (!answers[k].language) {
            EXPECT_EQ(error, QStringLiteral("Syntax error: ") + character);
        }
    }
}

TEST(GLSLTranslation, TakesNamesOfLettersDigitsAndUnderscores)
{
    // A lone "_" and a leading underscore count as names, and digits may follow letters or
    // underscores.
    const LibraryCalls calls = callLibraryFunctions(QStringLiteral("z_1=a1_b2+_c*x2;_=Z9"));
    EXPECT_EQ(calls.text, QStringLiteral("z_1=a1_b2+_c*x2;_=Z9"));
    EXPECT_TRUE(calls.error.isEmpty()) << calls.error.toStdString();
}

}  // namespace
}  // namespace tp
