#pragma once
// A calibration session with the companion device, once the link has its peer: the greeting, the
// device's description, and calibration requests answered by showing patches on the companion's
// screen and measuring them with a colorimeter on the desktop. The calibration manager and the iOS
// device panel each run one, with their own colorimeter, number of gamma levels and chromaticity
// table.
//
// A request is a sequence of steps separated by waits on a timer, so the link is served while the
// companion shows a patch: each "Stimulus" is on the wire before its patch is measured, and a peer
// that leaves ends the request. Messages that arrive during a request wait for its end.
//
// The companion's messages cannot tell who sends them ("sender" is always 0), and anyone on the
// network can find the service: a peer is served only once the user has accepted it. The address
// of a peer the user accepted is remembered while the owner lives, so the same device linking again
// is served at once; what a peer not yet accepted sends waits. A request begins at least
// kRequestIntervalMs after the one before it began, and every line a request writes is a line of
// its kind at most once per kRemoteLogIntervalMs: a peer that repeats a request that ends at once
// (no colorimeter) drives neither the colorimeter nor the log at the link's speed.

#include "calibration/colorimeters/Colorimeter_p.h"
#include "calibration/remote/BonjourServerController_p.h"
#include "calibration/remote/RateLimitedLog_p.h"
#include "model/colour/Primaries.h"
#include "model/services/ConnectionScope.h"
#include "model/values/PropertyList.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace tp {

// What a session's owner measures with.
struct RemoteCalibrationDevice {
    Colorimeter& (*colorimeter)();
    // Integration time of a measurement in seconds (the Eye-One takes none).
    float integrationSeconds;
    // Levels per channel of a gamma calibration, from 1.0 down to 0.0; at least 2.
    int gammaLevels;
    // The owner logs "Calibration Device Not Ready!!!" when its colorimeter cannot be started.
    bool logsDeviceNotReady;
};

// The calibration manager: the Eye-One, 16 levels. The iOS device panel: the Spyder 4, 32 levels.
const RemoteCalibrationDevice& calibrationManagerRemoteDevice();
const RemoteCalibrationDevice& iOSPanelRemoteDevice();

// The peer of a session: its address without the port (which changes with each connection; empty
// when it could not be read) and the model and name it gives when it describes itself.
struct RemotePeer {
    QString address;
    QString model;
    QString name;
};

// What an owner shows of its session; every call may be left unanswered.
class RemoteSessionObserver {
public:
    virtual ~RemoteSessionObserver() = default;
    // A peer begins or ends waiting for the user's acceptance, or describes itself meanwhile.
    virtual void peerAcceptanceChanged() {}
    // The device's "Model", "Name", "Resolution" and "Brightness".
    virtual void deviceInformationReceived(const Dictionary& information) { (void)information; }
    // A colour calibration has written its readings into the owner's table.
    virtual void colourCalibrationFinished() {}
    virtual void remoteSessionCancelled() {}
    // A calibration request begins and ends (whatever its outcome).
    virtual void remoteRequestStarted() {}
    virtual void remoteRequestEnded() {}
};

class RemoteCalibrationSession final : public QObject, public BonjourServerControllerDelegate {
    Q_OBJECT

public:
    enum GameState : int { kStateNoSession = 0, kStateStartSession = 2 };
    // How many messages may wait for a request's end (or for the user to accept the peer); later
    // ones are dropped.
    static constexpr int kWaitingMessageLimit = 8;
    // The least time from the start of one request of the peer to the start of the next.
    static constexpr int kRequestIntervalMs = 1000;

    // Becomes the transport's delegate. The table (rows x, y, Y; columns red, green, blue, white) is
    // the owner's and receives the readings of colour calibrations.
    RemoteCalibrationSession(BonjourServerController& transport, const RemoteCalibrationDevice& device,
                             ChromaticityTable& LXYforRGBW, RemoteSessionObserver* observer = nullptr);
    ~RemoteCalibrationSession() override;

    // BonjourServerControllerDelegate
    void startRemoteSession() override;
    void cancelRemoteSession(bool flag) override;
    void disableControls(bool flag) override;
    void processGameKitMessage(const Dictionary& message) override;

    // Sends a command by name (codes in RemoteMessage_p.h), with or without a value; only during a
    // session.
    void sendRemoteCommand(const QString& name);
    void sendRemoteCommand(const QString& name, const Value& value);
    // Runs a calibration request: 2 gamma, 4 colour (of "All", "White", "Red", "Green" or "Blue"),
    // any other type only sets the device up; each ends with "Reset Calibration" once the device
    // is set up.
    void startRemoteCalibrationofType(int type, const QString& option);
    // Runs the next step of a request after the given seconds; the event loop is served meanwhile.
    void remoteDelayWait(double seconds, std::function<void()> next);

    // The wait between the steps of a request, 1 second.
    double remoteDelay() const { return delaySeconds; }
    void setRemoteDelay(double seconds) { delaySeconds = seconds; }

    // The peer that waits for the user, if any.
    const std::optional<RemotePeer>& peerAwaitingAcceptance() const { return awaiting; }
    bool isPeerAccepted() const { return peerAccepted; }
    // The user accepts the peer that waits: its address is remembered and what it sent is served.
    void acceptPeer();
    // The user refuses it: the link is closed.
    void refusePeer();

    bool remoteControl() const { return sessionOpen; }
    int gameState() const { return state; }
    int peerStatus() const { return sender; }
    bool isCalibrating() const { return request.has_value(); }

private:
    struct Request {
        int type = 0;
        QString option;
        std::vector<int> channels;  // positions in the patch table
        size_t channel = 0;
        int level = 0;              // gamma: from the level count down to 1
        Array luminances;           // gamma: the channel's readings
    };

    // The lines a peer causes, each kind written at most once per interval.
    enum class Line {
        Message, Unexpected, Device, Unknown, Dropped,
        DeviceSetUp, DeviceNotReady, DeviceOptions, Measured, NotMeasured, NoChannel,
        Count
    };
    template <typename MakeLine>
    void log(Line kind, MakeLine&& makeLine)
    {
        lines[size_t(kind)].write(std::forward<MakeLine>(makeLine));
    }

    // A request still running, a request held back until its interval has passed, or a peer that
    // waits for the user: what arrives now waits.
    bool isBusy() const { return request.has_value() || pace.isActive() || !peerAccepted; }
    void hold(const Dictionary& message);
    void handleMessage(const Dictionary& message);
    // The peer that waits for the user has described itself.
    void describeAwaitingPeer(const Dictionary& message);
    bool setUpColorimeter();
    void showPatch();
    void measure();
    void nextGammaLevel();
    void nextColourChannel();
    void sendColourCalibration();
    void waitThenReset();
    void finishRequest();
    void handleWaitingMessages();

    BonjourServerController& transport;
    const RemoteCalibrationDevice& device;
    ChromaticityTable& LXYforRGBW;
    RemoteSessionObserver* observer;
    bool sessionOpen = false;
    int state = kStateNoSession;
    int sender = 0;
    double delaySeconds = 1.0;
    std::optional<Request> request;
    std::deque<Dictionary> waitingMessages;
    QTimer delay;
    std::function<void()> afterDelay;
    QElapsedTimer sinceRequest;
    QTimer pace;
    bool peerAccepted = false;
    std::optional<RemotePeer> awaiting;
    QSet<QString> acceptedAddresses;
    std::array<RateLimitedLog, size_t(Line::Count)> lines;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
