#pragma once
// Answers the application's modal windows while the test's event loop turns, as the person at the
// screen would: the session sheet gets the subject and the group named and is run; a file panel is
// given the next path of its queue (and cancelled when the queue is empty); an alert is recorded and
// answered with the button named, or else its default button.

#include "data/SessionInformationSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <deque>

namespace tp::test {

class ModalAnswers {
public:
    explicit ModalAnswers(QString alertButton = {}, QString subject = QStringLiteral("Ann"),
                          QString group = QStringLiteral("Controls"))
        : alertButton(std::move(alertButton)), subject(std::move(subject)), group(std::move(group))
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] { answer(); });
        timer.start();
    }

    int sheets = 0;
    QStringList alerts;
    // The paths the next file panels choose, in order.
    std::deque<QString> panelPaths;
    int panels = 0;

private:
    static void choose(QComboBox* popUp, const QString& name)
    {
        const int row = popUp->findText(name);
        popUp->setCurrentIndex(row);
        Q_EMIT popUp->activated(row);
    }

    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* sheet = qobject_cast<SessionInformationSheet*>(modal)) {
            if (!sheet->isVisible())
                return;
            ++sheets;
            choose(sheet->subjectPopUp(), subject);
            choose(sheet->groupPopUp(), group);
            QTest::mouseClick(sheet->runButton(), Qt::LeftButton);
        } else if (auto* panel = qobject_cast<QFileDialog*>(modal)) {
            if (!panel->isVisible())
                return;
            ++panels;
            if (panelPaths.empty()) {
                panel->reject();
                return;
            }
            panel->selectFile(panelPaths.front());
            panelPaths.pop_front();
            // The panel's own accept checks the chosen path as its button does.
            static_cast<QDialog*>(panel)->accept();
        } else if (auto* alert = qobject_cast<QMessageBox*>(modal)) {
            alerts.append(QStringList({alert->windowTitle(), alert->text(), alert->informativeText()}).join(u'\n'));
            QAbstractButton* chosen = alert->defaultButton();
            for (QAbstractButton* button : alert->buttons())
                if (button->text() == alertButton)
                    chosen = button;
            if (!chosen && !alert->buttons().isEmpty())
                chosen = alert->buttons().front();
            if (chosen)
                chosen->click();
        }
    }

    QString alertButton;
    QString subject;
    QString group;
    QTimer timer;
};

}  // namespace tp::test
