#pragma once
// Simulated observers of a session run under Xvfb: a thread reads the run's log as the lines come
// and answers through XTest, as a subject at the keyboard would. Escape starts the run once its
// start message is up; each batch of new lines goes to an answer function that names the key to
// press while the trial's stimulus is shown (empty: none); a trial still waiting gets its key once
// more, and Escape ends the closing message once its bell rings (or, should the ring not be heard,
// once nothing has happened for a while). The answer functions draw from a generator of their own,
// so a seed replays their answers.

#include "model/files/Log.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "support/runs/SessionSubject.h"
#include "support/XBellListener.h"

namespace tp::test {

// The keysym of a key as the procedures name it.
inline KeySymbol keyOf(const QString& name)
{
    static const std::pair<const char*, KeySymbol> named[] = {
        {"left_arrow", XK_Left}, {"right_arrow", XK_Right}, {"up_arrow", XK_Up},
        {"down_arrow", XK_Down}, {"space", XK_space},
    };
    for (const auto& [text, symbol] : named)
        if (name == QLatin1String(text))
            return symbol;
    return keySymbolNamed(name.toLatin1().constData());
}

// The new lines of the log since the last call (a report is one entry of several lines) → the key
// to press now, or empty.
using Answer = std::function<QString(const QStringList& newLines)>;

class LogReadingObserver {
public:
    LogReadingObserver(const LogCapture& log, Answer answer)
        : log(log), answer(std::move(answer)), thread([this] { run(); })
    {
    }
    ~LogReadingObserver()
    {
        ended = true;
        thread.join();
    }
    LogReadingObserver(const LogReadingObserver&) = delete;
    LogReadingObserver& operator=(const LogReadingObserver&) = delete;

    // The keys pressed as answers (the repeats of a waiting trial's key left out).
    int answers() const { return answered; }

private:
    void run()
    {
        using namespace std::chrono_literals;
        XBellListener bell;
        if (!waitFor([&] { return log.contains("Initialization took") || ended.load(); }, 60s) || ended)
            return;
        pressKeyLater(XK_Escape, 50ms, 200ms);
        qsizetype seen = 0;
        QString pending;
        int nudges = 0;
        // The start message rings too: only a ring after the run has gone past it is the closing one.
        bool pastStart = false;
        auto quietSince = std::chrono::steady_clock::now();
        while (!ended) {
            if (pastStart && bell.rang()) {
                pressKeyLater(XK_Escape, 0ms, 100ms);
                quietSince = std::chrono::steady_clock::now();
            }
            if (!pastStart && log.contains(QStringLiteral("RUN-TIME"))) {
                pastStart = true;
                bell.rang();
            }
            const QStringList lines = log.lines();
            if (lines.size() > seen) {
                QStringList added;
                for (const QString& entry : lines.mid(seen))
                    added += entry.split(u'\n');
                const QString key = answer(added);
                seen = lines.size();
                quietSince = std::chrono::steady_clock::now();
                nudges = 0;
                if (!key.isEmpty()) {
                    pending = key;
                    ++answered;
                    pressKeyLater(keyOf(key), 100ms, 60ms);
                }
            } else {
                const auto quiet = std::chrono::steady_clock::now() - quietSince;
                if (quiet > 2s && !pending.isEmpty() && nudges == 0) {
                    ++nudges;
                    pressKeyLater(keyOf(pending), 0ms, 100ms);
                } else if (quiet > 15s) {
                    // No ring heard: the closing message waits for Escape. (Sooner, Escape could
                    // land in a trial of a loaded machine.)
                    pressKeyLater(XK_Escape, 0ms, 100ms);
                    quietSince = std::chrono::steady_clock::now();
                }
            }
            std::this_thread::sleep_for(5ms);
        }
    }

    const LogCapture& log;
    Answer answer;
    std::atomic<bool> ended{false};
    std::atomic<int> answered{0};
    std::thread thread;
};

inline std::optional<double> numberAfter(const QRegularExpression& pattern, const QString& line)
{
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

inline double weibull(double level, double alpha, double beta, double guess)
{
    return guess + (1.0 - guess) * (1.0 - std::exp(-std::pow(std::max(level, 0.0) / alpha, beta)));
}

inline const QString kPresentationStarts = QStringLiteral("Running 1 events in stimulation loop");

// One of the keys at random at each presentation (a list of one: always that key).
inline Answer randomKeys(QStringList keys, unsigned seed)
{
    auto random = std::make_shared<std::mt19937>(seed);
    return [=](const QStringList& lines) -> QString {
        if (!lines.contains(kPresentationStarts))
            return {};
        return keys.at(std::uniform_int_distribution<qsizetype>(0, keys.size() - 1)(*random));
    };
}

// Whether the observer answers a trial of the level right.
using Judgement = std::function<bool(double level)>;

// Right or wrong by a coin's toss, whatever the level: an observer who cannot see the stimulus.
inline Judgement atChance(unsigned seed)
{
    auto random = std::make_shared<std::mt19937>(seed);
    return [=](double) { return std::bernoulli_distribution(0.5)(*random); };
}

// Right with the probability of a Weibull function of the level's magnitude.
inline Judgement weibullJudgement(double alpha, double beta, double guess, unsigned seed)
{
    auto random = std::make_shared<std::mt19937>(seed);
    return [=](double level) {
        return std::uniform_real_distribution<double>(0.0, 1.0)(*random) < weibull(std::abs(level), alpha, beta, guess);
    };
}

// Two intervals of the level named, the other one at 0: from the first interval's stimulus report
// (the value under the key) the observer knows where the target is, and answers in the second
// interval, right or wrong as judged: "j" for the first interval, "k" for the second.
inline Answer twoIntervalObserver(const QString& level, const QString& reportKey, Judgement right)
{
    const QRegularExpression levelLine(QStringLiteral("^\\t\\[%1\\] = ([-0-9.e]+)$").arg(level));
    const QRegularExpression value(
        QStringLiteral("^\\s+\"?%1\"? = ([-0-9.e]+);$").arg(QRegularExpression::escape(reportKey)));
    auto shown = std::make_shared<std::vector<double>>();
    auto current = std::make_shared<double>(0.0);
    auto started = std::make_shared<int>(0);
    return [=](const QStringList& lines) -> QString {
        QString key;
        for (const QString& line : lines) {
            if (const std::optional<double> v = numberAfter(levelLine, line)) {
                *current = *v;
                shown->clear();
                *started = 0;
            } else if (const std::optional<double> v = numberAfter(value, line)) {
                shown->push_back(*v);
            } else if (line == kPresentationStarts && ++*started == 2 && shown->size() == 1) {
                const bool first = (*shown)[0] != 0.0;
                key = first == right(*current) ? QStringLiteral("j") : QStringLiteral("k");
            }
        }
        return key;
    };
}

// One presentation per trial at the constant-stimuli level: "yes" with the probability given.
inline Answer yesNoObserver(std::function<double(double)> probability, QString yes, QString no, unsigned seed)
{
    const QRegularExpression current(QStringLiteral("current level = ([-0-9.e]+),"));
    auto random = std::make_shared<std::mt19937>(seed);
    auto level = std::make_shared<double>(0.0);
    return [=](const QStringList& lines) -> QString {
        bool over = false;
        for (const QString& line : lines) {
            if (const std::optional<double> v = numberAfter(current, line))
                *level = *v;
            over = over || line == kPresentationStarts;
        }
        if (!over)
            return {};
        return std::uniform_real_distribution<double>(0.0, 1.0)(*random) < probability(*level) ? yes : no;
    };
}

// Types a digit at random while each plate is shown: the observer cannot read the run's plates,
// so the check is that each answer is scored against the figure the plate drew.
inline Answer digitTyper(unsigned seed)
{
    auto random = std::make_shared<std::mt19937>(seed);
    return [=](const QStringList& lines) -> QString {
        if (!lines.contains(kPresentationStarts))
            return {};
        return QString::number(std::uniform_int_distribution<int>(0, 9)(*random));
    };
}

// Raises a level below the target and lowers one above it; stops after the fourth change of
// direction.
inline Answer adjuster(double target)
{
    const QRegularExpression adjusted(QStringLiteral("^Adjustment\\(0\\): \\[Contrast\\] = ([-0-9.e]+)$"));
    auto level = std::make_shared<double>(0.0);
    auto last = std::make_shared<int>(0);
    auto turns = std::make_shared<int>(0);
    return [=](const QStringList& lines) -> QString {
        bool over = false;
        for (const QString& line : lines) {
            if (const std::optional<double> v = numberAfter(adjusted, line))
                *level = *v;
            over = over || line == kPresentationStarts;
        }
        if (!over)
            return {};
        if (*turns >= 4)
            return QStringLiteral("space");
        const int direction = *level < target ? 1 : -1;
        if (*last != 0 && direction != *last)
            ++*turns;
        *last = direction;
        return direction > 0 ? QStringLiteral("up_arrow") : QStringLiteral("down_arrow");
    };
}

}  // namespace tp::test
