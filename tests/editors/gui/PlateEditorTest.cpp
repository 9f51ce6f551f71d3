/*
 * Checks the editor of colour plates made of disks: what it fills in by default, which controls a
 * target shows, what it writes back and how its preview is drawn. A test usually builds an event
 * with plate(), loads it into the fixture's editor, acts on the controls and then reads either the
 * controls, the dictionary filled by getProperties() or the pixels of the preview. Disk positions
 * are drawn at random, so tests that compare pictures must go through seededPreview(), while size
 * checks measure the drawn columns with plateWidth(). Tests that ask for isVisible() show the
 * editor first, since Qt reports a child of a hidden window as not visible.
 */
#include "editors/stimuli/IshiharaStimulus.h"
#include "editors/visual/VisualProperties.h"
#include "model/values/ValueStrings.h"
#include "support/Pictures.h"
#include "widgets/controls/MWGradientPopUpButton.h"

#include "support/editors/ScriptedFileChooser.h"
#include "support/editors/StimulusEditorFixture.h"

#include <QFontDialog>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

#include <cstdlib>

namespace tp {
namespace {

// Components are passed as text, the form in which the events here store their numbers.
Dictionary rgb(const char* v1, const char* v2, const char* v3)
{
    return Dictionary{{"Name", "RGB"}, {"Val1", v1}, {"Val2", v2}, {"Val3", v3}};
}

class PlateEditorTest : public test::StimulusEditorTest {
protected:
    // A light/dark luminance plate of 6 degrees, red target disks on green ground disks.
    static Dictionary plate(std::initializer_list<std::pair<QString, Value>> entries)
    {
        Dictionary event(entries);
        event.addEntries(Dictionary{{"ContrastLuminanceType", "Light Luminance"},
                                    {"LightLuminance", "20"},
                                    {"DarkLuminance", "15"},
                                    {"LightLuminanceColorSpace", rgb("1", "0", "0")},
                                    {"DarkLuminanceColorSpace", rgb("0", "1", "0")},
                                    {"GroundSize", "6"},
                                    {"TargetSize", "3"},
                                    {"Duration", "1"}});
        return event;
    }

    void load(std::initializer_list<std::pair<QString, Value>> entries)
    {
        Dictionary event = plate(entries);
        editor.loadEvent(event);
    }

    static void choose(MWGradientPopUpButton* popUp, const QString& title)
    {
        // An unknown title gives index -1, which clears the selection, so titles must match the
        // menu exactly.
        popUp->setCurrentIndex(popUp->findText(title));
        // Qt emits activated() for a user's choice and not for setCurrentIndex(), so it is sent by
        // hand. It also goes out when the title was already current, which the test of repeated
        // choices relies on.
        popUp->activated(popUp->currentIndex());
    }

    // The preview drawn afresh with the disks' random draws started alike.
    QImage seededPreview()
    {
        // srandom() sets the process-wide generator, so it must run right before each drawing; any
        // draw in between would shift the disks and make equal plates differ.
        srandom(11);
        editor.updateStimulusPreview(nullptr);
        return shownPreview(editor.stimPreview);
    }

    // Width of the columns holding pixels that differ from the picture's corner (the background).
    static int plateWidth(const QImage& picture)
    {
        // Holds as long as the plate leaves the top left corner free, which a round one does even
        // when it touches the edges.
        const QRgb background = picture.pixel(0, 0);
        // Both start outside the picture, so a blank one keeps last below first and gives width 0.
        // Otherwise both end columns count: 10 to 12 gives 3.
        int first = picture.width(), last = -1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != background) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return last < first ? 0 : last - first + 1;
    }

    IshiharaStimulus editor{designer};
};

TEST_F(PlateEditorTest, DefaultsAndTheMenuOfAStillStimulus)
{
    Dictionary event{{"Target", "Custom"}};
    editor.setDefault(event);
    for (const IshiharaStimulus::KeyDefault& row : IshiharaStimulus::keyDefaults()) {
        // Target was set before setDefault() and must keep its value, so the table's default does
        // not apply to it.
        if (QLatin1String(row.key) != QLatin1String("Target")) {
            EXPECT_EQ(event.stringValue(row.key), QString::fromLatin1(row.value)) << row.key;
        }
    }
    EXPECT_EQ(event.stringValue("TargetFont"), appServices().getDefaultFont());
    EXPECT_EQ(event.stringValue("CustomSymbols"), "ABC");
    // The extra key depends on the target: Custom brings the symbols and Image brings the file
    // name, never both in these two events.
    EXPECT_FALSE(event.contains("ImageName"));

    Dictionary image{{"Target", "Image"}};
    editor.setDefault(image);
    // The key is present with an empty text, which differs from a missing key.
    EXPECT_EQ(image.value("ImageName"), Value(QString()));
    EXPECT_FALSE(image.contains("CustomSymbols"));

    QStringList items;
    for (const QAction* action : editor.previewContextMenu()->actions())
        items << action->text();
    EXPECT_EQ(items, (QStringList{"Copy", "Save Image As..."}));
    EXPECT_EQ(editor.modulationTypes(), (QStringList{"Light Luminance", "Dark Luminance"}));
}

TEST_F(PlateEditorTest, ChoosingCustomAlwaysResetsTheSymbols)
{
    editor.show();
    load({{"Target", "Custom"}, {"CustomSymbols", "XYZ"}});
    test::keepPicture(editor, QStringLiteral("plate-custom"));
    EXPECT_EQ(editor.targetCustomSymbols->text(), "XYZ");
    EXPECT_TRUE(editor.targetCustomSymbols->isVisible());
    // Custom is already current, so the index does not change; the choice alone discards XYZ.
    choose(editor.stimTarget, "Custom");
    EXPECT_EQ(editor.targetCustomSymbols->text(), "ABC");

    typeInto(editor.targetCustomSymbols, "QRS");
    choose(editor.stimTarget, "Form");
    EXPECT_FALSE(editor.targetCustomSymbols->isVisible());
    // Text typed before leaving Custom is not remembered: QRS is gone on the return.
    choose(editor.stimTarget, "Custom");
    EXPECT_EQ(editor.targetCustomSymbols->text(), "ABC");
    EXPECT_TRUE(editor.targetCustomSymbols->isVisible());
    Dictionary written;
    editor.getProperties(written);
    EXPECT_EQ(written.stringValue("CustomSymbols"), "ABC");
}

TEST_F(PlateEditorTest, TargetsWithoutAFontHideTheFontControls)
{
    editor.show();
    struct Case {
        const char* target;
        bool font;
        bool symbols;
    };
    const Case cases[] = {{"Single Digit", true, false}, {"Landolt-C", false, false}, {"Tumbling E", false, false},
                          {"Custom", true, true},        {"Sloan", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // One editor serves the whole table, so Custom after Tumbling E also shows that hidden
        // controls come back.
        load({{"Target", c.target}});
        EXPECT_EQ(editor.targetFontSize->isVisible(), c.font);
        // The button is disabled where the size field is hidden, hence the different question.
        EXPECT_EQ(editor.selectFontButton->isEnabled(), c.font);
        EXPECT_EQ(editor.targetCustomSymbols->isVisible(), c.symbols);
    }
}

TEST_F(PlateEditorTest, AnUnknownOrMissingTargetIsASingleDigit)
{
    load({{"Target", "Hexagon"}});
    EXPECT_EQ(editor.stimTarget->currentText(), "Single Digit");
    // With no entry current there is no title to write, and getProperties() falls back to Single
    // Digit.
    editor.stimTarget->setCurrentIndex(-1);
    Dictionary written;
    editor.getProperties(written);
    EXPECT_EQ(written.stringValue("Target"), "Single Digit");
}

TEST_F(PlateEditorTest, AnImageTargetWritesItsFileOnlyOnceOneIsChosen)
{
    test::ScriptedFileChooser chooser;
    editor.show();
    load({{"Target", "Single Digit"}});
    // An empty answer plays the user cancelling the file dialog.
    chooser.openAnswers.push_back({});
    choose(editor.stimTarget, "Image");
    EXPECT_FALSE(editor.selectFontButton->isEnabled());
    Dictionary written;
    editor.getProperties(written);
    EXPECT_EQ(written.stringValue("Target"), "Image");
    // After the cancel the target is Image all the same, but neither file key is written, so no
    // empty name ends up in the event.
    EXPECT_FALSE(written.contains("ImageName"));
    EXPECT_FALSE(written.contains("ImagePath"));

    const QString picture = folder.filePath("figure.png");
    chooser.openAnswers.push_back({picture});
    // Choosing Image while it is current asks for a file again, which uses up the second answer.
    choose(editor.stimTarget, "Image");
    editor.getProperties(written);
    EXPECT_EQ(written.stringValue("ImageName"), "figure.png");
    EXPECT_EQ(written.stringValue("ImagePath"), picture);
}

TEST_F(PlateEditorTest, TheConditionRoundTripsAndLeavesThePlateAsItWas)
{
    load({{"Condition", "Protan"}, {"Target", "Landolt-C"}});
    Dictionary written;
    editor.getProperties(written);
    EXPECT_EQ(written.stringValue("Condition"), "Protan");
    const QImage protan = seededPreview();

    load({{"Condition", "Normal"}, {"Target", "Landolt-C"}});
    // The dictionary still holds Protan from the first pass, so reading Normal shows that the key
    // is overwritten.
    editor.getProperties(written);
    EXPECT_EQ(written.stringValue("Condition"), "Normal");
    // Same seed and same target, so a single differing pixel would mean that the condition had
    // changed the drawing.
    EXPECT_EQ(seededPreview(), protan);
}

TEST_F(PlateEditorTest, AtScaleZeroThePlateFillsThePreviewAndAtMinusOneATenth)
{
    load({{"Target", "Landolt-C"}});
    const QImage full = shownPreview(editor.stimPreview);
    ASSERT_EQ(full.size(), QSize(256, 256));
    EXPECT_GE(plateWidth(full), 240);

    // The slider counts in tenths, so -10 is scale -1, a factor of ten: a plate of about 256
    // pixels shrinks to about 26, and the bounds leave room for the ragged edge of the disks.
    editor.stimPreviewScale->setValue(-10);
    const int tenth = plateWidth(shownPreview(editor.stimPreview));
    EXPECT_GE(tenth, 20);
    EXPECT_LE(tenth, 30);
}

TEST_F(PlateEditorTest, AFontTheSystemLacksGivesTheDefaultNameAtTheStoredSize)
{
    load({{"Target", "Custom"}});
    typeInto(editor.targetFontSize, "NoSuchFontAnywhere 48");
    editor.chooseFont();
    // The missing font's name is replaced by the default font's, while the 48 typed with it is
    // kept.
    EXPECT_EQ(editor.targetFontSize->text(),
              QStringLiteral("%1 48").arg(getFontNamefromString(appServices().getDefaultFont())));
    ASSERT_NE(editor.fontPanel(), nullptr);
    EXPECT_TRUE(editor.fontPanel()->isVisible());
    // Closes the panel so that it does not stay open beyond this test.
    editor.fontPanel()->hide();
}

// The pane at its default size and at a small one, drawn for a look by eye; every field keeps a
// usable width.
TEST_F(PlateEditorTest, RendersAtDefaultAndSmallSizes)
{
    load({{"Target", "Custom"}, {"CustomSymbols", "ABC"}});
    editor.show();
    for (const QSize size : {editor.sizeHint(), editor.minimumSizeHint()}) {
        test::keepPictureAt(editor, QStringLiteral("IshiharaStimulus"), size);
        EXPECT_GE(editor.groundSize->width(), 40);
        EXPECT_GE(editor.targetFontSize->width(), 80);
    }
}

// A plate whose light luminance is a variable of the run: drawn at the sheet's default, and said so
// under the picture, with the pane at a small size for a look.
TEST_F(PlateEditorTest, ALuminanceSetAtRunTimeIsNamedUnderThePicture)
{
    Dictionary event = plate({});
    // Set after plate() because plate() supplies a LightLuminance of its own. The brackets mark a
    // variable name.
    event.setValue("LightLuminance", "[shade]");
    editor.loadEvent(event);
    editor.show();
    editor.updateStimulusPreview(nullptr);
    ASSERT_TRUE(editor.runTimeNoteView());
    EXPECT_TRUE(editor.runTimeNoteView()->isVisible());
    EXPECT_EQ(editor.runTimeNoteView()->text(), "shade is set at run time: shown at 100, the sheet's default strength.");
    // A luminance without a known value must still give a picture, not an empty preview.
    EXPECT_GT(plateWidth(shownPreview(editor.previewImageView())), 0);
    // The stand-in's colour lies beyond the display, the event's is not known: no overflow is shown,
    // whose repair would write a number over the variable.
    EXPECT_FALSE(editor.visualProperties()->indicatorOverflow()->isVisible());
    test::keepPictureAt(editor, QStringLiteral("IshiharaStimulus-run-time-luminance"), editor.minimumSizeHint());
}

}  // namespace
}  // namespace tp
