#pragma once
// The Help panel: the help pages in a text browser, chosen through a section pop-up, and buttons
// that open the maker's pages and a translation of the online documentation in the desktop's
// browser. Those addresses are settings with no built-in value; each button is off while its
// address is empty.

#include "model/services/ConnectionScope.h"

#include <QWidget>

class QComboBox;
class QPushButton;
class QTextBrowser;
class QToolButton;

namespace tp {

class UserDefaults;

class HelpController : public QWidget {
    Q_OBJECT

public:
    // The user defaults that hold the addresses.
    static constexpr const char* supportPageKey = "SupportPageAddress";
    static constexpr const char* feedbackPageKey = "FeedbackPageAddress";
    static constexpr const char* communityPageKey = "CommunityPageAddress";
    static constexpr const char* translationServiceKey = "TranslationServiceAddress";

    explicit HelpController(const UserDefaults& prefs, QWidget* parent = nullptr);

    void awakeFromNib();
    // Shows a page; a page missing from the help folder is logged and the view keeps its page.
    bool setPage(const QString& page);
    // Shows the page that defines the anchor, at the anchor; false when no page defines it.
    bool showAnchor(const QString& anchor);
    void setSection();
    static QString convertSection(const QString& sectionTitle);
    void setSubSection(const QString& sender);

    void loadSupportPage();
    void loadForumPage();
    void loadFeedbackPage();
    void loadFacebookPage();
    // The address of the translation of the online documentation's index into a language.
    QUrl translationAddress(const QString& languageCode) const;
    void googleTranslate(const QString& languageCode);

    QComboBox* sectionsList() const { return sections; }
    QTextBrowser* webView() const { return view; }
    QString currentPage() const { return page; }

private:
    bool openSetting(const char* key) const;
    void updateButtons();

    const UserDefaults& prefs;
    QComboBox* sections;
    QTextBrowser* view;
    QPushButton* support;
    QPushButton* forum;
    QPushButton* feedback;
    QPushButton* community;
    QToolButton* translate;
    QString page;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
