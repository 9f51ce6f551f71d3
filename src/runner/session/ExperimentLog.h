#pragma once
// The run log: the lines the experimenter reads during and after a run, written into the designer's
// log document (when one is attached) and each also to the application log. Errors are red and
// warnings blue, both indented and not bold; only the header and the closing counts are bold.
// Errors and warnings are counted; one equal to the last of its kind is dropped (not shown, counted
// or logged). The first error stops the trial loop, which reads IsError.

#include "model/timing/Timing.h"

#include <QString>

class QColor;
class QTextDocument;

namespace tp {

class ExperimentLog {
public:
    // The document the run log is written into, shown by the designer's log view (borrowed); none
    // writes the run log to the application log only.
    void setLogView(QTextDocument* document) { logView = document; }
    QTextDocument* getLogView() const { return logView; }

    // Empties the log document and starts it with the bold header "Running Experiment '<name>'";
    // clears the error and warning flags, counts and last texts.
    void LogClean(const QString& experimentName);
    // A title line (black, not indented) and a message line (black, after a tab).
    void LogTitle(const QString& message);
    void LogMsg(const QString& message);
    // A run error (red) or warning (blue), after a tab, counted and raising its flag, unless it
    // repeats the last of its kind.
    void LogError(const QString& message);
    void LogWarning(const QString& message);
    // A warning about one presentation: shown and counted even when it repeats the last warning,
    // since it is about another presentation.
    void LogPresentationWarning(const QString& message);
    // The closing summary: the running time from start, the frames grabbed and the bold counts.
    void LogFinish(MonotonicTime start, qsizetype grabbedFrames);
    // Appends text in one colour, bold or not, at the end of the log document.
    void appendTextToLog(const QString& text, const QColor& color, bool isBold);

    bool IsError() const { return errorLogged; }
    bool IsWarning() const { return warningLogged; }
    int errorCount() const { return int(errors); }
    int warningCount() const { return int(warnings); }
    // The run's first error, the one that stopped it; empty while there is none.
    const QString& firstErrorText() const { return firstError; }
    // Forgets the last error and warning texts: the next of each is shown whatever it says.
    void forgetLastMessages();

private:
    void appendLine(const QString& prefix, const QString& message, const QColor& color);
    void logCounted(const QString& message, const QColor& color, QString& last, unsigned& count, bool& flag);
    void appendCounted(const QString& message, const QColor& color, QString& last, unsigned& count, bool& flag);

    QTextDocument* logView = nullptr;
    bool errorLogged = false;
    bool warningLogged = false;
    unsigned errors = 0;
    unsigned warnings = 0;
    QString lastError;
    QString lastWarning;
    QString firstError;
};

}  // namespace tp
