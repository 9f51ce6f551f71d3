// A failed comparison of texts, lists of texts or property-list values prints what it compared
// (tests/support/Printers.h, in every test's precompiled header), not the bytes of the objects.

#include "model/values/PropertyList.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace tp {
namespace {

TEST(Printers, ShowTextsListsAndValuesAsTheyRead)
{
    using ::testing::PrintToString;
    EXPECT_EQ(PrintToString(QStringLiteral("Admin")), "\"Admin\"");
    EXPECT_EQ(PrintToString(QStringList{QStringLiteral("Admin"), QStringLiteral("Display")}),
              "{\"Admin\", \"Display\"}");
    EXPECT_EQ(PrintToString(Value(42)), describe(Value(42)).toStdString());
    EXPECT_EQ(PrintToString(Value()), "(null)");
    const Dictionary settings{{"Rendering", "2D"}};
    EXPECT_EQ(PrintToString(settings), describe(Value(settings)).toStdString());
    EXPECT_NE(PrintToString(settings).find("Rendering"), std::string::npos);
    EXPECT_EQ(PrintToString(Array{1, "two"}), describe(Value(Array{1, "two"})).toStdString());
}

}  // namespace
}  // namespace tp
