#pragma once
// The designer's log: what the designer tells the experimenter, errors in red and bold, warnings in
// blue, messages in black. Every line is also written unchanged to the application log (standard
// error). The lines live in a rich-text document that the log view shows and that a run is given as
// its log. Main thread only.

#include <QColor>
#include <QObject>
#include <QString>

class QTextDocument;

namespace tp {

class DesignerLog : public QObject {
    Q_OBJECT

public:
    explicit DesignerLog(QObject* parent = nullptr);
    ~DesignerLog() override;

    QTextDocument* document() const { return logDocument; }
    QString plainText() const;

    void LogError(const QString& text) { LogError(text, true); }
    void LogError(const QString& text, bool isBold);
    void LogWarning(const QString& text);
    void LogMessage(const QString& text);

    // The only writer of the document; does nothing while log messages are not allowed.
    void appendTextToLog(const QString& text, const QColor& color, bool isBold);
    // Empties the log and writes its heading.
    void LogClean();
    // Asks the view to show the log's end (and to open the log).
    void LogScrollToEnd() { Q_EMIT scrolledToEnd(); }

    // Off while an event preview runs: nothing is appended then.
    void setAllowLogMessages(bool allow) { allowed = allow; }
    bool allowLogMessages() const { return allowed; }

Q_SIGNALS:
    // The log should be scrolled to its end and shown (the designer opens its drawer).
    void scrolledToEnd();

private:
    void appendLine(const QString& text, const QColor& color, bool isBold, bool scroll);

    QTextDocument* logDocument;
    bool allowed = true;
};

}  // namespace tp
