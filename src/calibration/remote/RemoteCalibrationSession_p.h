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

#include "calibration/colorimeters/Colorimeter_p.h"
#include "calibration/remote/BonjourServerController_p.h"
#include "calibration/remote/RateLimitedLog_p.h"
#include "model/colour/Primaries.h"
#include "model/services/ConnectionScope.h"
#include "model/values/PropertyList.h"

#include <QObject>
#include <QString>
#include <QTimer>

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

// What an owner shows of its session; every call may be left unanswered.
class RemoteSessionObserver {
public:
    virtual ~RemoteSessionObserver() = default;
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
    // How many messages may wait for a request's end; later ones are dropped.
    static constexpr int kWaitingMessageLimit = 8;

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

    void handleMessage(const Dictionary& message);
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
    // Lines that each message of the peer would write, each kind at most once per interval.
    RateLimitedLog messageLines{kRemoteLogIntervalMs};
    RateLimitedLog unexpectedLines{kRemoteLogIntervalMs};
    RateLimitedLog deviceLines{kRemoteLogIntervalMs};
    RateLimitedLog unknownLines{kRemoteLogIntervalMs};
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
