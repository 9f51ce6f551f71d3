#pragma once
// The feedback window: a subject, the report the experimenter writes, four check boxes choosing the
// information to attach, the files offered with the report each with its own check box, and the
// ways out: "Send" hands the report and the ticked files to the desktop's mail program (which the
// experimenter sends from), "Mail Client" hands the text alone to the mailto handler. The report is
// FeedbackReport; this is its view, made on first use, whose subject, text and boxes are rows of one
// form. Main thread only.

#include "app/feedback/FeedbackReport_p.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLayout;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace tp {

class DialogService;

class FeedbackController : public QObject {
    Q_OBJECT

public:
    explicit FeedbackController(DialogService& dialogs, FeedbackReport report = FeedbackReport(),
                                QObject* parent = nullptr);
    ~FeedbackController() override;

    // Whether a mail program handles mailto addresses (replaceable for tests).
    void setMailHandlerCheck(std::function<bool()> check) { mailHandler = std::move(check); }

    // The action that opens the window.
    void sendFeedback() { orderFrontFeedbackWindow(); }
    // Makes the window on first use, brings it to the front and resets the report.
    void orderFrontFeedbackWindow();
    void clearInfo();
    void attachInfo();
    void sendFeedbackButtonAction();
    void openURL();
    void closeFeedbackWindow();
    // The send button is on only when the report can leave through the mail program.
    void awakeFromNib();

    FeedbackReport& report() { return feedback; }
    // ---- The window and its controls (made on first use) ----
    QWidget* feedbackWindow() const { return window; }
    QPushButton* sendButton() const { return send; }
    QPushButton* mailClientButton() const { return mailClient; }
    QCheckBox* logInfo() const;
    QCheckBox* oglInfo() const;
    QCheckBox* aspInfo() const;
    QCheckBox* tspInfo() const;
    QTextEdit* messageText() const { return message; }
    QComboBox* subjectField() const;
    QListWidget* attachmentList() const { return attachments; }

private:
    void loadWindow();
    QLayout* makeSubjectRow();
    QTextEdit* makeMessage();
    QGroupBox* buildInformationBox();
    QLayout* makeButtonRow();
    // The report's text and files shown again.
    void showReport();
    void readText();

    DialogService& dialogs;
    FeedbackReport feedback;
    std::function<bool()> mailHandler;
    QPointer<QWidget> window;
    QPushButton* send = nullptr;
    QPushButton* mailClient = nullptr;
    QProgressBar* progressIndicator = nullptr;
    QTextEdit* message = nullptr;
    QListWidget* attachments = nullptr;
    SheetForm form;
    SheetBinder binder{form, nullptr};
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

// Whether the desktop has a program for mailto addresses ("xdg-mime query default
// x-scheme-handler/mailto" beside the mail tool answers one).
bool desktopHandlesMailto(const QString& mailTool);

}  // namespace tp
