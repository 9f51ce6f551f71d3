// The session comparison: which imported sessions are listed, which properties become columns,
// their titles and order, and which sessions give rows.

#include "data/compare/ResultsDataSource.h"
#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

namespace tp {
namespace {

// The values one session file is made from. Two sessions left at the defaults give equal trees, so
// a column that appears in a comparison comes from the fields the test changed.
struct Session {
    QString session = "1";
    QDateTime date = QDateTime(QDate(2024, 5, 6), QTime(10, 30));
    QDateTime lastModified = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
    double stepSize = 1;
    double contrast = 0.5;
    QString stimulusName = "S";
    Dictionary extraMethodProperties;
};

// Nests a stimulus S in a method M in an experiment E. A number in a signature counts along
// "Entries", so ".0" is M and ".0.0" is S. The session's own data sits in the experiment's
// "Properties", which is why ".Session.Date" needs no number.
Dictionary experimentTree(const Session& s)
{
    Dictionary methodProperties{{"StepSize", s.stepSize}};
    // Extra properties raise the number of keys the method has, which is what the test of
    // differing key counts needs.
    methodProperties.addEntries(s.extraMethodProperties);
    const Dictionary stimulus{{"Name", s.stimulusName}, {"Kind", "Gabor"}, {"Properties", Dictionary{{"Contrast", s.contrast}}}};
    const Dictionary method{{"Group", "M"}, {"Name", "M"}, {"Kind", "Method"}, {"Properties", methodProperties},
                            {"Entries", Array{stimulus}}};
    const Dictionary session{{"Session", s.session}, {"Subject", Dictionary{{"Name", "Ann"}}}, {"Group", "Controls"},
                             {"Date", s.date}};
    return Dictionary{{"Group", "E"},
                      {"Name", "E"},
                      {"Kind", "Experiment"},
                      {"Properties", Dictionary{{"ExpID", "E7"}, {"ExpTitle", "Contrast"}, {"ExpLastModified", s.lastModified},
                                                {"Session", session}}},
                      {"Entries", Array{method}}};
}

class SessionComparison : public ::testing::Test {
protected:
    // Returns the path without its extension, the form importDataFile() expects, since it looks
    // for the ".dtspx" file itself.
    QString write(const QString& name, const Session& s)
    {
        const QString base = home.file(name);
        EXPECT_TRUE(plist::writeFile(base + ".dtspx", Dictionary{{"Experiment", experimentTree(s)}, {"Data", Array{}}}));
        return base;
    }
    // Sessions are listed in the order of these calls, so the first import is row 0, the reference
    // in the comparisons below. A failed ASSERT leaves only this helper and not the test that
    // called it.
    void import(const QString& name, const Session& s) { ASSERT_EQ(source.importDataFile(write(name, s)), 0); }
    QStringList signatures() const
    {
        QStringList out;
        for (const ResultsDataSource::ResultColumn& c : source.resultColumns())
            out << c.signature;
        return out;
    }
    // The flag is written by compareSessions() and is false before it. The row must exist, as it
    // is not checked here.
    bool included(int row) const { return source.sessionsList().at(row).toDictionary().boolValue("IsSelectedColumn"); }

    test::TemporaryHome home;
    LogCapture log;
    ResultsDataSource source;
};

TEST_F(SessionComparison, ASessionIsListedOnceByItsSixFieldsNotItsPath)
{
    const QString base = write("Ann_1", Session{});
    EXPECT_EQ(source.importDataFile(base), 0);
    EXPECT_EQ(source.importDataFile(base), 0);
    // The copy has the same content under another path; a check by path would list it as a second
    // session.
    ASSERT_TRUE(QFile::copy(base + ".dtspx", home.file("copy.dtspx")));
    EXPECT_EQ(source.importDataFile(home.file("copy")), 0);
    EXPECT_EQ(source.sessionsList().count(), 1);
    const Dictionary entry = source.sessionsList().at(0).toDictionary();
    EXPECT_EQ(entry.stringValue("subjectName"), "Ann");
    // The file holds the session as the text "1", but the list holds a number.
    EXPECT_EQ(entry.value("sessionName"), Value(1));
    EXPECT_FALSE(entry.boolValue("IsSelectedColumn"));

    // A file that cannot be read and one that reads well but lacks a required part have different
    // codes. The second file here has no "Data".
    EXPECT_EQ(source.importDataFile(home.file("missing")), SessionImportTarget::fileUnreadable);
    ASSERT_TRUE(plist::writeFile(home.file("bad.dtspx"), Dictionary{{"Experiment", experimentTree(Session{})}}));
    EXPECT_EQ(source.importDataFile(home.file("bad")), SessionImportTarget::fileMalformed);
    EXPECT_TRUE(log.contains("is not correctly formatted"));
}

TEST_F(SessionComparison, OnlyTheReferenceGivesNoColumns)
{
    import("a", Session{});
    // Row 0 is the reference. It is marked as taking part even though there is no other session it
    // could differ from.
    source.compareSessions({0});
    EXPECT_TRUE(source.resultColumns().empty());
    EXPECT_TRUE(included(0));
}

TEST_F(SessionComparison, SessionsOfTwoDaysLeadWithSessionLastModifiedAndDate)
{
    import("a", Session{});
    // Session, date, last change and step size all differ, so each of them should become a column.
    Session later;
    later.session = "2";
    later.date = later.date.addDays(1);
    later.lastModified = later.lastModified.addDays(3);
    later.stepSize = 2;
    import("b", later);
    source.compareSessions({0});
    // The three columns that tell sessions apart come first, and the method's property follows
    // although it lies in the same tree.
    EXPECT_EQ(signatures(), (QStringList{".Session.Session", ".ExpLastModified", ".Session.Date", ".0.StepSize"}));
    const std::vector<ResultsDataSource::ResultColumn>& columns = source.resultColumns();
    // Titles put names where signatures have numbers: the experiment E, then its entry 0, called
    // M. "Session" is left out of a title, so ".Session.Date" becomes "E/Date".
    EXPECT_EQ(columns[3].title, "E/M/StepSize");
    // One value for each session that takes part, in list order, so place 1 belongs to the second
    // import.
    EXPECT_EQ(columns[3].values, (Array{1.0, 2.0}));
    EXPECT_EQ(columns[1].title, "E/ExpLastModified");
    EXPECT_EQ(columns[2].title, "E/Date");
    EXPECT_EQ(columns[0].values, (Array{"1", "2"}));
    EXPECT_EQ(source.resultRowCount(), 2);
}

TEST_F(SessionComparison, LeavesAreComparedByNameAndKindOnly)
{
    import("a", Session{});
    Session brighter;
    brighter.session = "2";
    brighter.contrast = 0.9;
    import("b", brighter);
    Session renamed;
    renamed.session = "3";
    renamed.stimulusName = "T";
    // unused
    renamed.stepSize = 4;
    import("c", renamed);
    // Dates and last changes are equal in these sessions, so of the leading columns only the
    // session number is left. The third session's step size of 4 gives no column either, because a
    // session of another shape is left out before its properties count.
    source.compareSessions({0});
    EXPECT_EQ(signatures(), QStringList{".Session.Session"}) << "a stimulus's own property is no column";
    EXPECT_TRUE(included(1));
    EXPECT_FALSE(included(2)) << "another stimulus name changes the tree's shape";
    EXPECT_EQ(source.resultColumns()[0].values, (Array{"1", "2"}));
}

TEST_F(SessionComparison, PropertiesWithDifferentKeyCountsAreNotCompared)
{
    import("a", Session{});
    Session more;
    more.session = "2";
    more.stepSize = 3;
    // The second session's method now has two keys against one. Its step size differs as well, 3
    // against 1, but with unequal counts that property is not looked at.
    more.extraMethodProperties = Dictionary{{"Rule", "2-down"}};
    import("b", more);
    source.compareSessions({0});
    EXPECT_EQ(signatures(), QStringList{".Session.Session"});
    // Unequal counts are settled quietly; they must not be logged as missing keys.
    EXPECT_FALSE(log.contains("Missing keys"));
}

TEST_F(SessionComparison, ValuesAndTitlesAreFoundAlongSignatures)
{
    const Value tree = experimentTree(Session{});
    struct Case {
        const char* signature;
        std::optional<Value> value;
        std::optional<QString> title;
    };
    // A title is built from the names along the path, so a property that does not exist still has
    // one, though it has no value. An entry number past the end, such as 7, breaks the path itself
    // and gives neither.
    const Case cases[] = {
        {".0.StepSize", Value(1.0), "E/M/StepSize"},
        {".Session.Subject.Name", Value("Ann"), "E/Subject/Name"},
        {".0.0.Contrast", Value(0.5), "E/M/S/Contrast"},
        {".7.StepSize", std::nullopt, std::nullopt},
        {".0.Missing", std::nullopt, "E/M/Missing"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResultsDataSource::SearchProperty(tree, c.signature), c.value) << c.signature;
        EXPECT_EQ(ResultsDataSource::SearchTitle(tree, c.signature), c.title) << c.signature;
    }
}

}  // namespace
}  // namespace tp
