#include "model/services/AppServices.h"
#include "model/settings/FontNames.h"

#include <gtest/gtest.h>

#include <QFontDatabase>

using namespace tp;

namespace {

// A blank-free name of an installed family, as font texts write it.
QString installedFontName()
{
    for (const QString& family : QFontDatabase::families())
        if (!family.contains(u'-') && !family.startsWith(u'.'))
            return QString(family).remove(u' ');
    return {};
}

class DefaultFont : public AppServices {
public:
    explicit DefaultFont(QString text) : text(std::move(text)) { setAppServices(this); }
    ~DefaultFont() override { setAppServices(nullptr); }
    QString getDefaultFont() const override { return text; }

private:
    QString text;
};

}  // namespace

TEST(FontNames, CheckFontSizeNameKeepsInstalledFontsAndFallsBackToTheDefaultFont)
{
    const QString installed = installedFontName();
    if (installed.isEmpty())
        GTEST_SKIP() << "no font installed";
    const DefaultFont defaults(installed + " 24");

    EXPECT_EQ(checkFontSizeName(installed + " 36"), installed + " 36");
    // A fractional size is rounded; the name's spelling is normalised.
    EXPECT_EQ(checkFontSizeName(installed + " 12.7"), installed + " 13");
    EXPECT_EQ(checkFontSizeName(installed.toLower() + " 20"), installed + " 20");
    // An unknown font takes the default font's name at the requested size.
    EXPECT_EQ(checkFontSizeName("NoSuchFontAnywhere 30"), installed + " 30");
    EXPECT_EQ(checkFontSizeName(""), installed + " 12");
}

TEST(FontNames, CheckFontSizeNameNeverLosesTheNameWhenTheDefaultFontIsMissing)
{
    const DefaultFont defaults("NoSuchDefaultFont 24");
    EXPECT_EQ(checkFontSizeName("NoSuchFontAnywhere 30"), "NoSuchDefaultFont 30");
}
