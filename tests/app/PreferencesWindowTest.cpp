// The preferences window on Qt's offscreen platform: its controls and the preferences' getters
// show the same thing at every moment.
#include "app/preferences/PreferenceKeys_p.h"
#include "app/preferences/PreferencesWindow_p.h"
#include "app/preferences/Preferences_p.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"
#include "support/TestEnvironment.h"
#include "support/UserEdits.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QPushButton>

#include <functional>

using namespace tp;

namespace {

class PreferencesWindowTest : public ::testing::Test {
protected:
    PreferencesWindowTest() { preferences.setDefaultPrefs(); }

    template <typename Widget> Widget* control(const char* key)
    {
        QWidget* widget = window.control(key);
        if (auto* direct = qobject_cast<Widget*>(widget))
            return direct;
        return widget ? widget->findChild<Widget*>() : nullptr;
    }

    tp::test::TemporaryHome home;
    UserDefaults prefs;
    Preferences preferences{prefs};
    PreferencesWindow window{preferences};
};

}  // namespace

TEST_F(PreferencesWindowTest, ShowsThePagesOfItsPreferences)
{
    QStringList pages;
    for (int i = 0; i < window.getPrefsTabView()->count(); ++i)
        pages << window.getPrefsTabView()->widget(i)->objectName();
    EXPECT_EQ(pages, (QStringList{"Admin", "Display", "Reports", "Timing", "Misc"}));
    EXPECT_EQ(window.getPrefsPanel(), &window);

    // The selected page is remembered for the next window.
    window.selectPage("Timing");
    EXPECT_EQ(window.selectedPageIdentifier(), "Timing");
    const PreferencesWindow next(preferences);
    EXPECT_EQ(next.selectedPageIdentifier(), "Timing");
}

// Walks the key table: a key whose row names a control of this window has its place in it; only the
// update choice has none (no update is checked from here).
TEST_F(PreferencesWindowTest, EveryKeyWithAControlOfTheWindowHasItsPlace)
{
    for (const PreferenceKey& row : preferenceKeys) {
        if (row.control == PreferenceControl::None || row.control == PreferenceControl::External)
            continue;
        const QString key = QLatin1String(row.key);
        const bool placed = window.control(key) || window.control(key + QStringLiteral("Slider"));
        EXPECT_EQ(placed, key != QLatin1String("checkUpdates")) << row.key;
    }
}

TEST_F(PreferencesWindowTest, ChangingAControlChangesItsGetterAtOnce)
{
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::function<bool()> changed;
    };
    const Case cases[] = {
        {"check box", [&] { QTest::mouseClick(control<QCheckBox>("VBLSyncing"), Qt::LeftButton); },
         [&] { return !preferences.getVBLSyncing(); }},
        {"registered check box", [&] { control<QCheckBox>("SuspendApps")->click(); },
         [&] { return preferences.isSuspendingApps() && prefs.objectForKey("SuspendApps").toBool(); }},
        {"text field",
         [&] {
             QLineEdit* field = control<QLineEdit>("DefaultFont");
             field->selectAll();
             QTest::keyClicks(field, "Courier 18");
         },
         [&] { return preferences.getDefaultFont() == "Courier 18"; }},
        {"pop-up", [&] { test::chooseItem(control<QComboBox>("Rendering"), "Red-Cyan Anaglyph"); },
         [&] { return preferences.getDefaultRendering() == "Red-Cyan Anaglyph"; }},
        {"slider", [&] { qobject_cast<QSlider*>(window.control("PrecisionFrameDurationSlider"))->setValue(200); },
         [&] { return qFuzzyCompare(preferences.getPrecisionFrameDuration(), 1.2f); }},
        {"matrix", [&] { control<QWidget>("createEventsReport")->findChildren<QRadioButton*>().at(2)->click(); },
         [&] { return preferences.getTheCreateEventsReport() == 1; }},
        {"number field", [&] { control<QDoubleSpinBox>("CheckVideoTiming")->setValue(4); },
         [&] { return preferences.getCheckVideoTimingSecs() == 4; }},
        {"calibration age", [&] { control<QDoubleSpinBox>("NbDaysCalibrationWarning")->setValue(12); },
         [&] { return preferences.getNbDaysCalibrationWarning() == 12; }},
        {"preview stepper", [&] { window.findChild<QSpinBox*>("PreviewSizeStepper")->setValue(2); },
         [&] { return preferences.getDefaultPreviewSize() == 256; }},
    };
    for (const Case& c : cases) {
        c.edit();
        EXPECT_TRUE(c.changed()) << c.what;
    }
}

TEST_F(PreferencesWindowTest, WhatThePreferencesChangeShowsInTheControls)
{
    preferences.setControlValue("keepLogFiles", false);
    EXPECT_FALSE(control<QCheckBox>("keepLogFiles")->isChecked());
    preferences.addSuspendAppsList(Array{Dictionary{{"App", "Mail"}}});
    EXPECT_EQ(control<QComboBox>("SuspendedAppsList")->itemText(0), "Mail");
    preferences.setControlValue("BackgroundColor", "1.000000;0.000000;0.000000;1.000000");
    EXPECT_EQ(window.control("BackgroundColor")->property("colourText").toString(), "1.000000;0.000000;0.000000;1.000000");

    // Choosing a monochrome default mode shows the achromatic colour space at once.
    test::chooseItem(control<QComboBox>("ColorSpace"), "RGB");
    test::chooseItem(control<QComboBox>("ChromaticMode"), "Mono Bits++");
    EXPECT_EQ(control<QComboBox>("ColorSpace")->currentText(), "Achromatic");

    // A reset followed by the defaults shows the defaults again; a title no item bears shows none.
    preferences.resetPrefs();
    prefs.setObject("Stereo 3D", "Rendering");
    preferences.setDefaultPrefs();
    EXPECT_TRUE(control<QCheckBox>("keepLogFiles")->isChecked());
    EXPECT_EQ(window.control("BackgroundColor")->property("colourText").toString(), "0.500000;0.500000;0.500000;1.000000");
    EXPECT_EQ(control<QComboBox>("Rendering")->currentIndex(), -1);
    EXPECT_EQ(preferences.getDefaultRendering(), "");
}

TEST_F(PreferencesWindowTest, TheGPUBoxShowsOnlyWithTheShadingLanguageSwitch)
{
    EXPECT_TRUE(control<QCheckBox>("doUseGPU")->isHidden());
    prefs.setObject(true, "GLSL");
    EXPECT_FALSE(control<QCheckBox>("doUseGPU")->isHidden());
}

TEST_F(PreferencesWindowTest, TheModalRunEndsWhenTheWindowCloses)
{
    bool ran = false;
    QTimer::singleShot(0, &window, [&] {
        ran = window.isVisible() && window.isModal();
        window.closePrefs();
    });
    window.setupPreferences();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(window.isVisible());

    QTimer::singleShot(0, &window, [&] { window.windowWillClose(&window); });
    window.setupPreferences();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(PreferencesWindowTest, TheDataFolderChooserIsASheetOfTheWindow)
{
    window.show();
    const QString chosen = home.file("sessions");
    QDir().mkpath(chosen);
    for (const bool accept : {false, true}) {
        window.selectDataFolder();
        auto* chooser = window.findChild<QFileDialog*>("DataFolderChooser");
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
        EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(chooser->labelText(QFileDialog::Accept), "Choose folder");
        chooser->selectFile(chosen);
        QDialog* sheet = chooser;  // ends the way its buttons end it
        if (accept) {
            sheet->accept();
        } else {
            sheet->reject();
            EXPECT_EQ(preferences.getSessionDataFolder(), paths::defaultDataFolder());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(preferences.getSessionDataFolder(), chosen);
    EXPECT_EQ(control<QLineEdit>("defaultdirectory")->text(), chosen);
}

TEST_F(PreferencesWindowTest, TheFontPanelStartsOnTheDefaultFontAndWritesItsChoice)
{
    window.chooseFont();
    auto* panel = window.findChild<QFontDialog*>("FontPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->currentFont().pointSize(), 36);
    // The stored "Times-Roman" is shown as the family the system draws for it.
    const QString drawn = preferences.drawnDefaultFontFamily();
    EXPECT_FALSE(drawn.isEmpty());
    EXPECT_EQ(panel->currentFont().family(), drawn);
    EXPECT_EQ(control<QLineEdit>("DefaultFont")->toolTip(), "Drawn in " + drawn);

    QFont chosen = panel->currentFont();
    chosen.setPointSize(48);
    panel->setCurrentFont(chosen);
    EXPECT_TRUE(preferences.getDefaultFont().endsWith(" 48"));
    EXPECT_EQ(control<QLineEdit>("DefaultFont")->text(), preferences.getDefaultFont());
}

TEST_F(PreferencesWindowTest, ReturnInAFieldStoresItsValueAndPressesNoButton)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        EXPECT_FALSE(button->isDefault()) << qPrintable(button->text());
    window.selectPage(QStringLiteral("Admin"));
    auto* days = control<QLineEdit>("NbDaysCalibrationWarning");
    ASSERT_NE(days, nullptr);
    days->setFocus();
    days->selectAll();
    QTest::keyClicks(days, QStringLiteral("45"));

    // A chooser that Return opened runs modally, or is left open: either way it is seen here.
    QString opened;
    QTimer watch;
    watch.setInterval(20);
    const auto closeModal = [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    };
    QObject::connect(&watch, &QTimer::timeout, closeModal);
    watch.start();
    QTest::keyClick(days, Qt::Key_Return);
    watch.stop();
    closeModal();
    EXPECT_TRUE(opened.isEmpty()) << qPrintable(opened);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(preferences.getNbDaysCalibrationWarning(), 45);
}
