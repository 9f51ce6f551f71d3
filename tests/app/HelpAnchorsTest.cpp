/*
 * Checks how a request for help becomes a page, an anchor or an address. A menu tag, together with
 * the selected preferences page for tag 0, is mapped to a target, and ApplicationHelp passes that
 * target to a viewer, replaced here by one that records the calls. The online addresses take
 * another path: they are read from the user defaults, and the menu items bound to them are
 * switched on and off as the values change.
 */
#include "app/common/AppVersion.h"
#include "app/help/ApplicationHelp_p.h"
#include "app/help/HelpAnchors_p.h"
#include "app/preferences/Preferences_p.h"
#include "app/preferences/PreferencesWindow_p.h"
#include "model/files/Log.h"
#include "model/settings/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>

using namespace tp;

namespace {

// Writes both kinds of opening into one list, with "page" or "book" in front, so a single
// comparison shows which call was made, with what and in which order.
class RecordingViewer : public HelpViewer {
public:
    QStringList opened;
    void showCustomHelpAnchor(const QString& anchor, const QString& page) override
    {
        opened << "page " + page + "#" + anchor;
    }
    void openHelpBookAnchor(const QString& anchor, const QString& book) override
    {
        opened << "book " + book + "#" + anchor;
    }
};

}  // namespace

TEST(HelpAnchors, TagsLeadToAPageAnAnchorOrNothing)
{
    using Kind = HelpTarget::Kind;
    struct Case {
        int tag;
        const char* preferencesPage;
        Kind kind;
        const char* page;
        const char* anchor;
    };
    // Tag 0 depends on the preferences page; the other rows pass an empty one. 46 is the last tag
    // with a target, so 47 and -1 test both ends of the range. "OpenGL" is a valid page without an
    // anchor, which gives Nothing rather than OutOfRange.
    const Case cases[] = {
        {0, "Sound", Kind::DesignerPage, "Preferences", "soundprefs"},
        {0, "Response", Kind::DesignerPage, "Preferences", "devices"},
        {0, "Misc", Kind::DesignerPage, "Preferences", "defaults"},
        {0, "OpenGL", Kind::Nothing, "Preferences", ""},
        {1, "", Kind::HelpBook, "", "admin"},
        {12, "", Kind::HelpBook, "", "io"},
        {28, "", Kind::HelpBook, "", "sound"},
        {29, "", Kind::DesignerPage, "Starting an experiment", "information"},
        {39, "", Kind::DesignerPage, "Subjects Management", "subject"},
        {45, "", Kind::DesignerPage, "Designer", "designer"},
        {46, "", Kind::HelpBook, "", "usermanual"},
        {47, "", Kind::OutOfRange, "", ""},
        {-1, "", Kind::OutOfRange, "", ""},
    };
    for (const Case& c : cases) {
        const HelpTarget target = helpTargetForTag(c.tag, c.preferencesPage);
        EXPECT_EQ(target.kind, c.kind) << c.tag;
        EXPECT_EQ(target.page, c.page) << c.tag;
        EXPECT_EQ(target.anchor, c.anchor) << c.tag;
    }
}

TEST(ApplicationHelp, OpensTheChosenHelpAndLogsATagOfNoRow)
{
    const tp::test::TemporaryHome home;
    UserDefaults prefs;
    Preferences preferences(prefs);
    PreferencesWindow window(preferences);
    RecordingViewer viewer;
    ApplicationHelp help(prefs);
    help.setViewer(&viewer);
    help.setPreferencesWindow(&window);

    window.selectPage("Timing");
    help.localhelp(0);
    help.localhelp(12);
    // Starts after the two successful calls, so the expected single line belongs to tag 47, which
    // must not reach the viewer either.
    LogCapture log;
    help.localhelp(47);
    EXPECT_EQ(viewer.opened, (QStringList{"page Preferences#timing", "book " + helpBookName() + "#io"}));
    EXPECT_EQ(log.lines(), QStringList{"looking for anchor ''"});
}

TEST(ApplicationHelp, OnlineAddressesHaveNoBuiltInValueAndTheirItemsFollowThem)
{
    const tp::test::TemporaryHome home;
    UserDefaults prefs;
    const ApplicationHelp help(prefs);
    EXPECT_TRUE(help.helpAddress().isEmpty());
    EXPECT_TRUE(help.forumAddress().isEmpty());
    EXPECT_FALSE(help.help());
    EXPECT_FALSE(help.forum());
    QAction helpItem, forumItem;
    // The items are bound once. The checks below change only the defaults, so the items have to
    // follow each change by themselves.
    help.bindOnlineItems(&helpItem, &forumItem);
    EXPECT_FALSE(helpItem.isEnabled());
    EXPECT_FALSE(forumItem.isEnabled());

    prefs.setObject("https://docs.example.org/", helpAddressKey);
    EXPECT_EQ(help.helpAddress(), "https://docs.example.org/");
    EXPECT_TRUE(helpItem.isEnabled());
    EXPECT_FALSE(forumItem.isEnabled());
    // A null value takes the address away again, and its item goes off with it.
    prefs.setObject(Value(), helpAddressKey);
    EXPECT_FALSE(helpItem.isEnabled());
}
