// The feedback report: the four sections in order and their texts for missing files, attaching
// twice or with no box, closing; the hand-off to a recording stand-in of the mail tool (subject,
// report, one "--attach" per ticked file, arguments with blanks and quotes intact; the subject
// database and the preferences offered unticked; a failing tool keeps the report and says so); the
// mailto address with its percent-encoded body; the actions off while the settings are empty.

#include "app/feedback/FeedbackController_p.h"
#include "app/feedback/FeedbackReport_p.h"
#include "model/files/Paths.h"
#include "support/TestEnvironment.h"
#include "support/app/ScriptedDesignerDialogs.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QComboBox>
#include <QFile>
#include <QTest>
#include <QTextEdit>
#include <QUrlQuery>

using namespace tp;
using namespace tp::test;

namespace {

// QDesktopServices calls a handler by the name of its slot through the meta-object, so the class
// needs Q_OBJECT, a slot taking one QUrl, and the .moc include at the end of the source.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

const QString systemHeading = QStringLiteral("APPLE SYSTEM PROFILE\n\n");
const QString openglHeading = QStringLiteral("OPENGL FUNCTIONALITY\n\n");
const QString logsHeading = QStringLiteral("\n\nTESSAPHORINE LOG FILES\n\n");
const QString filesHeading = QStringLiteral("\n\nPREFERENCES, EXPERIMENTS, CALIBRATIONS, SESSIONS FILES\n\n");

// Holds what a report reads from outside. The settings start with the address, subject prefix and
// URL only; a mail tool is configured when a test calls recordingTool(), so a test that forgets it
// has no tool to send with.
class FeedbackReportTest : public ::testing::Test {
protected:
    FeedbackReportTest()
    {
        settings["FEEDBACK_EMAIL"] = "support@example.org";
        settings["FEEDBACK_SUBJECT_PREFIX"] = "[Lab %1] ";
        // The mail client test expects the subject "1.0 (build 7) Crash & burn", so %1 takes the
        // version, %2 the typed subject, and the %20 between them must survive the filling as an
        // encoded blank.
        settings["FEEDBACK_URL"] = "mailto:support@example.org?subject=%1%20%2";
    }
    // Builds a report on fixed sources, so the expected texts don't depend on the machine. The
    // setting source captures the fixture and looks the key up when it is called, so the report
    // must not outlive the test.
    FeedbackReport report()
    {
        FeedbackReport::Sources sources;
        sources.systemProfile = [] { return QStringLiteral("Kernel: Linux 6.1\n"); };
        sources.openglReports = [] { return QStringList{"Display #0\n", "Display #1\n"}; };
        // A key that isn't in the hash gives an empty string, which is how the tests express an
        // unset setting.
        sources.setting = [this](const char* key) { return settings.value(QLatin1String(key)); };
        sources.fullVersion = [] { return QStringLiteral("1.0 (build 7)"); };
        return FeedbackReport(sources);
    }
    // A mail tool that writes each of its arguments, NUL-ended, to a file and ends with the code.
    QString recordingTool(int exitCode = 0)
    {
        const QString tool = home.file("bin/xdg-email");
        // NUL is the one character an argument can't contain, while the report body has line
        // breaks of its own, so only NUL can separate the arguments without ambiguity. Both
        // placeholders are filled in one arg() call, so a "%2" inside the path would not be
        // replaced.
        home.writeFile("bin/xdg-email", QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '%1'\n"
                                                       "exit %2\n")
                                            .arg(recorded(), QString::number(exitCode))
                                            .toUtf8());
        // The script is started as a program of its own, which needs the execute permission.
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        settings["FeedbackMailTool"] = tool;
        return tool;
    }
    QString recorded() const { return home.file("arguments"); }
    QStringList recordedArguments() const
    {
        // Each argument ends with a NUL, so the split leaves one empty piece after the last: "a",
        // NUL, "b", NUL gives "a", "b" and "". That piece is dropped below, while arguments that
        // are really empty stay in the list.
        QStringList arguments = QString::fromUtf8(readFile(recorded())).split(QChar(u'\0'));
        arguments.removeLast();
        return arguments;
    }
    // ASSERT_TRUE leaves by a plain return, so this helper has to return void. A failure ends the
    // helper, not the test that called it.
    static void writeAt(const QString& path)
    {
        // QFile creates a file but not the directories above it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
        file.write("data");
    }
    // Every file the last two sections offer, the session log's name with blanks and quotes.
    QString writeAllFiles()
    {
        const QString session = home.file("data/Ann's \"first\" session.ltspx");
        settings["LastLogFile"] = session;
        for (const QString& file : {QStringLiteral("~/Library/Logs/Tessaphorine.log"), session,
                                    QStringLiteral("~/Library/Preferences/com.morrowfield.Tessaphorine.plist"),
                                    QStringLiteral("~/Library/Application Support/Tessaphorine/DefaultExperiments.etspx"),
                                    QStringLiteral("~/Library/Application Support/Tessaphorine/DefaultCalibrations.ctspx"),
                                    QStringLiteral("~/Library/Application Support/Tessaphorine/DefaultSubjects.stspx")})
            writeAt(paths::resolve(file));
        return session;
    }

    TemporaryHome home;
    QHash<QString, QString> settings;
};

}  // namespace

TEST_F(FeedbackReportTest, TheBoxesAppendTheirSectionsInOrderAndMissingFilesTheirTexts)
{
    FeedbackReport feedback = report();
    feedback.clearInfo();
    EXPECT_EQ(feedback.text(), "-- Please explain the circumstances of the bug here --\n\nThanks for contributing!\n\n");

    // The flags stand for system profile, OpenGL, log files and the remaining files, in that
    // order. No file has been written to the home and LastLogFile is unset, so all six file
    // entries give their "not found" texts.
    feedback.attachInfo({true, true, true, true});
    EXPECT_EQ(feedback.text(),
              FeedbackReport::templateText() + systemHeading + "Kernel: Linux 6.1\n" + openglHeading + "Display #0\n"
                  + "Display #1\n" + logsHeading + "no commun log file found!\n\nno last session log file found!\n\n"
                  + filesHeading + "no preferences file found!\n\nno experiments file found!\n\n"
                  + "no calibrations file found!\n\nno sessions file found!\n\n");
    // A file that isn't found leaves a text in the report but no entry among the attachments.
    EXPECT_TRUE(feedback.attachments().isEmpty());

    // Twice appends twice; no box changes nothing.
    const QString once = feedback.text();
    // Only the second flag is set, so the OpenGL section is added again at the end instead of
    // replacing the first one.
    feedback.attachInfo({false, true, false, false});
    EXPECT_EQ(feedback.text(), once + openglHeading + "Display #0\nDisplay #1\n");
    feedback.attachInfo({});
    EXPECT_EQ(feedback.text(), once + openglHeading + "Display #0\nDisplay #1\n");

    // Closing empties the text entirely; it is clearInfo() that puts the template back.
    feedback.closeFeedbackWindow();
    EXPECT_TRUE(feedback.text().isEmpty());
}

TEST_F(FeedbackReportTest, TheMailToolGetsTheSubjectTheReportAndTheTickedFilesOnly)
{
    const QString session = writeAllFiles();
    recordingTool();
    FeedbackReport feedback = report();
    feedback.clearInfo();
    feedback.attachInfo({false, false, true, true});
    QStringList offered;
    // Folds name and tick into one string per file, so a single comparison checks the order, the
    // names and the default ticks. The positions matter below, where files are addressed by index.
    for (const FeedbackAttachment& file : feedback.attachments())
        offered << QFileInfo(file.path).fileName() + (file.ticked ? "+" : "-");
    EXPECT_EQ(offered, (QStringList{"Tessaphorine.log+", "Ann's \"first\" session.ltspx+",
                                    "com.morrowfield.Tessaphorine.plist-", "DefaultExperiments.etspx+",
                                    "DefaultCalibrations.ctspx+", "DefaultSubjects.stspx-"}));
    // Entries 0, 1, 3 and 4 start ticked; without 0, the three files at 1, 3 and 4 remain to be
    // attached.
    feedback.setTicked(0, false);  // the application log stays home
    // Both kinds of quotes, an ampersand and a semicolon would change the command if the text
    // passed through a shell on its way to the tool.
    feedback.setText(feedback.text() + "It froze; see 'below' & \"above\".");

    ASSERT_TRUE(feedback.canSend());
    // The outcome carries the tool's exit code, so the script has ended by the time this returns
    // and its record can be read at once.
    const MailHandOff outcome = feedback.sendFeedback("Grating freezes");
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.exitCode, 0) << qPrintable(outcome.error);

    const QStringList arguments = recordedArguments();
    // Five fixed arguments and the recipient are the least a message can have. Stopping here keeps
    // the slicing below from working on a shorter list.
    ASSERT_GE(arguments.size(), 6);
    EXPECT_EQ(arguments.mid(0, 5), (QStringList{"--utf8", "--subject", "[Lab 1.0 (build 7)] Grating freezes", "--body",
                                                feedback.text()}));
    // What lies between the five leading arguments and the recipient. Three attached files make 5
    // + 6 + 1 = 12 arguments, so this takes 12 - 6 = 6 of them from index 5: three pairs of
    // "--attach" and a path.
    const QStringList attached = arguments.mid(5, arguments.size() - 6);
    EXPECT_EQ(attached, (QStringList{"--attach", session, "--attach", feedback.attachments()[3].path, "--attach",
                                     feedback.attachments()[4].path}));
    EXPECT_EQ(arguments.last(), "support@example.org");
}

TEST_F(FeedbackReportTest, AFailingMailToolKeepsTheReportAndSaysSo)
{
    recordingTool(3);
    ScriptedDesignerDialogs dialogs;
    FeedbackController controller(dialogs, report());
    // Replaces the question whether the desktop has a mail program, so that the Send button
    // doesn't depend on the machine running the test.
    controller.setMailHandlerCheck([] { return true; });
    controller.orderFrontFeedbackWindow();
    EXPECT_TRUE(controller.sendButton()->isEnabled());
    controller.messageText()->setPlainText("Kept");

    // The tool starts but ends with 3, so this covers a failure reported by the exit code, not one
    // of starting the program.
    controller.sendFeedbackButtonAction();

    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].title, "Couldn't send message");
    EXPECT_EQ(controller.messageText()->toPlainText(), "Kept");
    EXPECT_TRUE(controller.feedbackWindow()->isVisible());
}

TEST_F(FeedbackReportTest, TheActionsAreOffWhileTheirSettingsAreEmpty)
{
    recordingTool();
    EXPECT_TRUE(report().canSend());
    EXPECT_TRUE(report().canOpenURL());
    // Spoils one setting per round and restores it afterwards, so each refusal can come only from
    // the key named in the message. take() removes the value and returns it for the restoring.
    for (const char* key : {"FEEDBACK_EMAIL", "FEEDBACK_SUBJECT_PREFIX", "FeedbackMailTool"}) {
        const QString kept = settings.take(QLatin1String(key));
        // The tool is given a bare name rather than left out: even a name that could be found
        // through PATH isn't accepted.
        if (QLatin1String(key) == QLatin1String("FeedbackMailTool"))
            settings[key] = "xdg-email";  // not an absolute path
        EXPECT_FALSE(report().canSend()) << key;
        settings[key] = kept;
    }
    settings.remove("FEEDBACK_URL");
    EXPECT_FALSE(report().canOpenURL());
}

TEST_F(FeedbackReportTest, SendingNeedsAProgramThatHandlesMailtoBesideTheTool)
{
    const QString tool = recordingTool();
    EXPECT_FALSE(desktopHandlesMailto(tool)) << "no xdg-mime beside the tool";
    // Puts an xdg-mime beside the tool that prints the given answer. Each call overwrites the
    // script, and an empty answer prints just a line break, which must count as no handler.
    const auto query = [this](const char* answer) {
        const QString path = home.writeFile("bin/xdg-mime", QStringLiteral("#!/bin/sh\necho '%1'\n").arg(answer).toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    query("");
    EXPECT_FALSE(desktopHandlesMailto(tool));
    query("mail-client.desktop");
    EXPECT_TRUE(desktopHandlesMailto(tool));
    EXPECT_FALSE(desktopHandlesMailto("xdg-email")) << "a tool without an absolute path";
}

TEST_F(FeedbackReportTest, TheMailClientGetsTheAddressTheWarningAndTheTextPercentEncoded)
{
    OpenedUrls opened;
    // Takes over the mailto scheme for the whole process, so the address is recorded and no mail
    // program opens.
    QDesktopServices::setUrlHandler("mailto", &opened, "open");
    ScriptedDesignerDialogs dialogs;
    FeedbackController controller(dialogs, report());
    controller.orderFrontFeedbackWindow();
    controller.messageText()->setPlainText("Line 1 & more\n100% sure?");
    QLineEdit* subject = controller.subjectField()->lineEdit();
    // Selecting everything first makes the typed text replace whatever the field holds. Key clicks
    // go through the line edit as a user's typing would.
    subject->selectAll();
    QTest::keyClicks(subject, "Crash & burn");

    controller.openURL();
    // Comes before the first assertion because a failing ASSERT returns at once and would leave
    // the handler pointing to a destroyed local object.
    QDesktopServices::unsetUrlHandler("mailto");

    ASSERT_EQ(opened.urls.size(), 1);
    const QUrl url = opened.urls[0];
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), "support@example.org");
    const QUrlQuery query(url);
    // An unencoded "&" would end the parameter, leaving "1.0 (build 7) Crash ". Only an encoded
    // one comes back whole after the query is split and decoded.
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "1.0 (build 7) Crash & burn");
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded),
              FeedbackReport::mailClientWarning() + "\n\n\nLine 1 & more\n100% sure?");
}

#include "FeedbackReportTest.moc"
