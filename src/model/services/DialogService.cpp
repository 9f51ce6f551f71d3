/*
 * Answers dialog requests when no service is registered, so that callers can use the returned
 * reference without a null test.
 */
#include "model/services/DialogService.h"

#include "model/files/Log.h"

namespace tp {

namespace {

// Nobody to ask: the question goes to the log, so it is not lost, and the default button answers.
class HeadlessDialogs final : public DialogService {
public:
    int runAlert(const QString& title, const QString& message, const QStringList& buttons) override
    {
        // The three texts go in through a single arg call, so a "%2" inside a title is kept as
        // text and not replaced.
        appLog(QStringLiteral("Alert: %1 %2 [%3]").arg(title, message, buttons.join(u'/')));
        return 0;
    }
    QString runOpenPanel(const QString&, const QString&) override { return {}; }
    QString runSavePanel(const QString&, const QString&, const QString&) override { return {}; }
    QString runFolderPanel(const QString&, const QString&) override { return {}; }
};

HeadlessDialogs headlessDialogs;
DialogService* registeredDialogService = nullptr;

}  // namespace

QStringList DialogService::runOpenPanelForFiles(const QString& startFolder, const QString& extension)
{
    // A cancelled panel becomes an empty list, not a list holding one empty path.
    const QString file = runOpenPanel(startFolder, extension);
    return file.isEmpty() ? QStringList() : QStringList{file};
}

DialogService& dialogService()
{
    return registeredDialogService ? *registeredDialogService : headlessDialogs;
}

void setDialogService(DialogService* service)
{
    // Only the pointer is kept, so the service must stay alive until another one or null is
    // registered.
    registeredDialogService = service;
}

}  // namespace tp
