// The calibration panel's gamma page offscreen: the guns a chromatic mode enables, the
// bit-stealing gun's reading count and do-calibration items, a typed gamma, the plot handed to the
// plot view, and its look at the panel's size and a small one.
#include "calibration/panel/CalibrationPanel.h"

#include "calibration/panel/GammaCalibrationTab_p.h"
#include "data/plot/DataGraphView.h"
#include "support/calibration/CalibrationManagerFixture.h"
#include "support/Pictures.h"
#include "support/UserEdits.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>

#include <cmath>

using namespace tp;
using test::calibrationRecord;
using test::daysAgo;

namespace {

// Builds a gun's set from eleven levels, 0 to 1 in steps of 0.1, each luminance being the level
// raised to gamma: with gamma 2.0 the level 0.5 gives 0.25. The luminances are relative; MinLum
// and MaxLum carry the measured range. The correction has luminances equal to its levels, so it
// reads as perfectly linear.
Dictionary measuredSet(double gamma)
{
    Array levels, luminances;
    for (int i = 0; i <= 10; ++i) {
        levels.append(i / 10.0);
        luminances.append(std::pow(i / 10.0, gamma));
    }
    return Dictionary{{"GunValues", levels}, {"LumValues", luminances}, {"MinLum", 0.5}, {"MaxLum", 80.0},
                      {"Date", daysAgo(3)},
                      {"Correction", Dictionary{{"GunValues", levels}, {"LumValues", levels}, {"Date", daysAgo(1)}}}};
}

class CalibrationGammaPageTest : public test::CalibrationManagerFixture {
protected:
    // Shows the panel over a single record "Lab" with the given gamma part, and turns to the gamma
    // page, index 2. The returned page belongs to the panel, so it lasts only as long as the
    // fixture's panel does.
    GammaCalibrationTab& pageOver(Dictionary gamma)
    {
        managerWith(Array{calibrationRecord("Lab", {{"GammaCalibration", gamma}})});
        panel = std::make_unique<CalibrationPanel>(*made);
        panel->show();
        // EXPECT rather than ASSERT, since an ASSERT can only return from a function without a
        // result.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        panel->updateCalibrationGUIWith(made->getCurrentCalibration());
        panel->getCalibrationTabView()->setCurrentIndex(2);
        return panel->gammaPageTab();
    }
    void activate(QComboBox* popup, const QString& title)
    {
        // A failed ASSERT leaves only this helper; the calling test carries on with the old
        // choice.
        ASSERT_TRUE(test::chooseItem(popup, title)) << title.toStdString();
    }
    QComboBox* chromaticMode() const { return panel->findChild<QComboBox*>(QStringLiteral("gammaChromaticMode")); }

    std::unique_ptr<CalibrationPanel> panel;
};

// The enabled flag belongs to the model's item, not to the combo box. The title has to be in the
// pop-up: findText gives -1 for an absent one, and there is then no item to ask.
bool itemEnabled(QComboBox* popup, const char* title)
{
    auto* items = qobject_cast<QStandardItemModel*>(popup->model());
    return items->item(popup->findText(QLatin1String(title)))->isEnabled();
}

}  // namespace

// All three guns are given measured and corrected sets, which is what lets the bit-stealing gun be
// chosen further down.
TEST_F(CalibrationGammaPageTest, ChromaticModesEnableTheirGunsAndMono108TakesItsReadingCount)
{
    GammaCalibrationTab& page = pageOver(Dictionary{{"ChromaticMode", "RGB"}, {"MeasurementType", "Readings"},
                                                     {"ReadingSets", Dictionary{{"R", measuredSet(2.2)}, {"G", measuredSet(2.0)},
                                                                                {"B", measuredSet(2.5)}}}});
    EXPECT_EQ(page.gunsGammaCal->currentText(), QStringLiteral("Red"));
    EXPECT_FALSE(itemEnabled(page.gunsGammaCal, "White"));
    activate(chromaticMode(), QStringLiteral("Achromatic"));
    // The mode change disables the gun that was current, so the choice has to move to one the new
    // mode allows.
    EXPECT_EQ(page.gunsGammaCal->currentText(), QStringLiteral("White"));
    EXPECT_FALSE(itemEnabled(page.gunsGammaCal, "Red"));

    activate(chromaticMode(), QStringLiteral("Mono 10.8 bits Bit-Stealing"));
    ASSERT_TRUE(itemEnabled(page.gunsGammaCal, "Mono 10.8"));
    activate(page.gunsGammaCal, QStringLiteral("Mono 10.8"));
    EXPECT_EQ(page.nbreadingsGammaCal->text(), QStringLiteral("1786"));
    // A negative index means the item is gone from the list, not merely disabled; going back to
    // Red must bring it back at index 1.
    EXPECT_LT(page.doGammaCal->findText(QStringLiteral("Gamma Measurement")), 0);
    activate(page.gunsGammaCal, QStringLiteral("Red"));
    EXPECT_EQ(page.nbreadingsGammaCal->text(), QStringLiteral("256"));
    EXPECT_EQ(page.doGammaCal->findText(QStringLiteral("Gamma Measurement")), 1);
    // The two ages come from measuredSet: the set is dated 3 days ago, its correction 1 day ago.
    EXPECT_EQ(page.lastGammacalibrationDate->text(), QStringLiteral("Last Calibration/Checking: 3/1 days ago"));
    test::keepPicture(*panel, QStringLiteral("gamma-page"));
    panel->resize(560, 420);
    test::keepPicture(*panel, QStringLiteral("gamma-page-small"));
}

// The data sets come in the order the test's name gives: points, curve, check, identity line.
// Index 2 is thus the check, whose legend approves the linear correction, and index 3 the identity
// line.
TEST_F(CalibrationGammaPageTest, ThePlotOfTheRedGunHasItsPointsCurveCheckAndIdentityLine)
{
    GammaCalibrationTab& page = pageOver(Dictionary{{"ChromaticMode", "RGB"}, {"MeasurementType", "Readings"},
                                                     {"ReadingSets", Dictionary{{"R", measuredSet(2.2)}}}});
    EXPECT_TRUE(page.gammaRCheck->isChecked());
    const Array sets = page.graphView->graph().dataSets();
    ASSERT_EQ(sets.count(), 4);
    EXPECT_EQ(sets.at(2).toDictionary().dictionaryValue("Legends").arrayValue("Text").at(0).toString(),
              QStringLiteral("Linearization Ok!"));
    EXPECT_EQ(sets.at(3).toDictionary().arrayValue("FitParams"), (Array{1.0}));
}

TEST_F(CalibrationGammaPageTest, ATypedGammaIsStoredAndANonsenseOneRefused)
{
    GammaCalibrationTab& page = pageOver(Dictionary{{"ChromaticMode", "RGB"}, {"MeasurementType", "Gamma"}});
    ASSERT_TRUE(page.gammaValue->isEnabled());
    page.gammaValue->setText(QStringLiteral("2.3"));
    // setText does not emit editingFinished, so the test emits it to stand for the end of typing.
    Q_EMIT page.gammaValue->editingFinished();
    // Reads the record afresh at each call, so the same lambda shows what is stored after the
    // accepted value and after the refused one.
    const auto red = [this] {
        return current().dictionaryValue("GammaCalibration").dictionaryValue("ReadingSets").dictionaryValue("R");
    };
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(red(), (Dictionary{{"GammaValue", 2.3}}));
    page.gammaValue->setText(QStringLiteral("-1"));
    Q_EMIT page.gammaValue->editingFinished();
    // Refusing means both that the field goes back to the stored value and that the record is left
    // as it was.
    EXPECT_EQ(page.gammaValue->text(), QStringLiteral("2.3"));
    EXPECT_EQ(red(), (Dictionary{{"GammaValue", 2.3}}));
}

// Unlocking must not simply enable everything: with the type "Readings" the gamma field was
// disabled before the lock and has to be so again after it, while the measuring controls come
// back.
TEST_F(CalibrationGammaPageTest, UnlockingGivesTheTypedGammaAndTheMeasurementsTheirOwnState)
{
    GammaCalibrationTab& page = pageOver(Dictionary{{"ChromaticMode", "RGB"}, {"MeasurementType", "Readings"}});
    ASSERT_FALSE(page.gammaValue->isEnabled());
    ASSERT_TRUE(page.doGammaCal->isEnabled());
    made->setLockStatus(true);
    EXPECT_FALSE(page.doGammaCal->isEnabled());
    EXPECT_FALSE(page.gunsGammaCal->isEnabled());
    made->setLockStatus(false);
    EXPECT_FALSE(page.gammaValue->isEnabled()) << "the measurement type types no gamma";
    EXPECT_FALSE(page.gammaValueStepper->isEnabled());
    EXPECT_TRUE(page.doGammaCal->isEnabled());
    EXPECT_TRUE(page.gunsGammaCal->isEnabled());
}

TEST_F(CalibrationGammaPageTest, ChoosingANameChecksTheBitStealingGunsOfItsRecord)
{
    // Two records are needed, so the panel is built here instead of through pageOver. The second
    // has the bit-stealing mode but no reading sets.
    managerWith(Array{calibrationRecord("Lab", {{"GammaCalibration", Dictionary{{"ChromaticMode", "RGB"}}}}),
                      calibrationRecord("Mono", {{"GammaCalibration",
                                                  Dictionary{{"ChromaticMode", "Mono 10.8 bits Bit-Stealing"},
                                                             {"MeasurementType", "Readings"}}}})});
    panel = std::make_unique<CalibrationPanel>(*made);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    GammaCalibrationTab& page = panel->gammaPageTab();
    activate(panel->findChild<QComboBox*>(QStringLiteral("calibrationPopUpMenu")), QStringLiteral("Mono"));
    ASSERT_EQ(made->getCalibrationName(), QStringLiteral("Mono"));
    EXPECT_EQ(chromaticMode()->currentText(), QStringLiteral("Mono 10.8 bits Bit-Stealing"));
    EXPECT_EQ(page.gunsGammaCal->currentText(), QStringLiteral("Red"));
    // The record's mode would allow this gun, but it depends on sets for red, green and blue, and
    // the chosen record has none. Green needs no such sets and stays enabled.
    EXPECT_FALSE(itemEnabled(page.gunsGammaCal, "Mono 10.8")) << "red, green and blue are not measured and checked";
    EXPECT_TRUE(itemEnabled(page.gunsGammaCal, "Green"));
}
