#pragma once
// The software-update checker. Updates on Linux come from the distribution's packages, so the
// application has no update server: a status check answers that no version was found, and the
// interactive check only says where updates come from. Nothing is ever downloaded or run.

#include <QObject>
#include <QString>

#include <functional>

namespace tp {

class UpdateChecker : public QObject {
    Q_OBJECT

public:
    // The user defaults of the checker: the time of its last check (seconds since the epoch) and
    // the interval between scheduled checks in whole seconds.
    static constexpr const char* lastCheckTimeKey = "UpdateLastCheckTime";
    static constexpr const char* checkIntervalKey = "UpdateCheckInterval";
    static constexpr int defaultCheckInterval = 86400;

    using StatusAnswer = std::function<void(const QString& foundVersion, bool isNewVersion)>;

    explicit UpdateChecker(QObject* parent = nullptr) : QObject(parent) {}

    // Asks for the newest version; the answer comes once, later, from the event loop.
    void checkStatus(StatusAnswer answer);
    // The interactive check; posts checkDone when it ends.
    void checkForUpdates();

Q_SIGNALS:
    void checkDone();
};

}  // namespace tp
