#pragma once
// The designer's dialogs answered by a script: every alert and sheet is recorded, alerts answer
// the queued button indexes (the default, 0, when the queue is empty) and panels the queued paths.

#include "app/designer/DesignerDialogs.h"

#include <QStringList>

#include <deque>
#include <vector>

namespace tp::test {

class ScriptedDesignerDialogs : public DesignerDialogs {
public:
    struct Alert {
        QString title;
        QString message;
        QStringList buttons;
    };

    std::vector<Alert> alerts;
    std::deque<int> alertAnswers;
    std::deque<QString> panelAnswers;
    QStringList proposedNames;
    std::vector<Sheet> shown;
    std::vector<Sheet> hidden;
    int beeps = 0;
    int progressShown = 0;
    bool passwordSet = false;
    std::deque<bool> unlockAnswers;
    int unlockChecks = 0;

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
    QString runOpenPanel(const QString&, const QString&) override
    {
        return take(panelAnswers, QString());
    }
    QString runSavePanel(const QString&, const QString& proposedName, const QString&) override
    {
        proposedNames.append(proposedName);
        return take(panelAnswers, QString());
    }
    void showSheet(Sheet sheet) override { shown.push_back(sheet); }
    void hideSheet(Sheet sheet) override { hidden.push_back(sheet); }
    void setProgressShown(bool on) override { progressShown += on ? 1 : 0; }
    void beep() override { ++beeps; }
    bool isPasswordSet() const override { return passwordSet; }
    bool checkUnlockAuthorization() override
    {
        ++unlockChecks;
        return take(unlockAnswers, true);
    }

private:
    template <typename T> static T take(std::deque<T>& queue, T fallback)
    {
        if (queue.empty())
            return fallback;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

}  // namespace tp::test
