/*
 * Leads a new user through four pages: introduction, preferences, calibration and completion. One
 * checkable button drives it: switched on, a click moves to the next page; switched off, a click
 * offers to quit. Opening a step's window and closing it ticks the step and switches the button
 * on. `currentindex` holds the page left by the last move, and the ticks rely on that.
 * awakeFromNib() loads the texts and sets the starting state, so it comes before the window is
 * used.
 */
#include "app/shell/panels/SetupAssistant_p.h"

#include "app/common/AppVersion.h"
#include "app/preferences/PreferencesWindow_p.h"
#include "app/shell/App.h"
#include "app/shell/panels/CalibrationPanels_p.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tp {

namespace {

// The steps beside the pages; the preferences and calibration steps are ticked by their tag.
struct StepRow {
    const char* title;
    // Compared with `currentindex`, which is one behind the page shown: on page 1, the
    // preferences, it is 0. A tag of -1 marks a row without a check box.
    int tag;
};
// The order is also that of the pages: each tab takes its title from the row of the same index.
constexpr StepRow steps[] = {
    {"Introduction", -1}, {"Preferences", 0}, {"Calibration", 1}, {"Completed", -1}};

}  // namespace

SetupAssistant::SetupAssistant(App& app, QWidget* parent)
    : QWidget(parent, Qt::Window),
      app(app),
      stepsMatrix(new QListWidget(this)),
      tabs(new QTabWidget(this)),
      version(new QLabel(this)),
      next(new QPushButton(this))
{
    setObjectName(QStringLiteral("SetupAssistant"));
    setWindowTitle(QStringLiteral("Setup Assistant"));
    stepsMatrix->setSelectionMode(QAbstractItemView::NoSelection);
    stepsMatrix->setFocusPolicy(Qt::NoFocus);
    stepsMatrix->setFixedWidth(150);
    for (const StepRow& step : steps) {
        auto* cell = new QListWidgetItem(QLatin1String(step.title), stepsMatrix);
        cell->setData(Qt::UserRole, step.tag);
        cell->setFlags(Qt::ItemIsEnabled);
        if (step.tag >= 0)
            cell->setCheckState(Qt::Unchecked);
    }
    // The user cannot change pages by the tabs; only the code does, so no step is skipped.
    tabs->tabBar()->setEnabled(false);
    for (int i = 0; i < 4; ++i) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        texts[i] = new QTextBrowser(page);
        // The browser still reports a clicked link but does not follow it, which would replace the
        // step's text.
        texts[i]->setOpenLinks(false);
        connect(texts[i], &QTextBrowser::anchorClicked, &lambdaScope,
                [this, i](const QUrl& link) {
                    // A link the step does not take for itself goes to the desktop's browser.
                    if (!textViewClickedOnLink(texts[i], link))
                        QDesktopServices::openUrl(link);
                });
        layout->addWidget(texts[i]);
        if (i == 1 || i == 2) {
            auto* button = new QPushButton(i == 1 ? QStringLiteral("Open Preferences…")
                                                  : QStringLiteral("Open Calibration…"),
                                           page);
            button->setObjectName(i == 1 ? QStringLiteral("preferencesButton")
                                         : QStringLiteral("calibrationButton"));
            connect(button, &QPushButton::clicked, this,
                    i == 1 ? &SetupAssistant::setPreferences : &SetupAssistant::setCalibration);
            layout->addWidget(button, 0, Qt::AlignRight);
        }
        tabs->addTab(page, QLatin1String(steps[i].title));
    }
    next->setObjectName(QStringLiteral("nextStepButton"));
    // A checkable button flips before it reports the click, so nextStep() sees the state after the
    // click, not before it.
    next->setCheckable(true);
    connect(next, &QPushButton::clicked, this, &SetupAssistant::nextStep);
    connect(next, &QPushButton::toggled, this, &SetupAssistant::updateNextTitle);

    auto* side = new QVBoxLayout;
    side->addWidget(stepsMatrix, 1);
    side->addWidget(version);
    auto* body = new QHBoxLayout;
    body->addLayout(side);
    body->addWidget(tabs, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(next, 0, Qt::AlignRight);
    resize(720, 480);
}

void SetupAssistant::awakeFromNib()
{
    tabs->setCurrentIndex(0);
    currentindex = 0;
    version->setText(OfficialReleaseName());
    for (int i = 0; i < 4; ++i) {
        // A page whose text cannot be read stays empty and the path is logged; the assistant still
        // works.
        const QString path =
            paths::resource(QStringLiteral("Setup Assistant/%1.html").arg(QLatin1String(stepDocuments[i])));
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            texts[i]->setHtml(QString::fromUtf8(file.readAll()));
        else
            appLog(QStringLiteral("Can't find %1").arg(path));
    }
    // The introduction has no action: the button is on so that a click moves on.
    next->setChecked(true);
    // setChecked() reports a toggle only when the state changes, so the title is also set
    // directly.
    updateNextTitle();
}

void SetupAssistant::showCentred()
{
    // The centre of the free screen area less the window's own centre gives its top left corner: a
    // 720 by 480 window in a free area of 1920 by 1080 goes to (600, 300).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void SetupAssistant::presentSheetPanel(QDialog* panel)
{
    // exec() returns only once the dialog is closed, so a caller's next line runs after the user
    // is done. The dialog is hidden, not deleted, as it belongs to the application.
    panel->setWindowModality(Qt::WindowModal);
    panel->exec();
    panel->hide();
}

void SetupAssistant::setPreferences()
{
    // How the window was closed is not looked at: opening and closing it is enough to complete the
    // step.
    presentSheetPanel(&app.preferencesWindow());
    tick();
    turnNextOn();
}

void SetupAssistant::setCalibration()
{
    // Before the calibration manager exists the panel cannot be made: its load only logs its error
    // line, and the step is then done as after its window, so that a first start can be finished.
    if (app.loadNibForPanel(QStringLiteral("Calibration"))) {
        CalibrationPanels& calibration = app.calibrationPanels();
        // setupCalibration() returns when its modal run ends, so the close button shows only
        // during that run.
        calibration.showCloseCalibrationButton(true);
        calibration.setupCalibration();
        calibration.showCloseCalibrationButton(false);
    }
    tick();
    turnNextOn();
}

void SetupAssistant::nextStep()
{
    // On here means it was off before the click: the step is not done yet, and the click asks to
    // quit.
    if (next->isChecked()) {
        askToQuit();
        return;
    }
    const int count = tabs->count();
    // The page being left is noted before the move. Going from page 0 to page 1 leaves 0 here, the
    // preferences' tag, and from 1 to 2 leaves 1, the calibration's.
    currentindex = tabs->currentIndex();
    if (currentindex == count - 1) {
        // Set before close(), since closeEvent() would otherwise refuse and ask whether to quit.
        completed = true;
        close();
        app.restoreMenu();
        app.showFirstPanel();
        return;
    }
    tabs->setCurrentIndex(currentindex + 1);
    // With four pages this is the move from page 2 to page 3. The last page has no step to do, so
    // the button is switched on at once, and the title is set first because the toggle reads it.
    if (currentindex == count - 2) {
        onTitle = QStringLiteral("Done");
        next->setChecked(true);
        updateNextTitle();
        app.prefs().setObject(true, QLatin1String(App::checkUpdateAtStartupKey));
    }
}

void SetupAssistant::closeEvent(QCloseEvent* event)
{
    // Closing the window before the set-up is done is the assistant's own Quit, question and all:
    // otherwise the main window would stay without its menus and the start count as completed.
    if (completed || app.isTerminating()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    askToQuit();
}

void SetupAssistant::askToQuit()
{
    // One question at a time: a second click or close while it is open does nothing.
    if (question)
        return;
    question = new QMessageBox(QMessageBox::Question, windowTitle(),
                               QStringLiteral("Do you really want to quit now?"), QMessageBox::NoButton, this);
    question->setInformativeText(
        QStringLiteral("No setup information (Preferences & Calibration) will be saved if quitting now!"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* quit = question->addButton(QStringLiteral("Quit"), QMessageBox::AcceptRole);
    question->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    question->setDefaultButton(quit);
    question->setWindowModality(Qt::WindowModal);
    connect(question, &QMessageBox::finished, &lambdaScope, [this, quit] {
        // Closing the box by Escape counts as Cancel, since the button clicked is then not Quit.
        const int code = question && question->clickedButton() == quit ? 1 : 0;
        // The box deletes itself once closed, so the pointer is cleared and the question can be
        // asked again.
        question = nullptr;
        sheetDidEndShouldDelete(code);
    });
    // open() returns at once; the answer comes through the `finished` connection above.
    question->open();
}

void SetupAssistant::sheetDidEndShouldDelete(int returnCode)
{
    if (returnCode == 1) {
        // With the stored version removed, the next start does not count this set-up as done and
        // begins it again.
        app.prefs().removeObjectForKey(QLatin1String(App::versionKey));
        app.terminate();
        return;
    }
    // When the question came from the button, that click had switched it on; Cancel switches it
    // back, so the step still has to be done.
    next->setChecked(false);
}

bool SetupAssistant::textViewClickedOnLink(QTextBrowser* textView, const QUrl& link)
{
    // The part after the last slash names a preferences page: a link ending in "/Sound" gives
    // "Sound".
    const QString identifier = link.toString().section(u'/', -1);
    if (textView == texts[1]) {
        // The page is selected first, because setPreferences() does not return until the window is
        // closed.
        app.preferencesWindow().selectPage(identifier);
        setPreferences();
        return true;
    }
    if (textView == texts[2]) {
        setCalibration();
        return true;
    }
    return false;
}

void SetupAssistant::tick()
{
    // Ticks the step of the page shown, since `currentindex` is one behind it and so equals its
    // tag.
    for (int i = 0; i < stepsMatrix->count(); ++i)
        if (stepsMatrix->item(i)->data(Qt::UserRole).toInt() == currentindex)
            stepsMatrix->item(i)->setCheckState(Qt::Checked);
}

void SetupAssistant::turnNextOn()
{
    if (!next->isChecked())
        next->setChecked(true);
}

void SetupAssistant::updateNextTitle()
{
    // Off, a click offers to quit: the title says so, and how the step is done.
    next->setText(next->isChecked() ? onTitle : QString::fromUtf8(offTitle));
    next->setToolTip(next->isChecked() ? QString()
                                       : QStringLiteral("Open this step's window and close it: the button then reads "
                                                        "Next. A click now offers to quit Tessaphorine; the set-up "
                                                        "then starts again at the next start."));
}

bool SetupAssistant::isStepTicked(int tag) const
{
    // The first row with the tag decides. For -1 that is the introduction, which has no check box
    // and so counts as not ticked.
    for (int i = 0; i < stepsMatrix->count(); ++i)
        if (stepsMatrix->item(i)->data(Qt::UserRole).toInt() == tag)
            return stepsMatrix->item(i)->checkState() == Qt::Checked;
    return false;
}

QTextBrowser* SetupAssistant::stepText(int step) const
{
    // The step is a page index from 0 to 3 and is not checked here.
    return texts[step];
}

QString SetupAssistant::versionText() const
{
    return version->text();
}

}  // namespace tp
