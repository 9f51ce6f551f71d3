// The events report on its own, with its run log: records written live to a file of the session
// folder, and a file that takes no records.

#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/values/OpenStepText.h"
#include "runner/events/EventTypes.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/ExperimentReport_p.h"
#include "support/runs/StandInEvent.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace tp {
namespace {

using test::StandInEvent;

class LiveReportPreference : public AppServices {
public:
    LiveReportPreference() { setAppServices(this); }
    ~LiveReportPreference() override { setAppServices(nullptr); }
    int getTheCreateEventsReport() const override { return 1; }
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

}  // namespace
}  // namespace tp
