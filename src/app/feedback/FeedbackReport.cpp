/*
 * Builds the text of a feedback report and the list of files that go with it, then passes both to
 * a mail tool or packs the text alone into a mailto URL. The text and the file list are the shared
 * state: clearInfo starts them afresh, attachInfo adds sections to whatever the text holds, and
 * setTicked decides which files are passed on. System facts, settings and the version come through
 * replaceable functions, which are asked again at each use. The methods that hand the report over
 * are const, so a failed attempt leaves it ready for another try.
 */
#include "app/feedback/FeedbackReport_p.h"

#include "app/common/AppVersion.h"
#include "data/reports/MachineFacts.h"
#include "model/files/Paths.h"
#include "model/services/AppServices.h"
#include "presentation/display/GLCaps.h"

#include <QFileInfo>
#include <QProcess>

namespace tp {

namespace {

// How long the mail tool may take to hand the message to the mail program.
constexpr int kMailToolTimeoutMs = 60000;

// The program's files offered in the last section: where the system names them, the text that
// stands for a missing one, and whether they are offered ticked (the subject database holds names
// and birth dates, the preferences the workstation's settings: the user ticks them).
struct OfferedFile {
    const char* systemPath;
    const char* title;
    const char* missing;
    bool ticked;
};
// The row order is the order in which the files appear in the text and in the attachment list. The
// leading "~" is not something Qt expands, so each path has to pass through paths::resolve before
// it is tested.
constexpr OfferedFile kOfferedFiles[] = {
    {"~/Library/Preferences/com.morrowfield.Tessaphorine.plist", "Preferences", "no preferences file found!\n\n",
     false},
    {"~/Library/Application Support/Tessaphorine/DefaultExperiments.etspx", "Experiments",
     "no experiments file found!\n\n", true},
    {"~/Library/Application Support/Tessaphorine/DefaultCalibrations.ctspx", "Calibrations",
     "no calibrations file found!\n\n", true},
    {"~/Library/Application Support/Tessaphorine/DefaultSubjects.stspx", "Subjects and sessions",
     "no sessions file found!\n\n", false},
};

// An empty path, a directory and a file without read permission all count as missing. A setting
// that was never filled in therefore ends in the missing text instead of an attachment.
bool isReadableFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isReadable();
}

QStringList currentOpenGLReports()
{
    getCurrentCaps();
    const std::span<const GLCaps> caps = currentCaps();
    QStringList reports;
    // With no caps there is nothing to format, and the empty list leaves the section with its
    // heading alone.
    if (caps.empty())
        return reports;
    for (const StyledText& report : initCapsStringArray(caps.data(), unsigned(caps.size())))
        reports << report.text;
    return reports;
}

FeedbackReport::Sources systemSources()
{
    FeedbackReport::Sources sources;
    sources.systemProfile = [] { return systemDescription(); };
    sources.openglReports = currentOpenGLReports;
    // appServices is reached only when a setting is read, not when the report is constructed.
    // Since nothing is cached, a changed setting counts from the next canSend or send.
    sources.setting = [](const char* key) { return appServices().getPrefsForKey(QLatin1String(key)).toString(); };
    sources.fullVersion = getAppFullVersion;
    return sources;
}

}  // namespace

const QString& FeedbackReport::templateText()
{
    static const QString text =
        QStringLiteral("-- Please explain the circumstances of the bug here --\n\nThanks for contributing!\n\n");
    return text;
}

const QString& FeedbackReport::mailClientWarning()
{
    static const QString text =
        QStringLiteral("WARNING: the Tessaphorine files (logs included) will not be attached to this email message.\n "
                       "Use the 'Send' button from the 'Feedback' panel to do so.");
    return text;
}

FeedbackReport::FeedbackReport() : FeedbackReport(systemSources()) {}

FeedbackReport::FeedbackReport(Sources sources) : sources(std::move(sources)) {}

// The index is a position in attachments(). One outside the list is ignored, which covers an index
// kept from before clearInfo or closeFeedbackWindow emptied it.
void FeedbackReport::setTicked(int index, bool ticked)
{
    if (index >= 0 && index < files.size())
        files[index].ticked = ticked;
}

void FeedbackReport::clearInfo()
{
    report = templateText();
    files.clear();
}

void FeedbackReport::closeFeedbackWindow()
{
    report.clear();
    files.clear();
}

// Adds either a file or its missing text, never both: a readable file gets an "Attached file" line
// and a list entry, anything else only the missing text. The text thus accounts for each file that
// was looked for.
void FeedbackReport::attachFile(const QString& path, const QString& title, const QString& missingText, bool ticked)
{
    if (!isReadableFile(path)) {
        report += missingText;
        return;
    }
    report += QStringLiteral("Attached file: %1\n\n").arg(path);
    files.append({path, title, ticked});
}

// Sections go after the text already held, so edits made in a view must be stored with setText
// beforehand or they are not part of what is extended. A heading is written even when its source
// function is unset.
void FeedbackReport::attachInfo(const FeedbackSections& sections)
{
    if (sections.system) {
        report += QStringLiteral("APPLE SYSTEM PROFILE\n\n");
        if (sources.systemProfile)
            report += sources.systemProfile();
    }
    if (sections.opengl) {
        report += QStringLiteral("OPENGL FUNCTIONALITY\n\n");
        if (sources.openglReports)
            for (const QString& display : sources.openglReports())
                report += display;
    }
    if (sections.logs) {
        report += QStringLiteral("\n\nTESSAPHORINE LOG FILES\n\n");
        attachFile(paths::resolve(QStringLiteral("~/Library/Logs/Tessaphorine.log")), QStringLiteral("Application log"),
                   QStringLiteral("no commun log file found!\n\n"), true);
        attachFile(setting("LastLogFile"), QStringLiteral("Last session log"),
                   QStringLiteral("no last session log file found!\n\n"), true);
    }
    if (sections.files) {
        report += QStringLiteral("\n\nPREFERENCES, EXPERIMENTS, CALIBRATIONS, SESSIONS FILES\n\n");
        for (const OfferedFile& file : kOfferedFiles) {
            const QString path = paths::resolve(QLatin1String(file.systemPath));
            attachFile(path, QLatin1String(file.title), QLatin1String(file.missing), file.ticked);
        }
    }
}

// ---- Leaving the program ----

QString FeedbackReport::setting(const char* key) const
{
    // An unset source function reads as an empty setting, which turns off canSend and canOpenURL.
    return sources.setting ? sources.setting(key) : QString();
}

bool FeedbackReport::canSend() const
{
    QString tool = setting(feedbackkeys::mailTool);
    if (tool.isEmpty())
        tool = QLatin1String(feedbackkeys::defaultMailTool);
    // The path must be absolute because a bare program name would otherwise be looked up relative
    // to the working directory here, and through the search path by QProcess.
    const QFileInfo info(tool);
    return !setting(feedbackkeys::email).isEmpty() && !setting(feedbackkeys::subjectPrefix).isEmpty()
           && info.isAbsolute() && info.isFile() && info.isExecutable();
}

bool FeedbackReport::canOpenURL() const
{
    return !setting(feedbackkeys::url).isEmpty();
}

QString FeedbackReport::mailSubject(const QString& subject) const
{
    const QString version = sources.fullVersion ? sources.fullVersion() : QString();
    // The subject is joined on after arg has run, so a "%1" typed by the experimenter stays as
    // typed.
    return setting(feedbackkeys::subjectPrefix).arg(version) + subject;
}

QStringList FeedbackReport::mailToolArguments(const QString& subject) const
{
    // Each value is its own list element and reaches the tool without a shell, so spaces, quotes
    // and line breaks in the report need no escaping. With two files of which one is ticked, the
    // list has 5 + 2 + 1 = 8 elements, the recipient last.
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), mailSubject(subject),
                          QStringLiteral("--body"), report};
    for (const FeedbackAttachment& file : files)
        if (file.ticked)
            arguments << QStringLiteral("--attach") << file.path;
    arguments << setting(feedbackkeys::email);
    return arguments;
}

// Blocks the calling thread until the tool ends or the time limit passes. Success is an exit code
// of 0 with an empty error.
MailHandOff FeedbackReport::sendFeedback(const QString& subject) const
{
    MailHandOff outcome;
    if (!canSend()) {
        outcome.error = QStringLiteral("no mail program is set up");
        return outcome;
    }
    QString tool = setting(feedbackkeys::mailTool);
    if (tool.isEmpty())
        tool = QLatin1String(feedbackkeys::defaultMailTool);
    QProcess process;
    // Merging the channels lets a message the tool writes to standard error serve as the error
    // text below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, mailToolArguments(subject), QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        outcome.error = process.errorString();
        return outcome;
    }
    // Set before the wait, so a tool that ran too long (started, code -1) can be told from one
    // that never started.
    outcome.started = true;
    if (!process.waitForFinished(kMailToolTimeoutMs)) {
        process.kill();
        // Waits again after the kill so that the process has ended before the QProcess object is
        // destroyed.
        process.waitForFinished();
        outcome.error = QStringLiteral("the mail tool did not finish");
        return outcome;
    }
    const QByteArray output = process.readAll();
    // A crash has no meaningful exit code, so it becomes -1 and takes the failure branch. A tool
    // that prints nothing and returns 3 yields "'/usr/bin/xdg-email' ended with code 3" when the
    // default path is in use.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (outcome.exitCode != 0) {
        outcome.error = QString::fromLocal8Bit(output).trimmed();
        if (outcome.error.isEmpty())
            outcome.error = QStringLiteral("'%1' ended with code %2").arg(tool).arg(outcome.exitCode);
    }
    return outcome;
}

QUrl FeedbackReport::mailtoURL(const QString& subject) const
{
    const QString version = sources.fullVersion ? sources.fullVersion() : QString();
    // Both values are filled in by one arg call, since a second call could take the "%20" of an
    // encoded version for a place marker. The subject "R&D" becomes "R%26D", which keeps its "&"
    // from starting a new query field.
    const QString address = setting(feedbackkeys::url)
                                .arg(QString::fromLatin1(QUrl::toPercentEncoding(version)),
                                     QString::fromLatin1(QUrl::toPercentEncoding(subject)));
    const QByteArray body = QUrl::toPercentEncoding(QStringLiteral("%1\n\n\n%2").arg(mailClientWarning(), report));
    // The body is joined with "&", so the address must already contain a "?" part. fromEncoded
    // takes the bytes as encoded already.
    return QUrl::fromEncoded(address.toUtf8() + "&body=" + body);
}

}  // namespace tp
