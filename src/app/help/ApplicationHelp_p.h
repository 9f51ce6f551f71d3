#pragma once
// The help actions of the application: context help by tag, and the maker's online documentation
// and forum, whose addresses are settings with no built-in value.

#include <QString>

class QAction;

namespace tp {

class PreferencesWindow;
class UserDefaults;

// The user defaults that hold the online addresses.
inline constexpr const char* helpAddressKey = "HelpAddress";
inline constexpr const char* forumAddressKey = "ForumAddress";

// What opens help pages: the designer's help view and the help book.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // A page of the designer's help view, at an anchor.
    virtual void showCustomHelpAnchor(const QString& anchor, const QString& page) = 0;
    // The help book of that name, at an anchor.
    virtual void openHelpBookAnchor(const QString& anchor, const QString& book) = 0;
};

class ApplicationHelp {
public:
    explicit ApplicationHelp(const UserDefaults& prefs) : prefs(prefs) {}

    // Neither is owned; without a viewer nothing opens.
    void setViewer(HelpViewer* helpViewer) { viewer = helpViewer; }
    void setPreferencesWindow(const PreferencesWindow* window) { preferencesWindow = window; }

    // Opens the help of a tag; a tag of no row is logged.
    void localhelp(int tag) const;
    // Open the online documentation and forum in the desktop's browser; false when the address is
    // not set (their menu items are then disabled) or cannot be opened.
    bool help() const;
    bool forum() const;
    QString helpAddress() const;
    QString forumAddress() const;
    // Makes the two menu items open the documentation and the forum, each enabled only while its
    // address is set; they follow later changes of the settings. Not owned; this object outlives them.
    void bindOnlineItems(QAction* helpItem, QAction* forumItem) const;

private:
    const UserDefaults& prefs;
    HelpViewer* viewer = nullptr;
    const PreferencesWindow* preferencesWindow = nullptr;
};

}  // namespace tp
