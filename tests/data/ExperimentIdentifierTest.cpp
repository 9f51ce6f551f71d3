#include "data/database/DataController.h"
#include "data/database/SessionInformationDataSource.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tp;

namespace {

// A database holding one experiment entry, in a temporary home.
class OneExperimentDatabase {
public:
    explicit OneExperimentDatabase(const QString& expID)
    {
        database.fetchExperimentWithAttributes(Dictionary{{"expid", expID}, {"name", "Stored"}});
    }
    DataController& controller() { return database; }

private:
    test::TemporaryHome home;
    DataController database;
};

}  // namespace

TEST(ExperimentIdentifier, CountsUpFromTheGivenIdentifierToTheFirstFreeOne)
{
    struct Case {
        const char* from;
        QStringList inUse;
        const char* expected;
    };
    const Case cases[] = {
        {"7", {}, "00007"},
        {"b3", {}, "000B3"},
        {"ab12c", {}, "AB12C"},              // a free identifier comes back in upper case
        {"AB12CD", {}, "AB12C"},             // only the first five characters count
        {"AB12CD", {"AB12C"}, "AB12D"},
        {"0000Z", {"0000Z"}, "00010"},       // a digit past Z carries into the next
        {"ZZZZZ", {"ZZZZZ"}, "00000"},       // the carry out of the first digit is dropped
        {"A-1B", {}, "00001"},               // not a base-36 text: the count starts at 00001
        {"", {}, "00001"},
        {"é1", {}, "00001"},
        {"", {"00001", "00002"}, "00003"},
        {"00005", {"00005", "00006", "00008"}, "00007"},
    };
    const SessionInformationDataSource generator;
    for (const Case& c : cases)
        EXPECT_EQ(generator.getNewExpID(c.inUse, QString::fromUtf8(c.from)),
                  QString::fromLatin1(c.expected))
            << c.from;
}

TEST(ExperimentIdentifier, AnIdentifierOfTheDatabaseIsTakenWhateverItsCase)
{
    OneExperimentDatabase database("0000a");
    const SessionInformationDataSource generator(&database.controller());
    EXPECT_EQ(generator.getNewExpID({}, "A"), "0000B");
    EXPECT_EQ(generator.getNewExpID({"0000B"}, "A"), "0000C");
    EXPECT_EQ(generator.getNewExpID({}, "9"), "00009");
}
