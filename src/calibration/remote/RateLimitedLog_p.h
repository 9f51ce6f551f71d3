#pragma once
// A line of the log that a peer causes once per message it sends: written at most once per
// interval, naming how many were left out since the last, so a peer that floods the link cannot
// flood the log. The line is made only when it is written, and cut at kLineLimit characters, since
// it may show what the peer sent.

#include "model/files/Log.h"

#include <QElapsedTimer>
#include <QString>

namespace tp {

inline constexpr qint64 kRemoteLogIntervalMs = 1000;

class RateLimitedLog {
public:
    static constexpr qsizetype kLineLimit = 2000;

    explicit RateLimitedLog(qint64 intervalMs = kRemoteLogIntervalMs) : intervalMs(intervalMs) {}

    template <typename MakeLine>
    void write(MakeLine&& makeLine)
    {
        if (sinceLine.isValid() && sinceLine.elapsed() < intervalMs) {
            ++leftOut;
            return;
        }
        QString line = makeLine();
        if (line.size() > kLineLimit) {
            const qsizetype kept = line.at(kLineLimit - 1).isHighSurrogate() ? kLineLimit - 1 : kLineLimit;
            const qsizetype cut = line.size() - kept;
            line.truncate(kept);
            line += QStringLiteral("... (%1 more characters not shown)").arg(cut);
        }
        if (leftOut > 0)
            line += QStringLiteral(" (and %1 earlier messages not shown)").arg(leftOut);
        appLog(line);
        leftOut = 0;
        sinceLine.start();
    }

    // The next line is written at once, as for a new peer.
    void reset()
    {
        leftOut = 0;
        sinceLine.invalidate();
    }

private:
    qint64 intervalMs;
    QElapsedTimer sinceLine;
    qint64 leftOut = 0;
};

}  // namespace tp
