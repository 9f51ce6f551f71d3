/*
 * Runs the feedback window between two stores: a form that mirrors the controls and a
 * FeedbackReport that holds the text and the attachments. readText copies the typed message from
 * the form to the report, and showReport copies the report back to the form and the file list, so
 * an action that must keep typed text reads before it shows. The window is built on the first
 * orderFrontFeedbackWindow and afterwards hidden and reused. Sending hands the report to a mail
 * program, and a failure leaves the window open.
 */
#include "app/feedback/FeedbackController_p.h"

#include "model/files/Log.h"
#include "model/services/DialogService.h"
#include "widgets/forms/FormRows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tp {

namespace {

// These names tie a row made by FormRows to later reads through the form and the binder, so both
// sides use the same constant.
constexpr const char* kSubject = "subjectField";
constexpr const char* kMessage = "messageText";
constexpr const char* kProfile = "aspInfo";
constexpr const char* kOpenGL = "oglInfo";
constexpr const char* kLog = "logInfo";
constexpr const char* kFiles = "tspInfo";

// One check box: its label, its name in the form and its cell in the grid.
struct InformationBox {
    const char* title;
    const char* name;
    int line;
    int column;
};
// Fills rows 0 and 1 of the grid. buildInformationBox puts its buttons in row 2, so a further row
// of boxes has to move them.
constexpr InformationBox informationBoxes[] = {
    {"System Profile", kProfile, 0, 0},
    {"OpenGL Capabilities", kOpenGL, 0, 1},
    {"Log Files", kLog, 1, 0},
    {"Preferences and Data Files", kFiles, 1, 1},
};

// The subject pop-up shows its item of that index, as chosen.
void showSubject(SheetForm& form, int item)
{
    // The text is set as well as the position because sendFeedbackButtonAction and openURL read
    // the subject from the form's text.
    form.selectItemAtIndex(QLatin1String(kSubject), item);
    form.setText(QLatin1String(kSubject), form.titleOfSelectedItem(QLatin1String(kSubject)));
}

}  // namespace

// Asks the xdg-mime that sits beside the mail tool which program handles mailto links: for
// /usr/bin/xdg-email it runs /usr/bin/xdg-mime. The call blocks until the answer comes, for up to
// ten seconds once the query has started.
bool desktopHandlesMailto(const QString& mailTool)
{
    const QFileInfo tool(mailTool.isEmpty() ? QString::fromLatin1(feedbackkeys::defaultMailTool) : mailTool);
    const QString query = tool.absoluteDir().filePath(QStringLiteral("xdg-mime"));
    // A relative tool path would be resolved against the working directory, so it counts as no
    // handler, as does a missing query program.
    if (!tool.isAbsolute() || !QFileInfo(query).isExecutable())
        return false;
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")},
                  QIODevice::ReadOnly);
    if (!process.waitForStarted() || !process.waitForFinished(10000))
        return false;
    // Success alone is not enough: an exit code of 0 with blank output means that no handler is
    // registered.
    return process.exitCode() == 0 && !process.readAllStandardOutput().trimmed().isEmpty();
}

// The default handler test reads the mail tool setting when it is called, not here. The subjects
// go into the form before any window exists, and their order matters: item 0, "Bug Report", is the
// one shown first and after closing.
FeedbackController::FeedbackController(DialogService& dialogs, FeedbackReport report, QObject* parent)
    : QObject(parent), dialogs(dialogs), feedback(std::move(report)), mailHandler([this] {
          return desktopHandlesMailto(feedback.setting(feedbackkeys::mailTool));
      })
{
    for (const char* kind : {"Bug Report", "Feature Request", "Comment"})
        form.addItem(QLatin1String(kSubject), QLatin1String(kind));
}

FeedbackController::~FeedbackController()
{
    // The window has no parent widget to delete it, so the controller does. Deleting null is
    // harmless if it was never built.
    delete window.data();
}

void FeedbackController::loadWindow()
{
    window = new QWidget(nullptr, Qt::Window);
    window->setWindowTitle(QStringLiteral("Feedback"));
    window->setObjectName(QStringLiteral("feedbackWindow"));
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(makeSubjectRow());
    layout->addWidget(makeMessage(), 1);
    layout->addWidget(buildInformationBox());
    auto* filesLabel = new QLabel(QStringLiteral("Files handed to your mail program (only those ticked):"), window);
    filesLabel->setWordWrap(true);
    layout->addWidget(filesLabel);
    attachments = new QListWidget(window);
    attachments->setMaximumHeight(110);
    layout->addWidget(attachments);
    layout->addLayout(makeButtonRow());
    // A row's number is used as the attachment's index in the report, so the list has to keep the
    // order in which showReport filled it.
    connect(attachments, &QListWidget::itemChanged, &lambdaScope, [this](QListWidgetItem* item) {
        feedback.setTicked(attachments->row(item), item->checkState() == Qt::Checked);
    });
    showSubject(form, 0);
    form.refuseUndeclaredNames();
    // Needs the Send and Mail Client buttons, which makeButtonRow created above.
    awakeFromNib();
}

QLayout* FeedbackController::makeSubjectRow()
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Subject:"), window));
    row->addWidget(FormRows(binder).make(window, {.name = kSubject, .kind = FieldKind::ComboBox}), 1);
    return row;
}

// The report's text in a fixed font, as the attached sections are laid out; what is typed is the
// form's at once.
QTextEdit* FeedbackController::makeMessage()
{
    const FormRow text{.name = kMessage, .kind = FieldKind::Custom, .custom = [this](QWidget* parent) {
                           auto* edit = new QTextEdit(parent);
                           // Carries the form's text to the editor. The comparison matters:
                           // setPlainText emits textChanged, moves the cursor and drops the undo
                           // history, so it must not run for text that came from typing.
                           binder.custom(edit, QLatin1String(kMessage), [edit](const FormControl& control) {
                               if (edit->toPlainText() != control.text)
                                   edit->setPlainText(control.text);
                           });
                           // The other direction, from the editor to the form. The pointer is
                           // captured by value because the connection outlives this function.
                           connect(edit, &QTextEdit::textChanged, &binder, [this, edit] {
                               form.control(QLatin1String(kMessage)).text = edit->toPlainText();
                           });
                           return edit;
                       }};
    // The cast relies on make returning the very editor the lambda created, as the pointer is used
    // on the next line.
    message = qobject_cast<QTextEdit*>(FormRows(binder).make(window, text));
    message->setAcceptRichText(false);
    message->setMinimumSize(420, 220);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(10);
    message->setFont(fixed);
    return message;
}

// The boxes of the information to attach, with the buttons that attach it and clear it.
QGroupBox* FeedbackController::buildInformationBox()
{
    auto* informationBox = new QGroupBox(QStringLiteral("Information to attach"), window);
    auto* boxes = new QGridLayout(informationBox);
    FormRows rows(binder);
    for (const InformationBox& box : informationBoxes)
        boxes->addWidget(rows.make(informationBox, {.label = box.title, .name = box.name, .kind = FieldKind::Check}),
                         box.line, box.column);
    progressIndicator = new QProgressBar(informationBox);
    // An empty range makes the bar show activity without a percentage, as the collecting reports
    // no progress.
    progressIndicator->setRange(0, 0);
    progressIndicator->setMaximumWidth(80);
    progressIndicator->hide();
    auto* clear = new QPushButton(QStringLiteral("Clear"), informationBox);
    auto* attach = new QPushButton(QStringLiteral("Attach"), informationBox);
    auto* informationButtons = new QHBoxLayout;
    informationButtons->addWidget(progressIndicator);
    informationButtons->addStretch();
    informationButtons->addWidget(clear);
    informationButtons->addWidget(attach);
    boxes->addLayout(informationButtons, 2, 0, 1, 2);
    connect(attach, &QPushButton::clicked, this, &FeedbackController::attachInfo);
    connect(clear, &QPushButton::clicked, this, &FeedbackController::clearInfo);
    return informationBox;
}

QLayout* FeedbackController::makeButtonRow()
{
    auto* close = new QPushButton(QStringLiteral("Close"), window);
    mailClient = new QPushButton(QStringLiteral("Mail Client"), window);
    mailClient->setToolTip(QStringLiteral("Opens a message with the report's text only, without files."));
    send = new QPushButton(QStringLiteral("Send"), window);
    send->setToolTip(QStringLiteral("Opens the message in your mail program, with the ticked files; you send it "
                                    "from there."));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(close);
    buttons->addStretch();
    buttons->addWidget(mailClient);
    buttons->addWidget(send);
    connect(send, &QPushButton::clicked, this, &FeedbackController::sendFeedbackButtonAction);
    connect(mailClient, &QPushButton::clicked, this, &FeedbackController::openURL);
    connect(close, &QPushButton::clicked, this, &FeedbackController::closeFeedbackWindow);
    return buttons;
}

// This and the accessors below return null until the window has been built, since no control is
// bound before that.
QCheckBox* FeedbackController::logInfo() const
{
    return window ? binder.bound<QCheckBox>(QLatin1String(kLog)) : nullptr;
}

QCheckBox* FeedbackController::oglInfo() const
{
    return window ? binder.bound<QCheckBox>(QLatin1String(kOpenGL)) : nullptr;
}

QCheckBox* FeedbackController::aspInfo() const
{
    return window ? binder.bound<QCheckBox>(QLatin1String(kProfile)) : nullptr;
}

QCheckBox* FeedbackController::tspInfo() const
{
    return window ? binder.bound<QCheckBox>(QLatin1String(kFiles)) : nullptr;
}

QComboBox* FeedbackController::subjectField() const
{
    return window ? binder.bound<QComboBox>(QLatin1String(kSubject)) : nullptr;
}

void FeedbackController::awakeFromNib()
{
    // The handler test stands last because the default one starts a process; && skips it when the
    // report cannot be sent or no test is set. loadWindow calls this once, so opening the window
    // again does not repeat the query.
    send->setEnabled(feedback.canSend() && mailHandler && mailHandler());
    mailClient->setEnabled(feedback.canOpenURL());
}

void FeedbackController::orderFrontFeedbackWindow()
{
    if (!window)
        loadWindow();
    window->show();
    window->raise();
    window->activateWindow();
    // Runs on each opening, the first included, so the message and the file list show the report
    // as it is after clearing.
    clearInfo();
}

// Before the window exists the form holds no message, and reading it would replace the report's
// text.
void FeedbackController::readText()
{
    if (window)
        feedback.setText(form.text(QLatin1String(kMessage)));
}

// Overwrites the message with the report's text, so typed text survives only if readText ran
// first.
void FeedbackController::showReport()
{
    if (!window)
        return;
    form.setText(QLatin1String(kMessage), feedback.text());
    // Setting an item's tooltip, flags or check state emits itemChanged, which would call
    // setTicked while the loop is still walking the report's attachments.
    const QSignalBlocker blocker(attachments);
    attachments->clear();
    for (const FeedbackAttachment& file : feedback.attachments()) {
        auto* item =
            new QListWidgetItem(QStringLiteral("%1 — %2").arg(file.title, QFileInfo(file.path).fileName()), attachments);
        item->setToolTip(file.path);
        // Items can be ticked but neither selected nor edited. The label shows the file's name,
        // the tooltip its full path.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(file.ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void FeedbackController::clearInfo()
{
    feedback.clearInfo();
    showReport();
}

// Reached from a button, so the window and its controls exist. The typed text is read first
// because showReport replaces the message afterwards.
void FeedbackController::attachInfo()
{
    readText();
    progressIndicator->show();
    // Lets the progress bar be painted before the collecting blocks the event loop. User input is
    // held back, so a second click on Attach cannot enter this method again.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const auto ticked = [this](const char* box) { return form.isChecked(QLatin1String(box)); };
    // The four values are matched by position: profile, OpenGL, log, files.
    feedback.attachInfo({ticked(kProfile), ticked(kOpenGL), ticked(kLog), ticked(kFiles)});
    showReport();
    progressIndicator->hide();
    // Comes after showReport, because new text puts the view back at the top. The end of the
    // report is then in sight.
    message->verticalScrollBar()->setValue(message->verticalScrollBar()->maximum());
}

void FeedbackController::sendFeedbackButtonAction()
{
    readText();
    const MailHandOff outcome = feedback.sendFeedback(form.text(QLatin1String(kSubject)));
    // The exit code counts only for a program that started. On success the window closes;
    // otherwise the text and the ticked files stay for another try.
    if (outcome.started && outcome.exitCode == 0) {
        closeFeedbackWindow();
        return;
    }
    // The program's own error goes to the log, while the alert keeps to a general message and
    // points to the other button.
    logError(QStringLiteral("sendFeedbackButtonAction"),
             QStringLiteral("the mail program could not take the report: %1").arg(outcome.error));
    dialogs.runAlert(QStringLiteral("Couldn't send message"),
                     QStringLiteral("An error occurred while trying to send off your bug report, try using your "
                                    "e-mail client instead."),
                     {QStringLiteral("OK")});
}

// Passes on the text and the subject as a link. Unlike sending, it leaves the window and its
// contents in place.
void FeedbackController::openURL()
{
    readText();
    QDesktopServices::openUrl(feedback.mailtoURL(form.text(QLatin1String(kSubject))));
}

void FeedbackController::closeFeedbackWindow()
{
    // The report is reset before showReport, so the form and the list already match it when the
    // window next opens. The window is hidden rather than deleted, which keeps its controls bound.
    feedback.closeFeedbackWindow();
    showReport();
    showSubject(form, 0);
    if (window)
        window->hide();
}

}  // namespace tp
