/*
 * Keeps the program's preferences by walking a table of rows whose flags and control kind decide
 * how a value is read, checked, shown and written. Registered rows are edited straight in the user
 * defaults; the others are held in shown, which showStored fills and savePrefs writes back. An
 * edit enters through setControlValue, which takes the one path or the other and ends in
 * controlsChanged. The batch flag silences that signal while many rows are handled, so that one
 * refresh follows. The end of a run also passes here, to drop the input that piled up meanwhile.
 */
#include "app/preferences/Preferences_p.h"

#include "app/preferences/PreferenceKeys_p.h"
#include "app/preferences/PreferenceLock_p.h"
#include "devices/tables/DeviceTables.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/PreferenceNames.h"
#include "model/settings/UserDefaults.h"
#include "presentation/text/PlatformFont.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>

namespace tp {

namespace {

constexpr int previewSizeStep = 128;

// Choosing one of these as the default chromatic mode makes the default colour space achromatic.
constexpr const char* monochromeModes[] = {"Achromatic", "Mono Bits++", "Mono Bits#",
                                           "Mono 9.6 bits Bit-Stealing", "Mono 10.8 bits Bit-Stealing"};

// Paint and timer events are not named here, so windows go on drawing while the filter is
// installed.
bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return true;
    default:
        return false;
    }
}

// Swallows input while installed. Each event is counted once, where the window system hands it to
// a window; a key's shortcut check is answered as taken so that no shortcut fires either.
class InputSwallower : public QObject {
public:
    unsigned count = 0;

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (!isInputEvent(event->type()))
            return false;
        // isWindowType() is true for a QWindow and false for widgets, so an event sent on to a
        // widget is swallowed without being counted again.
        if (receiver->isWindowType())
            ++count;
        return true;
    }
};

}  // namespace

Preferences::Preferences(UserDefaults& prefs, QObject* parent) : Preferences(prefs, preferenceKeys, parent) {}

Preferences::Preferences(UserDefaults& prefs, std::span<const PreferenceKey> table, QObject* parent)
    : QObject(parent), prefs(prefs), keys(table)
{
    // The item lists have to be there before showStored runs: setShown looks up titles and indexes
    // in them, and against an empty list would show each pop-up and matrix as unselected.
    for (const PreferenceKey& row : keys)
        if (row.titles || row.itemsFrom)
            itemLists.insert(QLatin1String(row.key), itemsOf(row, prefs));
    // A save before the defaults are applied writes back what is stored, never a default over it.
    for (const PreferenceKey& row : keys)
        if (row.has(Applied))
            showStored(row);
    // A change that the user defaults report reaches the controls this way, which is why
    // setControlValue does not notify for registered rows.
    connect(&prefs, &UserDefaults::valueChanged, &lambdaScope, [this] { notify(); });
}

// ---- Applying, saving, resetting ----

void Preferences::setDefaultPrefs()
{
    // Each write to the user defaults below may come back through valueChanged to notify(); the
    // flag holds these back until one call at the end.
    batch = true;
    // The panes of external keys (display, sound, input devices) take theirs when told below; the
    // device tables take the stored lists here.
    for (const PreferenceKey& row : keys) {
        if (row.has(Registered))
            registerDefault(row);
        if (!row.has(Applied))
            continue;
        showStored(row);
        const QString key = QLatin1String(row.key);
        if (KnownPreference("createEventsReport").isKeyOf(row))
            setTheCreateEventsReport(shown.value(key).toInt());
        if (DeviceTable* table = deviceTableFor(key))
            table->setDevicesList(prefs.objectForKey(key).toArray());
    }
    // setUpControls derives the switch and the field from the stored record, so the lock's
    // readStoredPassword has to have run before.
    if (lock)
        lock->setUpControls();
    prefs.synchronize();
    batch = false;
    notify();
    Q_EMIT defaultsApplied();
}

void Preferences::savePrefs()
{
    batch = true;
    for (const PreferenceKey& row : keys) {
        if (!row.has(Saved))
            continue;
        const DeviceTable* table = deviceTableFor(QLatin1String(row.key));
        // A row without a shown value, such as an External one whose value was null, is left out
        // so that no null is written over the store.
        if (!table && !shown.contains(QLatin1String(row.key)))
            continue;
        const Value value = table ? Value(table->getDevicesList()) : shownValue(row);
        // A pop-up with nothing selected has no title to store; the stored one (a mode this
        // session does not offer) stays for a session that offers it again.
        if (row.control == PreferenceControl::PopUp && value.toString().isEmpty())
            continue;
        prefs.setObject(toStoredForm(row, value), QLatin1String(row.key));
    }
    batch = false;
    notify();
}

// Clears the store only. Registered rows removed here read as their defaults from then on, while
// the values in shown stay until they are loaded or set again.
void Preferences::resetPrefs()
{
    batch = true;
    for (const PreferenceKey& row : keys)
        if (row.has(Reset))
            prefs.removeObjectForKey(QLatin1String(row.key));
    prefs.synchronize();
    batch = false;
    notify();
}

void Preferences::registerDefault(const PreferenceKey& row)
{
    const QString key = QLatin1String(row.key);
    const Value stored = prefs.objectForKey(key);
    // A stored value stays as it is, except in a colour row that holds something other than text:
    // getRGBAfromString needs a text, so the default replaces it after a warning.
    if (!stored.isNull() && (row.form != StoredForm::ColourText || stored.isString()))
        return;
    if (!stored.isNull())
        logWarning(QStringLiteral("setDefaultPrefs"),
                   QStringLiteral("the colour stored under %1 is not a colour text; the default applies").arg(key));
    prefs.setObject(defaultValue(row), key);
}

void Preferences::showStored(const PreferenceKey& row)
{
    const QString key = QLatin1String(row.key);
    Value stored = prefs.objectForKey(key);
    if (row.readStored && !stored.isNull())
        stored = row.readStored(stored);
    setShown(row, stored.isNull() ? defaultValue(row) : stored);
}

// A null answer means an ordinary row: either no tables were given or the key is none of the three
// device lists.
DeviceTable* Preferences::deviceTableFor(const QString& key) const
{
    if (!deviceTables)
        return nullptr;
    if (key == QLatin1String(preference::serialDevices))
        return &deviceTables->serial();
    if (key == QLatin1String(preference::usbDevices))
        return &deviceTables->usb();
    if (key == QLatin1String(preference::networkDevices))
        return &deviceTables->network();
    return nullptr;
}

// ---- Controls ----

void Preferences::setShown(const PreferenceKey& row, const Value& value)
{
    const QString key = QLatin1String(row.key);
    switch (row.control) {
    case PreferenceControl::CheckBox: shown.setValue(key, value.toBool()); break;
    case PreferenceControl::TextField:
    case PreferenceControl::NumberField: shown.setValue(key, value.toString()); break;
    case PreferenceControl::PopUp: {
        const QString title = value.toString();
        // A title the list does not offer becomes empty, which savePrefs takes as a sign to leave
        // the stored title alone.
        shown.setValue(key, itemLists.value(key).contains(title) ? title : QString());
        break;
    }
    case PreferenceControl::Slider: shown.setValue(key, std::clamp(value.toDouble(), row.minimum, row.maximum)); break;
    case PreferenceControl::Matrix: {
        const int selected = value.toInt();
        // With three items, 0 to 2 are kept and 3 or -2 become -1, which selects nothing.
        shown.setValue(key, selected >= 0 && selected < itemLists.value(key).size() ? selected : -1);
        break;
    }
    case PreferenceControl::ComboBox: shown.setValue(key, toStoredForm(row, value)); break;
    case PreferenceControl::External:
        if (value.isNull())
            shown.remove(key);
        else
            shown.setValue(key, value.deepMutableCopy());
        break;
    // Nothing is held in shown for a colour well, so its row has to be Registered for controlValue
    // to find a colour.
    case PreferenceControl::ColourWell:
    case PreferenceControl::None: break;
    }
}

// Makes the same test as registerDefault, so a reader gets the default even before it has been
// written, or after resetPrefs removed it.
Value Preferences::registeredValue(KnownPreference preference) const
{
    const PreferenceKey& row = preference.row();
    const Value stored = prefs.objectForKey(QLatin1String(row.key));
    if (stored.isNull() || (row.form == StoredForm::ColourText && !stored.isString()))
        return defaultValue(row);
    return stored;
}

Value Preferences::shownValue(KnownPreference preference) const
{
    return shown.value(preference.key());
}

// The window reads through here, so a registered row shows what is in the store at that moment and
// the others what was last set or loaded.
Value Preferences::controlValue(KnownPreference preference) const
{
    if (preference.row().has(Registered))
        return registeredValue(preference.row());
    return shown.value(preference.key());
}

void Preferences::setControlValue(KnownPreference preference, const Value& value)
{
    const PreferenceKey& row = preference.row();
    const QString key = preference.key();
    if (row.control == PreferenceControl::None)
        return;
    if (row.has(Registered)) {
        prefs.setObject(toStoredForm(row, value), key);
        return;  // the user defaults tell of the change
    }
    // setShown corrects the value first, and the lines below take it back out of shown, so that
    // the stored form and the report code match what the control shows.
    setShown(row, value);
    if (row.has(WrittenOnEdit))
        prefs.setObject(toStoredForm(row, shown.value(key)), key);
    if (KnownPreference("createEventsReport").isKeyOf(row))
        setTheCreateEventsReport(shown.value(key).toInt());
    notify();
}

QStringList Preferences::popUpItems(KnownPreference preference) const
{
    return itemLists.value(preference.key());
}

bool Preferences::isShown(const PreferenceKey& row) const
{
    return !row.shownWith || prefs.objectForKey(QLatin1String(row.shownWith)).toBool();
}

bool Preferences::isUseGPUShown() const
{
    return isShown(KnownPreference("doUseGPU").row());
}

QString Preferences::getSessionDataFolder() const
{
    const QString stored = prefs.objectForKey(QLatin1String(preference::defaultDirectory)).toString();
    return stored.isEmpty() ? paths::defaultDataFolder() : stored;
}

void Preferences::notify()
{
    if (!batch)
        Q_EMIT controlsChanged();
}

Value Preferences::getPrefsForKey(const QString& key) const
{
    return prefs.objectForKey(key);
}

// Writes the object as given: neither toStoredForm nor the checks of setShown are applied, and
// shown is not updated.
void Preferences::setPrefsObject(const Value& object, const QString& key)
{
    prefs.setObject(object, key);
}

// ---- Getters ----

QString Preferences::getDefaultFont() const
{
    return shownValue("DefaultFont").toString();
}

QString Preferences::drawnDefaultFontFamily() const
{
    const QString text = getDefaultFont();
    const std::optional<QFont> font = platformFont(getFontNamefromString(text), getFontSizefromString(text));
    return font ? font->family() : QString();
}

// No value means that the main display is not to be blanked, which a caller has to tell apart from
// a black colour.
std::optional<RGBAColor> Preferences::getBlankingColor() const
{
    if (!registeredValue("doBlankMainDisplay").toBool())
        return std::nullopt;
    return getRGBAfromString(registeredValue("BlankMainDisplayColor").toString());
}

RGBAColor Preferences::getDefaultBackgroundColor() const
{
    return getRGBAfromString(registeredValue("BackgroundColor").toString());
}

QString Preferences::getDefaultColorSpace() const
{
    return shownValue("ColorSpace").toString();
}

QString Preferences::getDefaultChromaticMode() const
{
    return shownValue("ChromaticMode").toString();
}

bool Preferences::isMonochromeChromaticMode(const QString& mode)
{
    return std::any_of(std::begin(monochromeModes), std::end(monochromeModes),
                       [&](const char* name) { return mode == QLatin1String(name); });
}

QString Preferences::getDefaultRendering() const
{
    return shownValue("Rendering").toString();
}

int Preferences::getDefaultPreviewSize() const
{
    return shownValue("PreviewSize").toInt();
}

bool Preferences::getUseGPU() const
{
    return registeredValue("doUseGPU").toBool();
}

bool Preferences::getAutoChecking() const
{
    return shownValue("autoChecking").toBool();
}

bool Preferences::getVBLSyncing() const
{
    return shownValue("VBLSyncing").toBool();
}

bool Preferences::getRealtimePriority() const
{
    return shownValue("RealtimePriority").toBool();
}

bool Preferences::getKeepTexturesResident() const
{
    return shownValue("KeepTexturesResident").toBool();
}

bool Preferences::isSuspendingApps() const
{
    return registeredValue("SuspendApps").toBool();
}

bool Preferences::keepLogFiles() const
{
    return shownValue("keepLogFiles").toBool();
}

bool Preferences::saveTextDataFile() const
{
    return shownValue("saveTextDataFile").toBool();
}

int Preferences::getNbDaysCalibrationWarning() const
{
    return shownValue("NbDaysCalibrationWarning").toInt();
}

bool Preferences::getPresentationMode() const
{
    return shownValue("presentationMode").toBool();
}

void Preferences::setPresentationMode(bool windowed)
{
    setControlValue("presentationMode", windowed);
}

// 0 stands for the check being switched off, so callers need not read the switch themselves.
int Preferences::getCheckVideoTimingSecs() const
{
    if (!registeredValue("doCheckVideoTiming").toBool())
        return 0;
    return registeredValue("CheckVideoTiming").toInt();
}

float Preferences::getRelativeIOTiming() const
{
    return shownValue("RelativeIOTiming").toFloat();
}

// Turns a percentage into a factor: 5 gives 5 / 100 + 1 = 1.05.
float Preferences::getPrecisionFrameDuration() const
{
    return float(shownValue("PrecisionFrameDuration").toDouble() / 100.0 + 1.0);
}

float Preferences::getSuspendPercentResources() const
{
    return registeredValue("SuspendPercentResources").toFloat();
}

// ---- Actions ----

void Preferences::setTheCreateEventsReport(int row)
{
    // Row 0 gives -1, row 1 gives 0 and row 2 gives 1.
    constexpr int codes[] = {-1, 0, 1};
    // A matrix with nothing selected arrives here as -1; it is logged and the earlier code stays
    // in force.
    if (row < 0 || row > 2) {
        logError(QStringLiteral("setCreateEventsReport"),
                 QStringLiteral("%1 is not a valid option!").arg(row));
        return;
    }
    whenCreateEventsReport = codes[row];
}

void Preferences::setCheckUpdates(bool on)
{
    setControlValue("checkUpdates", on);
}

void Preferences::addSuspendAppsList(const Array& entries)
{
    Array items = shownValue("SuspendedAppsList").toArray();
    for (const Value& entry : entries) {
        const Value name = entry.toDictionary().value(QStringLiteral("App"));
        // The list grows inside the loop, so a name given twice in entries is also added once; an
        // entry without "App" is passed over.
        if (!name.isNull() && !items.contains(name.toString()))
            items.append(name.toString());
    }
    setControlValue("SuspendedAppsList", items);
}

// Works one way only: leaving a monochrome mode does not bring the earlier colour space back.
void Preferences::changeChromaticPrefs()
{
    const QString mode = getDefaultChromaticMode();
    if (isMonochromeChromaticMode(mode))
        setControlValue("ColorSpace", QStringLiteral("Achromatic"));
}

void Preferences::changePreviewSizePrefs(int stepperValue)
{
    // A multiplier of 3 sets 3 * 128 = 384.
    setControlValue("PreviewSize", stepperValue * previewSizeStep);
}

QFont Preferences::chooseFont()
{
    const QString text = getDefaultFont();
    int size = getFontSizefromString(text);
    std::optional<QFont> font = platformFont(getFontNamefromString(text), size);
    if (!font) {
        // When the stored font cannot be made, the fallback also becomes the new default, so the
        // controls and the font panel agree.
        const QString fallback = QStringLiteral("Times");
        size = 36;
        setControlValue("DefaultFont", fontString(fallback, size));
        font = platformFont(fallback, size).value_or(QFont(fallback));
    }
    font->setPointSize(size > 0 ? size : 12);
    return *font;
}

void Preferences::changeFont(const QFont& font)
{
    // pointSizeF() is -1 for a font sized in pixels; the pixel size is then taken as it is.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
    setControlValue("DefaultFont", fontString(platformFontName(font), size));
}

void Preferences::pathChosenInPanel(const QString& folder, int returnCode)
{
    // 1 is the code for an accepted panel; a cancelled one or an empty selection leaves the folder
    // as it is.
    if (returnCode != 1 || folder.isEmpty())
        return;
    prefs.setObject(folder, QLatin1String(preference::defaultDirectory));
}

void Preferences::setRunningStatus(bool running)
{
    // Set before the flush, because flushEvents runs the event loop and code called from there
    // should already find the run ended. Relaxed order is enough as long as the flag guards no
    // other data.
    runningstatus.store(running, std::memory_order_relaxed);
    if (!running)
        flushEvents();
}

namespace {
// How long the input of a run is still swallowed after it, for events the window system had sent.
constexpr int kFlushDrainMilliseconds = 50;
}  // namespace

void Preferences::flushEvents()
{
    InputSwallower swallower;
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(&swallower);
        if (qGuiApp)
            QGuiApplication::sync();  // brings in what the window system has sent until now
        // The filter is already installed, so the waiting input is delivered into it while other
        // events run as usual.
        QCoreApplication::processEvents();
        // The window system's events reach this thread through a reader thread: some of what the
        // sync brought in can still be on its way. A short loop takes them too, so that no key
        // pressed during the run lands in the designer's fields afterwards.
        QEventLoop drain;
        QTimer::singleShot(kFlushDrainMilliseconds, &drain, &QEventLoop::quit);
        drain.exec();
        application->removeEventFilter(&swallower);
    }
    appLog(QStringLiteral("Flushed %1 events that occurred during OpenGL flying").arg(swallower.count));
}

}  // namespace tp
