#pragma once
// The set-up assistant of a first start: an introduction, the preferences, the display calibration
// and a closing page, each with a short document. The Next button is on/off: a click flips it
// before its action runs, so a step is left with the button on; a new step starts off until its
// action is done, and a click on an off button offers to quit the program (nothing of the set-up is
// kept then, and the assistant comes back at the next start). Off, the button is titled for what it
// does: "Quit…".

#include "model/services/ConnectionScope.h"

#include <QString>
#include <QUrl>
#include <QWidget>

class QCloseEvent;
class QDialog;
class QLabel;
class QListWidget;
class QMessageBox;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace tp {

class App;

class SetupAssistant : public QWidget {
    Q_OBJECT

public:
    // The step documents, HTML files of the resource folder "Setup Assistant".
    static constexpr const char* stepDocuments[] = {"SetupAssistant", "SetupPreferences",
                                                    "SetupCalibration", "SetupCompleted"};
    // The title of the button while a click on it offers to quit.
    static constexpr const char* offTitle = "Quit…";

    explicit SetupAssistant(App& app, QWidget* parent = nullptr);

    void awakeFromNib();
    void showCentred();

    // Runs a dialog modally over the assistant and hides it when it ends.
    void presentSheetPanel(QDialog* panel);
    void setPreferences();
    void setCalibration();
    void nextStep();
    // The end of the quit question: 1 quits (removing "version"), 0 returns to the step.
    void sheetDidEndShouldDelete(int returnCode);
    // A link of a step document; false when the desktop should handle it.
    bool textViewClickedOnLink(QTextBrowser* textView, const QUrl& link);

    int currentindex = 0;
    QTabWidget* stepsTabView() const { return tabs; }
    QPushButton* nextStepButton() const { return next; }
    QMessageBox* quitQuestion() const { return question; }
    bool isStepTicked(int tag) const;
    QTextBrowser* stepText(int step) const;
    QString versionText() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void askToQuit();
    void tick();
    void turnNextOn();
    void updateNextTitle();

    App& app;
    QListWidget* stepsMatrix;
    QTabWidget* tabs;
    QLabel* version;
    QTextBrowser* texts[4];
    QPushButton* next;
    QMessageBox* question = nullptr;
    QString onTitle = QStringLiteral("Next");
    bool completed = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
