// The Help panel and the opening of the help anchors: sections, missing pages, pages found by their
// anchors, the addresses that are settings, and the hyperlink text.
#include "app/designer/DesignerPage_p.h"
#include "app/help/ApplicationHelp_p.h"
#include "app/help/HelpController_p.h"
#include "app/help/HelpPages_p.h"
#include "app/preferences/PreferencesWindow_p.h"
#include "app/shell/App.h"
#include "model/files/Log.h"
#include "model/settings/UserDefaults.h"
#include "support/TestEnvironment.h"
#include "widgets/controls/ControlSync.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrlQuery>

using namespace tp;

namespace {

// The log capture lives as long as the test, so messages from building the windows are recorded as
// well.
class HelpWindowTest : public ::testing::Test {
protected:
    tp::test::TemporaryHome home;
    LogCapture log;
};

}  // namespace

TEST_F(HelpWindowTest, SectionsNameTheirPagesAndAMissingPageKeepsTheView)
{
    // Some section names differ from the name of their page and are translated; one without a
    // translation, such as "Designer", comes back unchanged.
    EXPECT_EQ(HelpController::convertSection(QStringLiteral("Stimuli")), QStringLiteral("Stimuli Creation"));
    EXPECT_EQ(HelpController::convertSection(QStringLiteral("Plotting the results")), QStringLiteral("Plotter"));
    EXPECT_EQ(HelpController::convertSection(QStringLiteral("Designer")), QStringLiteral("Designer"));

    UserDefaults prefs;
    HelpController help(prefs);
    help.awakeFromNib();
    EXPECT_EQ(help.currentPage(), QStringLiteral("index"));
    EXPECT_EQ(help.sectionsList()->itemText(0), QStringLiteral("index"));
    // Kept for comparison: after the failed lookup the browser must still show this very address.
    const QUrl shown = help.webView()->source();

    // The entry has blanks around it on purpose. The logged name shows them trimmed before the
    // translation: "  Stimuli " becomes "Stimuli", then "Stimuli Creation", and finally the
    // missing file Stimuli Creation.html.
    help.sectionsList()->addItem(QStringLiteral("  Stimuli "));
    // Adding an entry doesn't select it, so the new last one is chosen by its index, count - 1.
    help.sectionsList()->setCurrentIndex(help.sectionsList()->count() - 1);
    help.setSection();
    EXPECT_TRUE(log.contains(QStringLiteral("Can't find Stimuli Creation.html in Help folder!")));
    EXPECT_EQ(help.webView()->source(), shown);
    // The current page names what is shown, not what is selected in the list, so it stays "index"
    // after the failure.
    EXPECT_EQ(help.currentPage(), QStringLiteral("index"));

    // An existing page opens normally afterwards, so a failed lookup doesn't block the next one.
    help.sectionsList()->setCurrentText(QStringLiteral("Preferences"));
    help.setSection();
    EXPECT_EQ(help.currentPage(), QStringLiteral("Preferences"));
}

TEST_F(HelpWindowTest, AddressesAreSettingsAndTheirButtonsAreOffWhileEmpty)
{
    UserDefaults prefs;
    HelpController help(prefs);
    // Finds a button by its visible title. The cast gives both returns the same type, without
    // which the lambda's return type could not be deduced.
    const auto button = [&help](const char* title) {
        for (QPushButton* candidate : help.findChildren<QPushButton*>())
            if (candidate->text() == QLatin1String(title))
                return candidate;
        return static_cast<QPushButton*>(nullptr);
    };
    EXPECT_FALSE(button("Support")->isEnabled());
    // With no service and no help address set, the result is an invalid URL rather than a partly
    // filled one.
    EXPECT_FALSE(help.translationAddress(QStringLiteral("fr")).isValid());

    // The settings change after the window was built, so its buttons must react to the defaults
    // while it is open. The forum address stays unset, which shows that each button follows its
    // own key.
    prefs.setObject(QStringLiteral("https://support.example.org/"), QLatin1String(HelpController::supportPageKey));
    prefs.setObject(QStringLiteral("https://translate.example.org/"),
                    QLatin1String(HelpController::translationServiceKey));
    prefs.setObject(QStringLiteral("https://docs.example.org/index.html"), QLatin1String(helpAddressKey));
    EXPECT_TRUE(button("Support")->isEnabled());
    EXPECT_FALSE(button("Forum")->isEnabled());
    // The address joins two settings: the service gives the host, and the help address travels as
    // the parameter "u", with "sl" as the source and "tl" as the target language.
    const QUrl translation = help.translationAddress(QStringLiteral("fr"));
    EXPECT_EQ(translation.path(), QStringLiteral("/translate"));
    const QUrlQuery query(translation);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("tl")), QStringLiteral("fr"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("sl")), QStringLiteral("en"));
    // The help address is itself a URL inside a query, so it is compared in its decoded form.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("u"), QUrl::FullyDecoded),
              QStringLiteral("https://docs.example.org/index.html"));
}

TEST_F(HelpWindowTest, AnchorsOpenTheirPages)
{
    EXPECT_EQ(helpPageHoldingAnchor(QStringLiteral("soundprefs")), QStringLiteral("Preferences"));
    EXPECT_EQ(helpPageHoldingAnchor(QStringLiteral("setupassistant")), QStringLiteral("Setup Assistant"));
    // An anchor that no page holds gives an empty name, not a default page.
    EXPECT_EQ(helpPageHoldingAnchor(QStringLiteral("nowhere")), QString());

    App app;
    app.mainToolBar().awakeFromNib();
    // Tag 0 follows the selected page of the preferences window: the page "Preferences" at that
    // page's anchor, in the designer's help window.
    app.preferencesWindow().selectPage(QStringLiteral("Timing"));
    app.localhelp(0);
    // Asserted because the next lines dereference the page.
    ASSERT_NE(app.designerPage(), nullptr);
    EXPECT_EQ(app.designerPage()->customHelpWebView()->source().fragment(), QStringLiteral("timing"));
    EXPECT_TRUE(app.designerPage()->customHelpWebView()->source().path().endsWith(
        QStringLiteral("/Preferences.html")));
    // An anchor of the help book alone: the Help panel at the page that holds it.
    app.openHelpBookAnchor(QStringLiteral("soundprefs"), QStringLiteral("Tessaphorine Help"));
    ASSERT_NE(app.helpController(), nullptr);
    // The panel must also be the window the application reports for its toolbar. The cast brings
    // both sides to the same pointer type.
    EXPECT_EQ(app.toolbarWindow(), static_cast<QWidget*>(app.helpController()));
    EXPECT_EQ(app.helpController()->currentPage(), QStringLiteral("Preferences"));
    EXPECT_EQ(app.helpController()->webView()->source().fragment(), QStringLiteral("soundprefs"));
}

TEST(Hyperlink, IsOneBlueLinkInItsAlignment)
{
    // Text and address need different escaping: the "<b>" in the text must become "&lt;b&gt;" or
    // it would act as markup, while the blank in the address becomes "%20".
    const QString link = hyperlinkFromString(QStringLiteral("a <b>"), QStringLiteral("https://example.org/a b"),
                                             Qt::AlignHCenter);
    EXPECT_EQ(link, QStringLiteral("<p align=\"center\"><a href=\"https://example.org/a%20b\" "
                                   "style=\"color:#0000ff\">a &lt;b&gt;</a></p>"));
}
