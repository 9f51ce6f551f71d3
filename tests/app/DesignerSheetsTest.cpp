// The designer's dialogs as windows, on Qt's offscreen platform: the export sheet writes the set
// ticked in its table, alerts answer the button pressed, and the modal-session actions end the
// dialog in front.
#include "app/designer/AppController.h"
#include "app/designer/WidgetDesignerDialogs_p.h"
#include "app/store/ExperimentsStore.h"
#include "model/values/PropertyListIO.h"
#include "support/app/ExperimentTrees.h"
#include "support/Pictures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace tp;
using namespace tp::test;

namespace {

// Starts each test with a stored set of two experiments, Contrast and Motion. The window comes
// before the dialogs that use it as their parent, and the dialogs before the designer that is
// built on them.
class DesignerSheetsTest : public ::testing::Test {
protected:
    DesignerSheetsTest()
    {
        // The store must be on disk before loadExperimentsAtSetUp() reads it.
        plist::writeFile(ExperimentsStore::storePath(),
                         setOf({experimentEntry("Contrast", "00001"), experimentEntry("Motion", "00002")}));
        // The designer takes the dialogs in its constructor, so the way back from the dialogs to
        // the designer can only be set once both exist.
        dialogs.attach(&designer);
        designer.loadExperimentsAtSetUp();
    }

    QDialog* sheetTitled(const QString& title) const
    {
        // Searches the window's children at any depth, hidden dialogs included, so callers check
        // for themselves whether the sheet is visible.
        for (QDialog* dialog : window.findChildren<QDialog*>())
            if (dialog->windowTitle() == title)
                return dialog;
        return nullptr;
    }

    TemporaryHome home;
    QMainWindow window;
    WidgetDesignerDialogs dialogs{&window};
    AppController designer{dialogs};
};

}  // namespace

TEST_F(DesignerSheetsTest, TheExportSheetWritesTheTickedExperiments)
{
    // Returns with the sheet still open, so the test can work on it directly without a timer,
    // unlike the alerts further down.
    designer.exportExperiments();
    QDialog* sheet = sheetTitled("Export Experiments");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());

    QAbstractItemModel* table = sheet->findChild<QTableView*>()->model();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->headerData(0, Qt::Horizontal).toString(), "Select");
    EXPECT_TRUE(table->flags(table->index(1, 0)) & Qt::ItemIsUserCheckable);
    // "Select All" ticks every experiment, and a second click none.
    auto* all = sheet->findChild<QCheckBox*>();
    ASSERT_NE(all, nullptr);
    // Ticked first and cleared second, which leaves no row ticked for the single choice below. The
    // click goes 8 pixels from the left, onto the box itself, because a check box stretched by its
    // layout does not react over its whole width.
    for (const bool ticked : {true, false}) {
        QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(8, all->height() / 2));
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(table->data(table->index(row, 0), Qt::CheckStateRole).toInt() == Qt::Checked, ticked) << row;
    }
    // Row 1 is Motion, the second experiment of the stored set. It is the only one ticked, so the
    // written file must hold it and not Contrast.
    ASSERT_TRUE(table->setData(table->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    // Wider than the temporary folder's name asks, which differs from run to run.
    sheet->resize(480, sheet->height());
    keepPicture(*sheet, "export_sheet");
    QTest::keyClicks(sheet->findChild<QLineEdit*>("exportName"), "Lab");
    QLineEdit* folder = sheet->findChild<QComboBox*>()->lineEdit();
    // Selects the folder already in the field, so that typing replaces it and does not add to it.
    folder->selectAll();
    QTest::keyClicks(folder, home.file("Sets"));
    sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();

    EXPECT_FALSE(sheet->isVisible());
    // The typed name "Lab" has become "Lab.etspx", inside a folder "Sets" that the test itself
    // never made.
    const auto set = plist::readFile(home.file("Sets/Lab.etspx"));
    ASSERT_TRUE(set);
    EXPECT_EQ(picture(SimpleTreeNode::treeFromDictionary(set->toDictionary())->children()), "Motion");
}

TEST_F(DesignerSheetsTest, TheCustomerIdentifierStaysInNoFieldOnceUsed)
{
    dialogs.showSheet(DesignerDialogs::Sheet::Download);
    QDialog* sheet = sheetTitled("Download Experiments");
    ASSERT_NE(sheet, nullptr);
    const QList<QLineEdit*> fields = sheet->findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 2);
    // Tells the two fields apart by the hidden echo of the identifier, so their order in the sheet
    // does not matter.
    QLineEdit* customer = fields[0]->echoMode() == QLineEdit::Password ? fields[0] : fields[1];
    QLineEdit* data = customer == fields[0] ? fields[1] : fields[0];
    QTest::keyClicks(customer, "secret-customer");
    QTest::keyClicks(data, "lab-7");
    keepPicture(*sheet, "download_sheet");
    // No server is set: the download fails with its alert, which is answered.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->buttons().at(0)->click();
    });
    // The alert runs its own event loop inside this click, which returns only after the alert is
    // answered. That is why the timer had to be set beforehand.
    QTest::mouseClick(sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // The identifier must be gone from both places, the field and the designer's own member, even
    // though the download failed.
    EXPECT_EQ(customer->text(), QString());
    EXPECT_EQ(designer.importCustomerID, QString());
}

TEST_F(DesignerSheetsTest, AnAlertAnswersTheButtonPressed)
{
    // Set before runAlert(), which blocks until a button is pressed; the timer fires inside the
    // alert's event loop.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Both the headline and the question are in the body, whatever the window title shows.
        EXPECT_EQ(box->text(), "Export File already Exists!");
        EXPECT_EQ(box->informativeText(), "Do you want to overwrite it?");
        // Button 1 is "Yes", the second title passed, and runAlert() answers with that same index,
        // so "No" would have given 0.
        box->buttons().at(1)->click();
    });
    EXPECT_EQ(dialogs.runAlert("Export File already Exists!", "Do you want to overwrite it?",
                               {"No", "Yes"}),
              1);
}

TEST_F(DesignerSheetsTest, TheModalSessionActionsEndTheDialogInFront)
{
    // The same dialog runs twice, each time ended from a timer that fires once exec() has entered
    // its loop. The results 1 and 0 are Qt's Accepted and Rejected.
    QDialog modal(&window);
    QTimer::singleShot(0, [&] { designer.returnOk(); });
    EXPECT_EQ(modal.exec(), 1);
    QTimer::singleShot(0, [&] { designer.returnCancel(); });
    EXPECT_EQ(modal.exec(), 0);
}
