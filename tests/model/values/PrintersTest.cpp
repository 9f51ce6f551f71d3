// A failed comparison of texts, lists of texts, variants or property-list values prints what it
// compared (tests/support/Printers.h, which GoogleTest includes for every test file), not the bytes
// of the objects, and a C string compared with one of them prints as text, not as its address.

#include "model/values/PropertyList.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <string>
#include <vector>

namespace tp {
namespace {

TEST(Printers, ShowTextsListsAndValuesAsTheyRead)
{
    using ::testing::PrintToString;
    EXPECT_EQ(PrintToString(QStringLiteral("Admin")), "\"Admin\"");
    EXPECT_EQ(PrintToString(QStringList{QStringLiteral("Admin"), QStringLiteral("Display")}),
              "{\"Admin\", \"Display\"}");
    EXPECT_EQ(PrintToString(QVariant(QStringLiteral("varName"))), "QVariant(QString, \"varName\")");
    EXPECT_EQ(PrintToString(QVariant(3)), "QVariant(int, 3)");
    EXPECT_EQ(PrintToString(QVariant()), "QVariant(Invalid)");
    EXPECT_EQ(PrintToString(Value(42)), describe(Value(42)).toStdString());
    EXPECT_EQ(PrintToString(Value()), "(null)");
    const Dictionary settings{{"Rendering", "2D"}};
    EXPECT_EQ(PrintToString(settings), describe(Value(settings)).toStdString());
    EXPECT_NE(PrintToString(settings).find("Rendering"), std::string::npos);
    EXPECT_EQ(PrintToString(Array{1, "two"}), describe(Value(Array{1, "two"})).toStdString());
}

// The message of the one failure that a comparison reports, caught before it fails this test.
std::string printersFailureOf(const std::function<void()>& comparison)
{
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        comparison();
    }
    EXPECT_EQ(failures.size(), 1);
    return failures.size() == 1 ? failures.GetTestPartResult(0).message() : std::string();
}

TEST(Printers, AFailedComparisonShowsBothSidesAsText)
{
    const QString text = QStringLiteral("Admin");
    const QVariant header = QStringLiteral("varName");
    const Value value = "2D";
    const char* expected = "Display";
    struct Case {
        const char* what;
        std::function<void()> comparison;
        // Each line must be in the failure's message.
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        // A literal prints as its own expression, so GoogleTest adds no "Which is" for it.
        {"a text and a literal", [&] { EXPECT_EQ(text, "Display"); }, {"Which is: \"Admin\"", "\n  \"Display\""}},
        {"a text and a C string", [&] { EXPECT_EQ(text, expected); }, {"Which is: \"Admin\"", "Which is: \"Display\""}},
        {"a variant and a literal",
         [&] { EXPECT_EQ(header, "valueName"); },
         {"Which is: QVariant(QString, \"varName\")", "\n  \"valueName\""}},
        {"two variants",
         [&] { EXPECT_EQ(header, QVariant(7)); },
         {"Which is: QVariant(QString, \"varName\")", "Which is: QVariant(int, 7)"}},
        {"a value and a C string",
         [&] { EXPECT_EQ(value, expected); },
         {"Which is: " + describe(value).toStdString(), "Which is: \"Display\""}},
    };
    for (const Case& c : cases) {
        const std::string message = printersFailureOf(c.comparison);
        for (const std::string& line : c.shown)
            EXPECT_NE(message.find(line), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(message.find("0x"), std::string::npos) << c.what << ": " << message;
    }
}

}  // namespace
}  // namespace tp
