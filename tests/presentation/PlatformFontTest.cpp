#include "presentation/text/PlatformFont.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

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

TEST(PlatformFont, FontTextNamesWithoutBlanksFindTheirFamilyAndStyle)
{
    QString family;
    for (const QString& candidate : QFontDatabase::families())
        if (candidate.contains(u' '))
            family = candidate;
    if (family.isEmpty())
        GTEST_SKIP() << "no font family with a blank in its name";
    QFont chosen(family);
    chosen.setBold(true);
    chosen.setItalic(true);
    const QString name = platformFontName(chosen);
    EXPECT_FALSE(name.contains(u' '));
    EXPECT_TRUE(name.endsWith("-BoldItalic"));

    const std::optional<QFont> found = platformFont(name, 30);
    ASSERT_TRUE(found.has_value()) << name.toStdString();
    EXPECT_EQ(found->family(), family);
    EXPECT_TRUE(found->bold());
    EXPECT_TRUE(found->italic());
    EXPECT_EQ(platformFont(QString(family).remove(u' ').toLower(), 30)->family(), family);
}

}  // namespace
}  // namespace tp
