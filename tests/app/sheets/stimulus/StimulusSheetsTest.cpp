// The visual, miscellaneous and multimedia sheets in the designer's property-sheet framework, with
// recording editors in their tabs: the sub-kind a new node chose, unknown sub-kinds, the editor
// shared by two sheets, the guarded change of tab, the text list's background and the disclosure
// buttons, and what confirming a sheet stores.
#include "app/designer/AppController.h"
#include "app/sheets/PropertySheets.h"
#include "app/sheets/stimulus/MiscStimulusSheet_p.h"
#include "app/sheets/stimulus/MultimediaSheet_p.h"
#include "app/sheets/stimulus/StimulusControl.h"
#include "app/sheets/stimulus/StimulusControlViewSet_p.h"
#include "app/sheets/stimulus/StimulusSheets.h"
#include "app/sheets/stimulus/SubKindTables_p.h"
#include "app/sheets/stimulus/VisualStimulusSheet_p.h"
#include "app/store/ExperimentsStore.h"
#include "editors/visual/RenderView.h"
#include "model/files/Log.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tp;
using namespace tp::test;

namespace {

// A stimulus editor that adds its defaults, shows what it is given and writes it back with its own
// marks, recording each call.
class RecordingEditor : public SheetStimulusEditor {
public:
    // The parameter hides the member of the same name, so the initialiser moves from the
    // parameter, and code added to the body would read the emptied parameter unless it said
    // this->defaults.
    explicit RecordingEditor(Dictionary defaults) : defaults(std::move(defaults)) {}
    void setDefaultGUI(bool all) override { calls << (all ? "setDefaultGUI:YES" : "setDefaultGUI:NO"); }
    void setDefault(Dictionary& event) override
    {
        calls << "setDefault";
        // Fills in missing keys and leaves stored ones alone: a node without CheckSize gets the
        // checker's "8", while one that already holds "4" keeps it.
        for (const QString& key : defaults.keys())
            if (!event.contains(key))
                event.setValue(key, defaults.value(key));
    }
    void setProperties(Dictionary& event) override
    {
        calls << "setProperties";
        // The deep copy cuts the editor loose from the node, so later changes to the event do not
        // alter what getProperties writes back.
        shown = event.deepMutableCopy();
    }
    void getProperties(Dictionary& event) override
    {
        calls << "getProperties";
        // Writes the editor's own default keys and nothing else from what was shown. A key absent
        // from shown, as when setProperties was never called, gets its default, so grating still
        // stores SpatialFrequency "2.0" after a change of tab.
        for (const QString& key : defaults.keys())
            event.setValue(key, shown.contains(key) ? shown.value(key) : defaults.value(key));
        // The mark tells a test which editor answered for the node, which matters where one editor
        // serves several sub-kinds or sheets.
        event.setValue("EditedBy", name);
    }
    void resetParamList() override { calls << "resetParamList"; }
    void cleanUp() override { calls << "cleanUp"; }
    void copyPreview() override { calls << "copyPreview"; }
    // The pane is a member, not a heap object. QWidget leaves its parent on destruction, so a pane
    // placed in a sheet must be destroyed before that parent, which would otherwise delete it. The
    // fixture declares its editors after the designer for that order.
    QWidget* widget() override { return &pane; }

    QString name;
    Dictionary defaults;
    Dictionary shown;
    QStringList calls;
    QWidget pane;
};

// A list editor that holds real items but records just the resets, the GUI calls and the stops.
// setList, getList, getGUI and setDefaultDict leave no trace in calls, so expected sequences omit
// them. Tests also assign list directly, in place of a user's editing.
class RecordingList : public SheetListEditor {
public:
    void resetList() override
    {
        calls << "resetList";
        list = Array();
    }
    void setDefaultGUI() override { calls << "setDefaultGUI"; }
    void setDefaultDict(Dictionary& event) override
    {
        // The default "1.0" differs from the "0.5" that getGUI writes, so a stored volume shows
        // which of the two supplied it.
        if (!event.contains("Volume"))
            event.setValue("Volume", "1.0");
    }
    void setGUI(const Dictionary&, bool updatePreview) override { calls << (updatePreview ? "setGUI:YES" : "setGUI:NO"); }
    void setList(const Array& items, const QString& backgroundColour) override
    {
        // Copied deeply so that edits to the list shown cannot reach the node's own array.
        list = items.deepMutableCopy();
        background = backgroundColour;
    }
    Array getList() override { return list; }
    void getGUI(Dictionary& event) override { event.setValue("Volume", "0.5"); }
    void stopPlaying() override { calls << "stopPlaying"; }
    QWidget* widget() override { return &pane; }

    Array list;
    // Starts as a text no sheet passes, so a setList call with an empty colour can be told from no
    // call at all.
    QString background = QStringLiteral("unset");
    QStringList calls;
    QWidget pane;
};

// Each test gets a fresh designer holding one experiment with five nodes and one multimedia node
// beside it at the top level. Tests set sub-kinds on the nodes, drive the sheets through open and
// clickTab, then read the nodes and the editors' records.
class StimulusSheetsTest : public ::testing::Test {
protected:
    StimulusSheetsTest()
    {
        designer.loadExperimentsAtSetUp();
        const auto set = SimpleTreeNode::treeFromDictionary(setOf(
            {experimentEntry("Study", "00001",
                             {leafEntry("Checks", "Visual Stimulus"), leafEntry("Plate", "Visual Stimulus"),
                              leafEntry("Words", "Multimedia"), leafEntry("Tones", "Multimedia"),
                              leafEntry("Colours", "Misc Stimulus")}),
             leafEntry("Loose words", "Multimedia")}));
        // The list keeps the nodes alive while they are detached from the temporary set, so they
        // have no former parent when they enter the designer's tree.
        const TreeNode::List nodes = set->children();
        set->removeChildren();
        // Insertion at position 0 puts "Study" at index 0 and "Loose words" at index 1, which
        // experiment() and node() rely on.
        designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
        // The callback reads the member at the time of asking, so open() has just to assign
        // selection before it opens the sheet.
        sheets().setSelection([this] { return selection; });

        checker.name = "checker";
        grating.name = "grating";
        plate.name = "plate";
        SheetEditors& editors = stimulus().editors();
        // Editors are registered by role, not by sub-kind name. The Grating role serves the
        // "Advanced" sub-kind in these tests, and the Plate role serves "Ishihara" in two sheets.
        editors.setEditor(SheetEditorRole::Checkerboard, &checker);
        editors.setEditor(SheetEditorRole::Grating, &grating);
        editors.setEditor(SheetEditorRole::Plate, &plate);
        editors.setListEditor(MediaListKind::Text, &texts);
        editors.setListEditor(MediaListKind::Image, &images);
        editors.setListEditor(MediaListKind::Sound, &sounds);
    }

    PropertySheets& sheets() { return designer.propertySheets(); }
    StimulusSheets& stimulus() { return designer.stimulusSheets(); }
    TreeNode::Ptr experiment() const { return designer.treeData()->childAtIndex(0); }
    TreeNode::Ptr node(const QString& name) const
    {
        for (const TreeNode::Ptr& child : experiment()->children())
            if (simpleNodeData(child)->name() == name)
                return child;
        // A name not found inside the experiment yields the top-level node. That is how "Loose
        // words" is reached, and a misspelt name would end up there too.
        return designer.treeData()->childAtIndex(1);
    }
    // Returns a Dictionary by value, yet tests write through it: copies share their contents, so
    // setValue on the result changes the node. Independent contents need deepMutableCopy.
    static Dictionary properties(const TreeNode::Ptr& node) { return simpleNodeData(node)->properties(); }
    void open(const TreeNode::Ptr& node)
    {
        selection = {node};
        // A fatal assertion inside a helper leaves the helper, not the test, so the caller's later
        // lines still run after a failed opening.
        ASSERT_TRUE(sheets().openPropertiesSheet());
    }
    // A click on a tab of the open sheet, as its tab view hands it on.
    bool clickTab(const QString& tab, bool control)
    {
        // Permission comes first and the change is announced only when granted. A refusal
        // therefore returns false before didSelectTabViewItem can touch the sheet or the node.
        if (!sheets().shouldSelectTabViewItem(PropertySheets::TabView::Category, tab, control))
            return false;
        sheets().didSelectTabViewItem(PropertySheets::TabView::Category, tab);
        return true;
    }

    TemporaryHome home;
    LogCapture log;
    ScriptedDesignerDialogs dialogs;
    // Members are built in order of declaration: the temporary home and the log capture stand
    // before the designer starts, and dialogs must precede it because it is passed to its
    // constructor.
    AppController designer{dialogs};
    TreeNode::List selection;
    RecordingEditor checker{Dictionary{{"CheckSize", "8"}, {"TextureMode", "GL_REPLACE"}}};
    RecordingEditor grating{Dictionary{{"SpatialFrequency", "2.0"}}};
    RecordingEditor plate{Dictionary{{"PlateDots", "900"}}};
    RecordingList texts, images, sounds;
};

}  // namespace

TEST_F(StimulusSheetsTest, ANewVisualNodeOpensOnTheSubKindItsCategoryPopUpChose)
{
    properties(node("Checks")).setValue(kChosenSubKindKey, "Checkerboard");
    open(node("Checks"));
    const Dictionary stored = properties(node("Checks"));
    EXPECT_FALSE(stored.contains(kChosenSubKindKey));
    EXPECT_EQ(stored.stringValue("VisualName"), "Checkerboard");
    EXPECT_EQ(stored.stringValue("CheckSize"), "8") << "the editor's defaults are added";
    // The order matters: the controls are reset, missing keys are added to the node, and only then
    // is the node shown, so what the editor shows includes its defaults.
    EXPECT_EQ(checker.calls, (QStringList{"setDefaultGUI:YES", "setDefault", "setProperties"}));
    VisualStimulusSheet& sheet = stimulus().visualSheet();
    EXPECT_EQ(sheet.form().selectedTab(), "Checkerboard");
    EXPECT_TRUE(sheet.form().isVisible(visualsheet::propertiesBox));
    EXPECT_TRUE(sheet.form().isChecked(visualsheet::disclosure));
    EXPECT_FALSE(sheets().isResettingOpenedSheet());
}

TEST_F(StimulusSheetsTest, AnUnknownVisualSubKindOpensAndIsStoredAsExamplesWhichWritesNothing)
{
    properties(node("Checks")).setValue("VisualName", "Hologram");
    open(node("Checks"));
    EXPECT_TRUE(log.contains(
        "Error: visualName 'Hologram' in populateVisualProperties unknown or does not exist, set to VISUAL_EXAMPLES_KIND"));
    EXPECT_EQ(properties(node("Checks")).stringValue("VisualName"), "Examples");
    EXPECT_EQ(stimulus().visualSheet().form().selectedTab(), "Examples");
    EXPECT_FALSE(stimulus().visualSheet().form().isVisible(visualsheet::propertiesBox));

    // A box is checked on purpose, so that the palette has something to offer. The single key left
    // after confirming shows that the sub-kind holds it back, not that the palette was idle.
    stimulus().stimulusControl().setBoxChecked(ControlGroup::Offset, true);
    sheets().theSheetOK();
    EXPECT_EQ(properties(node("Checks")).keys(), QStringList{"VisualName"}) << "Examples writes nothing";
}

TEST_F(StimulusSheetsTest, ConfirmingAVisualSheetStoresTheEditorsAndThePalettesKeys)
{
    properties(node("Checks")).setValue("VisualName", "Advanced");
    open(node("Checks"));
    // With the group's box checked the palette contributes its RenderMode key, so the stored node
    // mixes keys from the editor and from the palette.
    stimulus().stimulusControl().setBoxChecked(ControlGroup::Rendering, true);
    sheets().theSheetOK();
    const Dictionary stored = properties(node("Checks"));
    EXPECT_EQ(stored.stringValue("EditedBy"), "grating");
    EXPECT_EQ(stored.stringValue("SpatialFrequency"), "2.0");
    EXPECT_EQ(stored.stringValue("RenderMode"), "Replace");
}

TEST_F(StimulusSheetsTest, APlainClickOnAnotherTabIsRefusedAndAControlClickChangesTheSubKind)
{
    properties(node("Checks")).setValue("VisualName", "Checkerboard");
    properties(node("Checks")).setValue("CheckSize", "4");
    open(node("Checks"));
    EXPECT_FALSE(clickTab("Advanced", false));
    EXPECT_TRUE(clickTab("Advanced", true));
    // The new sub-kind has no stored properties to show, so the editor gets a full reset and no
    // setProperties. Confirming then reads back its defaults.
    EXPECT_EQ(grating.calls, QStringList{"setDefaultGUI:YES"});
    sheets().theSheetOK();
    const Dictionary stored = properties(node("Checks"));
    EXPECT_EQ(stored.stringValue("VisualName"), "Advanced");
    EXPECT_EQ(stored.stringValue("EditedBy"), "grating");
    EXPECT_FALSE(stored.contains("CheckSize")) << "the former sub-kind's keys are gone";

    open(node("Checks"));
    // Clearing drops the calls made by reopening, leaving just those caused by the click. A click
    // on the node's own tab asks for the partial reset, NO, where a different sub-kind gets YES.
    grating.calls.clear();
    EXPECT_TRUE(clickTab("Advanced", true)) << "the node's own tab";
    EXPECT_EQ(grating.calls, QStringList{"setDefaultGUI:NO"});
}

TEST_F(StimulusSheetsTest, ThePlateEditorServesIshiharaInBothSheets)
{
    properties(node("Plate")).setValue("VisualName", "Ishihara");
    properties(node("Colours")).setValue("MiscName", "Ishihara");
    open(node("Plate"));
    // The first sheet is ended before the second opens. Cancelling does not undo the editor's
    // record, so both openings count towards the two setProperties calls.
    sheets().theSheetCancel();
    open(node("Colours"));
    EXPECT_EQ(plate.calls.count("setProperties"), 2);
    EXPECT_TRUE(stimulus().miscSheet().form().isChecked(miscsheet::disclosure));
    sheets().theSheetOK();
    EXPECT_EQ(properties(node("Colours")).stringValue("EditedBy"), "plate");
    // Neither node was given PlateDots, so "900" comes from the editor's defaults, added on
    // opening and written back on confirming.
    EXPECT_EQ(properties(node("Colours")).stringValue("PlateDots"), "900");
}

TEST_F(StimulusSheetsTest, BasicWithdrawsTheTextureModeAndOtherSubKindsOfferIt)
{
    RenderView* render = stimulus().controlViews().renderView();
    stimulus().visualSheet().setVisualGUI("Basic");
    // isHidden reports the widget's own hidden state, so it works although no window is shown
    // here; isVisible would be false in both cases. Basic goes first so that the second call has a
    // hidden pop-up to bring back.
    EXPECT_TRUE(render->textureModePopUp()->isHidden());
    stimulus().visualSheet().setVisualGUI("Checkerboard");
    EXPECT_FALSE(render->textureModePopUp()->isHidden());
}

TEST_F(StimulusSheetsTest, AnUnknownMiscSubKindBecomesExamples)
{
    properties(node("Colours")).setValue("MiscName", "Smell");
    open(node("Colours"));
    EXPECT_TRUE(log.contains("Error: miscstimuliName 'Smell' in populateMiscStimuliProperties unknown or does not "
                             "exist, set to MISCSTIM_EXAMPLES_KIND"));
    // The replacement is already in the node after opening, with no confirmation needed.
    EXPECT_EQ(properties(node("Colours")).stringValue("MiscName"), "Examples");
    EXPECT_EQ(stimulus().miscSheet().form().selectedTab(), "Examples");
}

TEST_F(StimulusSheetsTest, TheTextListShowsOnTheExperimentsBackgroundOnlyInsideAnExperiment)
{
    // The colour is stored on the experiment, not on the text node, so the sheet has to find it
    // through the node's place in the tree.
    properties(experiment()).setValue("DisplayBackgroundColor", "0.1;0.2;0.3;1.0");
    struct Case {
        const char* node;
        const char* background;
    };
    for (const Case& c : {Case{"Words", "0.1;0.2;0.3;1.0"}, Case{"Loose words", nullptr}}) {
        properties(node(c.node)).setValue("MultimediaName", "Text");
        properties(node(c.node)).setValue("TextList", Array{Dictionary{{"Text", "hello"}}});
        open(node(c.node));
        // A null and an empty QString compare equal, so either one satisfies the case outside an
        // experiment.
        EXPECT_EQ(texts.background, c.background ? QString(c.background) : QString()) << c.node;
        EXPECT_EQ(texts.list.count(), 1) << c.node;
        // Calls pile up over both cases, hence the look at the last two alone. The list still
        // holds one item after resetList, so the unrecorded setList must have come later.
        EXPECT_EQ(texts.calls.mid(texts.calls.size() - 2), (QStringList{"resetList", "setGUI:NO"})) << c.node;
        sheets().theSheetCancel();
    }
}

TEST_F(StimulusSheetsTest, FillingAMultimediaNodeTurnsOnOnlyItsTabsDisclosureButton)
{
    MultimediaSheet& sheet = stimulus().multimediaSheet();
    struct Case {
        const char* subKind;
        QStringList on;
    };
    const Case cases[] = {{"Sound", {"multimediaSoundDisclosure"}},
                          {"Examples",
                           {"multimediaTextDisclosure", "multimediaImageDisclosure", "multimediaMovieDisclosure",
                            "multimediaSoundDisclosure"}}};
    for (const Case& c : cases) {
        properties(node("Tones")).setValue("MultimediaName", c.subKind);
        open(node("Tones"));
        QStringList on;
        // The buttons are gathered in table order, so the expected names must follow it too: text,
        // image, movie, sound. Both cases reopen the same node, so the second must also turn on
        // buttons the first left off.
        for (const MediaSubKind& row : kMediaSubKinds)
            if (sheet.form().isChecked(QLatin1String(row.disclosure)))
                on << QLatin1String(row.disclosure);
        EXPECT_EQ(on, c.on) << c.subKind;
        EXPECT_EQ(sheet.form().selectedTab(), c.subKind);
        sheets().theSheetCancel();
    }
    EXPECT_TRUE(sounds.calls.contains("stopPlaying")) << "ending the sheet stops the sound";
}

TEST_F(StimulusSheetsTest, AControlClickToImageEmptiesTheListShownAndConfirmingStoresIt)
{
    properties(node("Tones")).setValue("MultimediaName", "Sound");
    properties(node("Tones")).setValue("SoundList", Array{Dictionary{{"File", "beep.aiff"}}});
    open(node("Tones"));
    EXPECT_EQ(sounds.list.count(), 1);
    // A leftover item is planted so that the emptying can be seen; an already empty list would
    // pass without any reset.
    images.list = Array{Dictionary{{"File", "left.png"}}};
    ASSERT_TRUE(clickTab("Image", true));
    EXPECT_TRUE(images.list.isEmpty());
    EXPECT_EQ(images.calls, (QStringList{"stopPlaying", "resetList", "setDefaultGUI"}));

    // Stands for the user adding an image after the change of tab. Confirming must store this
    // list, not the one emptied by the click.
    images.list = Array{Dictionary{{"File", "right.png"}}};
    sheets().theSheetOK();
    const Dictionary stored = properties(node("Tones"));
    EXPECT_EQ(stored.stringValue("MultimediaName"), "Image");
    EXPECT_EQ(stored.arrayValue("ImageList").count(), 1);
    // "0.5" is what getGUI writes, so the volume was read from the controls at confirmation and is
    // not the default "1.0".
    EXPECT_EQ(stored.stringValue("Volume"), "0.5");
    EXPECT_FALSE(stored.contains("SoundList"));
}

TEST_F(StimulusSheetsTest, CopyingAVisualNodesPreviewAsksItsEditor)
{
    properties(node("Checks")).setValue("VisualName", "Checkerboard");
    stimulus().createPropertiesPreview(node("Checks"));
    // No sheet is open here. Just the last call is checked, since the editor may be filled from
    // the node before it is asked to copy.
    EXPECT_EQ(checker.calls.last(), "copyPreview");
    grating.calls.clear();
    // "Tones" is a multimedia node, so the request must not reach the grating editor.
    stimulus().createPropertiesPreview(node("Tones"));
    EXPECT_TRUE(grating.calls.isEmpty());
}
