// The events report on its own, with its run log: records written live to a file of the session
// folder, a file that takes no records, and a report written at the end on a disk that is full.

#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/values/OpenStepText.h"
#include "runner/events/EventTypes.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/ExperimentReport_p.h"
#include "support/runs/StandInEvent.h"
#include "support/SmallFileSystem.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tp {
namespace {

using test::StandInEvent;

class LiveReportPreference : public AppServices {
public:
    LiveReportPreference() { setAppServices(this); }
    ~LiveReportPreference() override { setAppServices(nullptr); }
    int getTheCreateEventsReport() const override { return 1; }
};

class ReportAtEndPreference : public AppServices {
public:
    ReportAtEndPreference() { setAppServices(this); }
    ~ReportAtEndPreference() override { setAppServices(nullptr); }
    int getTheCreateEventsReport() const override { return 0; }
};

class LiveReport : public ::testing::Test {
protected:
    void SetUp() override { QDir().mkpath(home.file("Data")); }
    Dictionary aliceSession() const
    {
        return Dictionary{{"Session", 1}, {"Subject", Dictionary{{"Name", "Alice"}}}, {"Path", "~/Data"}};
    }
    QString reportPath() const { return home.file("Data/Alice_1.rtspx"); }

    test::TemporaryHome home;
    LiveReportPreference preference;
    LogCapture captured;
    ExperimentLog log;
    ExperimentReport report{log};
};

TEST_F(LiveReport, EachRecordIsOnDiskOnceLoggedAndClosingCollectsTheEventsEntries)
{
    report.initEventsReport(aliceSession());
    const Dictionary first{{"Name", "T"}, {"Onset", 0.25}};
    const Dictionary second{{"Name", "S"}, {"Level", 2}};
    report.LogReport(first);
    EXPECT_EQ(test::readFile(reportPath()), openStepText(first).toUtf8() + '\n');
    report.LogReport(second);
    EXPECT_EQ(test::readFile(reportPath()), openStepText(first).toUtf8() + '\n' + openStepText(second).toUtf8() + '\n');

    EventList events;
    events.push_back(StandInEvent::withEntries(EventType::Text, "T", {0, 1}));
    EXPECT_EQ(report.closeEventsReport(&events).count(), 2);
    EXPECT_EQ(report.getEventReportFile(), nullptr);
    EXPECT_EQ(log.warningCount(), 0);
}

TEST_F(LiveReport, AFileThatTakesNoRecordGivesOneWarningNamingIt)
{
    ASSERT_TRUE(QFile::exists("/dev/full"));
    ASSERT_TRUE(QFile::link("/dev/full", reportPath()));
    report.initEventsReport(aliceSession());
    ASSERT_NE(report.getEventReportFile(), nullptr);
    report.LogReport(Dictionary{{"Name", "T"}});
    report.LogReport(Dictionary{{"Name", "S"}});
    EXPECT_EQ(log.warningCount(), 1);
    EXPECT_TRUE(captured.lines().contains("The events report could not be written to '" + reportPath() + "'!"));
    EXPECT_EQ(captured.lines().filter("Cannot write a record of the events report").size(), 2);
    EXPECT_FALSE(log.IsError());
}

// A report written at the end of a run on a disk that is full is a failure, told once, and leaves
// nothing at its name: never an empty file in place while the run reads as having written it.
TEST(ReportAtEnd, AWriteOnAFullFileSystemFailsAndLeavesNoFile)
{
    test::SmallFileSystem disk(64);
    if (!disk.available())
        GTEST_SKIP() << "no small file system can be mounted here: " << disk.whyNot().toStdString();
    test::TemporaryHome home;
    ReportAtEndPreference preference;
    LogCapture captured;
    ExperimentLog log;
    ExperimentReport report(log);
    report.initEventsReport(Dictionary{{"Session", 1}, {"Subject", Dictionary{{"Name", "Alice"}}}, {"Path", disk.path()}});
    // Entries enough to fill more than the buffer a buffered file would keep.
    constexpr int entries = 400;
    auto text = std::make_unique<StandInEvent>(EventType::Text, "T");
    for (int i = 0; i < entries; ++i)
        text->addReport(Dictionary{{"Name", "T"}, {"Entry", i}});
    EventList events;
    events.push_back(std::move(text));
    disk.fill();

    EXPECT_EQ(report.closeEventsReport(&events).count(), entries) << "the results still get them";
    EXPECT_FALSE(report.isWhole());
    EXPECT_EQ(log.warningCount(), 1);
    const QString path = disk.file("Alice_1.rtspx");
    EXPECT_TRUE(captured.lines().contains("The events report could not be written to '" + path + "'!"));
    EXPECT_TRUE(captured.contains("No space left on device")) << captured.lines().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList()) << "nothing is left";

    // With room again the same report is written whole.
    disk.empty();
    ExperimentReport again(log);
    again.initEventsReport(Dictionary{{"Session", 1}, {"Subject", Dictionary{{"Name", "Alice"}}}, {"Path", disk.path()}});
    again.closeEventsReport(&events);
    EXPECT_TRUE(again.isWhole());
    EXPECT_EQ(test::readFile(path).count("\n}\n"), entries);
}

}  // namespace
}  // namespace tp
