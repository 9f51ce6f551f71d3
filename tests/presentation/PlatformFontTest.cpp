#include "presentation/text/PlatformFont.h"

#include <gtest/gtest.h>

#include <QFontInfo>

namespace tp {
namespace {

TEST(PlatformFont, ExperimentFontNamesFindSystemFonts)
{
    for (const char* name : {"Helvetica", "Times-Roman", "Times", "Courier", "DejaVu Sans", "Helvetica-Bold"}) {
        const std::optional<QFont> font = platformFont(QString::fromLatin1(name), 24);
        ASSERT_TRUE(font.has_value()) << name;
        EXPECT_EQ(font->pixelSize(), 24) << name;
    }
    EXPECT_TRUE(platformFont(QStringLiteral("Helvetica-Bold"), 24)->bold());
    EXPECT_FALSE(platformFont(QStringLiteral("No Such Font Family"), 24).has_value());
    EXPECT_FALSE(platformFont(QString(), 24).has_value());
}

}  // namespace
}  // namespace tp
