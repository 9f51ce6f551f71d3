// The experiment's control settings: how the fixation marks look and where they are, the reserved
// variables the frame loop updates, and how the next trial is started (at once, on the subject's
// input on a chosen device, or unless the pause input is pressed). Fixation marks are 8-bit
// characters in the ISO 8859-2 (Latin-2) encoding, the one the mark textures and the frame loop
// draw from.

#include "runner/experiment/Experiment.h"

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/services/AppServices.h"
#include "presentation/drawing/DrawingPrimitives.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/media/SoundFile.h"
#include "presentation/media/SoundPlayer.h"
#include "presentation/text/PlatformFont.h"
#include "presentation/text/TextRenderedTexture.h"
#include "presentation/textures/HighPrecisionDrawing.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/ExperimentDisplay.h"
#include "runner/experiment/RunVariables.h"

#include <cerrno>
#include <iconv.h>

namespace tp {
namespace {

const char* const kLatin2 = "ISO-8859-2";
const char* const kUTF8 = "UTF-8";

enum class Conversion { Done, Unencodable, Failed };

// Converts bytes between two encodings with iconv (Qt's converters lack Latin-2).
Conversion convert(const QByteArray& input, const char* from, const char* to, QByteArray& output)
{
    const iconv_t converter = iconv_open(to, from);
    if (converter == iconv_t(-1))
        return Conversion::Failed;
    // UTF-8 takes at most four bytes per Latin-2 byte; Latin-2 never more than UTF-8.
    output.resize(input.size() * 4 + 1);
    char* in = const_cast<char*>(input.constData());
    std::size_t inLeft = std::size_t(input.size());
    char* out = output.data();
    std::size_t outLeft = std::size_t(output.size());
    const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    const int error = errno;
    iconv_close(converter);
    if (result == std::size_t(-1))
        return error == EILSEQ ? Conversion::Unencodable : Conversion::Failed;
    output.resize(output.size() - qsizetype(outLeft));
    return Conversion::Done;
}

Conversion toLatin2(const QString& text, QByteArray& codes)
{
    return convert(text.toUtf8(), kUTF8, kLatin2, codes);
}

// The character of a Latin-2 code, for the mark textures.
QString fromLatin2(char code)
{
    QByteArray utf8;
    if (convert(QByteArray(1, code), kLatin2, kUTF8, utf8) != Conversion::Done)
        return QString();
    return QString::fromUtf8(utf8);
}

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

int Experiment::setControlSettings(const ExperimentNode& node)
{
    appLog(QStringLiteral(" "));
    appLog(QStringLiteral("INITIALIZE CONTROL SETTINGS"));
    appLog(QStringLiteral(" "));
    const Dictionary properties = experimentProperties(node);
    if (const int code = setFixationColours(properties))
        return code;
    if (const int code = setFixationMarks(properties))
        return code;
    setFixationTextures(properties);

    const float x = properties.floatValue(QStringLiteral("FixationXPos"));
    const float y = properties.floatValue(QStringLiteral("FixationYPos"));
    setVariableWithFloatValue(QStringLiteral("[XFIXPOS]"), x);
    setVariableWithFloatValue(QStringLiteral("[YFIXPOS]"), y);
    getGLWindow()->setFixationPosition(DegToPix(x, thePsychDisplay), DegToPix(y, thePsychDisplay));

    for (const ReservedValue& variable : kControlVariables)
        setVariableWithFloatValue(QLatin1String(variable.name), variable.value);
    getGLWindow()->setFixationDuration(0.0f);
    getGLWindow()->setFixationProbability(0.0f);
    variables->setFixationDuration(0.0f);
    variables->setFixationProbability(0.0f);

    initSound(properties);
    return setNextTrialInput(properties);
}

int Experiment::setFixationColours(const Dictionary& properties)
{
    for (const FixationColour& colour : kFixationColours) {
        const QString key = QLatin1String(colour.key);
        if (!properties.contains(key))
            return 4;
        float rgba[4];
        getRGBAGLfloatfromString(properties.stringValue(key), rgba);
        (getGLWindow()->*colour.set)(rgba);
    }
    return 0;
}

int Experiment::setFixationMarks(const Dictionary& properties)
{
    if (!properties.contains(QStringLiteral("FixationMark")))
        return 4;
    const QString marks = properties.stringValue(QStringLiteral("FixationMark"));
    if (const std::optional<QByteArray> codes = CheckMultipleFixationMarks(marks)) {
        getGLWindow()->setFixationMark(codes->at(0));
        getGLWindow()->setSecondFixationMark(codes->size() > 1 ? codes->at(1) : ' ');
    } else {
        getGLWindow()->setFixationMark(CheckFixationMark(marks));
        getGLWindow()->setSecondFixationMark(' ');
    }
    if (!properties.contains(QStringLiteral("PreFixationMark"))
        || !properties.contains(QStringLiteral("PostFixationMark")))
        return 4;
    getGLWindow()->setPreFixationMark(CheckFixationMark(properties.stringValue(QStringLiteral("PreFixationMark"))));
    getGLWindow()->setPostFixationMark(CheckFixationMark(properties.stringValue(QStringLiteral("PostFixationMark"))));
    return 0;
}

void Experiment::setFixationTextures(const Dictionary& properties)
{
    const QString font = properties.stringValue(QStringLiteral("FixationFont"));
    if (font.isEmpty() || font == QLatin1String("Default Font & Size")) {
        appLog(QStringLiteral("Fixation Font Undefined!"));
        return;
    }
    const QString name = getFontNamefromString(font);
    const int size = getFontSizefromString(font);
    if (!platformFont(name, size)) {
        LogWarning(QStringLiteral("Specified font for fixation marks not found: %1").arg(font));
        return;
    }
    if (!getGLWindow()->makeCurrent())
        return;
    for (const MarkTexture& mark : kMarkTextures) {
        int width = 0, height = 0;
        const QString character = fromLatin2((getGLWindow()->*mark.get)().fixmark);
        const unsigned texture = TextRenderedTexture(character, name, size, &width, &height, 0, 0.0f, 0.0f, nullptr);
        (getGLWindow()->*mark.set)(texture, float(width), float(height));
    }
}

int Experiment::setNextTrialInput(const Dictionary& properties)
{
    NextTrialMode = 0;
    NextTrialHID = nullptr;
    NextTrialInput.clear();
    NextTrialInputKeysEvent.reset();
    NextTrialInputEvent = WaitGenericInputEvent();
    const QString trigger = properties.stringValue(QStringLiteral("NextTrialTrigger"));
    if (trigger == QLatin1String("Automatic"))
        return 0;
    if (trigger == QLatin1String("Self-Paced")) {
        NextTrialMode = 1;
        appLog(QStringLiteral("Move to next trial set to Self-Paced!!!"));
    } else if (trigger == QLatin1String("Pause")) {
        NextTrialMode = 2;
        appLog(QStringLiteral("Move to next trial set to Pause!!!"));
    }

    const QString deviceName = properties.stringValue(QStringLiteral("NextTrialDevice"));
    int index = getGLWindow()->getIOIndexForDeviceType(deviceName);
    if (index < 0)
        index = getGLWindow()->AddIO(deviceName, QString(), -1);
    if (index < 0) {
        LogError(QStringLiteral("'%1' device specified for self-paced trial not found: it may have been disconnected "
                                "or disabled,\n\tcheck your connection and go to the 'Response Devices' Preferences!")
                     .arg(deviceName));
        return 5;
    }
    NextTrialHID = getGLWindow()->GetIOAtIndex(unsigned(index));
    NextTrialInput = properties.stringValue(QStringLiteral("NextTrialInput"));
    NextTrialInputEvent.waitRelease = true;
    NextTrialInputEvent.inputHID = NextTrialHID;

    const NextTrialDevice* kind = nullptr;
    for (const NextTrialDevice& device : kNextTrialDevices)
        if (deviceName == QLatin1String(device.name))
            kind = &device;
    if (!kind) {
        appLog(QStringLiteral("Device '%1' not supported yet in setControlSettings").arg(deviceName));
        return 0;
    }
    NextTrialInputEvent.theDevice = kind->theDevice;
    if (kind->theDevice == kKeyboardDevice) {
        NextTrialInputKeysEvent = KeyboardEvent::createKeyboardEvent(NextTrialInput);
        if (!NextTrialInputKeysEvent)
            appLog(QStringLiteral("Error in createKeyboardEvent from setControlSettings: enable to convert Keystrokes "
                                  "'%1'")
                       .arg(NextTrialInput));
        NextTrialInputEvent.Event.whichKeys = NextTrialInputKeysEvent;
        return 0;
    }
    const long buttons = ConvertButtonsStringToBits(NextTrialInput);
    NextTrialInputEvent.Event.whichButton = std::int32_t(buttons);
    if (kind->theDevice == kButtonBoxDevice && (buttons & kPressOnlyButtons))
        NextTrialInputEvent.waitRelease = false;
    return 0;
}

char Experiment::CheckFixationMark(const QString& text)
{
    if (text.isEmpty())
        return ' ';
    if (text.toUcs4().size() > 1) {
        LogError(
            QStringLiteral("Error in CheckFixationMark: FixationMark '%1' should be one character only").arg(text));
        return '?';
    }
    QByteArray code;
    switch (toLatin2(text, code)) {
    case Conversion::Done:
        return code.at(0);
    case Conversion::Unencodable:
        LogError(QStringLiteral("Error in CheckFixationMark: unable to convert FixationMark '%1' to "
                                "NSASCIIStringEncoding")
                     .arg(text));
        return '?';
    case Conversion::Failed:
        break;
    }
    LogError(QStringLiteral("Error in CheckFixationMark: FixationMark '%1' is not a valid character").arg(text));
    return '?';
}

std::optional<QByteArray> Experiment::CheckMultipleFixationMarks(const QString& text)
{
    QByteArray codes;
    switch (toLatin2(text.isEmpty() ? QStringLiteral(" ") : text, codes)) {
    case Conversion::Done:
        return codes;
    case Conversion::Unencodable:
        LogError(QStringLiteral("Error in CheckMultipleFixationMarks: unable to convert FixationMark '%1' to "
                                "NSASCIIStringEncoding")
                     .arg(text));
        return std::nullopt;
    case Conversion::Failed:
        break;
    }
    LogError(
        QStringLiteral("Error in CheckMultipleFixationMarks: FixationMark '%1' is not a valid character").arg(text));
    return std::nullopt;
}

void Experiment::recordMousePosition(InputOutput* device)
{
    if (!device || device->getDeviceName() != QLatin1String("Mouse"))
        return;
    float x = -1.0f, y = -1.0f;
    device->statusMousePosition(x, y);
    const QPointF origin = windowOrigin();
    appLog(QString::asprintf("Window location (absolute pixels): (%f,%f)", origin.x(), origin.y()));
    appLog(QString::asprintf("Mouse location (absolute pixels): (%f,%f)", double(x), double(y)));
    setVariableWithFloatValue(QStringLiteral("[XMOUSEPIX]"), x);
    setVariableWithFloatValue(QStringLiteral("[YMOUSEPIX]"), y);
    const float xDegrees = PixToDeg(x - float(getDisplayWidth() / 2), thePsychDisplay)
                           - getFloatVariable(QStringLiteral("[XFIXPOS]"));
    const float yDegrees = PixToDeg(y - float(getDisplayHeight() / 2), thePsychDisplay)
                           - getFloatVariable(QStringLiteral("[YFIXPOS]"));
    setVariableWithFloatValue(QStringLiteral("[XMOUSEDEG]"), xDegrees);
    setVariableWithFloatValue(QStringLiteral("[YMOUSEDEG]"), yDegrees);
    appLog(QString::asprintf("Mouse location (relative deg): (%f,%f)", double(xDegrees), double(yDegrees)));
}

void Experiment::initSound(const Dictionary& properties)
{
    struct FeedbackSound {
        const char* property;
        const char* key;
    };
    static constexpr FeedbackSound kSounds[] = {
        {"SndCorrect", "right"}, {"SndIncorrect", "wrong"}, {"SndIndicator", "auditory"}};
    soundsList.clear();
    for (const FeedbackSound& sound : kSounds) {
        std::unique_ptr<SoundPlayer>& player = soundsList[QString::fromLatin1(sound.key)];
        const QString name = properties.stringValue(QString::fromLatin1(sound.property));
        if (name == QLatin1String("None"))
            continue;
        const QString path = appServices().selectedMovie(name);
        SoundSamples samples;
        QString error;
        if (path.isEmpty() || !readSoundFile(path, samples, &error)) {
            appLog(QStringLiteral("Sound '%1' not found for %2 %3")
                       .arg(name, QString::fromLatin1(sound.property), error));
            continue;
        }
        player = SoundPlayer::open(std::move(samples), &error);
        if (!player)
            appLog(QStringLiteral("Sound '%1' cannot be played: %2").arg(name, error));
    }
}

const SoundPlayer* Experiment::getSound(const QString& key) const
{
    const auto found = soundsList.find(key);
    return found == soundsList.end() ? nullptr : found->second.get();
}

void Experiment::playSound(const QString& key)
{
    const auto found = soundsList.find(key);
    if (found == soundsList.end() || !found->second)
        return;
    SoundPlayer& sound = *found->second;
    // A finished sound stands at its end; feedback is heard on every trial, so it starts again.
    if (!sound.isPlaying() && sound.position() >= sound.duration())
        sound.setPosition(0.0);
    sound.start();
}

}  // namespace tp
