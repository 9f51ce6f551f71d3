/*
 * Runs the custom-expression editor on programs and parameter lists and checks how the text is
 * coloured, which rows can be removed, how an image file is chosen and what an empty event is
 * filled with. Tests act on the text view, the parameter table or the editor's own methods, then
 * read the result from the widgets or from the stored ParamsList. File choices are answered by a
 * scripted chooser, whose answer must be queued before the table asks for it.
 */
#include "editors/stimuli/CustomStimulus.h"

#include "support/editors/ScriptedFileChooser.h"
#include "support/editors/StimulusEditorFixture.h"
#include "support/Pictures.h"

#include <QPlainTextEdit>
#include <QTableView>
#include <QTextBlock>
#include <QTextLayout>

namespace tp {
namespace {

class CustomStimulusTest : public test::StimulusEditorTest {
protected:
    void load(const QString& expression, const Array& params)
    {
        Dictionary event = fullContrast({{"Expression", expression}, {"ParamsList", params}});
        editor.loadEvent(event);
    }

    // The foreground colour the text view shows at a character.
    QColor colourAt(int position) const
    {
        const QTextBlock block = editor.expressionTextView()->document()->findBlock(position);
        // The colours are read from the block's layout, where a QSyntaxHighlighter puts them; the
        // text's own character formats do not hold them. Range starts count from the block, hence
        // the added block position.
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            const int start = block.position() + range.start;
            if (position >= start && position < start + range.length)
                return range.format.foreground().color();
        }
        // No range covers the character: the invalid colour equals none of the colours the tests
        // expect.
        return QColor();
    }

    static Dictionary entry(const char* name, const char* value, const char* unit)
    {
        return Dictionary{{"varName", name}, {"valueName", value}, {"unitName", unit}};
    }

    CustomStimulus editor{designer, test::oneScreen};
};

TEST_F(CustomStimulusTest, AnUndefinedNameTurnsTheViewRedAndIsWrittenInWhite)
{
    load("z = sin(x * freq) # stripes\nz = z", Array{entry("size", "2", "Spatial (deg)"), entry("freq", "0.2", "Unitless")});
    EXPECT_FALSE(editor.isExpressionMarkedWrong());
    // Positions are taken from the text as the view holds it. The last z is on the second line, so
    // its check also covers the offset of a later block.
    const QString good = editor.expressionTextView()->toPlainText();
    EXPECT_EQ(colourAt(int(good.indexOf("freq"))), QColor::fromRgbF(0, 0, 1));
    EXPECT_EQ(colourAt(int(good.indexOf("stripes"))), QColor::fromRgbF(0, 0.6f, 0));
    EXPECT_EQ(colourAt(int(good.lastIndexOf("z"))), QColor::fromRgbF(0, 0, 1));
    EXPECT_FALSE(editor.previewImageView()->pixmap().isNull());
    const QImage before = editor.previewImageView()->pixmap().toImage();

    // The new text has an undefined name and an open bracket. Replacing it in the view is enough
    // to have it checked again; no load is needed.
    editor.expressionTextView()->setPlainText("z = sin(x * freq) + nosuch(");
    EXPECT_TRUE(editor.isExpressionMarkedWrong());
    EXPECT_EQ(editor.expressionTextView()->palette().color(QPalette::Base), QColor(Qt::red));
    const QString bad = editor.expressionTextView()->toPlainText();
    EXPECT_EQ(colourAt(int(bad.indexOf("nosuch"))), QColor(Qt::white));
    // The last good preview stays.
    EXPECT_EQ(editor.previewImageView()->pixmap().toImage(), before);
    test::keepPicture(editor, QStringLiteral("custom-wrong-expression"));
}

TEST_F(CustomStimulusTest, TheSizeRowStaysWhateverTheUserDoes)
{
    load("z = x", Array{entry("size", "1.", "Spatial (deg)")});
    editor.addParam();
    editor.addParam();
    EXPECT_EQ(editor.parameters().rowCount(), 3);
    // Row 0 is the size entry: the removal is refused and all 3 rows stay, while row 2 can go.
    editor.paramsTableView()->selectRow(0);
    editor.removeParam();
    EXPECT_EQ(editor.parameters().rowCount(), 3);
    editor.paramsTableView()->selectRow(2);
    editor.removeParam();
    EXPECT_EQ(editor.parameters().rowCount(), 2);

    Dictionary event;
    editor.getProperties(event);
    const Array written = event.arrayValue("ParamsList");
    ASSERT_EQ(written.count(), 2);
    EXPECT_EQ(written.at(0).toDictionary().stringValue("varName"), "size");
    // Rows 1 and 2 were added in turn and row 2 was removed, so the first added name is the one
    // left.
    EXPECT_EQ(written.at(1).toDictionary().stringValue("varName"), "variable0");
}

TEST_F(CustomStimulusTest, AnImageFileIsChosenFromThePicturesAndACancelKeepsTheValue)
{
    test::ScriptedFileChooser chooser;
    load("z = x", Array{entry("size", "1.", "Spatial (deg)"), entry("img", "0.5", "Unitless")});
    ExpressionParameters& table = editor.parameters();
    const QModelIndex unit = table.index(1, ExpressionParameters::UnitName);

    // An empty answer stands for a cancelled dialog. The unit still becomes Image File; only the
    // value 0.5 is kept.
    chooser.openAnswers.push_back({});
    // The unit cell is set by the index of a choice, and 8 is Image File, as the check below
    // shows.
    table.setData(unit, 8);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(table.list().at(1).toDictionary().stringValue("unitName"), "Image File");
    EXPECT_EQ(table.list().at(1).toDictionary().stringValue("valueName"), "0.5");

    chooser.openAnswers.push_back({"/data/pictures/face.png"});
    // Choosing the same unit again opens the dialog again, so a file can be picked after a cancel.
    table.setData(unit, 8);
    EXPECT_EQ(table.list().at(1).toDictionary().stringValue("valueName"), "/data/pictures/face.png");
    // The list stores the full path, while the cell shows only the file name.
    EXPECT_EQ(table.data(table.index(1, ExpressionParameters::ValueName)).toString(), "face.png");
}

TEST_F(CustomStimulusTest, SetDefaultAndTheDesignersOrderGiveTheDefaultProgram)
{
    Dictionary event;
    // Loading writes the defaults into the caller's event, so the empty dictionary comes back
    // filled and can be checked directly.
    editor.loadEvent(event);
    EXPECT_EQ(event.stringValue("Expression"), "z = f(x,y,r,theta)");
    const Array params = event.arrayValue("ParamsList");
    ASSERT_EQ(params.count(), 1);
    EXPECT_EQ(params.at(0).toDictionary(), ExpressionParameters::defaultEntry());
    EXPECT_EQ(event.stringValue("TextureMode"), "GL_REPLACE");
    // The rows are the event's entries.
    EXPECT_TRUE(editor.parameters().list().at(0).toDictionary().isIdenticalTo(params.at(0).toDictionary()));
    EXPECT_EQ(editor.modulationTypes().last(), "Custom");
    // The placeholder names a function still to be written: it is not evaluated for a preview, so
    // the log holds no error about it.
    EXPECT_FALSE(log.contains("checkExpression returned")) << qPrintable(log.lines().join(u'\n'));
}

}  // namespace
}  // namespace tp
