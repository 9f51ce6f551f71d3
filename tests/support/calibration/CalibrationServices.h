#pragma once
// What the calibration manager reads of the application, set by the test and registered while
// alive: the expiry threshold, the chosen display and mode, the display's size, the preference
// lock, the Bits# switch and the user defaults.

#include "support/PreferenceValues.h"

#include <QSizeF>

#include <deque>

namespace tp::test {

class CalibrationServices : public PreferenceValues {
public:
    int nbDays = 30;
    int display = 0;
    QString resolution = QStringLiteral("1024 x 768  32 bits  75 Hz");
    QSizeF sizeMM{400.0, 300.0};
    bool passwordSet = false;
    bool bitsSharp = false;
    std::deque<bool> unlockAnswers;  // an empty queue refuses
    int unlockChecks = 0;

    int getNbDaysCalibrationWarning() const override { return nbDays; }
    int selectedDisplayIndex() const override { return display; }
    QString selectedResolution() const override { return resolution; }
    QSizeF displaySizeMMforDisplayIndex(int) const override { return sizeMM; }
    bool isPasswordSet() const override { return passwordSet; }
    bool isBitsSharpEnabled() const override { return bitsSharp; }
    bool checkUnlockAuthorization() override
    {
        ++unlockChecks;
        if (unlockAnswers.empty())
            return false;
        const bool passed = unlockAnswers.front();
        unlockAnswers.pop_front();
        return passed;
    }
};

}  // namespace tp::test
