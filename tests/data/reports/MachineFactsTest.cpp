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

// The two processors differ in name and speed, so a reader that took the last entry would report
// "other" and 800 MHz. The first one's 2999.998 MHz is 2.999998 GHz, which to two decimals is the
// 3.00 GHz expected below.
constexpr char cpuInfo[] = "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz\n"
                           "cpu MHz\t\t: 2999.998\n\nprocessor\t: 1\nmodel name\t: other\ncpu MHz\t\t: 800.000\n";

}  // namespace

TEST(MachineFacts, TheFirstProcessorAndTheProductNameDescribeTheMachine)
{
    test::TemporaryHome root;
    // The kernel ends such files with a newline; the expected name has none, so it must be
    // trimmed.
    root.writeFile("sys/class/dmi/id/product_name", "OptiPlex 7070\n");
    root.writeFile("proc/cpuinfo", cpuInfo);
    const MachineFacts facts = readMachineFacts(root.path());
    EXPECT_EQ(facts.machineName, "OptiPlex 7070");
    EXPECT_EQ(facts.processorSpeed, "3.00 GHz");
    EXPECT_EQ(facts.processorType, "Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz");
    // Name, speed and type are joined in this order with single spaces.
    EXPECT_EQ(macType(facts), "OptiPlex 7070 3.00 GHz Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz");
}

TEST(MachineFacts, WhatCannotBeReadIsLeftOut)
{
    test::TemporaryHome root;
    // There is no product name here, so the board's name takes its place.
    root.writeFile("sys/class/dmi/id/board_name", "Board X\n");
    // Without a "model name" line the type comes from the capitalised "Processor" line, and the
    // lower-case "processor" line with its 0 must not be mistaken for it. No clock is given, so
    // the speed drops out without leaving a double space.
    root.writeFile("proc/cpuinfo", "processor\t: 0\nProcessor\t: ARMv7 rev 3 (v7l)\n");
    const MachineFacts facts = readMachineFacts(root.path());
    EXPECT_EQ(macType(facts), "Board X ARMv7 rev 3 (v7l)");
    // A root folder that does not exist gives an empty text, not an error.
    EXPECT_EQ(macType(readMachineFacts(root.file("nowhere"))), "");
}

TEST(MachineFacts, TheSystemDescriptionNamesSystemMachineProcessorsAndMemoryWithoutIdentifiers)
{
    test::TemporaryHome root;
    // Both names are present to show that PRETTY_NAME is the one used, without its quotation
    // marks.
    root.writeFile("etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    root.writeFile("sys/class/dmi/id/sys_vendor", "Dell Inc.\n");
    root.writeFile("sys/class/dmi/id/product_name", "OptiPlex 7070\n");
    // The serial number and the UUID are written only so that they can be missing from the result;
    // the exact comparison below fails if either appears.
    root.writeFile("sys/class/dmi/id/product_serial", "SERIAL123\n");
    root.writeFile("sys/class/dmi/id/product_uuid", "4c4c4544-0000\n");
    root.writeFile("proc/cpuinfo", cpuInfo);
    root.writeFile("proc/meminfo", "MemTotal:       16314748 kB\nMemFree:         1234 kB\n");

    // The two "processor" entries give the count of 2, while name and speed come from the first
    // entry alone. Of the memory file only the total is told.
    EXPECT_EQ(systemDescription(root.path()),
              "System: Debian GNU/Linux 12 (bookworm)\nMaker: Dell Inc.\nModel: OptiPlex 7070\n"
              "Processor: Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz\nSpeed: 3.00 GHz\nLogical processors: 2\n"
              "Memory: 16314748 kB\n");
    EXPECT_EQ(systemDescription(root.file("nowhere")), "");
    // On the machine itself the kernel comes first, from uname(2).
    EXPECT_TRUE(systemDescription().startsWith("Kernel: Linux "));
}

TEST(MachineFacts, PowerSuppliesAreLoggedAsAProfile)
{
    test::TemporaryHome root;
    LogCapture log;
    // Without a power supply folder the call returns false and logs that there is no profile.
    EXPECT_FALSE(information(root.path()));
    EXPECT_TRUE(log.contains("Could not get system profile"));
    root.writeFile("sys/class/power_supply/AC/uevent", "POWER_SUPPLY_NAME=AC\nPOWER_SUPPLY_ONLINE=1\n");
    root.writeFile("sys/class/power_supply/BAT0/uevent", "POWER_SUPPLY_NAME=BAT0\nPOWER_SUPPLY_CAPACITY=80\n");
    EXPECT_TRUE(information(root.path()));
    // Each supply becomes one line: its folder's name, then the lines of its uevent file joined by
    // commas.
    EXPECT_TRUE(log.contains("theInformation: <systemProfile>AC: POWER_SUPPLY_NAME=AC, POWER_SUPPLY_ONLINE=1\n"
                             "BAT0: POWER_SUPPLY_NAME=BAT0, POWER_SUPPLY_CAPACITY=80\n</systemProfile>"));
}

TEST(MachineFacts, ATemporaryFolderIsNewEachTime)
{
    // Each call creates a folder that stays until the caller removes it. The first still exists
    // during the second call, so the names have to differ.
    const QString first = tmpDirectory();
    const QString second = tmpDirectory();
    EXPECT_TRUE(QFileInfo(first).isDir());
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith("Tessaphorine."));
    // rmdir removes only an empty folder, which is enough because nothing was written into either.
    QDir().rmdir(first);
    QDir().rmdir(second);
}
