// The text form of media times in sound lists: written and read back in any time scale, the
// colon before the units, and the texts that are not times.

#include "model/values/MediaTimeText.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(MediaTimeText, TimesAreWrittenInDaysHoursMinutesSecondsAndUnits)
{
    const std::pair<QTTime, const char*> cases[] = {
        {{0, 600}, "0:00:00:00.000/600"},
        {{1500, 600}, "0:00:00:02.300/600"},
        {{52920, 44100}, "0:00:00:01.08820/44100"},
        {{(((2LL * 24 + 3) * 60 + 4) * 60 + 5) * 1000 + 6, 1000}, "2:03:04:05.006/1000"},
        {{7, 1}, "0:00:00:07.0/1"},
        {{-1500, 600}, "-0:00:00:02.300/600"},
    };
    for (const auto& [time, text] : cases) {
        EXPECT_EQ(QTStringFromTime(time), QLatin1String(text));
        EXPECT_EQ(QTTimeFromString(QLatin1String(text)), time) << text;
    }
    EXPECT_DOUBLE_EQ(QTGetTimeInterval(QTTime{52920, 44100}), 1.2);
}

TEST(MediaTimeText, ReaderTakesAColonBeforeTheUnits)
{
    EXPECT_EQ(QTTimeFromString(QStringLiteral("0:00:00:02:300/600")), (QTTime{1500, 600}));
    EXPECT_EQ(QTTimeFromString(QStringLiteral(" 0:00:01:00.5/600 ")), (QTTime{36005, 600}));
}

TEST(MediaTimeText, OtherTextsAreNotTimes)
{
    for (const char* text : {"", "1.2", "0:00:00:02.300", "0:00:00:02.300/0", "0:00:00:02.300/-600",
                             "0:00:02.300/600", "0:00:00:00:02.300/600", "0:00:0x:02.300/600", "0:00:00:02.3.0/600",
                             "99999999999:00:00:00.0/2147483647"})
        EXPECT_FALSE(QTTimeFromString(QLatin1String(text))) << text;
}

}  // namespace
}  // namespace tp
