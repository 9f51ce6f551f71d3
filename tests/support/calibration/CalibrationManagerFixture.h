#pragma once
// A calibration manager over a display server in memory (a CRT at index 0, a flat panel at
// index 1) in a temporary home, its list file written by the test, with scripted dialogs and
// application services; the preferences choose display 0 at 1024 x 768, 75 Hz.

#include "calibration/manager/CalibrationController.h"
#include "model/values/PropertyListIO.h"
#include "presentation/display/DirectDisplay.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "support/calibration/CalibrationServices.h"
#include "support/presentation/FakeDisplayBackend.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <memory>

namespace tp::test {

inline const QString kCalibrationResolution = QStringLiteral("1024 x 768  32 bits  75 Hz");

// A minute past the whole days, so the age is exactly `days` however long the test takes.
inline QDateTime daysAgo(int days)
{
    return QDateTime::currentDateTimeUtc().addSecs(-(qint64(days) * 86400 + 60));
}

inline Dictionary calibrationRecord(const QString& name, Dictionary parts = {})
{
    Dictionary made{{"Name", name}, {"DisplayIndex", 0}, {"Resolution", kCalibrationResolution}};
    made.addEntries(parts);
    return made;
}

class CalibrationManagerFixture : public ::testing::Test {
protected:
    CalibrationManagerFixture() : displays(std::make_unique<FakeDisplayBackend>(server)) {}

    // A manager over a list of these records, following the preferences' display and mode.
    CalibrationController& managerWith(const Array& records)
    {
        EXPECT_TRUE(plist::writeFile(home.file("DefaultCalibrations.ctspx"), records));
        made = std::make_unique<CalibrationController>(displays, home.file("DefaultCalibrations.ctspx"));
        made->syncWithDisplayResolution(false);
        return *made;
    }
    Dictionary current() const { return *made->getCurrentCalibration(); }

    TemporaryHome home;
    CalibrationServices services;
    ScriptedDialogs dialogs;
    std::shared_ptr<FakeServer> server = twoDisplays();
    DirectDisplay displays;
    std::unique_ptr<CalibrationController> made;
};

}  // namespace tp::test
