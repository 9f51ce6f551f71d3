// The machine facts of a report, read from the kernel's files of a folder laid out as the root of
// a machine; the power data and the temporary folder.
#include "data/reports/MachineFacts.h"
#include "model/files/Log.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

using namespace tp;

namespace {

constexpr char cpuInfo[] = "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz\n"
                           "cpu MHz\t\t: 2999.998\n\nprocessor\t: 1\nmodel name\t: other\ncpu MHz\t\t: 800.000\n";

}  // namespace

TEST(MachineFacts, TheFirstProcessorAndTheProductNameDescribeTheMachine)
{
    test::TemporaryHome root;
    root.writeFile("sys/class/dmi/id/product_name", "OptiPlex 7070\n");
    root.writeFile("proc/cpuinfo", cpuInfo);
    const MachineFacts facts = readMachineFacts(root.path());
    EXPECT_EQ(facts.machineName, "OptiPlex 7070");
    EXPECT_EQ(facts.processorSpeed, "3.00 GHz");
    EXPECT_EQ(facts.processorType, "Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz");
    EXPECT_EQ(macType(facts), "OptiPlex 7070 3.00 GHz Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz");
}

TEST(MachineFacts, WhatCannotBeReadIsLeftOut)
{
    test::TemporaryHome root;
    root.writeFile("sys/class/dmi/id/board_name", "Board X\n");
    root.writeFile("proc/cpuinfo", "processor\t: 0\nProcessor\t: ARMv7 rev 3 (v7l)\n");
    const MachineFacts facts = readMachineFacts(root.path());
    EXPECT_EQ(macType(facts), "Board X ARMv7 rev 3 (v7l)");
    EXPECT_EQ(macType(readMachineFacts(root.file("nowhere"))), "");
}

TEST(MachineFacts, PowerSuppliesAreLoggedAsAProfile)
{
    test::TemporaryHome root;
    LogCapture log;
    EXPECT_FALSE(information(root.path()));
    EXPECT_TRUE(log.contains("Could not get system profile"));
    root.writeFile("sys/class/power_supply/AC/uevent", "POWER_SUPPLY_NAME=AC\nPOWER_SUPPLY_ONLINE=1\n");
    root.writeFile("sys/class/power_supply/BAT0/uevent", "POWER_SUPPLY_NAME=BAT0\nPOWER_SUPPLY_CAPACITY=80\n");
    EXPECT_TRUE(information(root.path()));
    EXPECT_TRUE(log.contains("theInformation: <systemProfile>AC: POWER_SUPPLY_NAME=AC, POWER_SUPPLY_ONLINE=1\n"
                             "BAT0: POWER_SUPPLY_NAME=BAT0, POWER_SUPPLY_CAPACITY=80\n</systemProfile>"));
}

TEST(MachineFacts, ATemporaryFolderIsNewEachTime)
{
    const QString first = tmpDirectory();
    const QString second = tmpDirectory();
    EXPECT_TRUE(QFileInfo(first).isDir());
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith("Tessaphorine."));
    QDir().rmdir(first);
    QDir().rmdir(second);
}
