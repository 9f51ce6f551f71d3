// The calibration panel offscreen over a manager with calibrations of display 0: what it offers
// with and without Bits#, its pages and status, the duplicate by Control-click, the lock, the
// colour page's choices and the readings drawer.
#include "calibration/panel/CalibrationPanel.h"

#include "calibration/panel/ColorCalibrationTab.h"
#include "calibration/panel/ColorPageModel_p.h"
#include "calibration/panel/GammaReadingsModel.h"
#include "calibration/panel/PanelDrawer_p.h"
#include "calibration/records/CalibrationPages.h"
#include "support/calibration/CalibrationManagerFixture.h"
#include "support/Pictures.h"
#include "support/UserEdits.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace tp;
using test::calibrationRecord;
using test::daysAgo;

namespace {

QStringList itemsOf(const QComboBox* popup)
{
    QStringList items;
    for (int i = 0; i < popup->count(); ++i)
        items.append(popup->itemText(i));
    return items;
}

class CalibrationPanelTest : public test::CalibrationManagerFixture {
protected:
    // Makes the manager over the records, then the panel over that manager. A second call in the
    // same test replaces the panel, so controls found in the earlier one must be looked up again.
    CalibrationPanel& panelOver(const Array& records)
    {
        managerWith(records);
        panel = std::make_unique<CalibrationPanel>(*made);
        // Paths the panel wants opened are only noted in opened, and true reports success, so the
        // exports start no other program.
        panel->setFileOpener([this](const QString& path) {
            opened.append(path);
            return true;
        });
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        return *panel;
    }
    // Finds a control by object name and type; T may be a base class, such as QWidget when only
    // the enabled state matters. A missing control is reported by name, but null is still
    // returned, so a caller that uses the result at once will crash after the message.
    template <typename T> T* control(const char* name) const
    {
        T* found = panel->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void activate(QComboBox* popup, const QString& title)
    {
        ASSERT_TRUE(test::chooseItem(popup, title)) << title.toStdString();
    }

    std::unique_ptr<CalibrationPanel> panel;
    QStringList opened;
};

// Geometry and colour are present but 40 and 31 days old, which the panel counts as completed yet
// expired. There is no gamma part, so two of the three parts are complete.
Dictionary expiredGeometryAndColour()
{
    return calibrationRecord("Lab", {{"GeometryCalibration", Dictionary{{"Date", daysAgo(40)}, {"Unit", "cm"}}},
                                     {"ColorCalibration", Dictionary{{"Date", daysAgo(31)}, {"PredefinedLxy", "NTSC"}}}});
}

}  // namespace

TEST_F(CalibrationPanelTest, WithoutBitsSharpNoColorCal2IsOfferedOnEitherPage)
{
    for (const bool bitsSharp : {false, true}) {
        SCOPED_TRACE(bitsSharp);
        // Set before the panel is built, so that each round's manager and panel start with this
        // answer.
        services.bitsSharp = bitsSharp;
        panelOver(Array{expiredGeometryAndColour()});
        EXPECT_EQ(itemsOf(control<QComboBox>("measurementypeGammaCal")).contains("ColorCal 2"), bitsSharp);
        EXPECT_EQ(itemsOf(panel->colorTab().predefinedLXYforRGBWMatrix).contains("ColorCal 2"), bitsSharp);
        // The same place in the list holds a different mode depending on Bits#, so index 6 is
        // compared rather than searched for by title.
        EXPECT_EQ(control<QComboBox>("gammaChromaticMode")->itemText(6),
                  bitsSharp ? QStringLiteral("Mono Bits#") : QStringLiteral("2x2 Dithering"));
    }
}

TEST_F(CalibrationPanelTest, TheStatusShowsCompletionAndTheDisplayOfTheRecord)
{
    CalibrationPanel& shown = panelOver(Array{expiredGeometryAndColour()});
    // Two parts of three make 66.67 %: the label rounds it to 67 while the level bar shows the
    // whole part, 66.
    EXPECT_EQ(control<QLabel>("calibrationCompletion")->text(), QStringLiteral("67 % Completed"));
    EXPECT_EQ(control<QProgressBar>("calibrationLevelIndicator")->value(), 66);
    EXPECT_EQ(control<QPushButton>("geometryCompleted")->text(), QStringLiteral("Geometry calibration completed but expired!"));
    // The picture's name is kept as a property of the label, which lets the test tell which mark
    // is shown; the pixmap itself is only checked for being there.
    EXPECT_EQ(control<QLabel>("calibrationGeometryStatus")->property("imageName").toString(), QStringLiteral("TmpCheckMark"));
    EXPECT_FALSE(control<QLabel>("calibrationGeometryStatus")->pixmap().isNull());
    EXPECT_EQ(control<QLabel>("calibrationGammaStatus")->property("imageName").toString(), QStringLiteral("ErrorMark"));
    // The record has no display name of its own, and the label says so.
    EXPECT_EQ(control<QLabel>("displayNameLabel")->text(), QStringLiteral("undefined"));
    EXPECT_TRUE(shown.getCalibrationTabView()->isVisible());
    // The expired name is red and bold in its pop-up.
    auto* names = control<QComboBox>("calibrationPopUpMenu");
    EXPECT_EQ(names->itemData(0, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_TRUE(names->itemData(0, Qt::FontRole).value<QFont>().bold());
    // The marked name is not among the records; it is added at the end of the pop-up, in dark
    // green instead of the red of an expired calibration.
    shown.markAsExpired({QStringLiteral("Old")});
    EXPECT_EQ(names->itemText(names->count() - 1), QStringLiteral("Old"));
    EXPECT_EQ(names->itemData(names->count() - 1, Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));

    // A part's status button opens its page.
    control<QPushButton>("colorCompleted")->click();
    EXPECT_EQ(shown.getCalibrationTabView()->tabText(shown.getCalibrationTabView()->currentIndex()), QStringLiteral("Color"));
    // The status button acts as a link and must not stay pressed once its page is open.
    EXPECT_FALSE(control<QPushButton>("colorCompleted")->isChecked());
    // Color is the last page, so the next stage goes round to the first.
    shown.nextCalibrationStage();
    EXPECT_EQ(shown.getCalibrationTabView()->currentIndex(), 0);
    EXPECT_EQ(shown.getCalibrationTabView()->tabText(0), QStringLiteral("About"));
}

TEST_F(CalibrationPanelTest, ADisplayWithoutEDIDIsNamedByItsOutputAndTheAgesSayWhatQuestionMarksMean)
{
    // The output gets its name before the manager and the panel are made, so both meet the display
    // in this state from the start.
    server->screens[0].output = "Virtual-1";
    CalibrationPanel& shown = panelOver(Array{expiredGeometryAndColour()});
    EXPECT_EQ(control<QLabel>("displayNameLabel")->text(), QStringLiteral("Virtual-1 (no EDID identification)"));
    for (const char* age : {"lastGammacalibrationDate", "lastGeometrycalibrationDate"})
        EXPECT_TRUE(control<QLabel>(age)->toolTip().contains("? when not")) << age;
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        // The size is cut to what the screen offers, while the picture's name keeps the size asked
        // for; a picture can therefore be smaller than its name says.
        shown.resize(size.boundedTo(shown.screen()->availableSize()));
        for (int page = 0; page < shown.getCalibrationTabView()->count(); ++page) {
            shown.getCalibrationTabView()->setCurrentIndex(page);
            test::keepPicture(shown, QStringLiteral("CalibrationPanel-%1-%2x%3")
                                         .arg(page)
                                         .arg(size.width())
                                         .arg(size.height()));
        }
    }
}

TEST_F(CalibrationPanelTest, HelpFollowsThePageShown)
{
    CalibrationPanel& shown = panelOver(Array{expiredGeometryAndColour()});
    QSignalSpy help(&shown, &CalibrationPanel::helpRequested);
    // The anchors stand in the order of the tabs, so the page index picks the one expected.
    const QStringList anchors{"calibration", "geometry", "gamma", "color"};
    for (int page = 0; page < 4; ++page) {
        shown.getCalibrationTabView()->setCurrentIndex(page);
        shown.localhelp();
        // Exactly one request per call; the ASSERT also guards the last() below, which needs a
        // signal to have arrived.
        ASSERT_EQ(help.size(), page + 1);
        EXPECT_EQ(help.last().at(0).toString(), anchors[page]);
        EXPECT_EQ(help.last().at(1).toString(), QStringLiteral("Calibration"));
    }
}

TEST_F(CalibrationPanelTest, AControlClickOrCtrlDDuplicatesTheCurrentCalibrationAsTheFirstFreeNewCal)
{
    panelOver(Array{expiredGeometryAndColour()});
    // The add button with Control held copies the current calibration, where a plain click adds
    // one.
    QTest::mouseClick(control<QPushButton>("addCalibration"), Qt::LeftButton, Qt::ControlModifier);
    auto* names = control<QComboBox>("calibrationPopUpMenu");
    EXPECT_EQ(names->currentText(), QStringLiteral("NewCal1"));
    EXPECT_EQ(control<QLineEdit>("calibrationNameTextField")->text(), QStringLiteral("NewCal1"));
    // A copy: the geometry part came along.
    EXPECT_TRUE(current().contains("GeometryCalibration"));
    EXPECT_EQ(made->calibrationList().records().count(), 2);

    // Ctrl+D in the panel does the same, named as an added calibration is: the smallest NewCal free.
    panel->activateWindow();
    // A shortcut is only delivered in the active window, so the key press has to wait for the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    auto* name = control<QLineEdit>("calibrationNameTextField");
    name->setFocus();
    // The key goes to the name field, which shows that the shortcut works while a text field has
    // the focus. NewCal1 is taken by now, so the copy becomes NewCal2.
    QTest::keyClick(name, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(names->currentText(), QStringLiteral("NewCal2"));
    EXPECT_EQ(made->calibrationList().records().count(), 3);
    EXPECT_TRUE(current().contains("GeometryCalibration"));
    // Locked, nothing is added, as the add button is then disabled.
    made->setLockStatus(true);
    // Called directly, past the disabled button, so the method itself has to respect the lock.
    panel->duplicateCalibration();
    EXPECT_EQ(made->calibrationList().records().count(), 3);
}

// The lock covers what changes or measures a calibration. Choosing a resolution or another
// calibration stays possible, and the lock button has to stay enabled or nothing in the panel
// could unlock it again.
TEST_F(CalibrationPanelTest, LockedTheEditingAndMeasuringControlsAreDisabledButChoosingStaysOpen)
{
    panelOver(Array{expiredGeometryAndColour()});
    made->setLockStatus(true);
    for (const char* name : {"calibrationNameTextField", "addCalibration", "removeCalibration", "sizeGeometryCal",
                             "unitGeometryCal", "doGeometryCal", "measurementypeGammaCal"})
        EXPECT_FALSE(control<QWidget>(name)->isEnabled()) << name;
    EXPECT_FALSE(panel->colorTab().doColorCal->isEnabled());
    EXPECT_FALSE(panel->colorTab().predefinedLXYforRGBWMatrix->isEnabled());
    for (const char* name : {"calibratedResolutionPopUp", "calibrationPopUpMenu", "lockButton"})
        EXPECT_TRUE(control<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(control<QPushButton>("lockButton")->isChecked());

    // Without a password the lock button unlocks.
    control<QPushButton>("lockButton")->click();
    EXPECT_FALSE(made->isLocked());
    EXPECT_TRUE(control<QWidget>("sizeGeometryCal")->isEnabled());
}

TEST_F(CalibrationPanelTest, WithAPasswordARefusedCheckKeepsThePanelLocked)
{
    // Set before the panel exists, so that the unlocking below asks for the check, which the
    // fixture's services refuse and count.
    services.passwordSet = true;
    panelOver(Array{expiredGeometryAndColour()});
    made->setLockStatus(true);
    control<QPushButton>("lockButton")->click();  // the check is refused
    EXPECT_EQ(services.unlockChecks, 1);
    EXPECT_TRUE(made->isLocked());
    // A click on a checkable button flips it by itself, so after the refusal the panel has to
    // check it again to match the manager's state.
    EXPECT_TRUE(control<QPushButton>("lockButton")->isChecked());
    EXPECT_FALSE(control<QWidget>("doGeometryCal")->isEnabled());
}

TEST_F(CalibrationPanelTest, TypingTheMeasuredSizeCompletesTheGeometry)
{
    panelOver(Array{expiredGeometryAndColour()});
    auto* size = control<QLineEdit>("sizeGeometryCal");
    size->setText(QStringLiteral("2.5"));
    // The end of editing is emitted by hand, as setText alone does not signal it. It stores the
    // size as text and dates the geometry part today, so the 40-day-old part is no longer expired.
    Q_EMIT size->editingFinished();
    EXPECT_EQ(current().dictionaryValue("GeometryCalibration").stringValue("SquareUnitSize"), QStringLiteral("2.5"));
    EXPECT_EQ(control<QPushButton>("geometryCompleted")->text(),
              QStringLiteral("Geometry calibration completed and up-to-date"));
    EXPECT_EQ(control<QLabel>("lastGeometrycalibrationDate")->text(), QStringLiteral("Last Calibration: 0 days ago"));
    activate(control<QComboBox>("unitGeometryCal"), QStringLiteral("in"));
    // Changing the unit converts the number and keeps the length: 2.5 cm becomes 2.5 / 2.54, about
    // 0.984 in.
    EXPECT_FLOAT_EQ(size->text().toFloat(), float(2.5 / 2.54));
}

// In a QDialog, Return that the field does not consume presses the default button, and push
// buttons there are candidates for that role unless told otherwise. The add button could so be
// pressed by ending an entry with Return; the record count and the isDefault checks guard against
// it.
TEST_F(CalibrationPanelTest, ReturnInTheMeasuredSideOfThePanelLentToAModalWindowStoresTheValueAndAddsNothing)
{
    // As the set-up assistant shows it: the panel inside a modal window of its own.
    managerWith(Array{expiredGeometryAndColour()});
    QDialog sheet;
    auto* layout = new QVBoxLayout(&sheet);
    panel = std::make_unique<CalibrationPanel>(*made);
    layout->addWidget(panel.get());
    // The fixture owns the panel: it leaves the window before the window goes.
    const struct GiveBack {
        QWidget* lent;
        ~GiveBack() { lent->setParent(nullptr); }
    } giveBack{panel.get()};
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    panel->getCalibrationTabView()->setCurrentIndex(1);
    auto* size = control<QLineEdit>("sizeGeometryCal");
    size->setFocus();
    // The typed digits then replace the field's content instead of being added to it.
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("2.5"));
    QTest::keyClick(size, Qt::Key_Return);
    // Keypad Enter is a key code of its own, so it is tried as well as Return.
    QTest::keyClick(size, Qt::Key_Enter, Qt::KeypadModifier);

    // Neither key may close the dialog, add a record or change the current one; only the value and
    // its date change.
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(made->calibrationList().records().count(), 1);
    EXPECT_EQ(control<QComboBox>("calibrationPopUpMenu")->currentText(), QStringLiteral("Lab"));
    EXPECT_EQ(current().dictionaryValue("GeometryCalibration").stringValue("SquareUnitSize"), QStringLiteral("2.5"));
    EXPECT_EQ(control<QLabel>("lastGeometrycalibrationDate")->text(), QStringLiteral("Last Calibration: 0 days ago"));
    for (QPushButton* button : panel->findChildren<QPushButton*>())
        EXPECT_FALSE(button->isDefault()) << qPrintable(button->objectName());
}

TEST_F(CalibrationPanelTest, ChoosingSRGBDatesTheColourPartAndTheCie1976ViewIsReadOnly)
{
    panelOver(Array{expiredGeometryAndColour()});
    ColorCalibrationTab& tab = panel->colorTab();
    activate(tab.predefinedLXYforRGBWMatrix, QStringLiteral("sRGB"));
    // The first cell is the x chromaticity of the red primary, 0.64 in sRGB.
    EXPECT_EQ(tab.LxyMatrix4x3[0]->text(), QStringLiteral("0.64"));
    EXPECT_EQ(control<QPushButton>("colorCompleted")->text(), QStringLiteral("Color calibration completed and up-to-date"));
    // The share stays at 67 %: the expired colour part already counted as completed, and the gamma
    // part is still missing.
    EXPECT_EQ(control<QLabel>("calibrationCompletion")->text(), QStringLiteral("67 % Completed"));
    EXPECT_FALSE(tab.ciediagramImageView->pixmap().isNull());

    activate(tab.cieDiagramPopup, QStringLiteral("CIE 1976 (2 deg)"));
    EXPECT_EQ(tab.rowLabels[0]->text(), QStringLiteral("u'"));
    // This view shows the chromaticities converted to u' and v'. They are derived numbers, hence
    // read-only, and the page's own list below must still hold the x of 0.64.
    EXPECT_NE(tab.LxyMatrix4x3[0]->text(), QStringLiteral("0.64"));
    EXPECT_TRUE(tab.LxyMatrix4x3[0]->isReadOnly());
    EXPECT_EQ(panel->colorPage().readLXYforRGBW().first(), QStringLiteral("0.64"));

    // Both views of the page, drawn for a look by eye.
    panel->getCalibrationTabView()->setCurrentIndex(3);
    for (int view = 0; view < tab.colorCalibrationBox->count(); ++view) {
        tab.colorCalibrationBox->setCurrentIndex(view);
        test::keepPicture(*panel, QStringLiteral("CalibrationPanel-ColorView%1").arg(view));
    }
}

// A cell typed in a table whose source is custom reaches the colour page when its editing ends: a
// chromaticity, and an entry of the cone matrix.
TEST_F(CalibrationPanelTest, ACellTypedInACustomTableReachesTheColourPage)
{
    panelOver(Array{expiredGeometryAndColour()});
    panel->getCalibrationTabView()->setCurrentIndex(3);
    ColorCalibrationTab& tab = panel->colorTab();
    // The custom source comes first, as the cells take typing only for a table that is not
    // predefined.
    activate(tab.predefinedLXYforRGBWMatrix, QLatin1String(ColorPage::kCustomChromaticities));
    // The cells and the list read back share one numbering, so cell 5 is compared with value 5.
    test::typeInto(tab.LxyMatrix4x3[5], QStringLiteral("0.31"));
    EXPECT_EQ(panel->colorPage().readLXYforRGBW().value(5), QStringLiteral("0.31"));

    // The cone matrix is on the box's second view, which is brought up before its cell is typed
    // into.
    tab.colorCalibrationBox->setCurrentIndex(1);
    activate(tab.predefinedLMStoRGBMatrix, QLatin1String(ColorPage::kCustomMatrix));
    test::typeInto(tab.colorMatrix3x3[1], QStringLiteral("0.25"));
    EXPECT_EQ(panel->colorPage().readLMStoRGB().value(1), QStringLiteral("0.25"));
}

TEST_F(CalibrationPanelTest, TheReadingsDrawerShowsTheTableAndTheSpreadsheetExportsOpenTheirFiles)
{
    Dictionary record = expiredGeometryAndColour();
    // Luminances are stored relative to MaxLum: the stored 1.0 with a maximum of 80 must appear as
    // 80 cd/m² in the table and the exports.
    record.setValue("GammaCalibration",
                    Dictionary{{"ReadingSets", Dictionary{{"RGB", Dictionary{{"GunValues", Array{0.0, 1.0}},
                                                                              {"LumValues", Array{0.0, 1.0}},
                                                                              {"MaxLum", 80.0}}}}}});
    CalibrationPanel& shown = panelOver(Array{record});
    shown.openGammaReadingsDrawer();
    EXPECT_TRUE(shown.gammaReadingsDrawer().isOpen());
    EXPECT_FALSE(shown.gammaReadingsDrawer().isDetached());
    EXPECT_EQ(shown.gammaReadings().columnCount(), 2);
    // Row 1, column 1 is the luminance of the full level, 1.0 * 80.
    EXPECT_FLOAT_EQ(*shown.gammaReadings().objectValue(1, 1), 80.0f);
    const QString path = shown.excelDataSummary();
    EXPECT_TRUE(path.endsWith(QStringLiteral("tsptmp.xls")));
    // The export hands its file to the opener once, which the fixture recorded instead of starting
    // a spreadsheet.
    EXPECT_EQ(opened, QStringList{path});
    // A click on a cell selects its column, which the text export then writes alone.
    auto* table = control<QTableView>("gammaReadingsTableview");
    // The click lands in the middle of the first luminance cell, given in the viewport's
    // coordinates as visualRect returns them.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(shown.gammaReadings().index(0, 1)).center());
    EXPECT_EQ(table->selectionModel()->selectedColumns().size(), 1);
    EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());
    // The answer to the save panel is queued before the export, which asks for its path while it
    // runs.
    dialogs.panelAnswers.push_back(home.file("readings.txt"));
    ASSERT_TRUE(shown.textfileDataSummary());
    // Only the selected column is written, with a tab after each value. The byte b2 is the
    // superscript two in Latin-1; in UTF-8 it would take two bytes.
    EXPECT_EQ(test::readFile(home.file("readings.txt")), QByteArray("White Luminance (cd/m\xb2)\t\n0\t\n80\t\n"));
    // The same call closes a drawer that is open.
    shown.openGammaReadingsDrawer();
    EXPECT_FALSE(shown.gammaReadingsDrawer().isOpen());

    // The setting is changed while the drawer is closed and takes effect at the next opening,
    // without a new panel.
    services.stored[QStringLiteral("DetachDrawers")] = true;
    shown.openGammaReadingsDrawer();
    EXPECT_TRUE(shown.gammaReadingsDrawer().isDetached());
    EXPECT_TRUE(shown.gammaReadingsDrawer().isOpen());
}

TEST_F(CalibrationPanelTest, AColorimeterThatIsNotFoundLeavesTheDrawerSayingSo)
{
    services.bitsSharp = true;
    panelOver(Array{expiredGeometryAndColour()});
    // Choosing a colorimeter as the source opens the device drawer even though no device answers.
    // The drawer then shows just the status, with the device's box folded away and its disclose
    // button unchecked to match.
    activate(panel->colorTab().predefinedLXYforRGBWMatrix, QStringLiteral("Spyder 3"));
    EXPECT_TRUE(panel->deviceDrawer().isOpen());
    EXPECT_EQ(control<QLabel>("calibrationdeviceStatus")->text(), QStringLiteral("device not connected"));
    EXPECT_FALSE(control<QWidget>("calibrationdeviceBox")->isVisible());
    EXPECT_FALSE(control<QPushButton>("discloseButton")->isChecked());
    test::keepPicture(*control<QWidget>("calibrationdeviceDrawer"), QStringLiteral("CalibrationPanel-ColorimeterDrawer"));
    // A colour run then does not start.
    panel->colorCalibrate();
    // The run has to stop before its progress window; a count of 0 shows that none was put up.
    EXPECT_EQ(dialogs.progressShown, 0);
}
