#pragma once
// The context-help anchors: which help page and anchor each help button's tag opens.

#include <QString>

namespace tp {

struct HelpAnchor {
    const char* page;  // a page of the designer's help view, or null for the help book
    const char* anchor;
};

// By tag; tag 0's anchor depends on the selected page of the preferences window.
inline constexpr HelpAnchor helpAnchors[] = {
    {"Preferences", nullptr},
    {nullptr, "admin"},
    {nullptr, "displayprefs"},
    {nullptr, "devices"},
    {nullptr, "ioprefs"},
    {nullptr, "soundprefs"},
    {nullptr, "log"},
    {nullptr, "timing"},
    {nullptr, "defaults"},
    {nullptr, "authorship"},
    {nullptr, "display"},
    {nullptr, "control"},
    {nullptr, "io"},
    {nullptr, "constant"},
    {nullptr, "staircase"},
    {nullptr, "bayesian"},
    {nullptr, "trialdesign"},
    {nullptr, "nafc"},
    {nullptr, "yesno"},
    {nullptr, "disc"},
    {nullptr, "adjust"},
    {nullptr, "shape"},
    {nullptr, "grating"},
    {nullptr, "checker"},
    {nullptr, "custom"},
    {nullptr, "text"},
    {nullptr, "image"},
    {nullptr, "movie"},
    {nullptr, "sound"},
    {"Starting an experiment", "information"},
    {"Plotter", "plotter"},
    {nullptr, "static"},
    {nullptr, "dynamic"},
    {nullptr, "timeline"},
    {nullptr, "conditional"},
    {nullptr, "association"},
    {nullptr, "geometry"},
    {nullptr, "gamma"},
    {nullptr, "color"},
    {"Subjects Management", "subject"},
    {nullptr, "rdk"},
    {nullptr, "mef"},
    {"Setup Assistant", "setupassistant"},
    {"Using Variables", "mathpalette"},
    {"Designer", "wizard"},
    {"Designer", "designer"},
    {nullptr, "usermanual"},
};

// The anchors of the preferences window's pages, by page identifier.
struct PreferencesPageAnchor {
    const char* page;
    const char* anchor;
};
inline constexpr PreferencesPageAnchor preferencesPageAnchors[] = {
    {"Admin", "admin"},     {"Display", "displayprefs"}, {"Response", "devices"}, {"IO", "ioprefs"},
    {"Sound", "soundprefs"}, {"Reports", "log"},          {"Timing", "timing"},    {"Misc", "defaults"},
};

// Where a help tag leads.
struct HelpTarget {
    enum class Kind {
        Nothing,       // no anchor: nothing opens
        DesignerPage,  // a page of the designer's help view at an anchor
        HelpBook,      // the help book at an anchor
        OutOfRange,    // a tag of no row
    };
    Kind kind = Kind::Nothing;
    QString page;
    QString anchor;
};

// The anchor of a preferences page; empty for any other page.
QString preferencesPageAnchor(const QString& pageIdentifier);
// The target of a tag, tag 0 by the selected page of the preferences window.
HelpTarget helpTargetForTag(int tag, const QString& selectedPreferencesPage);

}  // namespace tp

namespace tp {

// The designer's context help: a sheet's help button gives its tag, the sheet's selected tab picks
// the anchor on the sheet's help page.
struct DesignerTabAnchor {
    const char* tab;
    const char* anchor;
};
struct DesignerHelpRow {
    int tag;
    const char* page;
    const DesignerTabAnchor* tabs;  // null: the row's one anchor, whatever the tab
    int tabCount;
    const char* anchor;
};

struct DesignerHelpTarget {
    QString page;
    QString anchor;  // empty when the selected tab has no anchor
};
// The page and anchor of a sheet's help button; an unknown tag gives an empty page.
DesignerHelpTarget designerHelpTarget(int tag, const QString& selectedTab);

}  // namespace tp
