/*
 * Applies an experiment's control settings to the open stimulus window and the run variables, then
 * serves the mouse, sound and next-trial needs of the trials. setControlSettings runs the set-up
 * steps in order: colours, marks, mark textures, fixation position, reserved variables, sounds,
 * next-trial input. A missing colour or mark property, or a next-trial device that cannot be
 * opened, ends it with a non-zero code, while a missing font or sound is only logged. Marks travel
 * as single Latin-2 bytes, so text goes through iconv on its way to the window and back again for
 * the textures.
 */
#include "runner/experiment/ExperimentControlSettings_p.h"

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/services/AppServices.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/media/SoundFile.h"
#include "presentation/media/SoundPlayer.h"
#include "presentation/text/PlatformFont.h"
#include "presentation/text/TextRenderedTexture.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/ExperimentDisplay.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/RunCodes.h"
#include "runner/session/RunVariables_p.h"

#include <cerrno>
#include <iconv.h>

namespace tp {
namespace {

const char* const kLatin2 = "ISO-8859-2";
const char* const kUTF8 = "UTF-8";

// Unencodable is kept apart from Failed so that the mark checks can log a different message for a
// character without a Latin-2 code than for a converter that is absent or stops for another
// reason.
enum class Conversion { Done, Unencodable, Failed };

// Converts bytes between two encodings with iconv (Qt's converters lack Latin-2).
Conversion convert(const QByteArray& input, const char* from, const char* to, QByteArray& output)
{
    const iconv_t converter = iconv_open(to, from);
    if (converter == iconv_t(-1))
        return Conversion::Failed;
    // UTF-8 takes at most four bytes per Latin-2 byte; Latin-2 never more than UTF-8.
    output.resize(input.size() * 4 + 1);
    // iconv's signature wants a non-const input pointer, though it advances only the pointer and
    // leaves the bytes alone.
    char* in = const_cast<char*>(input.constData());
    std::size_t inLeft = std::size_t(input.size());
    char* out = output.data();
    std::size_t outLeft = std::size_t(output.size());
    const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    // errno is saved before iconv_close, which may overwrite it.
    const int error = errno;
    iconv_close(converter);
    if (result == std::size_t(-1))
        return error == EILSEQ ? Conversion::Unencodable : Conversion::Failed;
    // outLeft counts the unused bytes, so the subtraction trims the buffer to what was written.
    // For "Ł" the two UTF-8 bytes C5 81 give a buffer of 9; one byte, A3, is written, 8 are left,
    // and the size becomes 1.
    output.resize(output.size() - qsizetype(outLeft));
    return Conversion::Done;
}

// Latin-2 is a single-byte encoding, so each character that converts gives one byte, and an index
// into codes is an index into the characters.
Conversion toLatin2(const QString& text, QByteArray& codes)
{
    return convert(text.toUtf8(), kUTF8, kLatin2, codes);
}

// The character of a Latin-2 code, for the mark textures.
QString fromLatin2(char code)
{
    // A code that does not convert gives an empty string rather than an error.
    QByteArray utf8;
    if (convert(QByteArray(1, code), kLatin2, kUTF8, utf8) != Conversion::Done)
        return QString();
    return QString::fromUtf8(utf8);
}

// Pairs a required property with the window setter that takes its colour; a new colour needs only
// a new row.
struct FixationColour {
    const char* key;
    void (GLWindow::*set)(const float*);
};
constexpr FixationColour kFixationColours[] = {
    {"FixationColor", &GLWindow::setFixationColor},
    {"PreFixationColor", &GLWindow::setPreFixationColor},
    {"PostFixationColor", &GLWindow::setPostFixationColor},
};

// The marks drawn as textures, in the order they are rendered.
struct MarkTexture {
    // Reads the mark back from the window; its fixmark is the Latin-2 code stored by
    // setFixationMarks.
    FixationMark (GLWindow::*get)() const;
    void (GLWindow::*set)(unsigned long, float, float);
};
constexpr MarkTexture kMarkTextures[] = {
    {&GLWindow::getPreFixationMark, &GLWindow::setPreFixationTexture},
    {&GLWindow::getFixationMark, &GLWindow::setFixationTexture},
    {&GLWindow::getSecondFixationMark, &GLWindow::setSecondFixationTexture},
    {&GLWindow::getPostFixationMark, &GLWindow::setPostFixationTexture},
};

// The reserved variables the control settings start every run with.
struct ReservedValue {
    const char* name;
    float value;
};
// The pixel position starts at -1, the same value recordMousePosition starts from before it asks
// the device, while the position in degrees starts at 0.
constexpr ReservedValue kControlVariables[] = {
    {"[FIXDURATION]", 0.0f}, {"[FIXPROB]", 0.0f},   {"[TAPERIOD]", 0.0f},  {"[XMOUSEPIX]", -1.0f},
    {"[YMOUSEPIX]", -1.0f},  {"[XMOUSEDEG]", 0.0f}, {"[YMOUSEDEG]", 0.0f},
};

// The next-trial input of each device kind: theDevice, and whether it takes keys or buttons.
struct NextTrialDevice {
    const char* name;
    int theDevice;  // 1 mouse, 2 keyboard or keypad, 3 button box, 4 game pad or joystick
};
constexpr NextTrialDevice kNextTrialDevices[] = {
    {"Mouse", 1}, {"Gamepad", 4}, {"Joystick", 4}, {"Keyboard", 2}, {"Keypad", 2}, {"Button Box", 3},
};
constexpr int kKeyboardDevice = 2;
constexpr int kButtonBoxDevice = 3;
// Box buttons 9 and 10 answer only a press; their release is never reported.
constexpr long kPressOnlyButtons = 0x100 | 0x200;

}  // namespace

ExperimentControlSettings::ExperimentControlSettings(ExperimentLog& log, ExperimentDisplay& display,
                                                     RunVariables& variables)
    : log(log), display(display), variables(variables)
{
}

ExperimentControlSettings::~ExperimentControlSettings() = default;

// The device is borrowed from the window's list and is held twice, directly and inside the input
// event. Both pointers must be dropped before the window closes, or they would dangle.
void ExperimentControlSettings::forgetWindowDevices()
{
    next.device = nullptr;
    next.event.inputHID = nullptr;
}

// Clearing the map destroys the players it owns, so a pointer obtained from getSound must not be
// used afterwards.
void ExperimentControlSettings::release()
{
    next.device = nullptr;
    soundsList.clear();
}

// Needs an open stimulus window, since the window pointer is used without a check. Returns 0 or
// the code of the first failing step; what earlier steps have already set stays set.
int ExperimentControlSettings::setControlSettings(const Dictionary& properties)
{
    appLog(QStringLiteral(" "));
    appLog(QStringLiteral("INITIALIZE CONTROL SETTINGS"));
    appLog(QStringLiteral(" "));
    GLWindow* window = display.getGLWindow();
    if (const int code = setFixationColours(properties))
        return code;
    if (const int code = setFixationMarks(properties))
        return code;
    // Must follow setFixationMarks, because the textures are drawn from the mark codes read back
    // from the window.
    setFixationTextures(properties);

    const float x = properties.floatValue(QStringLiteral("FixationXPos"));
    const float y = properties.floatValue(QStringLiteral("FixationYPos"));
    // The variables keep the position in degrees, which recordMousePosition subtracts later,
    // whereas the window gets it in pixels.
    variables.setVariableWithFloatValue(QStringLiteral("[XFIXPOS]"), x);
    variables.setVariableWithFloatValue(QStringLiteral("[YFIXPOS]"), y);
    window->setFixationPosition(DegToPix(x, thePsychDisplay), DegToPix(y, thePsychDisplay));

    for (const ReservedValue& variable : kControlVariables)
        variables.setVariableWithFloatValue(QLatin1String(variable.name), variable.value);
    // Fixation duration and probability are held by the window and by the run variables as well as
    // under their reserved names, so all three are reset together.
    window->setFixationDuration(0.0f);
    window->setFixationProbability(0.0f);
    variables.setFixationDuration(0.0f);
    variables.setFixationProbability(0.0f);

    initSound(properties);
    return setNextTrialInput(properties);
}

// Stops at the first missing property, leaving the colours before it already applied.
int ExperimentControlSettings::setFixationColours(const Dictionary& properties)
{
    GLWindow* window = display.getGLWindow();
    for (const FixationColour& colour : kFixationColours) {
        const QString key = QLatin1String(colour.key);
        if (!properties.contains(key))
            return runcode::controlSettingsIncomplete;
        float rgba[4];
        getRGBAGLfloatfromString(properties.stringValue(key), rgba);
        (window->*colour.set)(rgba);
    }
    return 0;
}

int ExperimentControlSettings::setFixationMarks(const Dictionary& properties)
{
    GLWindow* window = display.getGLWindow();
    if (!properties.contains(QStringLiteral("FixationMark")))
        return runcode::controlSettingsIncomplete;
    const QString marks = properties.stringValue(QStringLiteral("FixationMark"));
    // The first code is the main mark and the second, if there is one, the second mark: "+x" sets
    // '+' and 'x', "+" sets '+' and a space. Codes after the second are ignored.
    if (const std::optional<QByteArray> codes = CheckMultipleFixationMarks(marks)) {
        window->setFixationMark(codes->at(0));
        window->setSecondFixationMark(codes->size() > 1 ? codes->at(1) : ' ');
    } else {
        // Reached when the whole string did not convert. The single-mark check then logs its own
        // error and supplies '?', so set-up goes on with a visible mark.
        window->setFixationMark(CheckFixationMark(marks));
        window->setSecondFixationMark(' ');
    }
    if (!properties.contains(QStringLiteral("PreFixationMark"))
        || !properties.contains(QStringLiteral("PostFixationMark")))
        return runcode::controlSettingsIncomplete;
    window->setPreFixationMark(CheckFixationMark(properties.stringValue(QStringLiteral("PreFixationMark"))));
    window->setPostFixationMark(CheckFixationMark(properties.stringValue(QStringLiteral("PostFixationMark"))));
    return 0;
}

void ExperimentControlSettings::setFixationTextures(const Dictionary& properties)
{
    const QString font = properties.stringValue(QStringLiteral("FixationFont"));
    // The default font is a choice, not a lack: the marks are drawn as the window's own characters.
    if (font.isEmpty() || font == QLatin1String("Default Font & Size"))
        return;
    const QString name = getFontNamefromString(font);
    const int size = getFontSizefromString(font);
    // Without the font no texture is made and set-up continues.
    if (!platformFont(name, size)) {
        log.LogWarning(QStringLiteral("Specified font for fixation marks not found: %1").arg(font));
        return;
    }
    GLWindow* window = display.getGLWindow();
    // Creating textures needs the window's OpenGL context to be current.
    if (!window->makeCurrent())
        return;
    for (const MarkTexture& mark : kMarkTextures) {
        int width = 0, height = 0;
        const QString character = fromLatin2((window->*mark.get)().fixmark);
        const unsigned texture = TextRenderedTexture(character, name, size, &width, &height, 0, 0.0f, 0.0f, nullptr);
        (window->*mark.set)(texture, float(width), float(height));
    }
}

// Fills next from scratch, so nothing of an earlier setting survives. Mode is 0 for automatic, 1
// for self-paced and 2 for pause. Returns 0, or deviceNotOpened when the device can be neither
// found nor added.
int ExperimentControlSettings::setNextTrialInput(const Dictionary& properties)
{
    GLWindow* window = display.getGLWindow();
    next.mode = 0;
    next.device = nullptr;
    next.input.clear();
    next.keys.reset();
    next.event = WaitGenericInputEvent();
    const QString trigger = properties.stringValue(QStringLiteral("NextTrialTrigger"));
    // Automatic is the one trigger that returns before a device is looked up.
    if (trigger == QLatin1String("Automatic"))
        return 0;
    if (trigger == QLatin1String("Self-Paced")) {
        next.mode = 1;
        appLog(QStringLiteral("Move to next trial set to Self-Paced!!!"));
    } else if (trigger == QLatin1String("Pause")) {
        next.mode = 2;
        appLog(QStringLiteral("Move to next trial set to Pause!!!"));
    }

    const QString deviceName = properties.stringValue(QStringLiteral("NextTrialDevice"));
    // A device of this type already in the window's list is reused; AddIO is tried only when there
    // is none.
    int index = window->getIOIndexForDeviceType(deviceName);
    if (index < 0)
        index = window->AddIO(deviceName, QString(), -1);
    if (index < 0) {
        log.LogError(
            QStringLiteral("'%1' device specified for self-paced trial not found: it may have been disconnected "
                           "or disabled,\n\tcheck your connection and go to the 'Response Devices' Preferences!")
                .arg(deviceName));
        return runcode::deviceNotOpened;
    }
    next.device = window->GetIOAtIndex(unsigned(index));
    next.input = properties.stringValue(QStringLiteral("NextTrialInput"));
    // Waiting for the release is the default; only the button box case at the end turns it off.
    next.event.waitRelease = true;
    next.event.inputHID = next.device;

    const NextTrialDevice* kind = nullptr;
    for (const NextTrialDevice& device : kNextTrialDevices)
        if (deviceName == QLatin1String(device.name))
            kind = &device;
    // An unlisted device kind is logged but does not fail the set-up: the device and input text
    // are kept, and theDevice stays at its default.
    if (!kind) {
        appLog(QStringLiteral("Device '%1' not supported yet in setControlSettings").arg(deviceName));
        return 0;
    }
    next.event.theDevice = kind->theDevice;
    if (kind->theDevice == kKeyboardDevice) {
        next.keys = KeyboardEvent::createKeyboardEvent(next.input);
        if (!next.keys)
            appLog(QStringLiteral("Error in createKeyboardEvent from setControlSettings: enable to convert Keystrokes "
                                  "'%1'")
                       .arg(next.input));
        // When the keystrokes could not be converted, whichKeys is set to null and the set-up
        // still succeeds.
        next.event.Event.whichKeys = next.keys;
        return 0;
    }
    const long buttons = ConvertButtonsStringToBits(next.input);
    next.event.Event.whichButton = std::int32_t(buttons);
    // One press-only button in the mask is enough to turn off the release wait for the whole set.
    // Buttons 1 and 9 give 0x101, and 0x101 & 0x300 is 0x100, so only a press is awaited;
    // otherwise a press of button 9 would wait for a release that never comes. Other devices keep
    // the release wait even with these bits set.
    if (kind->theDevice == kButtonBoxDevice && (buttons & kPressOnlyButtons))
        next.event.waitRelease = false;
    return 0;
}

// Returns the mark's Latin-2 code, a space for empty text, or '?' after logging an error.
char ExperimentControlSettings::CheckFixationMark(const QString& text)
{
    if (text.isEmpty())
        return ' ';
    // Counts code points, not UTF-16 units, so a character stored as a surrogate pair passes as
    // one and is judged by the conversion instead.
    if (text.toUcs4().size() > 1) {
        log.LogError(
            QStringLiteral("Error in CheckFixationMark: FixationMark '%1' should be one character only").arg(text));
        return '?';
    }
    QByteArray code;
    switch (toLatin2(text, code)) {
    case Conversion::Done:
        return code.at(0);
    case Conversion::Unencodable:
        log.LogError(QStringLiteral("Error in CheckFixationMark: unable to convert FixationMark '%1' to "
                                    "NSASCIIStringEncoding")
                         .arg(text));
        return '?';
    case Conversion::Failed:
        break;
    }
    log.LogError(QStringLiteral("Error in CheckFixationMark: FixationMark '%1' is not a valid character").arg(text));
    return '?';
}

std::optional<QByteArray> ExperimentControlSettings::CheckMultipleFixationMarks(const QString& text)
{
    QByteArray codes;
    // Empty text is converted as a space, so the caller, which reads the first code unchecked, has
    // one to read.
    switch (toLatin2(text.isEmpty() ? QStringLiteral(" ") : text, codes)) {
    case Conversion::Done:
        return codes;
    case Conversion::Unencodable:
        log.LogError(QStringLiteral("Error in CheckMultipleFixationMarks: unable to convert FixationMark '%1' to "
                                    "NSASCIIStringEncoding")
                         .arg(text));
        return std::nullopt;
    case Conversion::Failed:
        break;
    }
    log.LogError(
        QStringLiteral("Error in CheckMultipleFixationMarks: FixationMark '%1' is not a valid character").arg(text));
    return std::nullopt;
}

void ExperimentControlSettings::recordMousePosition(InputOutput* device)
{
    if (!device || device->getDeviceName() != QLatin1String("Mouse"))
        return;
    float x = -1.0f, y = -1.0f;
    device->statusMousePosition(x, y);
    // The window origin is only logged here; it does not enter the positions stored below.
    const QPointF origin = display.windowOrigin();
    appLog(QString::asprintf("Window location (absolute pixels): (%f,%f)", origin.x(), origin.y()));
    appLog(QString::asprintf("Mouse location (absolute pixels): (%f,%f)", double(x), double(y)));
    variables.setVariableWithFloatValue(QStringLiteral("[XMOUSEPIX]"), x);
    variables.setVariableWithFloatValue(QStringLiteral("[YMOUSEPIX]"), y);
    // Measures from the display centre, then from the fixation point. With a width of 1920 and x
    // at 1060, the offset is 1060 - 960 = 100 pixels, which is converted to degrees before
    // [XFIXPOS] is subtracted. The halving is an integer division, so an odd width rounds down.
    const float xDegrees = PixToDeg(x - float(display.getDisplayWidth() / 2), thePsychDisplay)
                           - variables.getFloatVariable(QStringLiteral("[XFIXPOS]"));
    const float yDegrees = PixToDeg(y - float(display.getDisplayHeight() / 2), thePsychDisplay)
                           - variables.getFloatVariable(QStringLiteral("[YFIXPOS]"));
    variables.setVariableWithFloatValue(QStringLiteral("[XMOUSEDEG]"), xDegrees);
    variables.setVariableWithFloatValue(QStringLiteral("[YMOUSEDEG]"), yDegrees);
    appLog(QString::asprintf("Mouse location (relative deg): (%f,%f)", double(xDegrees), double(yDegrees)));
}

void ExperimentControlSettings::initSound(const Dictionary& properties)
{
    struct FeedbackSound {
        const char* property;
        const char* key;
    };
    static constexpr FeedbackSound kSounds[] = {
        {"SndCorrect", "right"}, {"SndIncorrect", "wrong"}, {"SndIndicator", "auditory"}};
    soundsList.clear();
    for (const FeedbackSound& sound : kSounds) {
        // The entry is created before the sound is loaded, so a feedback set to "None" or failing
        // to load keeps a null player under its key.
        std::unique_ptr<SoundPlayer>& player = soundsList[QString::fromLatin1(sound.key)];
        const QString name = properties.stringValue(QString::fromLatin1(sound.property));
        if (name == QLatin1String("None"))
            continue;
        const QString path = appServices().selectedMovie(name);
        SoundSamples samples;
        QString error;
        // With an empty path the file is not read, and error stays empty in the message.
        if (path.isEmpty() || !readSoundFile(path, samples, &error)) {
            appLog(
                QStringLiteral("Sound '%1' not found for %2 %3").arg(name, QString::fromLatin1(sound.property), error));
            continue;
        }
        player = SoundPlayer::open(std::move(samples), &error);
        if (!player)
            appLog(QStringLiteral("Sound '%1' cannot be played: %2").arg(name, error));
    }
}

// Null means either an unknown key or a feedback without a sound. The player stays owned by the
// map and lasts until the next initSound or release.
const SoundPlayer* ExperimentControlSettings::getSound(const QString& key) const
{
    const auto found = soundsList.find(key);
    return found == soundsList.end() ? nullptr : found->second.get();
}

void ExperimentControlSettings::playSound(const QString& key)
{
    const auto found = soundsList.find(key);
    // A feedback without a player is silently skipped, so trials need not know which sounds were
    // loaded.
    if (found == soundsList.end() || !found->second)
        return;
    SoundPlayer& sound = *found->second;
    // A finished sound stands at its end; feedback is heard on every trial, so it starts again.
    if (!sound.isPlaying() && sound.position() >= sound.duration())
        sound.setPosition(0.0);
    sound.start();
}

}  // namespace tp
