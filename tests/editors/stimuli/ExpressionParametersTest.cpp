/*
 * Checks the table of an expression's parameters and the two functions that prepare expression
 * text for a shader. The table edits a list of dictionaries that it shares with whoever supplied
 * it, so a cell edit shows up in the stored event at once. Row 0 is the fixed "size" entry, and
 * later rows are free to change. An edit reports through Followup what the editor has to do next,
 * either as a return value or through the handler.
 */
#include "editors/stimuli/preview/ExpressionParameters_p.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

Dictionary entry(const char* name, const char* value, const char* unit)
{
    return Dictionary{{"varName", name}, {"valueName", value}, {"unitName", unit}};
}

QStringList names(const ExpressionParameters& table)
{
    QStringList found;
    for (const Value& e : table.list())
        found << e.toDictionary().stringValue("varName");
    return found;
}

TEST(ExpressionParameters, AddedParametersTakeTheSmallestFreeNumber)
{
    ExpressionParameters table;
    table.setDefaultList();
    for (int k = 0; k < 3; ++k)
        table.addParam();
    EXPECT_EQ(names(table), (QStringList{"size", "variable0", "variable1", "variable2"}));
    EXPECT_EQ(table.list().at(1).toDictionary(), entry("variable0", "0.", "Unitless"));

    // Renaming variable0 frees its number, so the next added row takes 0 again although variable1
    // and variable2 exist. A running counter would give variable3.
    table.setData(table.index(1, ExpressionParameters::VarName), QStringLiteral("freq"));
    table.addParam();
    EXPECT_EQ(names(table).last(), "variable0");
}

TEST(ExpressionParameters, TheSizeRowCanBeNeitherRemovedRenamedNorGivenAnotherUnit)
{
    ExpressionParameters table;
    table.setDefaultList();
    table.addParam();
    EXPECT_FALSE(table.flags(table.index(0, ExpressionParameters::VarName)) & Qt::ItemIsEditable);
    EXPECT_TRUE(table.flags(table.index(0, ExpressionParameters::ValueName)) & Qt::ItemIsEditable);
    EXPECT_TRUE(table.flags(table.index(1, ExpressionParameters::VarName)) & Qt::ItemIsEditable);

    // The setters refuse row 0 themselves, because a caller can reach them without asking flags()
    // first.
    EXPECT_EQ(table.setNameAt(0, "edge"), ExpressionParameters::Followup::None);
    EXPECT_EQ(table.setUnitAt(0, 0), ExpressionParameters::Followup::None);
    EXPECT_FALSE(table.removeParam(0));
    EXPECT_EQ(table.list().at(0).toDictionary(), ExpressionParameters::defaultEntry());

    EXPECT_TRUE(table.removeParam(1));
    EXPECT_EQ(table.rowCount(), 1);
}

TEST(ExpressionParameters, OlderUnitNamesShowMappedAndAreStoredUnchangedUntilAUnitIsChosen)
{
    const Array stored{entry("size", "2", "Spatial"), entry("w", "30", "ArcMin"), entry("f", "4", "1/Spatial")};
    ExpressionParameters table;
    table.setList(stored);
    const QStringList shown{"Spatial (deg)", "Spatial (arcmin)", "1/Spatial (cpd)"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(table.data(table.index(row, ExpressionParameters::UnitName)).toString(), shown[row]);
        // The edit role gives the position in unitList(), which is also what setData takes for a
        // unit.
        EXPECT_EQ(table.data(table.index(row, ExpressionParameters::UnitName), Qt::EditRole).toInt(),
                  ExpressionParameters::unitList().indexOf(shown[row]));
    }
    // Showing a row must not rewrite it: "ArcMin" is displayed as "Spatial (arcmin)" but stays as
    // stored.
    EXPECT_EQ(stored.at(1).toDictionary().stringValue("unitName"), "ArcMin");

    // The rows are the event's entries: choosing a unit writes it there.
    table.setData(table.index(1, ExpressionParameters::UnitName), 4);
    EXPECT_EQ(stored.at(1).toDictionary().stringValue("unitName"), "Angle (deg)");
    // Choosing a unit converts the edited row alone; its neighbour keeps the older name.
    EXPECT_EQ(stored.at(2).toDictionary().stringValue("unitName"), "1/Spatial");
}

TEST(ExpressionParameters, CellEditsAskForWhatFollows)
{
    ExpressionParameters table;
    table.setDefaultList();
    table.addParam();
    std::vector<std::pair<ExpressionParameters::Followup, int>> asked;
    table.setFollowupHandler([&](ExpressionParameters::Followup next, int row) { asked.emplace_back(next, row); });

    table.setData(table.index(1, ExpressionParameters::ValueName), QStringLiteral("0.5"));
    table.setData(table.index(1, ExpressionParameters::VarName), QStringLiteral("amp"));
    // Unit 8 makes the row an image parameter, so the handler is asked for a file instead of a
    // preview refresh.
    table.setData(table.index(1, ExpressionParameters::UnitName), 8);
    // An image parameter's value comes from the chooser only.
    table.setData(table.index(1, ExpressionParameters::ValueName), QStringLiteral("typed"));
    table.setImageFile(1, QStringLiteral("/home/u/Pictures/face.png"));

    using F = ExpressionParameters::Followup;
    // Only two of the five edits reach the handler: the rename needs no followup, the typed value
    // is ignored, and setImageFile does not ask again.
    EXPECT_EQ(asked, (std::vector<std::pair<F, int>>{{F::RefreshPreview, 1}, {F::ChooseImageFile, 1}}));
    // The cell shows the file name alone, while the entry keeps the full path needed to load the
    // image.
    EXPECT_EQ(table.data(table.index(1, ExpressionParameters::ValueName)).toString(), "face.png");
    EXPECT_EQ(table.list().at(1).toDictionary().stringValue("valueName"), "/home/u/Pictures/face.png");
    EXPECT_TRUE(table.hasImageFile());
}

TEST(ExpressionStatements, CommentsAndBlanksGoAndAssignedNamesArePassedOnce)
{
    const QString expression =
        QStringLiteral("a = x * 2 # scaled\nb = y;a = a + b\n# only a comment\nz = sin(a) * (b == 1)");
    // Each line end becomes a semicolon, so the line holding only a comment leaves an empty
    // statement, seen as ";;".
    EXPECT_EQ(expressionShaderStatements(expression), "a=x*2;b=y;a=a+b;;z=sin(a)*(b==1)");
    // a is assigned twice but listed once. The assigned z is left out, and the == in the last
    // statement is not taken for an assignment.
    EXPECT_EQ(expressionLocalVariables(expression), (QStringList{"a", "b"}));
}

}  // namespace
}  // namespace tp
