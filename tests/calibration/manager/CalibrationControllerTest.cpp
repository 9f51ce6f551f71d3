// The calibration manager over a display server in memory (a CRT at index 0, a flat panel at
// index 1) in a temporary home: lookup, validity, expiry, the panel's choosers, adding, duplicating,
// removing and renaming, the lock, the colour matrices and the Bits# table.
#include "calibration/manager/CalibrationController.h"
#include "calibration/records/BitsSharpLUT.h"
#include "calibration/panel/GeometryPageModel_p.h"
#include "calibration/records/CalibrationRecord.h"

#include "model/files/Log.h"
#include "presentation/display/DirectDisplay.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "support/calibration/CalibrationManagerFixture.h"
#include "support/calibration/CalibrationServices.h"
#include "support/presentation/EdidBlocks.h"
#include "support/presentation/FakeDisplayBackend.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace tp;
using test::daysAgo;

namespace {

// The resolution text is part of a record's key and is compared as it stands, with two blanks
// before "32" and two before the rate.
const QString kRes75 = QStringLiteral("1024 x 768  32 bits  75 Hz");
const QString kRes60 = QStringLiteral("1024 x 768  32 bits  60 Hz");

// Builds a record with the three entries by which the manager finds it: name, display and
// resolution. What a test is about, such as dated parts or a stored identity, comes in through
// parts.
Dictionary record(const QString& name, int display, const QString& resolution, Dictionary parts = {})
{
    Dictionary made{{"Name", name}, {"DisplayIndex", display}, {"Resolution", resolution}};
    made.addEntries(parts);
    return made;
}

// Each test gets its own home folder, services, dialogs and display server. The server is declared
// before displays, which is built over it, and the manager comes last, so it is destroyed first.
// Tests keep a hold on the server and can change its screens or read its query counts while the
// manager uses it.
class CalibrationControllerTest : public ::testing::Test {
protected:
    CalibrationControllerTest() : displays(std::make_unique<test::FakeDisplayBackend>(server)) {}

    // The manager is made on the first call, so a test can write the list file, set an EDID or
    // start a log capture beforehand. Later calls return the same one. After made.reset() the next
    // call builds a new manager from the file, which is how the tests play a restart.
    CalibrationController& manager()
    {
        if (!made)
            made = std::make_unique<CalibrationController>(displays, home.file("DefaultCalibrations.ctspx"));
        return *made;
    }
    // A manager over a list file holding these records.
    CalibrationController& managerWith(const Array& records)
    {
        Array list;
        for (const Value& r : records)
            list.append(r);
        // The file has to be there before the manager is made. Had a test called manager()
        // already, this would write the file but return the manager that exists.
        plistFile(list);
        return manager();
    }
    void plistFile(const Array& list);

    test::TemporaryHome home;
    test::CalibrationServices services;
    test::ScriptedDialogs dialogs;
    std::shared_ptr<test::FakeServer> server = test::twoDisplays();
    DirectDisplay displays;
    std::unique_ptr<CalibrationController> made;
};

}  // namespace

#include "model/values/PropertyListIO.h"

// Returns nothing because ASSERT_TRUE can stand only in a void function. When it fails, it leaves
// this function and not the test.
void CalibrationControllerTest::plistFile(const Array& list)
{
    ASSERT_TRUE(plist::writeFile(home.file("DefaultCalibrations.ctspx"), list));
}

TEST_F(CalibrationControllerTest, OneNameAtTwoResolutionsNeverMixes)
{
    // Three records share the name "Lab" and differ only in display or resolution, so a lookup
    // that left out one part of the key would return the wrong Type.
    CalibrationController& m = managerWith(Array{
        record("Lab", 0, kRes75, {{"Type", "CRT"}}),
        record("Lab", 0, kRes60, {{"Type", "LCD (TFT)"}}),
        record("Other", 0, kRes60),
        record("Lab", 1, kRes60, {{"Type", "panel"}}),
    });
    EXPECT_EQ(m.RetrieveCalibration("Lab", 0, kRes75)->stringValue("Type"), QStringLiteral("CRT"));
    EXPECT_EQ(m.RetrieveCalibration("Lab", 0, kRes60)->stringValue("Type"), QStringLiteral("LCD (TFT)"));
    EXPECT_EQ(m.RetrieveCalibration("Lab", 1, kRes60)->stringValue("Type"), QStringLiteral("panel"));
    // The names come in the order of the list, and only for this display and resolution together.
    EXPECT_EQ(m.LookForCalibrationEntries(0, kRes60), (QStringList{"Lab", "Other"}));
    EXPECT_EQ(m.LookForCalibrationEntries(0, kRes75), (QStringList{"Lab"}));
    // One blank instead of two before the rate matches nothing.
    EXPECT_FALSE(m.RetrieveCalibration("Lab", 0, QStringLiteral("1024 x 768  32 bits 75 Hz")));
    EXPECT_FALSE(m.RetrieveCalibration(QString(), 0, kRes75));
    // The record itself, not a copy.
    m.RetrieveCalibration("Lab", 0, kRes75)->setValue("Type", "changed");
    EXPECT_EQ(m.RetrieveCalibration("Lab", 0, kRes75)->stringValue("Type"), QStringLiteral("changed"));
}

TEST_F(CalibrationControllerTest, AgesAndExpiry)
{
    const Dictionary undatedGamma = freshGammaCalibration();
    struct Case {
        const char* name;
        Dictionary parts;
        // Expected ages in days. A part that is missing gives -1, and a part that is there without
        // a date gives the largest int, so it counts as older than every threshold.
        int geometry, gamma, color;
        bool expired;
    };
    // The threshold is 30 days and is itself still good: 30 passes and 31 has expired. One old
    // part is enough, while a missing part (-1) does not count. For gamma the oldest date decides:
    // readings 2 and 5 days old with a correction of 40 days give 40.
    const Case cases[] = {
        {"no part at all", {}, -1, -1, -1, false},
        {"exactly the threshold", {{"GeometryCalibration", Dictionary{{"Date", daysAgo(30)}}}}, 30, -1, -1, false},
        {"one day more", {{"GeometryCalibration", Dictionary{{"Date", daysAgo(31)}}}}, 31, -1, -1, true},
        {"an undated colour part", {{"ColorCalibration", Dictionary{}}}, -1, -1, 2147483647, true},
        {"a fresh gamma part", {{"GammaCalibration", undatedGamma}}, -1, 2147483647, -1, true},
        {"the oldest correction counts",
         {{"GammaCalibration",
           Dictionary{{"ReadingSets",
                       Dictionary{{"R", Dictionary{{"Date", daysAgo(2)},
                                                   {"Correction", Dictionary{{"Date", daysAgo(40)}}}}},
                                  {"G", Dictionary{{"Date", daysAgo(5)}}}}}}}},
         -1, 40, -1, true},
        {"all parts recent",
         {{"GeometryCalibration", Dictionary{{"Date", daysAgo(1)}}},
          {"ColorCalibration", Dictionary{{"Date", daysAgo(0)}}},
          {"GammaCalibration", Dictionary{{"ReadingSets", Dictionary{{"RGB", Dictionary{{"Date", daysAgo(3)}}}}}}}},
         1, 3, 0, false},
    };
    CalibrationController& m = manager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is handed over directly and is in no list; ages and expiry are worked out
        // from its parts alone.
        const Dictionary r = record("R", 0, kRes75, c.parts);
        EXPECT_EQ(m.nbDaysLastGeometryCalibration(r), c.geometry);
        EXPECT_EQ(m.nbDaysLastGammaCalibration(r), c.gamma);
        EXPECT_EQ(m.nbDaysLastColorCalibration(r), c.color);
        EXPECT_EQ(m.isCalibrationExpired(r), c.expired);
    }
}

TEST_F(CalibrationControllerTest, DatesReadBackFromTheListFileKeepTheirAge)
{
    // Every part measured minutes ago, and the same a month old, through a save and a new start.
    const auto measured = [](const QDateTime& when) {
        // Each reading set and its correction carry the date, since the oldest of them gives the
        // gamma part its age.
        const Dictionary set{{"Date", when}, {"Correction", Dictionary{{"Date", when}}}};
        return Dictionary{{"GeometryCalibration", Dictionary{{"Date", when}}},
                          {"ColorCalibration", Dictionary{{"Date", when}}},
                          {"GammaCalibration",
                           Dictionary{{"ReadingSets", Dictionary{{"R", set}, {"G", set}, {"B", set}, {"RGB", set}}}}}};
    };
    // Only five minutes old and in UTC, so a date read back in the wrong time zone would be hours
    // off and fail the comparison in seconds below.
    const QDateTime minutesAgo = QDateTime::currentDateTimeUtc().addSecs(-300);
    managerWith(Array{record("Today", 0, kRes75, measured(minutesAgo)),
                      record("LastMonth", 0, kRes75, measured(daysAgo(31)))});
    ASSERT_TRUE(manager().saveCalibration());
    // Drops the manager, so that the next one has only the file to go by.
    made.reset();
    CalibrationController& again = manager();
    const Dictionary today = *again.RetrieveCalibration("Today", 0, kRes75);
    // Compared in whole seconds, so a fraction of a second lost in the file does not matter.
    EXPECT_EQ(today.dictionaryValue("GeometryCalibration").value("Date").toDateTime().toSecsSinceEpoch(),
              minutesAgo.toSecsSinceEpoch());
    for (int age : {again.nbDaysLastGeometryCalibration(today), again.nbDaysLastGammaCalibration(today),
                    again.nbDaysLastColorCalibration(today)})
        EXPECT_EQ(age, 0);
    EXPECT_FALSE(again.isCalibrationExpired(today));
    EXPECT_EQ(again.getExpiredCalibrations(), QStringList{"LastMonth"});
}

TEST(CalibrationReminder, TheLineAgreesWithTheCount)
{
    // Only a count of 1 takes the singular, in the noun as well as in the verb; 0 goes with the
    // plural.
    const struct {
        int count;
        const char* line;
    } lines[] = {
        {0, "Calibration reminder: 0 calibrations have expired!"},
        {1, "Calibration reminder: 1 calibration has expired!"},
        {2, "Calibration reminder: 2 calibrations have expired!"},
    };
    for (const auto& c : lines)
        EXPECT_EQ(expiredCalibrationsLine(c.count), QLatin1String(c.line));
}

TEST(CalibrationReminder, EachCalibrationSaysWhatMadeItExpire)
{
    // One moment is passed to each call, so all ages in the texts are counted from the same time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const Dictionary measuredSet{{"Date", daysAgo(2)}};
    const struct {
        const char* name;
        Dictionary parts;
        // The expected text. Parts without a date come first and are named together, then each
        // part over the threshold with its age: at 30 days, 45 and 31 are told and 3 is not. Where
        // one gamma set has a date and another has none, the text says that not every gun was
        // measured. A part that the record lacks is not mentioned, and an empty text means nothing
        // has expired.
        const char* said;
    } cases[] = {
        // The "Default" a new account gets: every part without a date.
        {"new",
         {{"GeometryCalibration", Dictionary{}}, {"GammaCalibration", freshGammaCalibration()},
          {"ColorCalibration", Dictionary{}}},
         "geometry, gamma and colour not measured yet"},
        {"geometry typed, the rest not",
         {{"GeometryCalibration", Dictionary{{"Date", daysAgo(1)}}}, {"GammaCalibration", freshGammaCalibration()},
          {"ColorCalibration", Dictionary{}}},
         "gamma and colour not measured yet"},
        {"white measured only",
         {{"GammaCalibration", Dictionary{{"ReadingSets", Dictionary{{"RGB", measuredSet}, {"R", Dictionary{}}}}}}},
         "gamma not measured for every gun yet"},
        {"old and missing",
         {{"GeometryCalibration", Dictionary{{"Date", daysAgo(45)}}}, {"ColorCalibration", Dictionary{}},
          {"GammaCalibration", Dictionary{{"ReadingSets", Dictionary{{"RGB", Dictionary{{"Date", daysAgo(31)}}}}}}}},
         "colour not measured yet; geometry measured 45 days ago; gamma measured 31 days ago"},
        {"recent", {{"GeometryCalibration", Dictionary{{"Date", daysAgo(3)}}}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expiredPartsText(record("R", 0, kRes75, c.parts), 30, now), QLatin1String(c.said));
    }
}

TEST(CalibrationReminder, TheExplanationListsEachCalibrationAndSaysWhatEndsTheReminder)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const Dictionary fresh{{"GeometryCalibration", Dictionary{}}, {"GammaCalibration", freshGammaCalibration()},
                           {"ColorCalibration", Dictionary{}}};
    const QString one = expiredCalibrationsExplanation({record("Default", 0, kRes75, fresh)}, 30, now);
    // The line names the display by its index from 0 and gives the resolution as stored, since a
    // name alone may stand for several records.
    EXPECT_TRUE(one.startsWith(QStringLiteral("\u2022 Default (Display #0 at 1024 x 768  32 bits  75 Hz): geometry, "
                                              "gamma and colour not measured yet\n")))
        << one.toStdString();
    // These pieces tell the user how to end the reminder. The days named follow the threshold
    // passed in, here 30.
    for (const char* told : {"until each part of these calibrations has been measured within the last 30 days",
                             "Preferences, Admin", "Geometry page takes the measured side",
                             "Gamma page measures each gun with a photometer or colorimeter"})
        EXPECT_TRUE(one.contains(QLatin1String(told))) << told;

    QList<Dictionary> many;
    // Twelve records are two more than the explanation lists one by one.
    for (int i = 1; i <= 12; ++i)
        many.append(record(QStringLiteral("Cal%1").arg(i), 1, kRes60, fresh));
    const QStringList lines = expiredCalibrationsExplanation(many, 7, now).split(u'\n');
    EXPECT_TRUE(lines.at(9).startsWith(QStringLiteral("\u2022 Cal10 (Display #1 at")));
    EXPECT_EQ(lines.at(10), QStringLiteral("\u2022 and 2 more"));
}

TEST_F(CalibrationControllerTest, ValidityFollowsTheDisplaysModesAndIdentity)
{
    server->screens[0].edid = test::edidBlock();
    // The text the manager makes from the EDID block above. Records store it as DisplayName, and
    // it has to match in full.
    const QString identity = QStringLiteral("TP Lab 24 DEL SN:00000000 12/2011");
    struct Case {
        const char* name;
        Dictionary record;
        bool valid;
    };
    // A record is valid when its display exists, has the mode and, if the record stores an
    // identity, reports that same identity. Without a stored identity the mode alone decides. A
    // stored identity can't match on a display without EDID, so such a record is not valid there.
    // A rate reported as 0 is taken as 60 Hz.
    const Case cases[] = {
        {"the display's mode, no identity", record("A", 0, kRes75), true},
        {"a rate the display rounds to", record("A", 0, kRes60), true},
        {"the panel's rate 0 counts as 60", record("A", 1, QStringLiteral("1280 x 1024  32 bits  60 Hz")), true},
        {"a mode the display lacks", record("A", 0, QStringLiteral("1280 x 1024  32 bits  75 Hz")), false},
        {"a display that is not there", record("A", 2, kRes75), false},
        {"its own identity", record("A", 0, kRes75, {{"DisplayName", identity}}), true},
        {"another display's identity", record("A", 0, kRes75, {{"DisplayName", "Other SAM SN:00000001 1/2000"}}), false},
        {"an identity on a display without EDID", record("A", 1, kRes60, {{"DisplayName", identity}}), false},
    };
    CalibrationController& m = manager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m.isCalibrationValid(c.record, displays), c.valid);
    }
    EXPECT_EQ(m.uniqueDisplayNameAtIndex(0), identity);
    // Null stands both for a display without EDID and for an index at which there is no display.
    EXPECT_TRUE(m.uniqueDisplayNameAtIndex(1).isNull());
    EXPECT_TRUE(m.uniqueDisplayNameAtIndex(5).isNull());

    // Captured from here on, so that messages from the cases above can't satisfy the check.
    LogCapture log;
    EXPECT_FALSE(m.isCalibrationValid(record("A", 0, kRes75, {{"DisplayName", "X"}}), displays));
    EXPECT_TRUE(log.contains(QStringLiteral("Display names do not match: Display #0 is named '%1' instead of 'X'").arg(identity)));

    Dictionary fresh = record("B", 1, kRes60);
    m.updateDisplayName(fresh);
    // Without EDID no entry is written at all. An entry would have to match an identity the
    // display can't give, and the record would stop being valid.
    EXPECT_FALSE(fresh.contains("DisplayName"));
    EXPECT_EQ(m.choices().displayIdentity, QStringLiteral("Sorry no display identification data (EDID) available"));
    Dictionary measured = record("C", 0, kRes75);
    m.updateDisplayName(measured);
    EXPECT_EQ(measured.stringValue("DisplayName"), identity);
}

TEST_F(CalibrationControllerTest, ADisplayWithoutEDIDIsNamedByItsOutput)
{
    server->screens[0].edid = test::edidBlock();
    server->screens[0].output = "DP-1";
    server->screens[1].output = "Virtual-1";
    const QString identity = QStringLiteral("TP Lab 24 DEL SN:00000000 12/2011");
    struct Case {
        const char* name;
        Dictionary record;
        const char* shown;
    };
    // A stored identity is shown first, even if the display has no EDID now. Without one the
    // output's name stands in, and the remark about missing EDID is added only where the display
    // really lacks it.
    const Case cases[] = {
        {"a stored identity", record("A", 1, kRes60, {{"DisplayName", "Old SAM SN:00000001 1/2000"}}),
         "Old SAM SN:00000001 1/2000"},
        {"none stored, the display without EDID", record("B", 1, kRes60), "Virtual-1 (no EDID identification)"},
        {"none stored, the display with EDID", record("C", 0, kRes75), "DP-1"},
    };
    CalibrationController& m = manager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.updateCalibrationGUIWith(c.record);
        EXPECT_EQ(m.choices().displayIdentity, QLatin1String(c.shown));
    }
    // A measurement on the display without EDID stores nothing and says so beside the output's name.
    Dictionary measured = record("D", 1, kRes60);
    m.updateDisplayName(measured);
    EXPECT_FALSE(measured.contains("DisplayName"));
    EXPECT_EQ(m.choices().displayIdentity, QStringLiteral("Virtual-1 (no EDID identification)"));
    m.updateDisplayName(record("E", 0, kRes75));
    // After a measurement the identity itself is shown, while choosing a record without one, as in
    // the last case above, shows only the output "DP-1".
    EXPECT_EQ(m.choices().displayIdentity, identity);
}

TEST_F(CalibrationControllerTest, ExpiredCalibrationsAreThoseValidNowAndAskEachDisplayOnce)
{
    server->screens[0].edid = test::edidBlock();
    const Dictionary recent{{"GeometryCalibration", Dictionary{{"Date", daysAgo(1)}}}};
    const Dictionary old{{"GeometryCalibration", Dictionary{{"Date", daysAgo(100)}}}};
    const Dictionary oldHere{{"GeometryCalibration", Dictionary{{"Date", daysAgo(100)}}},
                             {"DisplayName", "TP Lab 24 DEL SN:00000000 12/2011"}};
    // Of the 23 records 21 are to be counted: the twenty old ones on display 0 and "Panel".
    // "Recent" is one day old, and "Elsewhere" is old but needs a mode that its display lacks, so
    // it is not valid now.
    Array list;
    for (int i = 0; i < 20; ++i)
        list.append(record(QStringLiteral("Old%1").arg(i), 0, kRes75, oldHere));
    list.append(record("Recent", 0, kRes75, recent));
    list.append(record("Elsewhere", 0, QStringLiteral("640 x 480  32 bits  60 Hz"), old));
    list.append(record("Panel", 1, kRes60, old));
    CalibrationController& m = managerWith(list);
    // Set to zero after the manager is made, so that only the queries of the two calls below are
    // counted.
    server->modeQueries = 0;
    server->edidQueries = 0;
    LogCapture log;
    EXPECT_EQ(m.getNbExpiredCalibrations(), 21);
    EXPECT_EQ(m.getExpiredCalibrations().last(), QStringLiteral("Panel"));
    EXPECT_TRUE(log.contains("List of Expired Calibrations: "));
    EXPECT_EQ(server->modeQueries, 4);  // two displays, two scans
    // One query a scan, although twenty records need the identity of display 0. "Panel" stores no
    // identity, so nothing has to be asked of display 1.
    EXPECT_EQ(server->edidQueries, 2);
}

TEST_F(CalibrationControllerTest, AddingNamesTheSmallestFreeNewCalAndRemovingAsksFirst)
{
    CalibrationController& m = manager();
    // The list is empty at this point; bringing the manager in line with the display creates
    // "Default" for its present resolution.
    m.syncWithDisplayResolution(false);
    ASSERT_EQ(m.getCalibrationName(), QStringLiteral("Default"));
    EXPECT_EQ(m.choices().resolutions, (QStringList{"Display #0 at " + kRes75}));
    m.addremoveCalibration(CalibrationController::ListButton::Add);
    m.addremoveCalibration(CalibrationController::ListButton::Add);
    EXPECT_EQ(m.choices().nameTitles(), (QStringList{"Default", "NewCal1", "NewCal2"}));
    EXPECT_EQ(m.getCalibrationName(), QStringLiteral("NewCal2"));

    m.setCalibrationNameWithSelection("NewCal1");
    // No answer is scripted here, and the removal goes through: the dialogs then answer with the
    // first button, "Yes".
    m.addremoveCalibration(CalibrationController::ListButton::Remove);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].title,
              QStringLiteral("Are you sure you want to permanently delete the calibration named 'NewCal1'?"));
    EXPECT_EQ(dialogs.alerts[0].message, QStringLiteral("If you choose Yes, you will not be able to recover it!"));
    EXPECT_EQ(dialogs.alerts[0].buttons, (QStringList{"Yes", "Cancel"}));
    EXPECT_EQ(m.choices().nameTitles(), (QStringList{"Default", "NewCal2"}));
    // With the current record gone, the selection moves to one that is still listed.
    EXPECT_EQ(m.getCalibrationName(), QStringLiteral("Default"));
    m.addremoveCalibration(CalibrationController::ListButton::Add);
    // The number 1 is free again and is taken before 3. The new record goes to the end of the
    // list, so its place does not follow its number.
    EXPECT_EQ(m.LookForCalibrationEntries(0, kRes75), (QStringList{"Default", "NewCal2", "NewCal1"}));

    // A fresh record is expired at once: red and bold in the chooser, the name field white on red.
    EXPECT_TRUE(m.choices().names.back().expired);
    EXPECT_TRUE(m.choices().nameFieldExpired);
    const Dictionary fresh = *m.getCurrentCalibration();
    EXPECT_EQ(fresh.dictionaryValue("GeometryCalibration").stringValue("SquareUnitSize"), QStringLiteral("3.90625"));
    EXPECT_EQ(fresh.dictionaryValue("ColorCalibration").stringValue("PredefinedLxy"), QStringLiteral("Trinitron"));
    EXPECT_EQ(fresh.dictionaryValue("GammaCalibration").stringValue("MeasurementType"), QStringLiteral("Gamma"));
    // The part exists but has no date, and that is what makes a new record expired.
    EXPECT_FALSE(fresh.dictionaryValue("GeometryCalibration").contains("Date"));
}

TEST_F(CalibrationControllerTest, ADuplicateSharesNothingWithItsSource)
{
    CalibrationController& m = managerWith(Array{record("Lab", 0, kRes75,
                                                        {{"DisplayName", "X"},
                                                         {"GeometryCalibration", Dictionary{{"Date", daysAgo(1)}}}})});
    services.display = 0;
    server->screens[0].edid = {};
    m.syncWithDisplayResolution(false);  // "Lab" is invalid here (no identity), but it is listed by name
    ASSERT_EQ(m.getCalibrationName(), QStringLiteral("Lab"));
    m.addremoveCalibration(CalibrationController::ListButton::Add, true);
    const Dictionary source = *m.RetrieveCalibration("Lab", 0, kRes75);
    Dictionary copy = *m.RetrieveCalibration("NewCal1", 0, kRes75);
    EXPECT_EQ(m.getCalibrationName(), QStringLiteral("NewCal1"));
    EXPECT_FALSE(copy.contains("DisplayName"));
    EXPECT_TRUE(source.contains("DisplayName"));
    // Written into a nested part on purpose: a copy of the outer level alone would share this
    // dictionary, and the 7 would show up in the source too.
    copy.dictionaryValue("GeometryCalibration").setValue("SquarePixelSize", "7");
    EXPECT_NE(source.dictionaryValue("GeometryCalibration").stringValue("SquarePixelSize"), QStringLiteral("7"));
    // A record without an identity is judged by its mode, so the copy can be used on this display
    // at once.
    EXPECT_TRUE(m.isCalibrationValid(copy, displays));
}

TEST_F(CalibrationControllerTest, RemovingTheLastRecordOfTheOnlyResolutionCreatesDefault)
{
    CalibrationController& m = managerWith(Array{record("Only", 0, kRes75)});
    m.syncWithDisplayResolution(false);
    ASSERT_EQ(m.getCalibrationName(), QStringLiteral("Only"));
    // Nothing is left for this resolution, so a new "Default" is created in the same step and the
    // manager still has a current record.
    m.addremoveCalibration(CalibrationController::ListButton::Remove);
    EXPECT_EQ(m.LookForCalibrationEntries(0, kRes75), (QStringList{"Default"}));
    EXPECT_EQ(m.getCalibrationName(), QStringLiteral("Default"));
    EXPECT_EQ(m.calibrationList().count(), 1);
}

TEST_F(CalibrationControllerTest, ARefusedRenameOrACancelledRemovalChangesNothing)
{
    CalibrationController& m = managerWith(Array{record("A", 0, kRes75), record("B", 0, kRes75)});
    m.syncWithDisplayResolution(false);
    // The whole list as bytes, so a change in order or in any entry would show, not only one in
    // the names.
    const QByteArray before = plist::toData(m.calibrationList().records());
    // "B" is already taken at this display and resolution, so the rename is refused.
    m.renameCalibration("B");
    // The answer is the index of a button: 1 is "Cancel", after "Yes" at 0.
    dialogs.alertAnswers = {1};
    m.addremoveCalibration(CalibrationController::ListButton::Remove);
    EXPECT_EQ(plist::toData(m.calibrationList().records()), before);
    EXPECT_EQ(m.choices().nameTitles(), (QStringList{"A", "B"}));
    EXPECT_EQ(m.getCalibrationName(), QStringLiteral("A"));

    m.renameCalibration("C");
    // The renamed record keeps its place in the list, whereas the chooser sorts the names and
    // shows "B" before "C".
    EXPECT_EQ(m.LookForCalibrationEntries(0, kRes75), (QStringList{"C", "B"}));
    EXPECT_EQ(m.choices().nameTitles(), (QStringList{"B", "C"}));
}

TEST_F(CalibrationControllerTest, TheLockFailsClosed)
{
    CalibrationController& m = manager();
    // Set up before the first change, as the count at the end covers the whole test.
    QSignalSpy changes(&m, &CalibrationController::lockingChanged);
    m.setLockStatus(true);
    EXPECT_TRUE(m.property("locking").toBool());
    m.lockunlockCalibration(false);  // no password: unlocked at once
    EXPECT_FALSE(m.isLocked());

    services.passwordSet = true;
    m.setLockStatus(true);
    services.unlockAnswers = {false};
    m.lockunlockCalibration(false);
    EXPECT_TRUE(m.isLocked());
    // The one scripted answer was used up by the call before. A check that can't be made has to
    // leave the lock on, just as a wrong password does.
    m.lockunlockCalibration(false);  // no answer: the check is unavailable
    EXPECT_TRUE(m.isLocked());
    services.unlockAnswers = {true};
    m.lockunlockCalibration(false);
    EXPECT_FALSE(m.isLocked());
    // The unlock without a password asked for no check, so three of the four attempts are counted.
    EXPECT_EQ(services.unlockChecks, 3);
    // Only real changes are signalled: locked, unlocked, locked again and, after two failed
    // attempts that signal nothing, unlocked.
    EXPECT_EQ(changes.count(), 4);
}

TEST_F(CalibrationControllerTest, ColourMatrices)
{
    CalibrationController& m = manager();
    // Before a record has been taken in there are no matrices, and callers get null instead of an
    // identity matrix. They have to test for it.
    for (const double* served : {m.returnXYZtoRGB(), m.returnRGBtoXYZ(), m.returnXYZref(), m.returnLMStoRGB(),
                                 m.returnRGBtoLMS()})
        EXPECT_EQ(served, nullptr);

    m.updateColorimetricMatrices(Dictionary{{"PredefinedLxy", "sRGB"}});
    // White as XYZ with Y set to 1, from x = 0.3127 and y = 0.3291: X is x/y, about 0.950, and Z
    // is (1 - x - y)/y, about 1.088.
    const double white[3] = {0.3127 / 0.3291, 1.0, (1.0 - 0.3127 - 0.3291) / 0.3291};
    const double* toRGB = m.returnXYZtoRGB();
    ASSERT_NE(toRGB, nullptr);
    for (int row = 0; row < 3; ++row) {
        // The matrices are stored row by row. White has to come out as 1 in red, green and blue
        // alike, so each row multiplied by white gives 1.
        EXPECT_NEAR(toRGB[row * 3] * white[0] + toRGB[row * 3 + 1] * white[1] + toRGB[row * 3 + 2] * white[2], 1.0,
                    1e-12);
        EXPECT_NEAR(m.returnXYZref()[row], white[row], 1e-12);
    }
    // RGBtoXYZ is the inverse.
    const double* toXYZ = m.returnRGBtoXYZ();
    // The middle row holds the luminances of the three guns, which at full drive add up to the
    // white's Y of 1.
    EXPECT_NEAR(toXYZ[3] + toXYZ[4] + toXYZ[5], 1.0, 1e-12);

    LogCapture log;
    Array zeros;
    for (int i = 0; i < 12; ++i)
        zeros.append("0.000");
    // Comes after a good set on purpose: values that give no matrix must also clear the earlier
    // ones, or the old display's colours would go on being served.
    m.updateColorimetricMatrices(Dictionary{{"MeasuredLxy", zeros}, {"Device", "Spyder 4"}});
    for (const double* served : {m.returnXYZtoRGB(), m.returnRGBtoXYZ(), m.returnXYZref(), m.returnLMStoRGB(),
                                 m.returnRGBtoLMS()})
        EXPECT_EQ(served, nullptr);
    EXPECT_TRUE(log.contains("give no colour matrix"));

    // Collinear primaries cannot be inverted either.
    Array flat{"0.3", "0.3", "0.3", "0.3127", "0.3", "0.3", "0.3", "0.3291", "1", "1", "1", "1"};
    m.updateColorimetricMatrices(Dictionary{{"CustomLxy", flat}});
    EXPECT_EQ(m.returnXYZtoRGB(), nullptr);

    // Names a choice of guns but brings no values for it, which is reported in the log.
    m.updateColorimetricMatrices(Dictionary{{"Guns", "White Point"}});
    EXPECT_TRUE(log.contains("Undefined LXYforRGBW"));
}

TEST_F(CalibrationControllerTest, TheListFileKeepsTheRecordsAndTheCurrentName)
{
    {
        CalibrationController& m = manager();
        m.syncWithDisplayResolution(false);
        m.addremoveCalibration(CalibrationController::ListButton::Add);
        // Saves two things: the records go into the list file and the current name into the
        // preferences, as the check below shows.
        EXPECT_TRUE(m.saveCalibration());
    }
    EXPECT_EQ(services.getPrefsForKey("defaultcalibration").toString(), QStringLiteral("NewCal1"));
    made.reset();
    CalibrationController& again = manager();
    EXPECT_EQ(again.LookForCalibrationEntries(0, kRes75), (QStringList{"Default", "NewCal1"}));
    // The name is known from the preferences before the manager has been brought in line with the
    // display. The call after it must keep that name and not fall back to "Default", the first in
    // the list.
    EXPECT_EQ(again.getCalibrationName(), QStringLiteral("NewCal1"));
    again.syncWithDisplayResolution(false);
    EXPECT_EQ(again.getCurrentCalibration()->stringValue("Name"), QStringLiteral("NewCal1"));
}

// The list is kept as the experiments are: within about a second of each change, so that a killed
// program loses at most that second; whoever sizes a run is told at once; a list that did not change
// is not written again.
TEST_F(CalibrationControllerTest, EveryChangeIsWrittenWithinASecondAndAnUnchangedListIsNotWrittenAgain)
{
    const QString file = home.file("DefaultCalibrations.ctspx");
    // Reads the file anew on each call. A file that is missing or can't be read gives an empty
    // list, so the waits below can poll before the first write is done.
    const auto written = [&file] {
        const std::optional<Value> read = plist::readFile(file);
        return read ? read->toArray() : Array();
    };
    const auto namesWritten = [&written] {
        QStringList names;
        for (const Value& entry : written())
            names << entry.toDictionary().stringValue("Name");
        return names;
    };
    CalibrationController& m = manager();
    QSignalSpy told(&m, &CalibrationController::calibrationsChanged);
    m.syncWithDisplayResolution(false);
    // A change only marks the list as to be written; the file follows later from the event loop.
    EXPECT_TRUE(m.isWritePending());
    // Polls for up to 3 seconds, which leaves room beyond the delay of about one second on a slow
    // machine.
    QTRY_COMPARE_WITH_TIMEOUT(namesWritten(), QStringList{"Default"}, 3000);

    m.addremoveCalibration(CalibrationController::ListButton::Add);
    m.renameCalibration("Lab");
    // Counted after the adding and the renaming, so that a higher count below can come only from
    // the new size.
    const int toldBefore = int(told.count());
    ASSERT_TRUE(GeometryPageModel(m).updateSizeGeometry(QStringLiteral("2.5")));
    EXPECT_GT(told.count(), toldBefore) << "a measured size is told at once";
    EXPECT_TRUE(m.isWritePending());
    QTRY_COMPARE_WITH_TIMEOUT(namesWritten(), (QStringList{"Default", "Lab"}), 3000);
    // Index 1 is "Lab", which stands after "Default" in the file.
    const Dictionary lab = written().at(1).toDictionary().dictionaryValue("GeometryCalibration");
    EXPECT_EQ(lab.stringValue("SquareUnitSize"), QStringLiteral("2.5"));
    // Entering a size also dates the part, so it counts as measured from then on.
    EXPECT_TRUE(lab.value("Date").isDate());
    // The pending write has to be over before the file's time is taken; otherwise a late write of
    // the earlier change would look like a needless one.
    QTRY_VERIFY_WITH_TIMEOUT(!m.isWritePending(), 3000);

    // Shown again without a change: the file stays as it was.
    const QDateTime modified = QFileInfo(file).lastModified();
    // Reports a change where there is none. The wait starts as usual, but when it ends the list
    // equals what was written and the file is left alone.
    m.noteListChange();
    QTRY_VERIFY_WITH_TIMEOUT(!m.isWritePending(), 3000);
    EXPECT_EQ(QFileInfo(file).lastModified(), modified);

    m.addremoveCalibration(CalibrationController::ListButton::Remove);
    QTRY_COMPARE_WITH_TIMEOUT(namesWritten(), QStringList{"Default"}, 3000);
}

// A new account has no list file: one plain line, no complaint, and the first save makes the file.
TEST_F(CalibrationControllerTest, AMissingListFileIsNoErrorAndTheListStartsEmpty)
{
    // Has to start before the manager is made, because the message about the missing file comes
    // while the list is loaded.
    LogCapture log;
    CalibrationController& m = manager();
    EXPECT_EQ(m.calibrationList().count(), 0);
    EXPECT_FALSE(log.contains(QStringLiteral("Cannot read calibration file")));
    EXPECT_TRUE(log.contains(QStringLiteral("No calibration file yet at")));
    EXPECT_TRUE(m.saveCalibration());
    EXPECT_TRUE(QFileInfo::exists(home.file("DefaultCalibrations.ctspx")));
}

TEST_F(CalibrationControllerTest, AnUnreadableListFileIsKeptAsideAndTheListStartsEmpty)
{
    // The elements are never closed, so the text breaks off in the middle of a record and can't be
    // read as a list.
    const QString file = home.writeFile("DefaultCalibrations.ctspx", "<?xml version=\"1.0\"?><plist><array><dict>");
    LogCapture log;
    CalibrationController& m = manager();
    EXPECT_EQ(m.calibrationList().count(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot read calibration file entitled '%1'").arg(file)));
    // The middle of the name varies, hence the pattern. Exactly one copy is expected beside the
    // list file.
    const QStringList aside = QDir(home.path()).entryList({"DefaultCalibrations unreadable *.ctspx"});
    ASSERT_EQ(aside.size(), 1);
    // The copy holds the same bytes as before, so what the user had can still be looked into or
    // mended by hand.
    EXPECT_EQ(test::readFile(home.file(aside.first())), QByteArray("<?xml version=\"1.0\"?><plist><array><dict>"));
    EXPECT_TRUE(log.contains(aside.first()));
    EXPECT_TRUE(m.saveCalibration());
    // The save writes a new list under the usual name and must neither remove the copy nor make a
    // second one.
    EXPECT_EQ(QDir(home.path()).entryList({"DefaultCalibrations unreadable *.ctspx"}).size(), 1);
}

TEST_F(CalibrationControllerTest, EntriesThatAreNotCalibrationsAreSkipped)
{
    LogCapture log;
    // The entries count from 0 in the log: the text is entry 1 and the number entry 2. Skipping
    // them must not cost the record that follows.
    CalibrationController& m = managerWith(Array{record("A", 0, kRes75), "stray text", 42, record("B", 0, kRes75)});
    EXPECT_EQ(m.LookForCalibrationEntries(0, kRes75), (QStringList{"A", "B"}));
    EXPECT_TRUE(log.contains("entry 1 of"));
    EXPECT_TRUE(log.contains("entry 2 of"));
}

TEST_F(CalibrationControllerTest, ASaveOntoAFullFileSystemLeavesTheOldFileWhole)
{
    CalibrationController& m = managerWith(Array{record("A", 0, kRes75)});
    const QByteArray before = test::readFile(home.file("DefaultCalibrations.ctspx"));
    m.syncWithDisplayResolution(false);
    // Forty new records make the list far larger than the file on disk, so it can't fit within the
    // limit set below.
    for (int i = 0; i < 40; ++i)
        m.addremoveCalibration(CalibrationController::ListButton::Add);
    LogCapture log;
    {
        // Leaves 64 bytes more than the old file needs, so a write can start and then fails part
        // way. The limit is set for this block only, and the checks after it read the file without
        // it.
        test::FileSizeLimit full(before.size() + 64);
        EXPECT_FALSE(m.saveCalibration());
    }
    // The old file is still there byte for byte, so a failed save costs the new changes but not
    // the list saved before.
    EXPECT_EQ(test::readFile(home.file("DefaultCalibrations.ctspx")), before);
    EXPECT_TRUE(log.contains("Error in CalibrationList::save"));
}

TEST_F(CalibrationControllerTest, TheCurrentCalibrationsBitsSharpTableIsWrittenUnderItsReducedName)
{
    const Dictionary fit{{"FitData", Dictionary{{"FitParams", Array{2.0, 1.0}}}}};
    // The mode is "Mono Bits#", and a single reading set, "RGB", holds the fit from which the
    // table is made.
    CalibrationController& m = managerWith(Array{record(
        "Lab x", 0, kRes75,
        {{"GammaCalibration", Dictionary{{"ChromaticMode", "Mono Bits#"}, {"ReadingSets", Dictionary{{"RGB", fit}}}}}})});
    m.syncWithDisplayResolution(false);
    ASSERT_EQ(m.getCalibrationName(), QStringLiteral("Lab x"));
    LogCapture log;
    m.saveBitsSharpLUT();
    EXPECT_TRUE(log.contains("Saving Bits# LUT Filename: Mono Bits#_Lab x_1024 x 768  32 bits  75 Hz.lut"));
    EXPECT_FALSE(log.contains("Failed to saveBitsSharpHardwareLUTtoFile"));
    // The log gives the full name, while the file's name is reduced: blanks, "Bits#", "bits" and
    // each lone "x" are gone, and "Mono", "Lab", 1024, 768, 32 and "75 Hz" run together. The table
    // has one line for each of its 8192 entries.
    EXPECT_EQ(test::readFile(bitsSharpFolder() + "MonoLab10247683275Hz.lut").count('\n'), 8192);
    // The two dots and the slash at the front each become an underscore, so the name can't lead
    // out of the folder; the dot before "lut" stays. The file is then found as "___anything.lut"
    // inside it.
    EXPECT_TRUE(m.saveBitsSharpHardwareLUTtoFile("../anything.lut"));
    EXPECT_TRUE(QFile::exists(bitsSharpFolder() + "___anything.lut"));
}
