// The wizard's sheet and the feedback window as a user meets them: the wizard's stimulus pop-up shows
// the item chosen in its submenus, Cancel creates nothing and beeps, and the designer window's title
// follows the sheet; the sheet offers only what runs (the procedures a method scores, the binding
// with a stimulus, the lists it can fill, Create once the variables are named); the feedback window's send button stays off without a mail program, the boxes
// attach their sections and offer the files found (the subject database unticked until clicked),
// and closing empties the report. Each window is pictured at its default and at a small size.

#include "app/designer/AppController.h"
#include "app/feedback/FeedbackController_p.h"
#include "app/store/ExperimentsStore.h"
#include "app/wizard/WizardSheet_p.h"
#include "model/files/Paths.h"
#include "support/app/DesignerSteps.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/Pictures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace tp;
using namespace tp::test;

namespace {

// A click on a check box's square, as a user ticks it.
void tick(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

class WizardSheetTest : public ::testing::Test {
protected:
    WizardSheetTest() { designer.loadExperimentsAtSetUp(); }

    TemporaryHome home;
    ScriptedDesignerDialogs dialogs;
    AppController designer{dialogs};
    QMainWindow mainWindow;
    QMainWindow designerWindow;
};

}  // namespace

TEST_F(WizardSheetTest, TheStimulusPopUpShowsTheChosenItemAndCancelCreatesNothing)
{
    designerWindow.setWindowTitle("Experiment Designer");
    mainWindow.show();
    WizardSheet sheet(designer, &mainWindow, &designerWindow, false);
    EXPECT_EQ(sheet.wizardStimulusPopUpMenu()->text(), "None");
    // The sheet opens on its first method and procedure, and they are what it builds with.
    EXPECT_EQ(sheet.wizardMethodPopUpMenu()->currentText(), wizardMethodTitles().first());
    EXPECT_EQ(sheet.choices().method, wizardMethodTitles().first());
    EXPECT_EQ(sheet.choices().procedure, wizardProcedureTitles().first());
    EXPECT_EQ(sheet.choices().name, "New Experiment");
    sheet.openWizardSheet();
    EXPECT_EQ(designerWindow.windowTitle(), "Wizard Designer");

    chooseFromPopUp(sheet.wizardStimulusPopUpMenu(), "Multi-Elements", "RDK");
    EXPECT_EQ(sheet.wizardStimulusPopUpMenu()->text(), "RDK");
    EXPECT_EQ(sheet.choices().stimulus, "RDK");
    keepPicture(sheet, "wizard_sheet");
    sheet.resize(sheet.minimumSizeHint());
    keepPicture(sheet, "wizard_sheet_small");

    const int before = designer.treeData()->numberOfChildren();
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(designer.treeData()->numberOfChildren(), before);
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(designerWindow.windowTitle(), "Experiment Designer");
    EXPECT_EQ(sheet.choices().stimulus, "RDK") << "the controls keep their values";
}

TEST_F(WizardSheetTest, TheSheetOffersOnlyWhatRuns)
{
    mainWindow.show();
    WizardSheet sheet(designer, &mainWindow, &designerWindow, false);
    sheet.openWizardSheet();
    QComboBox* procedures = sheet.wizardProcedurePopUpMenu();
    const auto offered = [procedures] {
        QStringList titles;
        for (int i = 0; i < procedures->count(); ++i)
            if (procedures->model()->flags(procedures->model()->index(i, 0)) & Qt::ItemIsEnabled)
                titles << procedures->itemText(i);
        return titles;
    };
    EXPECT_EQ(offered(), wizardProcedureTitles()) << "without a method, every procedure";
    EXPECT_FALSE(sheet.wizardStimulusConditional()->isEnabled()) << "no stimulus to bind";

    // A method: the procedure moves to the first one it scores, the others stay listed, greyed.
    sheet.wizardMethodPopUpMenu()->setFocus();
    QTest::keyClick(sheet.wizardMethodPopUpMenu(), Qt::Key_Down);
    QTest::keyClick(sheet.wizardMethodPopUpMenu(), Qt::Key_Down);
    EXPECT_EQ(sheet.wizardMethodPopUpMenu()->currentText(), "Staircase");
    EXPECT_EQ(procedures->currentText(), "n-Forced Choice");
    EXPECT_EQ(offered(), (QStringList{"n-Forced Choice", "Yes/No", "Discrimination"}));
    EXPECT_EQ(sheet.choices().procedure, "n-Forced Choice");

    // The lists of files are listed unavailable; a grating makes the binding available.
    QAction* image = nullptr;
    for (QAction* submenu : sheet.wizardStimulusPopUpMenu()->menu()->actions())
        if (submenu->menu() && submenu->text() == "Multimedia")
            for (QAction* item : submenu->menu()->actions())
                if (item->text() == "Image")
                    image = item;
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->isEnabled());
    EXPECT_FALSE(image->toolTip().isEmpty());
    QMenu* media = image->associatedObjects().isEmpty() ? nullptr : qobject_cast<QMenu*>(image->associatedObjects().first());
    ASSERT_TRUE(media);
    media->adjustSize();
    keepPicture(*media, "wizard_multimedia_menu");
    chooseFromPopUp(sheet.wizardStimulusPopUpMenu(), "Simple", "Grating");
    EXPECT_TRUE(sheet.wizardStimulusConditional()->isEnabled());

    // Create waits for the level variable's name.
    sheet.wizardMethodParameter()->selectAll();
    QTest::keyClick(sheet.wizardMethodParameter(), Qt::Key_Delete);
    EXPECT_FALSE(sheet.okButton()->isEnabled());
    keepPicture(sheet, "wizard_sheet_staircase_unnamed");
    QTest::keyClicks(sheet.wizardMethodParameter(), "contrast");
    EXPECT_TRUE(sheet.okButton()->isEnabled());
    keepPicture(sheet, "wizard_sheet_staircase");
}

namespace {

class FeedbackWindowTest : public ::testing::Test {
protected:
    FeedbackWindowTest()
    {
        FeedbackReport::Sources sources;
        sources.systemProfile = [] { return QStringLiteral("Kernel: Linux 6.1\n"); };
        sources.openglReports = [] { return QStringList{"Renderer: llvmpipe\n"}; };
        sources.setting = [this](const char* key) { return settings.value(QLatin1String(key)); };
        sources.fullVersion = [] { return QStringLiteral("1.0 (build 1)"); };
        controller = std::make_unique<FeedbackController>(dialogs, FeedbackReport(sources));
        controller->setMailHandlerCheck([this] { return mailHandler; });
    }

    TemporaryHome home;
    ScriptedDesignerDialogs dialogs;
    QHash<QString, QString> settings;
    bool mailHandler = false;
    std::unique_ptr<FeedbackController> controller;
};

}  // namespace

TEST_F(FeedbackWindowTest, TheWindowAttachesSectionsOffersFilesAndEmptiesOnClose)
{
    controller->sendFeedback();
    QWidget* window = controller->feedbackWindow();
    ASSERT_TRUE(window);
    EXPECT_FALSE(controller->sendButton()->isEnabled()) << "no recipient, no mail program";
    EXPECT_FALSE(controller->mailClientButton()->isEnabled());
    EXPECT_EQ(controller->messageText()->toPlainText(), FeedbackReport::templateText());

    QTest::keyClicks(controller->messageText(), "It froze.");
    for (const char* file : {"~/Library/Logs/Tessaphorine.log",
                             "~/Library/Application Support/Tessaphorine/DefaultSubjects.stspx"}) {
        const QString path = paths::resolve(QLatin1String(file));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    }
    tick(controller->aspInfo());
    tick(controller->logInfo());
    tick(controller->oglInfo());
    tick(controller->tspInfo());
    controller->attachInfo();
    const QString text = controller->messageText()->toPlainText();
    EXPECT_TRUE(text.contains("It froze.")) << "the typed text stays";
    EXPECT_TRUE(text.contains("Kernel: Linux 6.1"));
    EXPECT_TRUE(text.contains("no experiments file found!"));
    // The log is offered ticked, the subject database unticked; a click on its box ticks it.
    QListWidget* files = controller->attachmentList();
    ASSERT_EQ(files->count(), 2) << qPrintable(text);
    EXPECT_EQ(files->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(files->item(1)->checkState(), Qt::Unchecked);
    const QRect box = files->visualItemRect(files->item(1));
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, QPoint(box.left() + 10, box.center().y()));
    EXPECT_TRUE(controller->report().attachments()[1].ticked);
    keepPicture(*window, "feedback_window");
    window->resize(window->minimumSizeHint());
    keepPicture(*window, "feedback_window_small");

    QTest::keyClicks(controller->subjectField()->lineEdit(), " at start");
    controller->closeFeedbackWindow();
    EXPECT_TRUE(controller->messageText()->toPlainText().isEmpty());
    EXPECT_EQ(controller->subjectField()->currentIndex(), 0);
    EXPECT_EQ(controller->subjectField()->currentText(), "Bug Report") << "a typed subject goes with the report";
    EXPECT_FALSE(window->isVisible());
}
