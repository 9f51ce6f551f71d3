#include "data/plot/PlotAxes_p.h"

#include <gtest/gtest.h>

using namespace tp;

TEST(TickLabelFormat, DecimalsFollowTheStepUnlessTheTitleAsksForIntegers)
{
    struct Case {
        const char* title;
        double min, max;
        int ticks;
        bool yAxis;
        const char* format;
    };
    const Case cases[] = {
        {"", 0, 1, 11, false, "%0.1f"},
        {"", 0, 10, 11, false, "%0.0f"},
        {"", 0, 0.5, 11, false, "%0.2f"},
        {"", -150, 50, 11, false, "%0.0f"},
        {"", 0, 0.3, 4, false, "%0.1f"},           // a step of 0.1 in binary is still one decimal
        {"", 0.1, 10.1, 11, true, "%0.0f"},         // and a step of 1 none
        {"", 5, 5, 11, false, "%0.1f"},             // equal ends: the step is max / (N - 1)
        {"Correct (%)", 0, 100, 11, true, "%0.0f"},
        {"Correct (%)", 0, 1, 11, true, "%0.1f"},   // on y, "(%)" asks for integers over 0 to 100 only
        {"Correct (%)", 0, 1, 11, false, "%0.0f"},  // on x it always does
        {"# Trials", 0, 0.5, 11, false, "%0.0f"},
        {"Trials #", 0, 0.5, 11, false, "%0.0f"},
        {"#Trials", 0, 0.5, 11, false, "%0.2f"},    // "#" must be a word of its own
        {"", 0, 1, 1, false, "%0.0f"},              // one tick: the whole range is the step
        {"", 0, 0.5, 1, false, "%0.1f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.title << "\" " << c.min << ".." << c.max << " / " << c.ticks);
        EXPECT_EQ(tickLabelFormat(QString(), c.title, c.min, c.max, c.ticks, c.yAxis), c.format);
    }
    EXPECT_EQ(tickLabelFormat("%0.3f", "Correct (%)", 0, 100, 11, true), "%0.3f");
}
