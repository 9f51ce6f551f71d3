#include "app/preferences/Preferences_p.h"

#include "app/preferences/PreferenceKeys_p.h"
#include "app/preferences/PreferenceLock_p.h"
#include "devices/tables/DeviceTables.h"
#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"
#include "presentation/gl/PresentationState.h"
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

// The rendering pop-up offers every named mode but the old name "Stereo", which now reads as
// "Side by Side Stereo".
QStringList renderingItems()
{
    QStringList items;
    for (const RenderingModeName& mode : kRenderingModes)
        if (QLatin1String(mode.name) != QLatin1String("Stereo"))
            items << QString::fromLatin1(mode.name);
    return items;
}

QStringList colourSpaceItems()
{
    QStringList items;
    for (int code = 1; ColorSpaceName(code) != QLatin1String("Undefined"); ++code)
        items << ColorSpaceName(code);
    return items;
}

// The Bits# modes follow the bit-stealing modes when the feature switch "Bits#" is on.
QStringList chromaticModeItemsFor(bool bitsSharp)
{
    QStringList items;
    for (const ChromaticModeName& mode : chromaticModeNames)
        if (mode.code < 10)
            items << QString::fromLatin1(mode.name);
    if (bitsSharp) {
        items.insert(6, getChromaticModeForCode(10));
        items.insert(7, getChromaticModeForCode(11));
    }
    return items;
}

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
        if (receiver->isWindowType())
            ++count;
        return true;
    }
};

}  // namespace

Preferences::Preferences(UserDefaults& prefs, QObject* parent) : Preferences(prefs, preferenceKeys, parent) {}

Preferences::Preferences(UserDefaults& prefs, std::span<const PreferenceKey> table, QObject* parent)
    : QObject(parent), prefs(prefs), keys(table),
      chromaticModeItems(chromaticModeItemsFor(prefs.objectForKey(QStringLiteral("Bits#")).toBool()))
{
    // A save before the defaults are applied writes back what is stored, never a default over it.
    for (const PreferenceKey& row : keys)
        if (row.has(Applied))
            showStored(row);
    connect(&prefs, &UserDefaults::valueChanged, &lambdaScope, [this] { notify(); });
}

// ---- Applying, saving, resetting ----

void Preferences::setDefaultPrefs()
{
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
        if (row.control == PreferenceControl::Matrix)
            setTheCreateEventsReport(shown.value(key).toInt());
        if (DeviceTable* table = deviceTableFor(key))
            table->setDevicesList(prefs.objectForKey(key).toArray());
    }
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
        if (!table && !shown.contains(QLatin1String(row.key)))
            continue;
        const Value value = table ? Value(table->getDevicesList()) : shownValue(row.key);
        // A pop-up with nothing selected has no title to store; the stored one (a mode this
        // session does not offer) stays for a session that offers it again.
        if (row.control == PreferenceControl::PopUp && value.toString().isEmpty())
            continue;
        prefs.setObject(toStoredForm(row, value), QLatin1String(row.key));
    }
    batch = false;
    notify();
}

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

const PreferenceKey* Preferences::findRow(const QString& key) const
{
    return findPreferenceKey(key, keys);
}

const PreferenceKey& Preferences::rowOf(const char* key) const
{
    const PreferenceKey* row = findRow(QLatin1String(key));
    Q_ASSERT(row);
    return *row;
}

void Preferences::registerDefault(const PreferenceKey& row)
{
    const QString key = QLatin1String(row.key);
    const Value stored = prefs.objectForKey(key);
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
    // The old name of side-by-side stereo reads as the new one; a viewing distance of 0 as none.
    if (key == QLatin1String("Rendering") && stored.toString() == QLatin1String("Stereo"))
        stored = QStringLiteral("Side by Side Stereo");
    if (key == QLatin1String("ViewingDistance") && stored.toDouble() == 0.0)
        stored = Value();
    setShown(row, stored.isNull() ? defaultValue(row) : stored);
}

DeviceTable* Preferences::deviceTableFor(const QString& key) const
{
    if (!deviceTables)
        return nullptr;
    if (key == QLatin1String("serialDevices"))
        return &deviceTables->serial();
    if (key == QLatin1String("usbDevices"))
        return &deviceTables->usb();
    if (key == QLatin1String("networkDevices"))
        return &deviceTables->network();
    return nullptr;
}

// ---- Controls ----

void Preferences::setShown(const PreferenceKey& row, const Value& value)
{
    const QString key = QLatin1String(row.key);
    switch (row.control) {
    case PreferenceControl::CheckBox: shown.setValue(key, value.toBool()); break;
    case PreferenceControl::TextField: shown.setValue(key, value.toString()); break;
    case PreferenceControl::PopUp: {
        const QString title = value.toString();
        shown.setValue(key, popUpItems(key).contains(title) ? title : QString());
        break;
    }
    case PreferenceControl::Slider: {
        const SliderRange* range = findSliderRange(key);
        const double number = value.toDouble();
        shown.setValue(key, range ? std::clamp(number, range->minimum, range->maximum) : number);
        break;
    }
    case PreferenceControl::Matrix: {
        const int selected = value.toInt();
        shown.setValue(key, selected >= 0 && selected <= 2 ? selected : -1);
        break;
    }
    case PreferenceControl::ComboBox: shown.setValue(key, toStoredForm(row, value)); break;
    case PreferenceControl::External:
        if (value.isNull())
            shown.remove(key);
        else
            shown.setValue(key, value.deepMutableCopy());
        break;
    case PreferenceControl::ColourWell:
    case PreferenceControl::None: break;
    }
}

Value Preferences::registeredValue(const PreferenceKey& row) const
{
    const Value stored = prefs.objectForKey(QLatin1String(row.key));
    if (stored.isNull() || (row.form == StoredForm::ColourText && !stored.isString()))
        return defaultValue(row);
    return stored;
}

Value Preferences::shownValue(const char* key) const
{
    return shown.value(QLatin1String(key));
}

Value Preferences::controlValue(const QString& key) const
{
    const PreferenceKey* row = findRow(key);
    if (!row)
        return {};
    if (row->has(Registered))
        return registeredValue(*row);
    return shown.value(key);
}

void Preferences::setControlValue(const QString& key, const Value& value)
{
    const PreferenceKey* row = findRow(key);
    if (!row || row->control == PreferenceControl::None)
        return;
    if (row->has(Registered)) {
        prefs.setObject(toStoredForm(*row, value), key);
        return;  // the user defaults tell of the change
    }
    setShown(*row, value);
    if (row->has(WrittenOnEdit))
        prefs.setObject(toStoredForm(*row, shown.value(key)), key);
    if (row->control == PreferenceControl::Matrix)
        setTheCreateEventsReport(shown.value(key).toInt());
    notify();
}

QStringList Preferences::popUpItems(const QString& key) const
{
    if (key == QLatin1String("Rendering"))
        return renderingItems();
    if (key == QLatin1String("ChromaticMode"))
        return chromaticModeItems;
    if (key == QLatin1String("ColorSpace"))
        return colourSpaceItems();
    return {};
}

bool Preferences::isUseGPUShown() const
{
    return prefs.objectForKey(QStringLiteral("GLSL")).toBool();
}

QString Preferences::getSessionDataFolder() const
{
    const QString stored = prefs.objectForKey(QStringLiteral("defaultdirectory")).toString();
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

std::optional<RGBAColor> Preferences::getBlankingColor() const
{
    if (!registeredValue(rowOf("doBlankMainDisplay")).toBool())
        return std::nullopt;
    return getRGBAfromString(registeredValue(rowOf("BlankMainDisplayColor")).toString());
}

RGBAColor Preferences::getDefaultBackgroundColor() const
{
    return getRGBAfromString(registeredValue(rowOf("BackgroundColor")).toString());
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
    return registeredValue(rowOf("doUseGPU")).toBool();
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
    return registeredValue(rowOf("SuspendApps")).toBool();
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
    setControlValue(QStringLiteral("presentationMode"), windowed);
}

int Preferences::getCheckVideoTimingSecs() const
{
    if (!registeredValue(rowOf("doCheckVideoTiming")).toBool())
        return 0;
    return registeredValue(rowOf("CheckVideoTiming")).toInt();
}

float Preferences::getRelativeIOTiming() const
{
    return shownValue("RelativeIOTiming").toFloat();
}

float Preferences::getPrecisionFrameDuration() const
{
    return float(shownValue("PrecisionFrameDuration").toDouble() / 100.0 + 1.0);
}

float Preferences::getSuspendPercentResources() const
{
    return registeredValue(rowOf("SuspendPercentResources")).toFloat();
}

// ---- Actions ----

void Preferences::setTheCreateEventsReport(int row)
{
    constexpr int codes[] = {-1, 0, 1};
    if (row < 0 || row > 2) {
        logError(QStringLiteral("setCreateEventsReport"),
                 QStringLiteral("%1 is not a valid option!").arg(row));
        return;
    }
    whenCreateEventsReport = codes[row];
}

void Preferences::setCheckUpdates(bool on)
{
    setControlValue(QStringLiteral("checkUpdates"), on);
}

void Preferences::addSuspendAppsList(const Array& entries)
{
    Array items = shownValue("SuspendedAppsList").toArray();
    for (const Value& entry : entries) {
        const Value name = entry.toDictionary().value(QStringLiteral("App"));
        if (!name.isNull() && !items.contains(name.toString()))
            items.append(name.toString());
    }
    setControlValue(QStringLiteral("SuspendedAppsList"), items);
}

void Preferences::changeChromaticPrefs()
{
    const QString mode = getDefaultChromaticMode();
    if (isMonochromeChromaticMode(mode))
        setControlValue(QStringLiteral("ColorSpace"), QStringLiteral("Achromatic"));
}

void Preferences::changePreviewSizePrefs(int stepperValue)
{
    setControlValue(QStringLiteral("PreviewSize"), stepperValue * previewSizeStep);
}

QFont Preferences::chooseFont()
{
    const QString text = getDefaultFont();
    int size = getFontSizefromString(text);
    std::optional<QFont> font = platformFont(getFontNamefromString(text), size);
    if (!font) {
        const QString fallback = QStringLiteral("Times");
        size = 36;
        setControlValue(QStringLiteral("DefaultFont"), fontString(fallback, size));
        font = platformFont(fallback, size).value_or(QFont(fallback));
    }
    font->setPointSize(size > 0 ? size : 12);
    return *font;
}

void Preferences::changeFont(const QFont& font)
{
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
    setControlValue(QStringLiteral("DefaultFont"), fontString(platformFontName(font), size));
}

void Preferences::pathChosenInPanel(const QString& folder, int returnCode)
{
    if (returnCode != 1 || folder.isEmpty())
        return;
    prefs.setObject(folder, QStringLiteral("defaultdirectory"));
}

void Preferences::setRunningStatus(bool running)
{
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
