#include "app/feedback/FeedbackController_p.h"

#include "model/files/Log.h"
#include "model/services/DialogService.h"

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

bool desktopHandlesMailto(const QString& mailTool)
{
    const QFileInfo tool(mailTool.isEmpty() ? QString::fromLatin1(feedbackkeys::defaultMailTool) : mailTool);
    const QString query = tool.absoluteDir().filePath(QStringLiteral("xdg-mime"));
    if (!tool.isAbsolute() || !QFileInfo(query).isExecutable())
        return false;
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")},
                  QIODevice::ReadOnly);
    if (!process.waitForStarted() || !process.waitForFinished(10000))
        return false;
    return process.exitCode() == 0 && !process.readAllStandardOutput().trimmed().isEmpty();
}

FeedbackController::FeedbackController(DialogService& dialogs, FeedbackReport report, QObject* parent)
    : QObject(parent), dialogs(dialogs), feedback(std::move(report)), mailHandler([this] {
          return desktopHandlesMailto(feedback.setting(feedbackkeys::mailTool));
      })
{
}

FeedbackController::~FeedbackController()
{
    delete window.data();
}

void FeedbackController::loadWindow()
{
    window = new QWidget(nullptr, Qt::Window);
    window->setWindowTitle(QStringLiteral("Feedback"));
    window->setObjectName(QStringLiteral("feedbackWindow"));

    subject = new QComboBox;
    subject->setEditable(true);
    subject->addItems({QStringLiteral("Bug Report"), QStringLiteral("Feature Request"), QStringLiteral("Comment")});
    message = new QTextEdit;
    message->setAcceptRichText(false);
    message->setMinimumSize(420, 220);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(10);
    message->setFont(fixed);

    QGroupBox* informationBox = buildInformationBox();

    attachments = new QListWidget;
    attachments->setMaximumHeight(110);
    auto* filesLabel = new QLabel(QStringLiteral("Files handed to your mail program (only those ticked):"));
    filesLabel->setWordWrap(true);

    send = new QPushButton(QStringLiteral("Send"));
    send->setToolTip(QStringLiteral("Opens the message in your mail program, with the ticked files; you send it "
                                    "from there."));
    mailClient = new QPushButton(QStringLiteral("Mail Client"));
    mailClient->setToolTip(QStringLiteral("Opens a message with the report's text only, without files."));
    auto* close = new QPushButton(QStringLiteral("Close"));

    auto* subjectRow = new QHBoxLayout;
    subjectRow->addWidget(new QLabel(QStringLiteral("Subject:")));
    subjectRow->addWidget(subject, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(close);
    buttons->addStretch();
    buttons->addWidget(mailClient);
    buttons->addWidget(send);
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(subjectRow);
    layout->addWidget(message, 1);
    layout->addWidget(informationBox);
    layout->addWidget(filesLabel);
    layout->addWidget(attachments);
    layout->addLayout(buttons);

    connect(send, &QPushButton::clicked, this, &FeedbackController::sendFeedbackButtonAction);
    connect(mailClient, &QPushButton::clicked, this, &FeedbackController::openURL);
    connect(close, &QPushButton::clicked, this, &FeedbackController::closeFeedbackWindow);
    connect(attachments, &QListWidget::itemChanged, &lambdaScope, [this](QListWidgetItem* item) {
        feedback.setTicked(attachments->row(item), item->checkState() == Qt::Checked);
    });
    awakeFromNib();
}

// The boxes of the information to attach, with the buttons that attach it and clear it.
QGroupBox* FeedbackController::buildInformationBox()
{
    aspBox = new QCheckBox(QStringLiteral("System Profile"));
    oglBox = new QCheckBox(QStringLiteral("OpenGL Capabilities"));
    logBox = new QCheckBox(QStringLiteral("Log Files"));
    tspBox = new QCheckBox(QStringLiteral("Preferences and Data Files"));
    auto* attach = new QPushButton(QStringLiteral("Attach"));
    auto* clear = new QPushButton(QStringLiteral("Clear"));
    progressIndicator = new QProgressBar;
    progressIndicator->setRange(0, 0);
    progressIndicator->setMaximumWidth(80);
    progressIndicator->hide();

    auto* informationBox = new QGroupBox(QStringLiteral("Information to attach"));
    auto* boxes = new QGridLayout(informationBox);
    boxes->addWidget(aspBox, 0, 0);
    boxes->addWidget(oglBox, 0, 1);
    boxes->addWidget(logBox, 1, 0);
    boxes->addWidget(tspBox, 1, 1);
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

void FeedbackController::awakeFromNib()
{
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
    clearInfo();
}

void FeedbackController::readText()
{
    if (message)
        feedback.setText(message->toPlainText());
}

void FeedbackController::showReport()
{
    if (!window)
        return;
    message->setPlainText(feedback.text());
    const QSignalBlocker blocker(attachments);
    attachments->clear();
    for (const FeedbackAttachment& file : feedback.attachments()) {
        auto* item =
            new QListWidgetItem(QStringLiteral("%1 — %2").arg(file.title, QFileInfo(file.path).fileName()), attachments);
        item->setToolTip(file.path);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(file.ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void FeedbackController::clearInfo()
{
    feedback.clearInfo();
    showReport();
}

void FeedbackController::attachInfo()
{
    readText();
    progressIndicator->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    feedback.attachInfo({aspBox->isChecked(), oglBox->isChecked(), logBox->isChecked(), tspBox->isChecked()});
    showReport();
    progressIndicator->hide();
    message->verticalScrollBar()->setValue(message->verticalScrollBar()->maximum());
}

void FeedbackController::sendFeedbackButtonAction()
{
    readText();
    const MailHandOff outcome = feedback.sendFeedback(subject->currentText());
    if (outcome.started && outcome.exitCode == 0) {
        closeFeedbackWindow();
        return;
    }
    logError(QStringLiteral("sendFeedbackButtonAction"),
             QStringLiteral("the mail program could not take the report: %1").arg(outcome.error));
    dialogs.runAlert(QStringLiteral("Couldn't send message"),
                     QStringLiteral("An error occurred while trying to send off your bug report, try using your "
                                    "e-mail client instead."),
                     {QStringLiteral("OK")});
}

void FeedbackController::openURL()
{
    readText();
    QDesktopServices::openUrl(feedback.mailtoURL(subject->currentText()));
}

void FeedbackController::closeFeedbackWindow()
{
    feedback.closeFeedbackWindow();
    showReport();
    if (subject)
        subject->setCurrentIndex(0);
    if (window)
        window->hide();
}

}  // namespace tp
