/*
 * Answers calibration requests as a chain of timed steps on the event loop. A message enters
 * through processGameKitMessage and is handled at once or queued; a request then passes
 * setUpColorimeter and alternates showPatch and measure until nextGammaLevel or nextColourChannel
 * runs out of channels, and waitThenReset closes it. The steps read request without testing it, so
 * a step pending in afterDelay must be cancelled before request is cleared. finishRequest does so
 * and then drains the queue, which may start the next request.
 */
#include "calibration/remote/RemoteCalibrationSession_p.h"

#include "calibration/colorimeters/EyeOneDisplay_p.h"
#include "calibration/colorimeters/Spyder4ColorVision.h"
#include "calibration/remote/RemoteMessage_p.h"
#include "model/files/Log.h"

#include <algorithm>
#include <array>

namespace tp {

namespace {

struct PatchChannel {
    const char* name;
    double red, green, blue;  // the patch at level v is v times these
};
// "All" measures every channel in this order.
constexpr std::array<PatchChannel, 4> patchChannels{{
    {"White", 1, 1, 1},
    {"Red", 1, 0, 0},
    {"Green", 0, 1, 0},
    {"Blue", 0, 0, 1},
}};
constexpr int kWhiteColumn = 3;

bool isRequest(int command)
{
    return command == kRemoteGammaRequest || command == kRemoteRequestWithoutMeasurement || command == kRemoteColourRequest;
}

QString warning(const char* operation, const QString& detail)
{
    // Both texts go into one arg call, which fills the places in a single pass, so a "%1" inside
    // the detail, which may quote the peer, stays as it is.
    return QStringLiteral("Warning in %1: %2").arg(QLatin1String(operation), detail);
}

QString shownAddress(const QString& address)
{
    return address.isEmpty() ? QStringLiteral("an unknown address") : address;
}

// Gives positions in patchChannels: "Green" gives {2}. The match is exact, case included, and any
// other text gives an empty list.
std::vector<int> channelsOf(const QString& option)
{
    if (option == QLatin1String("All"))
        return {0, 1, 2, 3};
    for (size_t i = 0; i < patchChannels.size(); ++i)
        if (option == QLatin1String(patchChannels[i].name))
            return {int(i)};
    return {};
}

}  // namespace

const RemoteCalibrationDevice& calibrationManagerRemoteDevice()
{
    // The colorimeter is given as a function, so none is asked for until a request calls it. The
    // object is static because a session keeps only a reference to it.
    static const RemoteCalibrationDevice device{[]() -> Colorimeter& { return eyeOneDisplay(); }, 0.0f, 16, false};
    return device;
}

const RemoteCalibrationDevice& iOSPanelRemoteDevice()
{
    static const RemoteCalibrationDevice device{[]() -> Colorimeter& { return spyder4ColorVision(); }, 2.0f, 32, true};
    return device;
}

RemoteCalibrationSession::RemoteCalibrationSession(BonjourServerController& transport,
                                                   const RemoteCalibrationDevice& device,
                                                   ChromaticityTable& LXYforRGBW, RemoteSessionObserver* observer)
    : transport(transport), device(device), LXYforRGBW(LXYforRGBW), observer(observer)
{
    transport.setDelegate(this);
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &lambdaScope, [this] {
        // The step is moved out of afterDelay before it runs, because it may store its successor
        // there, and clearing afterwards would erase that. It also lets finishRequest clear
        // afterDelay without destroying the step that is running.
        if (auto next = std::exchange(afterDelay, nullptr))
            next();
    });
    pace.setSingleShot(true);
    // A coarse timer may fire a few percent early; handleMessage would then find the interval not
    // yet over and hold the request back again.
    pace.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pace, &QTimer::timeout, &lambdaScope, [this] { handleWaitingMessages(); });
}

RemoteCalibrationSession::~RemoteCalibrationSession()
{
    if (transport.delegate() == this)
        transport.setDelegate(nullptr);
}

void RemoteCalibrationSession::startRemoteSession()
{
    appLog(QStringLiteral("startRemoteSession"));
    state = kStateStartSession;
    sessionOpen = true;
    for (RateLimitedLog& kind : lines)
        kind.reset();
    const QString address = transport.peerHost();
    // An address that could not be read is never matched, so such a peer has to be accepted on
    // each connection.
    peerAccepted = !address.isEmpty() && acceptedAddresses.contains(address);
    if (peerAccepted) {
        appLog(QStringLiteral("Remote link: the peer at %1 was accepted before").arg(address));
    } else {
        awaiting = RemotePeer{address, QString(), QString()};
        appLog(QStringLiteral("Remote link: the peer at %1 waits for the user to accept it").arg(shownAddress(address)));
        if (observer)
            observer->peerAcceptanceChanged();
    }
    // An empty name gives the greeting code. It goes out even while the peer still waits for
    // acceptance, and needs sessionOpen set above.
    sendRemoteCommand(QString());
}

void RemoteCalibrationSession::cancelRemoteSession(bool flag)
{
    (void)flag;
    appLog(QStringLiteral("cancelRemoteSession"));
    state = kStateNoSession;
    sessionOpen = false;
    // The queue is emptied and peerAccepted cleared before finishRequest, because that ends in
    // handleWaitingMessages, which would otherwise go on serving the old session's messages.
    waitingMessages.clear();
    pace.stop();
    peerAccepted = false;
    const bool wasAwaiting = std::exchange(awaiting, std::nullopt).has_value();
    if (request)
        finishRequest();
    if (observer) {
        if (wasAwaiting)
            observer->peerAcceptanceChanged();
        observer->remoteSessionCancelled();
    }
}

void RemoteCalibrationSession::acceptPeer()
{
    if (!awaiting)
        return;
    if (!awaiting->address.isEmpty())
        acceptedAddresses.insert(awaiting->address);
    appLog(QStringLiteral("Remote link: the user accepted the peer at %1").arg(shownAddress(awaiting->address)));
    awaiting.reset();
    peerAccepted = true;
    if (observer)
        observer->peerAcceptanceChanged();
    handleWaitingMessages();
}

void RemoteCalibrationSession::refusePeer()
{
    if (!awaiting)
        return;
    // awaiting stays set here; cancelRemoteSession is what clears it.
    transport.dropPeer(QStringLiteral("the user refused the peer at %1").arg(shownAddress(awaiting->address)));
}

void RemoteCalibrationSession::disableControls(bool flag)
{
    (void)flag;
    appLog(QStringLiteral("disableControls"));
}

void RemoteCalibrationSession::processGameKitMessage(const Dictionary& message)
{
    log(Line::Message, [&] { return QStringLiteral("processGameKitMessage: %1").arg(describe(Value(message))); });
    if (state != kStateStartSession) {
        log(Line::Unexpected, [] { return QStringLiteral("Unexpected gameState for remote command!!!"); });
        return;
    }
    // A queue that is not empty also holds the message back, so that it cannot overtake older
    // ones.
    if (isBusy() || !waitingMessages.empty()) {
        hold(message);
        return;
    }
    handleMessage(message);
}

void RemoteCalibrationSession::hold(const Dictionary& message)
{
    if (int(waitingMessages.size()) >= kWaitingMessageLimit) {
        log(Line::Dropped, [] {
            return warning("RemoteCalibrationSession::processGameKitMessage",
                           QStringLiteral("%1 messages already wait to be served; this one is dropped").arg(kWaitingMessageLimit));
        });
        return;
    }
    waitingMessages.push_back(message);
    if (awaiting)
        describeAwaitingPeer(message);
}

// What the peer says of itself is shown to the user who decides on it; it is served (and answered)
// only once accepted.
void RemoteCalibrationSession::describeAwaitingPeer(const Dictionary& message)
{
    if (remoteCommandOf(message) != kRemoteDeviceInformation)
        return;
    const Dictionary information = message.dictionaryValue(QStringLiteral("value"));
    awaiting->model = information.stringValue(QStringLiteral("Model"));
    awaiting->name = information.stringValue(QStringLiteral("Name"));
    if (observer)
        observer->peerAcceptanceChanged();
}

void RemoteCalibrationSession::handleMessage(const Dictionary& message)
{
    const int command = remoteCommandOf(message);
    if (isRequest(command) && sinceRequest.isValid() && sinceRequest.elapsed() < kRequestIntervalMs) {
        // The request goes back to the front to keep its place, and the running pace timer makes
        // isBusy true, which ends the loop in handleWaitingMessages. With the last request begun
        // 300 ms ago, the timer runs for 700 ms. sinceRequest is not reset between sessions, so
        // linking again does not shorten the wait.
        waitingMessages.push_front(message);
        pace.start(int(kRequestIntervalMs - sinceRequest.elapsed()));
        return;
    }
    const Value value = message.value(QStringLiteral("value"));
    switch (command) {
    // No command is named "Enable", so remoteCommandCode turns it into the greeting code 0.
    case kRemoteGreeting: sendRemoteCommand(QStringLiteral("Enable")); return;
    case kRemoteDeviceInformation:
        log(Line::Device, [&] { return QStringLiteral("iOS Device Information: %1").arg(describe(value)); });
        if (observer)
            observer->deviceInformationReceived(value.toDictionary());
        sendRemoteCommand(QStringLiteral("Init Calibration"));
        return;
    case kRemoteGammaRequest:
    case kRemoteRequestWithoutMeasurement:
    case kRemoteColourRequest: startRemoteCalibrationofType(command, value.isString() ? value.toString() : QString()); return;
    default:
        log(Line::Unknown, [&] {
            return QStringLiteral("Unknown Remote Command (%1) during kStateStartSession: %2").arg(command).arg(describe(value));
        });
        return;
    }
}

void RemoteCalibrationSession::sendRemoteCommand(const QString& name)
{
    if (!sessionOpen)
        return;
    transport.addPacket(remoteMessage(sender, remoteCommandCode(name)));
}

void RemoteCalibrationSession::sendRemoteCommand(const QString& name, const Value& value)
{
    if (!sessionOpen)
        return;
    transport.addPacket(remoteMessage(sender, remoteCommandCode(name), value));
}

void RemoteCalibrationSession::startRemoteCalibrationofType(int type, const QString& option)
{
    if (request)
        return;
    // The interval counts from here, before the colorimeter is tried, so a request that fails at
    // once delays the next one just the same.
    sinceRequest.start();
    request = Request{type, option, channelsOf(option), 0, device.gammaLevels, Array()};
    if (observer)
        observer->remoteRequestStarted();
    if (!setUpColorimeter()) {
        // Neither a stimulus nor a reset is sent in this case, but the observer still gets an end
        // to match the start.
        finishRequest();
        return;
    }
    if (type != kRemoteGammaRequest && type != kRemoteColourRequest) {
        waitThenReset();
        return;
    }
    if (request->channels.empty()) {
        log(Line::NoChannel, [&] {
            return warning("RemoteCalibrationSession::startRemoteCalibrationofType",
                           QStringLiteral("there is no channel \"%1\" to calibrate; only the reset is sent").arg(option));
        });
        waitThenReset();
        return;
    }
    showPatch();
}

bool RemoteCalibrationSession::setUpColorimeter()
{
    Colorimeter& colorimeter = device.colorimeter();
    const Dictionary information = colorimeter.init();
    log(Line::DeviceSetUp, [&] { return QStringLiteral("initCalibration: %1").arg(describe(Value(information))); });
    if (!information.boolValue(QStringLiteral("DeviceStatus"))) {
        if (device.logsDeviceNotReady)
            log(Line::DeviceNotReady, [] { return QStringLiteral("Calibration Device Not Ready!!!"); });
        return false;
    }
    const Dictionary options{{"ScreenType", "LCD (TFT)"}, {"MeasurementMode", "Emission"}};
    log(Line::DeviceOptions, [&] { return QStringLiteral("startCalibration with deviceoptions = %1").arg(describe(Value(options))); });
    return colorimeter.setMode(options) == kColorimeterSuccess;
}

void RemoteCalibrationSession::remoteDelayWait(double seconds, std::function<void()> next)
{
    // There is room for one pending step: another call replaces it and restarts the timer.
    afterDelay = std::move(next);
    // Rounds to the nearest millisecond, 0.0016 s to 2 ms, and takes a negative time as 0. Even at
    // 0 the step runs from the event loop, never inside this call.
    delay.start(std::max(0, int(seconds * 1000.0 + 0.5)));
}

void RemoteCalibrationSession::showPatch()
{
    const PatchChannel& channel = patchChannels[size_t(request->channels[request->channel])];
    // With 16 gamma levels, level 16 gives 15/15 = 1, level 8 gives 7/15, about 0.467, and level 1
    // gives 0. A single level would make the divisor 0. A colour request shows its patches at full
    // intensity.
    const double v = request->type == kRemoteGammaRequest ? double(request->level - 1) / (device.gammaLevels - 1) : 1.0;
    sendRemoteCommand(QStringLiteral("Stimulus"),
                      Dictionary{{"R", v * channel.red}, {"G", v * channel.green}, {"B", v * channel.blue}});
    remoteDelayWait(delaySeconds, [this] { measure(); });
}

void RemoteCalibrationSession::measure()
{
    float xyY[3] = {};
    const int result = device.colorimeter().startMeasurement(QStringLiteral("xyY"), xyY, device.integrationSeconds);
    const bool measured = result == kColorimeterSuccess;
    if (measured)
        log(Line::Measured, [&] { return QString::asprintf("xyY = [%f,%f,%f]", xyY[0], xyY[1], xyY[2]); });
    else
        log(Line::NotMeasured, [&] { return QStringLiteral("Some error occurred in startmeasurementEyeOneDisplay: %1").arg(result); });
    // Gamma keeps only Y and waits again before the next patch, so each level takes two waits. An
    // "All" request with 16 levels and a delay of 1 second waits 4 x 16 x 2 + 1 = 129 seconds,
    // measuring time aside.
    if (request->type == kRemoteGammaRequest) {
        if (measured)
            request->luminances.append(double(xyY[2]));
        remoteDelayWait(delaySeconds, [this] { nextGammaLevel(); });
        return;
    }
    if (measured) {
        const int column = request->channel == 0 ? kWhiteColumn : int(request->channel) - 1;
        for (int row = 0; row < 3; ++row)
            LXYforRGBW[size_t(row)][size_t(column)] = double(xyY[row]);
    }
    nextColourChannel();
}

void RemoteCalibrationSession::nextGammaLevel()
{
    if (--request->level >= 1) {
        showPatch();
        return;
    }
    // The exchange hands over the readings and leaves an empty array for the next channel. Under
    // "All" the four messages each carry "All" as "Phosphor" and follow the order of
    // patchChannels.
    sendRemoteCommand(QStringLiteral("GammaCal"),
                      Dictionary{{"Phosphor", request->option}, {"Data", std::exchange(request->luminances, Array())}});
    if (++request->channel < request->channels.size()) {
        request->level = device.gammaLevels;
        showPatch();
        return;
    }
    waitThenReset();
}

void RemoteCalibrationSession::nextColourChannel()
{
    if (++request->channel < request->channels.size()) {
        showPatch();
        return;
    }
    sendColourCalibration();
    waitThenReset();
}

// "Data": x, y and Y of red, then green, blue and white.
void RemoteCalibrationSession::sendColourCalibration()
{
    Array data;
    // The whole table is sent, 12 numbers, even when one channel was asked for; columns this
    // request did not write go out with what the owner's table already held.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            data.append(LXYforRGBW[size_t(row)][size_t(column)]);
    sendRemoteCommand(QStringLiteral("ColorCal"), Dictionary{{"Phosphor", request->option}, {"Data", data}});
    if (observer)
        observer->colourCalibrationFinished();
}

void RemoteCalibrationSession::waitThenReset()
{
    remoteDelayWait(delaySeconds, [this] {
        sendRemoteCommand(QStringLiteral("Reset Calibration"));
        finishRequest();
    });
}

void RemoteCalibrationSession::finishRequest()
{
    delay.stop();
    afterDelay = nullptr;
    // Cleared before the observer and the queue are reached, since isCalibrating and isBusy depend
    // on it.
    request.reset();
    if (observer)
        observer->remoteRequestEnded();
    // A queued request that ends at once comes back here from within this call; the nesting stops
    // because handleMessage holds the request after it back until the interval has passed.
    handleWaitingMessages();
}

void RemoteCalibrationSession::handleWaitingMessages()
{
    while (!isBusy() && !waitingMessages.empty()) {
        // The message is copied and removed before it is handled, because handleMessage may put it
        // back or lead into this loop again. isBusy is asked anew on each turn, since the message
        // just handled may have begun a request.
        const Dictionary message = waitingMessages.front();
        waitingMessages.pop_front();
        handleMessage(message);
    }
}

}  // namespace tp
