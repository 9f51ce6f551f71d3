/*
 * Covers the lookup from a font name to a QFont and the way back. platformFont gives an optional
 * font for a name and a pixel size, platformFontName writes a chosen font as a blank-free name
 * with a style suffix, and installedFace resolves a name against a family list that the caller
 * passes in. Two tests pick their families from QFontDatabase and skip when no suitable one is
 * installed. The installedFace table brings its own list, so its results do not depend on the
 * machine.
 */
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
    // QFont by itself substitutes another family for an unknown one. The empty optional is what
    // lets a caller notice that the name was not found.
    EXPECT_FALSE(platformFont(QStringLiteral("No Such Font Family"), 24).has_value());
    EXPECT_FALSE(platformFont(QString(), 24).has_value());
}

TEST(PlatformFont, FontTextNamesWithoutBlanksFindTheirFamilyAndStyle)
{
    QString family;
    // Without a break the loop keeps the last family that has a blank; which one it is does not
    // matter.
    for (const QString& candidate : QFontDatabase::families())
        if (candidate.contains(u' '))
            family = candidate;
    if (family.isEmpty())
        GTEST_SKIP() << "no font family with a blank in its name";
    // Both styles are set so that the suffix has to carry the two together.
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
    // No style suffix and no capitals: "DejaVu Sans" would be asked for as "dejavusans" and must
    // still come back under its installed spelling.
    EXPECT_EQ(platformFont(QString(family).remove(u' ').toLower(), 30)->family(), family);
}

TEST(PlatformFont, NamesOfFamiliesFromTwoFoundriesKeepTheFoundryAndStyle)
{
    // Where two foundries install one family, Qt names each copy "Family [FOUNDRY]".
    const QStringList families = {"C059 [UKWN]", "C059 [urw]",    "C059 [URW ]",
                                  "Z003 [UKWN]", "Liberation Serif", "DejaVu Sans"};
    struct Case {
        const char* name;
        const char* family;  // none expected when empty
        bool bold;
        bool italic;
    };
    // An exact match of the foundry goes before one that ignores case and blanks, whatever the
    // list order: "[URW]" passes over the earlier "[urw]" and gives "[URW ]". A foundry that is
    // not in the list gives nothing instead of another foundry's copy.
    const Case cases[] = {
        {"C059[UKWN]-Bold", "C059 [UKWN]", true, false},
        {"C059[URW]-Italic", "C059 [URW ]", false, true},
        {"C059[urw]-Italic", "C059 [urw]", false, true},
        {"Z003[UKWN]-BoldItalic", "Z003 [UKWN]", true, true},
        {"z003[ukwn]-bolditalic", "Z003 [UKWN]", true, true},
        {"C059 [UKWN]", "C059 [UKWN]", false, false},
        {"c059[ukwn]", "C059 [UKWN]", false, false},
        {"C059[UKWN]-Roman", "C059 [UKWN]", false, false},
        {"LiberationSerif-BoldOblique", "Liberation Serif", true, true},
        {"DejaVuSans", "DejaVu Sans", false, false},
        {"C059[XYZ]-Bold", "", false, false},
        {"Helvetica-Bold", "", false, false},
        {"-Bold", "", false, false},
        {"", "", false, false},
    };
    for (const Case& c : cases) {
        const std::optional<InstalledFace> face = installedFace(QString::fromLatin1(c.name), families);
        // The first character of the C string is tested, so "" marks a row that expects no face.
        ASSERT_EQ(face.has_value(), *c.family != 0) << c.name;
        if (!face)
            continue;
        EXPECT_EQ(face->family, QLatin1String(c.family)) << c.name;
        EXPECT_EQ(face->bold, c.bold) << c.name;
        EXPECT_EQ(face->italic, c.italic) << c.name;
    }
}

// The fixed font set of the tests has no such family; the run with the URW fonts present does.
TEST(PlatformFont, InstalledFamiliesFromTwoFoundriesAreFoundAgainWithTheirStyle)
{
    QStringList named;
    for (const QString& family : QFontDatabase::families())
        if (family.contains(QLatin1String(" [")))
            named.append(family);
    if (named.isEmpty())
        GTEST_SKIP() << "no family is installed by two foundries";
    for (const QString& family : named) {
        QFont chosen(family);
        chosen.setBold(true);
        chosen.setItalic(true);
        const std::optional<QFont> found = platformFont(platformFontName(chosen), 30);
        ASSERT_TRUE(found.has_value()) << family.toStdString();
        EXPECT_EQ(found->family(), family);
        EXPECT_TRUE(found->bold()) << family.toStdString();
        EXPECT_TRUE(found->italic()) << family.toStdString();
    }
}

// A name the system's configuration maps onto another family gives that family: what a chooser
// shows is the face that is drawn.
TEST(PlatformFont, AliasedNamesGiveTheFamilyTheSystemDraws)
{
    for (const char* name : {"Helvetica", "Times-Roman", "Times", "Courier-Bold"}) {
        const std::optional<QFont> font = platformFont(QString::fromLatin1(name), 24);
        ASSERT_TRUE(font.has_value()) << name;
        EXPECT_TRUE(QFontDatabase::families().contains(font->family()))
            << name << " gave " << font->family().toStdString();
        // QFontInfo reports the font Qt really uses, so equality means that no further
        // substitution happens behind the returned family name.
        EXPECT_EQ(QFontInfo(*font).family(), font->family()) << name;
    }
    EXPECT_TRUE(platformFont(QStringLiteral("Courier-Bold"), 24)->bold());
}

}  // namespace
}  // namespace tp
