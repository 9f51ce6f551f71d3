/*
 * Replaces the registered dialog service for the object's lifetime, so code that asks the user
 * something runs unattended. A test queues answers beforehand; each dialog call records its
 * arguments and then takes the front answer of its queue through take(). Afterwards the test reads
 * the recorded alerts, folders, names and counters.
 */
#pragma once
// The dialog service answered by a script, registered while it lives: every alert is recorded,
// alerts answer the queued button indexes (the default, 0, when the queue is empty) and panels the
// queued paths, or lists of paths for several files (a cancel when the queue is empty).

#include "model/services/DialogService.h"

#include <QStringList>

#include <deque>
#include <vector>

namespace tp::test {

struct RecordedAlert {
    QString title;
    QString message;
    QStringList buttons;
};

// Service must be DialogService or a class derived from it, since the object registers itself; a
// derived one lets a test script a service with further members.
template <typename Service> class ScriptedDialogsOf : public Service {
public:
    // The current service is noted before this one replaces it. Nested instances must therefore
    // end in reverse order, or a destroyed one could be registered again.
    ScriptedDialogsOf() : previous(&dialogService()) { setDialogService(this); }
    ~ScriptedDialogsOf() override { setDialogService(previous); }
    ScriptedDialogsOf(const ScriptedDialogsOf&) = delete;
    ScriptedDialogsOf& operator=(const ScriptedDialogsOf&) = delete;

    using Alert = RecordedAlert;

    std::vector<Alert> alerts;
    std::deque<int> alertAnswers;
    // Shared by the open, save and folder panels, so answers are queued in the order those panels
    // will appear, whatever their kind.
    std::deque<QString> panelAnswers;
    std::deque<QStringList> filesPanelAnswers;
    QStringList proposedNames;
    QStringList panelStarts;
    QStringList panelPrompts;
    int beeps = 0;
    int progressShown = 0;

    QStringList alertTitles() const
    {
        QStringList titles;
        for (const Alert& alert : alerts)
            titles.append(alert.title);
        return titles;
    }

    int runAlert(const QString& title, const QString& message, const QStringList& buttons) override
    {
        alerts.push_back({title, message, buttons});
        return take(alertAnswers, 0);
    }
    QString runOpenPanel(const QString& startFolder, const QString&) override
    {
        panelStarts.append(startFolder);
        return take(panelAnswers, QString());
    }
    QStringList runOpenPanelForFiles(const QString& startFolder, const QString&) override
    {
        panelStarts.append(startFolder);
        return take(filesPanelAnswers, QStringList());
    }
    QString runSavePanel(const QString& startFolder, const QString& proposedName, const QString&) override
    {
        panelStarts.append(startFolder);
        proposedNames.append(proposedName);
        return take(panelAnswers, QString());
    }
    QString runFolderPanel(const QString& startFolder, const QString& prompt) override
    {
        panelStarts.append(startFolder);
        panelPrompts.append(prompt);
        return take(panelAnswers, QString());
    }
    // Counts only the calls that turn progress on: on, off, on leaves 2.
    void setProgressShown(bool on) override { progressShown += on ? 1 : 0; }
    void beep() override { ++beeps; }

protected:
    template <typename T> static T take(std::deque<T>& queue, T fallback)
    {
        if (queue.empty())
            return fallback;
        // Copied out before the pop, which destroys the front element. With 1 and 2 queued,
        // successive calls give 1, 2, then the fallback.
        T value = queue.front();
        queue.pop_front();
        return value;
    }

private:
    DialogService* previous;
};

using ScriptedDialogs = ScriptedDialogsOf<DialogService>;

}  // namespace tp::test
