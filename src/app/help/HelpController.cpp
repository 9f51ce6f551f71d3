/*
 * Shows the help pages in a text browser and sends the reader to outside pages through the
 * desktop's browser. A choice in the pop-up goes through setSection(), which turns the title into
 * a page name, to setPage(), which finds the file and loads it; showAnchor() starts from an anchor
 * and finds the page first. The outside addresses are read from the user defaults at each click,
 * and updateButtons() follows changes to them. The pop-up stays empty until awakeFromNib() fills
 * it, so that call comes after construction.
 */
#include "app/help/HelpController_p.h"

#include "app/help/ApplicationHelp_p.h"
#include "app/help/HelpPages_p.h"
#include "model/files/Log.h"
#include "model/settings/UserDefaults.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace tp {

namespace {

// Section titles that do not name their page.
struct SectionRow {
    const char* title;
    const char* page;
};
// Looked up by convertSection(); a title without a row is taken as the page name itself. "Stimuli"
// leads to the page "Stimuli Creation", while "index" stays "index".
constexpr SectionRow sectionPages[] = {
    {"Plotting the results", "Plotter"},
    {"Stimuli", "Stimuli Creation"},
};

// Each code is both the menu's label and the target language sent to the translation service.
constexpr const char* translationLanguages[] = {"de", "es", "fr", "it", "ja", "pt", "zh-CN"};

}  // namespace

HelpController::HelpController(const UserDefaults& prefs, QWidget* parent)
    : QWidget(parent),
      prefs(prefs),
      sections(new QComboBox(this)),
      view(new QTextBrowser(this)),
      support(new QPushButton(QStringLiteral("Support"), this)),
      forum(new QPushButton(QStringLiteral("Forum"), this)),
      feedback(new QPushButton(QStringLiteral("Feedback"), this)),
      community(new QPushButton(QStringLiteral("Community"), this)),
      translate(new QToolButton(this))
{
    setObjectName(QStringLiteral("Help"));
    setWindowTitle(QStringLiteral("Help"));
    // Without this the text browser would try to load a web link itself instead of handing it to
    // the desktop.
    view->setOpenExternalLinks(true);
    translate->setText(QStringLiteral("Translate"));
    translate->setPopupMode(QToolButton::InstantPopup);
    auto* languages = new QMenu(translate);
    for (const char* code : translationLanguages)
        connect(languages->addAction(QLatin1String(code)), &QAction::triggered, &lambdaScope,
                [this, code] { googleTranslate(QLatin1String(code)); });
    translate->setMenu(languages);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sections, 1);
    for (QWidget* button : {static_cast<QWidget*>(support), static_cast<QWidget*>(forum),
                            static_cast<QWidget*>(feedback), static_cast<QWidget*>(community),
                            static_cast<QWidget*>(translate)})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(view, 1);

    // The activated signal comes only from the reader's choice, so filling the pop-up in
    // awakeFromNib() loads no page. The scope is the context of the lambdas: as the last member it
    // is destroyed first, which ends these connections while the other members are still there.
    connect(sections, &QComboBox::activated, &lambdaScope, [this] { setSection(); });
    connect(support, &QPushButton::clicked, this, &HelpController::loadSupportPage);
    connect(forum, &QPushButton::clicked, this, &HelpController::loadForumPage);
    connect(feedback, &QPushButton::clicked, this, &HelpController::loadFeedbackPage);
    connect(community, &QPushButton::clicked, this, &HelpController::loadFacebookPage);
    connect(&prefs, &UserDefaults::valueChanged, this, &HelpController::updateButtons);
    // The valueChanged signal reports later changes; the first state has to be set by hand.
    updateButtons();
}

void HelpController::awakeFromNib()
{
    sections->clear();
    sections->addItems(helpPageNames());
    setPage(QStringLiteral("index"));
}

bool HelpController::setPage(const QString& name)
{
    const QString path = helpPagePath(name);
    if (path.isEmpty()) {
        appLog(QStringLiteral("Can't find %1.html in Help folder!").arg(name));
        return false;
    }
    view->setSource(helpPageAddress(path, {}));
    // Set only after the file was found, so that currentPage() keeps its last value when a name is
    // wrong.
    page = name;
    return true;
}

bool HelpController::showAnchor(const QString& anchor)
{
    const QString holder = helpPageHoldingAnchor(anchor);
    if (holder.isEmpty()) {
        appLog(QStringLiteral("looking for anchor '%1'").arg(anchor));
        return false;
    }
    view->setSource(helpPageAddress(helpPagePath(holder), anchor));
    page = holder;
    return true;
}

void HelpController::setSection()
{
    setPage(convertSection(sections->currentText().trimmed()));
}

QString HelpController::convertSection(const QString& sectionTitle)
{
    for (const SectionRow& row : sectionPages)
        if (sectionTitle == QLatin1String(row.title))
            return QLatin1String(row.page);
    return sectionTitle;
}

void HelpController::setSubSection(const QString& sender)
{
    appLog(QStringLiteral("Selected SubSection: %1").arg(sender));
}

bool HelpController::openSetting(const char* key) const
{
    const QString address = prefs.objectForKey(QLatin1String(key)).toString();
    // An empty setting opens nothing and gives false; otherwise the result is whether the desktop
    // took the address.
    return !address.isEmpty() && QDesktopServices::openUrl(QUrl(address));
}

void HelpController::loadSupportPage() { openSetting(supportPageKey); }
void HelpController::loadForumPage() { openSetting(forumAddressKey); }
void HelpController::loadFeedbackPage() { openSetting(feedbackPageKey); }
void HelpController::loadFacebookPage() { openSetting(communityPageKey); }

QUrl HelpController::translationAddress(const QString& languageCode) const
{
    const QString service = prefs.objectForKey(QLatin1String(translationServiceKey)).toString();
    const QString documentation = prefs.objectForKey(QLatin1String(helpAddressKey)).toString();
    if (service.isEmpty() || documentation.isEmpty())
        return {};
    // Resolving replaces what follows the last slash of the service's path: "/x/" gives
    // "/x/translate", but "/x" gives "/translate".
    QUrl address = QUrl(service).resolved(QUrl(QStringLiteral("translate")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("hl"), QStringLiteral("en"));
    query.addQueryItem(QStringLiteral("sl"), QStringLiteral("en"));
    query.addQueryItem(QStringLiteral("tl"), languageCode);
    query.addQueryItem(QStringLiteral("u"), documentation);
    address.setQuery(query);
    return address;
}

void HelpController::googleTranslate(const QString& languageCode)
{
    appLog(QStringLiteral("Translate to: %1").arg(languageCode));
    const QUrl address = translationAddress(languageCode);
    // The address is empty, and so invalid, while either setting is empty.
    if (address.isValid())
        QDesktopServices::openUrl(address);
}

void HelpController::updateButtons()
{
    const auto isSet = [this](const char* key) {
        return !prefs.objectForKey(QLatin1String(key)).toString().isEmpty();
    };
    support->setEnabled(isSet(supportPageKey));
    forum->setEnabled(isSet(forumAddressKey));
    feedback->setEnabled(isSet(feedbackPageKey));
    community->setEnabled(isSet(communityPageKey));
    // translationAddress() needs both settings, so one alone leaves the button off.
    translate->setEnabled(isSet(translationServiceKey) && isSet(helpAddressKey));
}

}  // namespace tp
