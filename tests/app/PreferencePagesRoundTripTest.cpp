// The display, response and sound preferences chosen in the real application, kept through a quit
// and a new start, and brought back to their defaults by a reset.
#include "app/common/AppVersion.h"
#include "app/devices/ResponsePage_p.h"
#include "app/display/DisplayPane_p.h"
#include "app/display/DisplayPreferences_p.h"
#include "app/preferences/PreferenceKeys_p.h"
#include "app/preferences/Preferences_p.h"
#include "app/preferences/PreferencesWindow_p.h"
#include "app/shell/App.h"
#include "app/sound/SoundPage_p.h"
#include "app/sound/SoundPreferences_p.h"
#include "model/settings/UserDefaults.h"
#include "model/services/AppServices.h"
#include "presentation/input/InputDeviceTable.h"
#include "support/app/ApplicationRun.h"
#include "support/Pictures.h"
#include "support/TestEnvironment.h"
#include "support/app/StoredPreferenceSamples.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace tp;
using Field = DisplayPreferences::Field;

namespace {

// What the program keeps of the preferences: what it writes at quit (every key but the page shown
// last) and the display geometry in force, to the last bit, with what the geometry fields show.
struct Kept {
    Dictionary defaults;
    QSizeF screen;
    float distance = 0.0f;
    QStringList fieldTexts;
};

Kept keptBy(App& app)
{
    app.preferences().savePrefs();
    const UserDefaults& stored = app.preferences().userDefaults();
    Kept kept;
    for (const QString& key : stored.keys())
        if (key != QLatin1String("PreferencesTab"))
            kept.defaults.setValue(key, stored.objectForKey(key));
    const DisplayPreferences& display = app.displayPreferences();
    kept.screen = display.screenSize();
    kept.distance = display.viewingDistance();
    for (Field field : {Field::Width, Field::Height, Field::ViewingDistance, Field::WidthFOV, Field::HeightFOV,
                        Field::Nyquist})
        kept.fieldTexts << display.fieldText(field);
    return kept;
}

// What changed between two keepings, said in words; empty when nothing did.
QStringList changes(const Kept& before, const Kept& after)
{
    QStringList changed;
    QStringList keys = before.defaults.keys() + after.defaults.keys();
    keys.removeDuplicates();
    for (const QString& key : keys)
        if (!(before.defaults.value(key) == after.defaults.value(key)))
            changed << QStringLiteral("%1 %2 became %3")
                           .arg(key, describe(before.defaults.value(key)), describe(after.defaults.value(key)));
    if (before.screen != after.screen)
        changed << QStringLiteral("screen %1 x %2 mm became %3 x %4 mm")
                       .arg(before.screen.width(), 0, 'g', 10)
                       .arg(before.screen.height(), 0, 'g', 10)
                       .arg(after.screen.width(), 0, 'g', 10)
                       .arg(after.screen.height(), 0, 'g', 10);
    if (before.distance != after.distance)
        changed << QStringLiteral("distance %1 mm became %2 mm").arg(before.distance).arg(after.distance);
    if (before.fieldTexts != after.fieldTexts)
        changed << QStringLiteral("fields %1 became %2")
                       .arg(before.fieldTexts.join(u' '), after.fieldTexts.join(u' '));
    return changed;
}

// Shows the page that holds the control, through every tab view above it.
void showPageOf(QWidget* control)
{
    for (QWidget* page = control; page && page->parentWidget(); page = page->parentWidget())
        if (qobject_cast<QStackedWidget*>(page->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()))
                tabs->setCurrentWidget(page);
}

}  // namespace

TEST(PreferencePagesRoundTripTest, ChoicesSurviveAQuitAndAResetBringsTheDefaults)
{
    test::TemporaryHome home;
    // The workstation's sound goes to ALSA's null device.
    home.writeFile(".asoundrc", "pcm.!default {\n  type null\n}\n");
    test::completeFirstStart();

    QString chosenDisplay;
    QString chosenResolution;
    int deviceCount = 0;
    const int first = test::runApplication([&](App& app) {
        PreferencesWindow& window = app.preferencesWindow();
        window.show();
        auto* pane = window.findChild<DisplayPane*>();
        ASSERT_NE(pane, nullptr);
        QComboBox* displays = pane->displayComboBox();
        displays->setFocus();
        QTest::keyClick(displays, Qt::Key_Home);
        chosenDisplay = displays->currentText();
        EXPECT_EQ(chosenDisplay, app.displayPreferences().displayItems().value(0));
        QComboBox* resolutions = pane->resolutionComboBox();
        resolutions->setFocus();
        QTest::keyClick(resolutions, Qt::Key_End);
        chosenResolution = app.displayPreferences().selectedResolution();
        EXPECT_EQ(chosenResolution, resolutions->currentText());

        QLineEdit* distance = pane->field(int(Field::ViewingDistance));
        distance->setFocus();
        distance->selectAll();
        QTest::keyClicks(distance, "750");
        QTest::keyClick(distance, Qt::Key_Return);
        EXPECT_EQ(app.displayPreferences().viewingDistance(), 750.0f);

        // A page step is a hundredth of the slider.
        auto* sound = window.findChild<SoundPage*>();
        ASSERT_NE(sound, nullptr);
        QTest::keyClick(sound->maxOutputVolume(), Qt::Key_Home);
        for (int i = 0; i < 25; ++i)
            QTest::keyClick(sound->maxOutputVolume(), Qt::Key_PageUp);
        QTest::keyClick(sound->maxInputVolume(), Qt::Key_End);
        for (int i = 0; i < 25; ++i)
            QTest::keyClick(sound->maxInputVolume(), Qt::Key_PageDown);
        EXPECT_NEAR(app.soundPreferences().maxOutputVolume(), 0.25f, 1e-3f);
        EXPECT_NEAR(app.soundPreferences().maxInputVolume(), 0.75f, 1e-3f);

        // The X server's core keyboard and pointer: a new account's keyboard comes up as the default;
        // the space bar on its box clears and sets it again, and disables the pointer on its own.
        auto* response = window.findChild<ResponsePage*>();
        ASSERT_NE(response, nullptr);
        QTableWidget* inputs = response->inputDevicesTableView();
        deviceCount = inputs->rowCount();
        ASSERT_GE(deviceCount, 2);
        ASSERT_EQ(inputs->item(0, 1)->text(), "Keyboard");
        ASSERT_EQ(inputs->item(1, 1)->text(), "Mouse");
        window.selectPage(QStringLiteral("Response"));
        inputs->setFocus();
        EXPECT_TRUE(inputDeviceTable().entries().at(0).toDictionary().boolValue("DeviceDefault"));
        inputs->setCurrentCell(0, 4);
        QTest::keyClick(inputs, Qt::Key_Space);
        EXPECT_FALSE(inputDeviceTable().entries().at(0).toDictionary().boolValue("DeviceDefault"));
        QTest::keyClick(inputs, Qt::Key_Space);
        inputs->setCurrentCell(1, 3);
        QTest::keyClick(inputs, Qt::Key_Space);
        const Array& entries = inputDeviceTable().entries();
        EXPECT_TRUE(entries.at(0).toDictionary().boolValue("DeviceDefault"));
        EXPECT_FALSE(entries.at(1).toDictionary().boolValue("DeviceEnabled"));
        window.reject();
        app.terminate();
    });
    ASSERT_EQ(first, 0);
    {
        const UserDefaults saved;
        EXPECT_EQ(saved.objectForKey("Display").toString(), chosenDisplay);
        EXPECT_EQ(saved.objectForKey("Resolution").toString(), chosenResolution);
        EXPECT_EQ(saved.objectForKey("ViewingDistance").toDouble(), 750.0);
        EXPECT_NEAR(saved.objectForKey("MaxOutputVolume").toDouble(), 0.25, 1e-6);
        EXPECT_NEAR(saved.objectForKey("MaxInputVolume").toDouble(), 0.75, 1e-6);
        EXPECT_EQ(saved.objectForKey("inputDevices").toArray().count(), deviceCount);
    }

    const int second = test::runApplication([&](App& app) {
        DisplayPreferences& display = app.displayPreferences();
        EXPECT_EQ(display.selectedResolution(), chosenResolution);
        EXPECT_EQ(display.viewingDistance(), 750.0f);
        EXPECT_EQ(display.fieldText(Field::ViewingDistance), "750");
        EXPECT_EQ(app.preferencesWindow().findChild<DisplayPane*>()->resolutionComboBox()->currentText(),
                  chosenResolution);
        EXPECT_NEAR(app.soundPreferences().maxOutputVolume(), 0.25f, 1e-3f);
        EXPECT_NEAR(app.soundPreferences().maxInputVolume(), 0.75f, 1e-3f);
        const Array& entries = inputDeviceTable().entries();
        ASSERT_EQ(entries.count(), deviceCount);
        EXPECT_TRUE(entries.at(0).toDictionary().boolValue("DeviceDefault"));
        EXPECT_TRUE(entries.at(0).toDictionary().boolValue("DeviceEnabled"));
        EXPECT_FALSE(entries.at(1).toDictionary().boolValue("DeviceEnabled"));
        auto* response = app.preferencesWindow().findChild<ResponsePage*>();
        EXPECT_EQ(response->inputDevicesTableView()->item(1, 3)->checkState(), Qt::Unchecked);
        EXPECT_EQ(app.preferencesWindow().findChild<DisplayPane*>()->displayComboBox()->currentText(), chosenDisplay);
        EXPECT_GT(appServices().displayHZ(), 0);

        app.preferences().resetPrefs();
        app.preferences().setDefaultPrefs();
        EXPECT_EQ(display.viewingDistance(), 600.0f);
        EXPECT_EQ(display.displaySelection(), 0);
        EXPECT_EQ(display.resolutionSelection(), 0);
        EXPECT_FLOAT_EQ(app.soundPreferences().maxOutputVolume(), 1.0f);
        app.terminate();
    });
    EXPECT_EQ(second, 0);
}

// Every key that the preferences window shows and saves, stored with a value other than its default,
// is shown by a real start and written back by its quit.
TEST(PreferencePagesRoundTripTest, EveryStoredKeyOfTheWindowSurvivesAStartAndAQuit)
{
    test::TemporaryHome home;
    home.writeFile(".asoundrc", "pcm.!default {\n  type null\n}\n");
    test::completeFirstStart();
    Dictionary stored;
    {
        UserDefaults prefs;
        const Preferences samples(prefs);
        stored = test::nonDefaultSavedValues(samples, preferenceKeys, [](const PreferenceKey& row) {
            return row.control != PreferenceControl::External;
        });
        stored.forEach([&](const QString& key, const Value& value) { prefs.setObject(value, key); });
        ASSERT_TRUE(prefs.synchronize());
    }
    ASSERT_GT(stored.count(), 10);
    const int status = test::runApplication([&](App& app) {
        stored.forEach([&](const QString& key, const Value& value) {
            const PreferenceKey* row = findPreferenceKey(key);
            ASSERT_NE(row, nullptr) << "no row has the key " << key.toStdString();
            EXPECT_EQ(toStoredForm(*row, app.preferences().controlValue(*row)), value) << key.toStdString();
        });
        app.terminate();
    });
    ASSERT_EQ(status, 0);
    const UserDefaults saved;
    stored.forEach([&](const QString& key, const Value& value) {
        EXPECT_EQ(saved.objectForKey(key), value) << key.toStdString();
    });
}

// Every page of the real preferences window at its own size and at its smallest, drawn for a look
// by eye: no label is cut below the size its text needs.
TEST(PreferencePagesRoundTripTest, ThePagesShowEveryLabelWhole)
{
    test::TemporaryHome home;
    home.writeFile(".asoundrc", "pcm.!default {\n  type null\n}\n");
    test::completeFirstStart();
    const int status = test::runApplication([&](App& app) {
        PreferencesWindow& window = app.preferencesWindow();
        window.show();
        const QSize natural = window.size();
        for (const QSize size : {natural, window.minimumSizeHint()}) {
            window.resize(size);
            for (int tab = 0; tab < window.getPrefsTabView()->count(); ++tab) {
                const QString identifier = window.getPrefsTabView()->widget(tab)->objectName();
                window.selectPage(identifier);
                QWidget* page = window.page(identifier);
                ASSERT_NE(page, nullptr) << identifier.toStdString();
                // Each tab of a page's own tab view is looked at in turn.
                const QList<QTabWidget*> inner = page->findChildren<QTabWidget*>();
                const int views = inner.isEmpty() ? 1 : int(inner.first()->count());
                for (int view = 0; view < views; ++view) {
                    if (!inner.isEmpty())
                        inner.first()->setCurrentIndex(view);
                    const QString name = QStringLiteral("Preferences-%1%2").arg(
                        identifier, inner.isEmpty() ? QString() : QString::number(view));
                    test::keepPicture(*page, test::sizedName(name, size));
                    for (const QLabel* label : page->findChildren<QLabel*>()) {
                        if (!label->isVisibleTo(page) || label->text().isEmpty() || label->wordWrap())
                            continue;
                        EXPECT_GE(label->width(), label->minimumSizeHint().width())
                            << identifier.toStdString() << " at " << size.width() << "x" << size.height() << ": "
                            << label->text().toStdString();
                    }
                }
            }
        }
        window.reject();
        app.terminate();
    });
    EXPECT_EQ(status, 0);
}

// Return in a field of the preferences, and the focus leaving it, keep every value the program keeps:
// a field not edited changes nothing, though it shows its value rounded. The viewing distance is 5 m,
// at which the fields of view, shown to a hundredth of a degree, hold the distance to a few mm only;
// and the virtual screen's pixels are not square (488 x 274 mm for 1920 x 1080), so that a height
// worked out from the width's pixel would differ from the one in force. A distance typed and
// confirmed then changes the angles, never the screen's size.
TEST(PreferencePagesRoundTripTest, ReturnInAFieldLeavesEveryKeptValueAsItWas)
{
    test::TemporaryHome home;
    home.writeFile(".asoundrc", "pcm.!default {\n  type null\n}\n");
    test::completeFirstStart();
    {
        UserDefaults prefs;
        prefs.setObject(5000.0, QStringLiteral("ViewingDistance"));
        prefs.synchronize();
    }
    int confirmed = 0;
    const int status = test::runApplication([&](App& app) {
        PreferencesWindow& window = app.preferencesWindow();
        window.show();
        QApplication::setActiveWindow(&window);
        const Kept before = keptBy(app);
        ASSERT_EQ(before.distance, 5000.0f);

        QList<QWidget*> fields;
        for (QLineEdit* edit : window.findChildren<QLineEdit*>())
            if (!qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) && !edit->isReadOnly())
                fields << edit;
        for (QAbstractSpinBox* box : window.findChildren<QAbstractSpinBox*>())
            fields << box;
        for (QWidget* field : std::as_const(fields)) {
            showPageOf(field);
            if (!field->isVisible() || !field->isEnabled())
                continue;
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
            field->clearFocus();
            QCoreApplication::processEvents();
            ++confirmed;
            const QStringList changed = changes(before, keptBy(app));
            EXPECT_TRUE(changed.isEmpty()) << "Return in " << field->metaObject()->className() << " "
                                           << field->objectName().toStdString() << ": "
                                           << changed.join(QStringLiteral("; ")).toStdString();
        }

        auto* pane = window.findChild<DisplayPane*>();
        ASSERT_NE(pane, nullptr);
        QLineEdit* distance = pane->field(int(Field::ViewingDistance));
        showPageOf(distance);
        distance->setFocus();
        distance->selectAll();
        QTest::keyClicks(distance, "750");
        QTest::keyClick(distance, Qt::Key_Return);
        const DisplayPreferences& display = app.displayPreferences();
        EXPECT_EQ(display.viewingDistance(), 750.0f);
        EXPECT_EQ(display.screenSize(), before.screen);
        EXPECT_EQ(display.fieldText(Field::Width), before.fieldTexts.at(0));
        EXPECT_EQ(display.fieldText(Field::Height), before.fieldTexts.at(1));
        EXPECT_NE(display.fieldText(Field::WidthFOV), before.fieldTexts.at(3));
        window.reject();
        app.terminate();
    });
    EXPECT_EQ(status, 0);
    // The display page's six fields and the number fields of the other pages at least.
    EXPECT_GE(confirmed, 9);
}
