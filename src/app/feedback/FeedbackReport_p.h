#pragma once
// The feedback report: the experimenter's text with the information sections the check boxes chose,
// the files offered with it (each with its own consent), and how it leaves the program. The program
// sends nothing itself: the report, its subject and the consented files are handed to the desktop's
// mail program (the mail tool, started by absolute path with an argument list), and the experimenter
// sends the message from there after reading it; or only the text is handed to the mailto handler.
// The subject database and the preferences are offered unticked. The recipient, the subject prefix
// and the mailto address are settings of the deployment with no built-in value: while one is empty
// the actions that need it are off. Main thread only.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace tp {

// The settings the report reads (user defaults of the deployment).
namespace feedbackkeys {
inline constexpr const char* email = "FEEDBACK_EMAIL";
// A format taking the full version.
inline constexpr const char* subjectPrefix = "FEEDBACK_SUBJECT_PREFIX";
// A format taking the full version and the subject, giving a mailto address with a query part.
inline constexpr const char* url = "FEEDBACK_URL";
// The desktop's mail tool (the xdg-email interface), by absolute path.
inline constexpr const char* mailTool = "FeedbackMailTool";
inline constexpr const char* defaultMailTool = "/usr/bin/xdg-email";
}  // namespace feedbackkeys

// What the four check boxes ask to attach.
struct FeedbackSections {
    bool system = false;  // aspInfo
    bool opengl = false;  // oglInfo
    bool logs = false;    // logInfo
    bool files = false;   // tspInfo
};

// A file offered with the report; only a ticked one is handed on.
struct FeedbackAttachment {
    QString path;
    QString title;
    bool ticked = true;
};

// How a hand-off went.
struct MailHandOff {
    bool started = false;
    int exitCode = -1;
    QString error;
};

class FeedbackReport {
public:
    static const QString& templateText();
    static const QString& mailClientWarning();

    // The texts read from the system (replaceable for tests).
    struct Sources {
        std::function<QString()> systemProfile;
        std::function<QStringList()> openglReports;
        std::function<QString(const char* key)> setting;
        std::function<QString()> fullVersion;
    };
    FeedbackReport();
    explicit FeedbackReport(Sources sources);

    const QString& text() const { return report; }
    void setText(const QString& text) { report = text; }
    const QList<FeedbackAttachment>& attachments() const { return files; }
    void setTicked(int index, bool ticked);

    // The report becomes the template, without files.
    void clearInfo();
    // Appends the chosen sections in order: system, OpenGL, logs, files.
    void attachInfo(const FeedbackSections& sections);
    // Empties the report and its files.
    void closeFeedbackWindow();

    // ---- Leaving the program ----
    QString setting(const char* key) const;
    // The recipient and prefix are set, and the mail tool exists and is executable.
    bool canSend() const;
    bool canOpenURL() const;
    // The subject line: the prefix format filled with the full version, then the subject.
    QString mailSubject(const QString& subject) const;
    // The mail tool's arguments: the subject, the body, one "--attach" per ticked file, the
    // recipient.
    QStringList mailToolArguments(const QString& subject) const;
    // Runs the mail tool to its end.
    MailHandOff sendFeedback(const QString& subject) const;
    // The mailto address with the warning and the report as its body, each part percent-encoded.
    QUrl mailtoURL(const QString& subject) const;

private:
    void attachFile(const QString& path, const QString& title, const QString& missingText, bool ticked);

    Sources sources;
    QString report;
    QList<FeedbackAttachment> files;
};

}  // namespace tp
