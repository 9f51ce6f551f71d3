/*
 * Drives the editor for serial commands through its data methods, without a window. Settings are
 * loaded into rows, the rows are changed by column and row number, and the settings are then built
 * again from them. Rows store commands and types as text, while the cells exchange pop-up indexes,
 * so the tests look at both sides. What a type index means depends on the command in the same row.
 */
#include "devices/serialdevice/SerialCommandEditor_p.h"

#include "model/files/Log.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// The rows use these column names as keys, whereas the saved settings say "Command", "Type" and
// "Value"; loading and saving translate between the two.
const QString kCommand = QStringLiteral("CommandName");
const QString kType = QStringLiteral("TypeName");
const QString kValue = QStringLiteral("ValueName");

class CommandEditor : public ::testing::Test {
protected:
    // Reads the stored text directly. For the command and type columns objectValue() gives the
    // pop-up index instead.
    Dictionary row(int index) const { return editor.commandsList.at(index).toDictionary(); }

    // Declared before the editor, so it is made first and destroyed last and can catch whatever
    // the editor logs in between.
    LogCapture log;
    SerialCommandEditor editor;
};

TEST_F(CommandEditor, SettingsRoundTripThroughTheRows)
{
    const Dictionary settings{
        {"Commands", Array{Dictionary{{"Command", "send"}, {"Type", "word"}, {"Value", "x1F"}},
                           Dictionary{{"Command", "TTL"}, {"Type", "RTS (pin7)"}, {"Value", "3"}}}},
        {"ConcatenateData", true},
        {"ConcatenateSeparator", ";"},
        {"Endianness", "Big"}};
    editor.setEventProperties(settings);
    EXPECT_TRUE(log.contains("New CommandsList: "));
    ASSERT_EQ(editor.numberOfRows(), 2);
    EXPECT_EQ(row(0).stringValue(kCommand), "send");
    EXPECT_EQ(row(1).stringValue(kType), "RTS (pin7)");
    EXPECT_TRUE(editor.separatorEnabled);
    EXPECT_EQ(editor.getEventProperties(), settings);

    // Without concatenation the separator is neither shown nor stored; an unknown order reads
    // "Little".
    editor.setEventProperties(Dictionary{{"ConcatenateSeparator", ";"}, {"Endianness", "Middle"}});
    EXPECT_FALSE(editor.separatorEnabled);
    // The ";" in the loaded settings is dropped and the default comma takes its place.
    EXPECT_EQ(editor.separator, ",");
    EXPECT_EQ(editor.getEventProperties(), (Dictionary{{"Commands", Array{}},
                                                       {"ConcatenateData", false},
                                                       {"Endianness", "Little"}}));
}

TEST_F(CommandEditor, RowsAreAddedAndRemoved)
{
    editor.addData();
    editor.addData();
    EXPECT_EQ(editor.selectedRow, 1);
    EXPECT_EQ(row(1), (Dictionary{{kCommand, "write"}, {kType, "string"}, {kValue, "AT<CR>"}}));
    EXPECT_TRUE(log.contains("commandsList = "));
    // Marks the first row, so that the check after the removal can tell which of two otherwise
    // equal rows is left.
    editor.setObjectValue(Value("A"), kValue, 0);
    editor.removeData();
    ASSERT_EQ(editor.numberOfRows(), 1);
    EXPECT_EQ(row(0).stringValue(kValue), "A");
    EXPECT_EQ(editor.selectedRow, 0);
    editor.removeData();
    // Removing from an empty list changes nothing, and the selection stays at -1.
    editor.removeData();
    EXPECT_EQ(editor.numberOfRows(), 0);
    EXPECT_EQ(editor.selectedRow, -1);
}

TEST_F(CommandEditor, ChoosingACommandResetsItsTypeAndTTLValue)
{
    editor.addData();
    editor.setObjectValue(Value("12"), kValue, 0);
    const struct {
        int command;
        const char* type;
        // The order matters, since each choice starts from the value the last one left. "send"
        // keeps "12", TTL replaces it with "0", and going back to "write" keeps that "0" rather
        // than restoring anything. The type is reset to the new command's first choice each time.
        const char* value;
    } choices[] = {{1, "bool", "12"}, {2, "DTR (pin4)", "0"}, {0, "string", "0"}};
    for (const auto& c : choices) {
        editor.setObjectValue(Value(c.command), kCommand, 0);
        EXPECT_EQ(row(0).stringValue(kType), c.type);
        EXPECT_EQ(row(0).stringValue(kValue), c.value);
        EXPECT_EQ(editor.objectValue(kCommand, 0).toInt(), c.command);
    }
    // The row is back at "write", so index 3 is looked up among that command's types and gives
    // "float".
    editor.setObjectValue(Value(3), kType, 0);
    EXPECT_EQ(row(0).stringValue(kType), "float");
    EXPECT_EQ(editor.objectValue(kType, 0).toInt(), 3);
    EXPECT_EQ(editor.objectValue(kValue, 0).toString(), "0");
}

TEST_F(CommandEditor, TypeCellsOfferTheChoicesOfTheRowsCommand)
{
    editor.setEventProperties(Dictionary{
        {"Commands", Array{Dictionary{{"Command", "send"}, {"Type", "long"}, {"Value", "1"}},
                           Dictionary{{"Command", "send"}, {"Type", "string"}, {"Value", "1"}},
                           Dictionary{{"Command", "beep"}, {"Type", "int"}, {"Value", "1"}}}}});
    const SerialCommandEditor::TypeCell send = editor.typeCell(0);
    EXPECT_EQ(send.choices, (QStringList{"bool", "byte", "word", "int", "long"}));
    EXPECT_EQ(send.selected, 4);
    // "string" is not a type that "send" offers, so the cell falls back to its first choice.
    EXPECT_EQ(editor.typeCell(1).selected, 0);
    // An unknown command has no types to offer; it gives an empty list and a log line.
    EXPECT_TRUE(editor.typeCell(2).choices.isEmpty());
    EXPECT_TRUE(log.contains("invalid command: beep"));
    EXPECT_EQ(SerialCommandEditor::typeChoices("TTL"), (QStringList{"DTR (pin4)", "RTS (pin7)"}));
    EXPECT_EQ(SerialCommandEditor::valuePlaceholder("TTL"), "pulse duration in video frames");
    EXPECT_EQ(SerialCommandEditor::valuePlaceholder("write"), "value following the specified type");
}

}  // namespace
}  // namespace tp
