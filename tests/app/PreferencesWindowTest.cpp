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
#include <QFormLayout>
#include <QLabel>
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
#include <iterator>
#include <vector>

using namespace tp;

namespace {

// Drives a real window, its preferences and their store together: a test edits one side, by a
// widget, by Preferences or by the store itself, then reads the other side without waiting for the
// event loop. Widgets are looked up by preference key, so a test needs no knowledge of the page
// layout. Each test gets its own home, store, preferences and window, so no edit carries over to
// the next test.
class PreferencesWindowTest : public ::testing::Test {
protected:
    // Runs after every member is built, so the defaults are set while the window already exists
    // and have to reach controls that are already there.
    PreferencesWindowTest() { preferences.setDefaultPrefs(); }

    // Finds the widget for a key as the wanted type, or null when the key has no widget or holds
    // no such type. Many callers use the result unchecked, so a wrong key or type crashes the test
    // instead of failing it.
    template <typename Widget> Widget* control(const char* key)
    {
        QWidget* widget = window.control(key);
        if (auto* direct = qobject_cast<Widget*>(widget))
            return direct;
        // A key may name a compound widget. "NbDaysCalibrationWarning" is asked for as a
        // QDoubleSpinBox in one test and as a QLineEdit, the editor inside it, in another.
        return widget ? widget->findChild<Widget*>() : nullptr;
    }

    // The order of these members matters: each is built before the one that uses it and destroyed
    // after it, so the temporary home is there first and goes last, and the window goes before its
    // preferences.
    tp::test::TemporaryHome home;
    UserDefaults prefs;
    Preferences preferences{prefs};
    PreferencesWindow window{preferences};
};

// The words a user reads beside a control of a page: its check box's title, or the label of the
// form's line that holds it.
QString labelOf(const QWidget& page, const QWidget* control)
{
    // A check box carries its own title, so the form is not searched for it.
    if (const auto* box = qobject_cast<const QCheckBox*>(control))
        return box->text();
    // Null when the page has another layout; the loop then does not run and the result is empty.
    const auto* form = qobject_cast<const QFormLayout*>(page.layout());
    for (int line = 0; form && line < form->rowCount(); ++line) {
        const QLayoutItem* field = form->itemAt(line, QFormLayout::FieldRole);
        const QLayoutItem* label = form->itemAt(line, QFormLayout::LabelRole);
        // The control may be the field itself or lie inside a container that is the field, hence
        // the ancestor check. Lines lacking a label or a field widget are passed over.
        if (field && label && field->widget() && (field->widget() == control || field->widget()->isAncestorOf(control)))
            if (const auto* text = qobject_cast<const QLabel*>(label->widget()))
                return text->text();
    }
    return {};
}

}  // namespace

TEST_F(PreferencesWindowTest, ShowsThePagesOfItsPreferences)
{
    QStringList pages;
    // Collects the object names in tab order, so the comparison below checks the order of the
    // pages as well as their presence.
    for (int i = 0; i < window.getPrefsTabView()->count(); ++i)
        pages << window.getPrefsTabView()->widget(i)->objectName();
    EXPECT_EQ(pages, (QStringList{"Admin", "Display", "Reports", "Timing", "Misc"}));
    EXPECT_EQ(window.getPrefsPanel(), &window);

    // The selected page is remembered for the next window.
    window.selectPage("Timing");
    EXPECT_EQ(window.selectedPageIdentifier(), "Timing");
    // Built while the first window is still open, so the selection must already be kept outside
    // that window, not written when it closes.
    const PreferencesWindow next(preferences);
    EXPECT_EQ(next.selectedPageIdentifier(), "Timing");
}

// Walks the key table: a row with a page has its control on that page, under its label; a row
// without one has no control in the window but the data folder, which the window shows as its
// readers take it, with its chooser.
TEST_F(PreferencesWindowTest, EveryRowWithAPageIsShownThereUnderItsLabel)
{
    for (const PreferenceKey& row : preferenceKeys) {
        SCOPED_TRACE(row.key);
        const QString key = QLatin1String(row.key);
        // A slider is found under its key with "Slider" added, so that name is tried first and the
        // plain key is the fallback.
        QWidget* shown = window.control(key + QStringLiteral("Slider"));
        if (!shown)
            shown = window.control(key);
        if (row.page == PreferencePage::None) {
            // Compares two truth values, so it fails both when the data folder's control is
            // missing and when another row without a page has one.
            EXPECT_EQ(shown != nullptr, KnownPreference("defaultdirectory").isKeyOf(row));
            continue;
        }
        ASSERT_NE(shown, nullptr);
        const QWidget* page = window.page(QLatin1String(pageIdentifier(row.page)));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isAncestorOf(shown));
        EXPECT_EQ(labelOf(*page, shown), QLatin1String(row.label));
    }
}

TEST_F(PreferencesWindowTest, ChangingAControlChangesItsGetterAtOnce)
{
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::function<bool()> changed;
    };
    // The edits run in order on one window and their effects stay. Widgets are looked up when a
    // case runs, not when the table is built. Some stored values differ from the widget's own:
    // slider position 200 reads back as 1.2, the third radio button as 1, and stepper value 2 as a
    // size of 256. The registered check box must also reach the store without a save.
    const Case cases[] = {
        {"check box", [&] { QTest::mouseClick(control<QCheckBox>("VBLSyncing"), Qt::LeftButton); },
         [&] { return !preferences.getVBLSyncing(); }},
        {"registered check box", [&] { control<QCheckBox>("SuspendApps")->click(); },
         [&] { return preferences.isSuspendingApps() && prefs.objectForKey("SuspendApps").toBool(); }},
        {"text field",
         [&] {
             QLineEdit* field = control<QLineEdit>("DefaultFont");
             // Selecting the old text first makes the typed keys replace it instead of adding to
             // it.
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
        // An expectation, not an assertion, so a failing case is named and the later ones still
        // run.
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
    // RGB was chosen just before, so Achromatic here can only come from the change of mode.
    test::chooseItem(control<QComboBox>("ChromaticMode"), "Mono Bits++");
    EXPECT_EQ(control<QComboBox>("ColorSpace")->currentText(), "Achromatic");

    // A reset followed by the defaults shows the defaults again; a title no item bears shows none.
    preferences.resetPrefs();
    // Written to the store after the reset and before the defaults, so setDefaultPrefs meets a
    // title that the pop-up lacks. The getter then gives an empty string, not the stored title.
    prefs.setObject("Stereo 3D", "Rendering");
    preferences.setDefaultPrefs();
    EXPECT_TRUE(control<QCheckBox>("keepLogFiles")->isChecked());
    EXPECT_EQ(window.control("BackgroundColor")->property("colourText").toString(), "0.500000;0.500000;0.500000;1.000000");
    EXPECT_EQ(control<QComboBox>("Rendering")->currentIndex(), -1);
    EXPECT_EQ(preferences.getDefaultRendering(), "");
}

TEST_F(PreferencesWindowTest, TheGPUBoxShowsOnlyWithTheShadingLanguageSwitch)
{
    // The window is not shown in this test, so isVisible would be false either way; isHidden tells
    // whether the box itself is hidden.
    EXPECT_TRUE(control<QCheckBox>("doUseGPU")->isHidden());
    // Goes straight to the store, past Preferences, and the box must still appear at once.
    prefs.setObject(true, "GLSL");
    EXPECT_FALSE(control<QCheckBox>("doUseGPU")->isHidden());
}

TEST_F(PreferencesWindowTest, TheModalRunEndsWhenTheWindowCloses)
{
    bool ran = false;
    // Queued before the call below, which blocks in its own event loop. The timer fires inside
    // that loop, sees the window modal and closes it; without the close, setupPreferences would
    // not return.
    QTimer::singleShot(0, &window, [&] {
        ran = window.isVisible() && window.isModal();
        window.closePrefs();
    });
    window.setupPreferences();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(window.isVisible());

    // A second run on the same window shows that it can be opened again, and that windowWillClose
    // ends the run as closePrefs does.
    QTimer::singleShot(0, &window, [&] { window.windowWillClose(&window); });
    window.setupPreferences();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(PreferencesWindowTest, TheDataFolderChooserIsASheetOfTheWindow)
{
    window.show();
    const QString chosen = home.file("sessions");
    // The folder must exist, since a file dialog in directory mode does not accept a missing one.
    QDir().mkpath(chosen);
    // Cancelling comes first, while the folder is still the default, so the check after reject can
    // tell that nothing was written.
    for (const bool accept : {false, true}) {
        window.selectDataFolder();
        auto* chooser = window.findChild<QFileDialog*>("DataFolderChooser");
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
        EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(chooser->labelText(QFileDialog::Accept), "Choose folder");
        chooser->selectFile(chosen);
        // QFileDialog makes accept protected; through the QDialog base it is public and still
        // reaches the override.
        QDialog* sheet = chooser;  // ends the way its buttons end it
        if (accept) {
            sheet->accept();
        } else {
            sheet->reject();
            EXPECT_EQ(preferences.getSessionDataFolder(), paths::defaultDataFolder());
        }
        // Deferred deletes wait for an event loop, which does not run here. Delivering them now
        // keeps the second round's findChild from returning the first chooser.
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
    // Without this, two empty family names would compare equal below and pass.
    EXPECT_FALSE(drawn.isEmpty());
    EXPECT_EQ(panel->currentFont().family(), drawn);
    EXPECT_EQ(control<QLineEdit>("DefaultFont")->toolTip(), "Drawn in " + drawn);

    QFont chosen = panel->currentFont();
    chosen.setPointSize(48);
    // Nothing accepts the panel: the preference must follow the panel's current font as it
    // changes. Only the size at the end is compared, because the family depends on the system's
    // fonts.
    panel->setCurrentFont(chosen);
    EXPECT_TRUE(preferences.getDefaultFont().endsWith(" 48"));
    EXPECT_EQ(control<QLineEdit>("DefaultFont")->text(), preferences.getDefaultFont());
}

TEST_F(PreferencesWindowTest, ReturnInAFieldStoresItsValueAndPressesNoButton)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Return in a dialog presses its default button, so no button may be one.
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        EXPECT_FALSE(button->isDefault()) << qPrintable(button->text());
    // A field on a hidden page cannot take the keyboard focus, so its page is brought up first.
    window.selectPage(QStringLiteral("Admin"));
    auto* days = control<QLineEdit>("NbDaysCalibrationWarning");
    ASSERT_NE(days, nullptr);
    days->setFocus();
    days->selectAll();
    QTest::keyClicks(days, QStringLiteral("45"));

    // A chooser that Return opened runs modally, or is left open: either way it is seen here.
    QString opened;
    // Fires during the key click only if something there runs an event loop, as a modal chooser
    // would. Closing that chooser lets keyClick return, so the test fails with the class name
    // instead of hanging.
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
    // Catches a chooser that was opened without a loop of its own and is still up after the key
    // click.
    closeModal();
    EXPECT_TRUE(opened.isEmpty()) << qPrintable(opened);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(preferences.getNbDaysCalibrationWarning(), 45);
}

// A preference of any kind of control is one row: planted in a copy of the key table, each shows on
// its page under its label with its items or range, its control edits it, and the save writes what
// the user chose in the row's stored form.
TEST(PreferencesWindowPlantedRowsTest, APreferenceOfAnyControlIsOneRow)
{
    using enum PreferenceControl;
    using PreferencePage::Admin, PreferencePage::Display, PreferencePage::Reports, PreferencePage::Timing,
        PreferencePage::Misc;
    using enum StoredForm;
    using D = PreferenceDefault;
    constexpr unsigned kept = Applied | Saved | Reset;
    // Later lines pick rows by position: planted[4] is the colour and planted[7] the list, so a
    // new row belongs at the end.
    static constexpr PreferenceKey planted[] = {
        {.key = "plantedCheckBox", .form = Flag, .byDefault = D::flag(false), .control = CheckBox, .handling = kept,
         .page = Misc, .label = "Planted check box"},
        {.key = "plantedField", .form = Text, .byDefault = D::text("first"), .control = TextField, .handling = kept,
         .page = Admin, .label = "Planted field"},
        {.key = "plantedNumber", .form = Number, .byDefault = D::number(3), .control = NumberField, .handling = kept,
         .page = Timing, .label = "Planted number", .maximum = 10, .decimals = 1},
        {.key = "plantedPopUp", .form = Text, .byDefault = D::text("One"), .control = PopUp, .handling = kept,
         .page = Display, .label = "Planted pop-up", .titles = "One|Two|Three"},
        {.key = "plantedColour", .form = ColourText, .byDefault = D::text(opaqueBlack), .control = ColourWell,
         .handling = Registered | Reset, .page = Reports, .label = "Planted colour"},
        {.key = "plantedSlider", .form = Number, .byDefault = D::number(0.5), .control = Slider, .handling = kept,
         .page = Timing, .label = "Planted slider", .maximum = 2, .steps = 200},
        {.key = "plantedMatrix", .form = WholeNumber, .byDefault = D::number(0), .control = Matrix, .handling = kept,
         .page = Reports, .label = "Planted matrix", .titles = "Never|Sometimes|Always"},
        {.key = "plantedList", .form = TextList, .byDefault = D::emptyList(), .control = ComboBox, .handling = kept,
         .page = Misc, .label = "Planted list"},
    };
    // Checks the planted rows at compile time, before any window is built from them.
    static_assert(everyShownRowIsWhole(planted));

    tp::test::TemporaryHome home;
    // The planted rows are added to a copy behind the real ones, so the window has to show both
    // together.
    std::vector<PreferenceKey> table(preferenceKeys.begin(), preferenceKeys.end());
    table.insert(table.end(), std::begin(planted), std::end(planted));
    UserDefaults prefs;
    Preferences preferences(prefs, table);
    preferences.setDefaultPrefs();
    PreferencesWindow window(preferences);
    const auto shown = [&](const char* key) {
        QWidget* slider = window.control(QLatin1String(key) + QStringLiteral("Slider"));
        return slider ? slider : window.control(QLatin1String(key));
    };
    for (const PreferenceKey& row : planted) {
        SCOPED_TRACE(row.key);
        QWidget* control = shown(row.key);
        ASSERT_NE(control, nullptr);
        const QWidget* page = window.page(QLatin1String(pageIdentifier(row.page)));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isAncestorOf(control));
        EXPECT_EQ(labelOf(*page, control), QLatin1String(row.label));
    }

    auto* popUp = qobject_cast<QComboBox*>(shown("plantedPopUp"));
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->currentText(), "One");
    test::chooseItem(popUp, "Three");
    qobject_cast<QCheckBox*>(shown("plantedCheckBox"))->click();
    QLineEdit* field = qobject_cast<QLineEdit*>(shown("plantedField"));
    field->selectAll();
    QTest::keyClicks(field, "second");
    // The spin box may sit inside the key's widget or be that widget, so both are tried.
    auto* number = shown("plantedNumber")->findChild<QDoubleSpinBox*>();
    if (!number)
        number = qobject_cast<QDoubleSpinBox*>(shown("plantedNumber"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->maximum(), 10.0);
    EXPECT_EQ(number->decimals(), 1);
    number->setValue(7.5);
    auto* slider = qobject_cast<QSlider*>(shown("plantedSlider"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 50) << "0.5 of 2 over 200 steps";
    // Position 150 of 200 steps over a maximum of 2 is 1.5, the value expected in the store below.
    slider->setValue(150);
    const QList<QRadioButton*> choices = shown("plantedMatrix")->findChildren<QRadioButton*>();
    ASSERT_EQ(choices.size(), 3);
    EXPECT_TRUE(choices.at(0)->isChecked());
    choices.at(2)->click();
    // The colour and the list are set through Preferences by their rows, so these two check the
    // way from value to control.
    preferences.setControlValue(planted[4], "1.000000;0.000000;0.000000;1.000000");
    EXPECT_EQ(shown("plantedColour")->property("colourText").toString(), "1.000000;0.000000;0.000000;1.000000");
    preferences.setControlValue(planted[7], Array{"Mail"});
    EXPECT_EQ(qobject_cast<QComboBox*>(shown("plantedList"))->itemText(0), "Mail");

    // Needed before the store is read, since the rows marked as kept are written by the save. The
    // colour row lacks Saved, yet its value is expected in the store as well.
    preferences.savePrefs();
    const std::pair<const char*, Value> saved[] = {
        {"plantedCheckBox", true},    {"plantedField", "second"},
        {"plantedNumber", 7.5},       {"plantedPopUp", "Three"},
        {"plantedColour", "1.000000;0.000000;0.000000;1.000000"},
        {"plantedSlider", 1.5},       {"plantedMatrix", 2},
        {"plantedList", Array{"Mail"}},
    };
    for (const auto& [key, value] : saved) {
        // The type is checked on its own, so a number kept as text, say, is reported as a wrong
        // stored form.
        EXPECT_EQ(prefs.objectForKey(QLatin1String(key)).type(), value.type()) << key;
        EXPECT_EQ(prefs.objectForKey(QLatin1String(key)), value) << key;
    }
}
