// The device controllers' editor views offscreen: the serial command editor, the recording
// station's event editor and the boards' pins view, each over its controller, and the views the
// controllers answer once the editors have registered their makers.
#include "devices/boards/ActiveWireController.h"
#include "devices/boards/LabJackController.h"
#include "devices/buttonbox/ioLabBoxController.h"
#include "devices/core/DeviceViewMakers.h"
#include "devices/network/NetStationController.h"
#include "devices/serialdevice/SerialController.h"
#include "editors/devices/ActivewireView_p.h"
#include "editors/devices/CedrusView.h"
#include "editors/devices/DevicePropertiesBox.h"
#include "editors/devices/NetStationView.h"
#include "editors/devices/SerialView.h"
#include "editors/devices/fORPView.h"
#include "editors/startup/EditorsStartUp.h"
#include "model/files/Paths.h"
#include "model/files/Log.h"

#include "fakes/FakeIOLabBox.h"
#include "fakes/ScriptedIOBoards.h"
#include "support/Pictures.h"
#include "support/UserEdits.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace tp {
namespace {

// The editors' makers while the object lives; none after it.
class RegisteredEditors {
public:
    RegisteredEditors() { startUpEditors(); }
    // The makers are shared by the whole process, so an empty set replaces them here; without
    // that, a test running later would still get a view from a controller that is expected to
    // answer null.
    ~RegisteredEditors() { registerDeviceViewMakers({}); }
};

// Edits a table cell as the user does: opens its editor, chooses or types, and commits.
class CellEditing {
public:
    explicit CellEditing(QTableView& table) : table(table) {}

    QModelIndex cell(int row, int column) const { return table.model()->index(row, column); }
    // Returns the editor the table has just put on the cell, or null when the cell opened none;
    // callers cast it to the widget they expect and have to handle null.
    QWidget* open(int row, int column)
    {
        // The cell is made current first because close() looks up the editor to shut through
        // currentIndex().
        table.setCurrentIndex(cell(row, column));
        table.edit(cell(row, column));
        return table.indexWidget(cell(row, column));
    }
    // The pop-up of a cell: its choices as offered.
    QStringList choices(int row, int column)
    {
        auto* popUp = qobject_cast<QComboBox*>(open(row, column));
        QStringList titles;
        for (int i = 0; popUp && i < popUp->count(); ++i)
            titles << popUp->itemText(i);
        close();
        return titles;
    }
    void choose(int row, int column, const QString& title)
    {
        auto* popUp = qobject_cast<QComboBox*>(open(row, column));
        // A fatal assertion leaves this helper and not the test that called it, so the test runs
        // on with the cell unchanged.
        ASSERT_NE(popUp, nullptr);
        const int index = popUp->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        popUp->setCurrentIndex(index);
        // setCurrentIndex() alone does not emit activated(), which Qt reserves for a choice by the
        // user, so the signal is sent by hand.
        Q_EMIT popUp->activated(index);
        QCoreApplication::processEvents();
    }
    // Types into a text cell and commits with Return; what the field kept.
    QString type(int row, int column, const QString& text)
    {
        auto* field = qobject_cast<QLineEdit*>(open(row, column));
        if (!field)
            return QStringLiteral("<no field>");
        field->selectAll();
        QTest::keyClicks(field, text);
        // Read before Return, because committing closes the editor and the field may be gone
        // afterwards. The text can be shorter than what was typed when the field refuses keys:
        // "cond9" comes back as "cond" for a key name.
        const QString kept = field->text();
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
        return kept;
    }
    void close()
    {
        if (QWidget* editor = table.indexWidget(table.currentIndex()))
            table.closePersistentEditor(table.currentIndex()), (void)editor;
        table.setFocus();
        QTest::keyClick(&table, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    QString shown(int row, int column) const { return cell(row, column).data().toString(); }

private:
    QTableView& table;
};

// Members are destroyed in reverse order, so the view goes before the controller it was given, and
// the log capture, built first, covers the whole life of both. Keep this order when adding
// members.
class SerialViewTest : public ::testing::Test {
protected:
    SerialViewTest()
    {
        view.setController(&controller);
        view.show();
    }
    LogCapture log;
    SerialController controller;
    SerialView view{QSize(440, 180)};
};

TEST_F(SerialViewTest, AddedCommandsAreEditedThroughTheirPopUps)
{
    view.addButton()->click();
    CellEditing cells(*view.getDataTable());
    ASSERT_EQ(view.getDataTable()->model()->rowCount(), 1);
    EXPECT_EQ(QStringList({cells.shown(0, 0), cells.shown(0, 1), cells.shown(0, 2)}),
              QStringList({"write", "string", "AT<CR>"}));
    EXPECT_EQ(view.getDataTable()->currentIndex().row(), 0);
    EXPECT_EQ(cells.choices(0, 1), QStringList({"bool", "byte", "int", "float", "text", "string"}));

    cells.choose(0, 0, "TTL");
    // Changing the command replaces the type and value too: "string" and "AT<CR>" give way to a
    // pin and "0", since the types on offer depend on the command.
    EXPECT_EQ(QStringList({cells.shown(0, 0), cells.shown(0, 1), cells.shown(0, 2)}),
              QStringList({"TTL", "DTR (pin4)", "0"}));
    EXPECT_EQ(cells.choices(0, 1), QStringList({"DTR (pin4)", "RTS (pin7)"}));
    cells.choose(0, 1, "RTS (pin7)");
    EXPECT_EQ(cells.type(0, 2, "3"), "3");
    cells.choose(0, 0, "send");
    EXPECT_EQ(cells.shown(0, 1), "bool");

    view.addButton()->click();
    view.getDataTable()->selectRow(0);
    view.removeButton()->click();
    // The extra parentheses around the expected array keep the commas inside its braces from
    // splitting the macro's arguments.
    EXPECT_EQ(controller.getEventProperties().arrayValue("Commands"),
              (Array{Dictionary{{"Command", "write"}, {"Type", "string"}, {"Value", "AT<CR>"}}}));
}

// Follows the box through off, on and off again: the separator can be edited, and its key is in
// the settings, while the box is ticked. The settings are read back from the controller, so an
// edit must reach it without a separate save step.
TEST_F(SerialViewTest, TheSeparatorFollowsTheConcatenationBox)
{
    EXPECT_FALSE(view.concatenateSeparator()->isEnabled());
    view.concatenateCheckBox()->click();
    ASSERT_TRUE(view.concatenateSeparator()->isEnabled());
    view.concatenateSeparator()->clear();
    QTest::keyClicks(view.concatenateSeparator(), ";");
    ASSERT_TRUE(test::chooseItem(view.sendEndianness(), "Big"));
    Dictionary settings = controller.getEventProperties();
    EXPECT_EQ(settings.value("ConcatenateData"), Value(true));
    EXPECT_EQ(settings.value("ConcatenateSeparator"), Value(";"));
    EXPECT_EQ(settings.value("Endianness"), Value("Big"));

    view.concatenateCheckBox()->click();
    EXPECT_FALSE(view.concatenateSeparator()->isEnabled());
    EXPECT_FALSE(controller.getEventProperties().contains("ConcatenateSeparator"));

    // Settings loaded into the controller show at once.
    controller.setEventProperties(Dictionary{{"Commands", Array{Dictionary{{"Command", "send"}, {"Type", "word"},
                                                                           {"Value", "x1F"}}}},
                                             {"ConcatenateData", true},
                                             {"ConcatenateSeparator", "|"},
                                             {"Endianness", "Big"}});
    // The last click left the box unticked, so the tick here can only come from the settings given
    // to the controller; the view is not told about them separately.
    EXPECT_TRUE(view.concatenateCheckBox()->isChecked());
    EXPECT_EQ(view.concatenateSeparator()->text(), "|");
    EXPECT_EQ(view.sendEndianness()->currentText(), "Big");
    EXPECT_EQ(CellEditing(*view.getDataTable()).shown(0, 1), "word");
}

class NetStationViewTest : public ::testing::Test {
protected:
    NetStationViewTest()
    {
        view.setController(&controller);
        view.show();
    }
    LogCapture log;
    NetStationController controller;
    NetStationView view{QSize(440, 300)};
};

// Four characters is a limit of the input fields themselves: the fifth key of "STIMX" and of
// "cond9" is refused while typing, before anything is committed. Key values are not bound by it,
// as "[TRIAL]" with seven characters shows.
TEST_F(NetStationViewTest, CodesAndKeyNamesTakeFourCharacters)
{
    view.codeField()->clear();
    QTest::keyClicks(view.codeField(), "STIMX");
    EXPECT_EQ(view.codeField()->text(), "STIM");

    view.addButton()->click();
    view.addButton()->click();
    CellEditing cells(*view.keyTableView());
    EXPECT_EQ(QStringList({cells.shown(0, 0), cells.shown(1, 0)}), QStringList({"key1", "key2"}));
    EXPECT_EQ(QStringList({cells.shown(1, 1), cells.shown(1, 2)}), QStringList({"TEXT", "undefined"}));
    EXPECT_EQ(cells.type(1, 0, "cond9"), "cond");
    EXPECT_EQ(cells.choices(1, 1), QStringList({"bool", "short", "long", "float", "double", "type", "TEXT"}));
    cells.choose(1, 1, "long");
    EXPECT_EQ(cells.type(1, 2, "[TRIAL]"), "[TRIAL]");

    view.labelField()->clear();
    QTest::keyClicks(view.labelField(), "[TRIAL]");
    view.durationField()->clear();
    QTest::keyClicks(view.durationField(), "250");
    view.descriptionField()->setPlainText("onset");
    EXPECT_EQ(view.descriptionField()->height(), 48);  // three short lines, the key table taking the rest
    test::keepPicture(view, QStringLiteral("net-station-view"));

    const Dictionary settings = controller.getEventProperties();
    EXPECT_EQ(settings.value("Code"), Value("STIM"));
    EXPECT_EQ(settings.value("Label"), Value("[TRIAL]"));
    EXPECT_EQ(settings.doubleValue("Duration"), 250.0);
    EXPECT_EQ(settings.value("Description"), Value("onset"));
    EXPECT_EQ(settings.arrayValue("Keys"),
              (Array{Dictionary{{"Name", "key1"}, {"Type", "TEXT"}, {"Value", "undefined"}},
                     Dictionary{{"Name", "cond"}, {"Type", "long"}, {"Value", "[TRIAL]"}}}));

    view.keyTableView()->selectRow(0);
    view.removeButton()->click();
    EXPECT_EQ(controller.getEventProperties().arrayValue("Keys").count(), 1);
}

TEST(DevicePropertiesViews, ControllersAnswerTheirViewsOnceTheEditorsAreRegistered)
{
    LogCapture log;
    // The scripted board and the fake box are declared before the controllers, so they are in
    // place when the controllers are constructed and still there when they are destroyed.
    test::ScriptedActiveWire activeWire;
    test::FakeIOLabBox box;
    {
        SerialController serial;
        EXPECT_EQ(serial.getPropertiesView(), nullptr);
    }
    RegisteredEditors editors;
    SerialController serial;
    NetStationController station;
    ActiveWireController board;
    LabJackController labJack;
    ioLabBoxController buttonBox;

    DevicePropertiesView* view = serial.getPropertiesView();
    ASSERT_NE(view, nullptr);
    // A second call must give the same pointer: the controller makes its view once and keeps it,
    // which is what lets a box borrow the widget later.
    EXPECT_EQ(serial.getPropertiesView(), view);
    EXPECT_EQ(view->defaultSize(), QSize(440, 180));
    EXPECT_EQ(view->widget()->size(), view->defaultSize());
    EXPECT_NE(qobject_cast<SerialView*>(view->widget()), nullptr);
    EXPECT_NE(qobject_cast<NetStationView*>(station.getPropertiesView()->widget()), nullptr);
    EXPECT_NE(qobject_cast<ActivewireView*>(board.getPropertiesView()->widget()), nullptr);
    EXPECT_NE(qobject_cast<ActivewireView*>(labJack.getPropertiesView()->widget()), nullptr);
    EXPECT_EQ(buttonBox.getPropertiesView(), nullptr);

    // The designer's settings reach the view the controller answers.
    station.setEventProperties(Dictionary{{"Code", "RESP"}, {"Duration", 10}});
    // This view was already made by the earlier getPropertiesView() call, so the check covers an
    // update of a live view and not just the filling of a new one. The static_cast relies on the
    // qobject_cast check above.
    EXPECT_EQ(static_cast<NetStationView*>(station.getPropertiesView()->widget())->codeField()->text(), "RESP");

    // A box lends the view a place and gives it back: the controller still owns it.
    {
        DevicePropertiesBox first;
        first.setContentView(view, QPoint(13, 6));
        EXPECT_EQ(view->widget()->parentWidget(), &first);
        EXPECT_EQ(view->widget()->pos(), QPoint(13, 6));
        // The second box takes the widget over while the first is still alive; the first must then
        // forget it, since a widget has one parent at a time.
        DevicePropertiesBox second;
        second.setContentView(view);
        EXPECT_EQ(first.contentView(), nullptr);
        EXPECT_EQ(second.contentView(), view->widget());
    }
    // A QWidget deletes its children when it is destroyed, so the widget must be unparented before
    // its box goes; otherwise the controller would keep a view whose widget no longer exists.
    EXPECT_EQ(view->widget()->parentWidget(), nullptr);
    EXPECT_EQ(serial.getPropertiesView(), view);
}

TEST(PinsView, WritesTheFieldsAndReadsTheBoardsLevels)
{
    LogCapture log;
    test::ScriptedActiveWire kit;
    ActiveWireController board;
    ASSERT_EQ(board.getDeviceStatus(), 1);
    ActivewireView view(board, QSize(440, 170));
    view.show();

    // Pins 0-7 outputs, 8-15 inputs.
    for (int tag = 0; tag < 8; ++tag)
        view.pinCell(tag)->click();
    // Each byte holds the directions of eight pins, a set bit meaning output: clicking pins 0 to 7
    // fills the first byte to 0xFF and leaves the second, for pins 8 to 15, at 0x00.
    EXPECT_EQ(kit.directions[0], 0xFF);
    EXPECT_EQ(kit.directions[1], 0x00);

    // Ten keys are typed but eight characters stay, one for each pin; the "x" and the last "1" are
    // refused.
    QTest::keyClicks(view.lowPinsValue(), "10000000x1");
    EXPECT_EQ(view.lowPinsValue()->text(), "10000000");
    view.writeButton()->click();
    ASSERT_FALSE(kit.writes.empty());
    const test::BoardLevels written = kit.writes.back();
    // The leftmost character belongs to pin 0, so "10000000" writes level 1 to pin 0 and level 0
    // to pins 1 to 7.
    EXPECT_EQ(written[0], 1);
    for (std::size_t pin = 1; pin < 8; ++pin)
        EXPECT_EQ(written[pin], 0) << pin;

    // The read waits for a level to change, then shows the board's levels.
    test::BoardLevels before{};
    test::BoardLevels after{};
    // Pin 1 is the second character of the low field, giving "01000000"; pins 8 and 15 are the
    // first and last of the high field, giving "10000001".
    after[1] = after[8] = after[15] = 1;
    // The first read serves as the baseline and the second differs from it, which ends the wait.
    kit.nextReads = {before, after};
    view.readButton()->click();
    EXPECT_EQ(view.lowPinsValue()->text(), "01000000");
    EXPECT_EQ(view.highPinsValue()->text(), "10000001");
}

// Each view at its default size and at a small one, drawn for a look by eye; the controls keep a
// usable size.
TEST(DeviceViews, RenderAtDefaultAndSmallSizes)
{
    LogCapture log;
    test::ScriptedActiveWire kit;
    SerialController serial;
    NetStationController station;
    ActiveWireController board;
    SerialView serialView(QSize(440, 180));
    serialView.setController(&serial);
    serial.addData();
    serial.setEventProperties(Dictionary{
        {"Commands", Array{Dictionary{{"Command", "write"}, {"Type", "string"}, {"Value", "AT<CR>"}},
                           Dictionary{{"Command", "TTL"}, {"Type", "DTR (pin4)"}, {"Value", "2"}}}}});
    NetStationView stationView(QSize(440, 300));
    stationView.setController(&station);
    station.addKey();
    station.addKey();
    ActivewireView pinsView(board, QSize(440, 170));
    fORPView pad;
    pad.cell(2)->setChecked(true);
    CedrusView picture;
    picture.setPicture(QImage(paths::resource(QStringLiteral("images/devices/CedrusRB-834.png"))));
    // QImage is null when the file cannot be loaded, so this check catches a missing resource
    // before an empty picture is drawn.
    EXPECT_FALSE(picture.picture().isNull());

    const struct {
        QWidget* view;
        const char* name;
    } views[] = {{&serialView, "SerialView"}, {&stationView, "NetStationView"}, {&pinsView, "ActivewireView"},
                 {&pad, "fORPView"},          {&picture, "CedrusView"}};
    for (const auto& v : views) {
        v.view->show();
        for (const QSize size : {v.view->sizeHint(), v.view->minimumSizeHint()})
            test::keepPictureAt(*v.view, QLatin1String(v.name), size);
    }
    // The minimum size was the last one requested in the loop, so the width is checked where the
    // field has least room.
    EXPECT_GE(pinsView.lowPinsValue()->width(), 60);
}

}  // namespace
}  // namespace tp
