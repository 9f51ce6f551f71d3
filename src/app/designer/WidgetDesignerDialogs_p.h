#pragma once
// The designer's dialogs as windows: alerts, file panels and the export and download sheets,
// attached to the application's main window. The two sheets' fields are rows of one form, from
// which their OK buttons hand the user's entries to the designer.

#include "app/common/DesignerDialogs.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QPointer>

class QDialog;
class QProgressDialog;
class QWidget;

namespace tp {

class AppController;
class PreferenceLock;

class WidgetDesignerDialogs : public DesignerDialogs {
public:
    explicit WidgetDesignerDialogs(QWidget* mainWindow = nullptr);
    ~WidgetDesignerDialogs() override;

    // The controller whose sheets these dialogs show; not owned.
    void attach(AppController* controller) { designer = controller; }
    // The preference lock that answers the lock's questions; not owned.
    void setPreferenceLock(PreferenceLock* preferenceLock) { lock = preferenceLock; }

    int runAlert(const QString& title, const QString& message, const QStringList& buttons) override;
    QString runOpenPanel(const QString& startFolder, const QString& extension) override;
    QStringList runOpenPanelForFiles(const QString& startFolder, const QString& extension) override;
    QString runSavePanel(const QString& startFolder, const QString& proposedName,
                         const QString& extension) override;
    QString runFolderPanel(const QString& startFolder, const QString& prompt) override;
    int runSessionSheet(SessionInformationDataSource& source, bool attached) override;
    void showSheet(Sheet sheet) override;
    void hideSheet(Sheet sheet) override;
    void setProgressShown(bool shown) override;
    void beep() override;
    bool isPasswordSet() const override;
    bool checkUnlockAuthorization() override;

private:
    QDialog* exportSheet();
    QDialog* downloadSheet();
    // The export list's folders, the one it names chosen.
    void showExportFolders();

    QPointer<QWidget> mainWindow;
    AppController* designer = nullptr;
    PreferenceLock* lock = nullptr;
    QPointer<QDialog> exportDialog;
    QPointer<QDialog> downloadDialog;
    QPointer<QProgressDialog> progress;
    SheetForm form;
    SheetBinder binder{form, nullptr};
};

}  // namespace tp
