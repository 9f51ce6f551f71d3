#include "methods/fitting/Statistics_p.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tp;

TEST(Statistics, LogGammaAtKnownPoints)
{
    EXPECT_NEAR(gammln(1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(gammln(2.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(gammln(0.5f), 0.5723649f, 1e-6f);
    EXPECT_NEAR(gammln(10.0f), 12.8018275f, 1e-5f);
}

TEST(Statistics, ChiSquareProbabilitiesMatchPublishedTables)
{
    struct Case {
        float a, x, q;
    };
    // Q(df / 2, chi² / 2) at tabulated critical values, and Q(1, x) = exp(-x).
    const Case cases[] = {
        {0.5f, 3.841f / 2, 0.05f},   // df 1, 5 %
        {5.0f, 18.307f / 2, 0.05f},  // df 10, 5 %
        {2.5f, 15.086f / 2, 0.01f},  // df 5, 1 %
        {1.0f, 2.0f, 0.13533528f},
        {3.0f, 2.0f, 0.67667642f},   // series side
        {3.0f, 6.0f, 0.06196880f},   // continued-fraction side
        {1.0f, 0.0f, 1.0f},
        // Beyond the series' term budget (about 780 degrees of freedom): still the right value.
        {400.0f, 400.5f, 0.48338665f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(gammq(c.a, c.x), c.q, 2e-4f) << c.a << ", " << c.x;

    // Both methods meet at x = a + 1.
    EXPECT_NEAR(gammq(3.0f, std::nextafter(4.0f, 0.0f)), gammq(3.0f, 4.0f), 1e-5f);
}

TEST(Statistics, InvalidGammaArgumentsAreLoggedAndGiveZero)
{
    LogCapture log;
    EXPECT_EQ(gammq(0.0f, 1.0f), 0.0f);
    EXPECT_EQ(gammq(1.0f, -1.0f), 0.0f);
    EXPECT_EQ(log.lines().count(QStringLiteral("Invalid arguments in routine gammq")), 2);
}

TEST(Statistics, IncompleteBetaAtKnownPoints)
{
    EXPECT_EQ(betai(2, 3, 0), 0.0f);
    EXPECT_EQ(betai(2, 3, 1), 1.0f);
    EXPECT_NEAR(betai(2, 3, 0.4f), 0.5248f, 1e-6f);
    EXPECT_NEAR(betai(4, 4, 0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(betai(5.5f, 2.5f, 0.9f), 0.93408451f, 1e-5f);
}

TEST(Statistics, StudentTMatchesPublishedTables)
{
    struct Case {
        float t;
        int df;
        float p;
    };
    const Case cases[] = {
        {0.0f, 10, 1.0f},    {2.228f, 10, 0.05f}, {3.169f, 10, 0.01f},
        {12.706f, 1, 0.05f}, {2.086f, 20, 0.05f}, {1.962f, 1000, 0.05f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(twotailed_t_distribution(c.t, c.df), c.p, 2e-4f) << c.t << ", " << c.df;

    EXPECT_NEAR(tinv(0.05f, 10), 2.228f, 1e-3f);
    EXPECT_NEAR(tinv(0.01f, 10), 3.169f, 1e-3f);
    // Above t = 4 floats are coarser than the bisection's tolerance; the search must still end.
    EXPECT_NEAR(tinv(0.01f, 3), 5.841f, 1e-3f);
    EXPECT_NEAR(tinv(0.05f, 1), 12.706f, 1e-2f);
}

TEST(Statistics, TTestOfTwoMeans)
{
    EXPECT_FLOAT_EQ(unpairedttest(5, 3, 1, 4), 0.8f);
    // Equal means: no evidence of a difference.
    EXPECT_NEAR(students_t_test(2, 1, 10, 2, 1, 10, 9), 1.0f, 1e-6f);
    // Standard errors 2 / sqrt(4) = 1 each: t = 3.169 with 2k = 10 degrees of freedom.
    const float difference = 3.169f * std::sqrt(2.0f);
    EXPECT_NEAR(students_t_test(difference, 2, 4, 0, 2, 4, 5), 0.01f, 2e-4f);
}
