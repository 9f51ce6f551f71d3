// The stimulus sheets and the stimulus-control palette on screen. In the real application: a
// grating made in the outline is edited in its sheet and in the palette, confirmed, and read back
// after a restart. Over a designer alone: a plain click on another sub-kind's tab is refused and a
// Control-click accepted, the multimedia and miscellaneous sheets open on their node's tab, and the
// multimedia sheet's text and image tabs show their list panes, whose edits are stored on OK, and
// the shape editor's preview in the visual sheet draws the shape once the display's size is known.
// The sheets and the palette are also drawn to pictures for a look by eye, at their own size and at
// their smallest.
#include "app/common/AppVersion.h"
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/outline/OutlineEditor_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/sheets/stimulus/StimulusControl.h"
#include "app/sheets/stimulus/StimulusControlPalette.h"
#include "app/sheets/stimulus/StimulusSheets.h"
#include "app/sheets/stimulus/StimulusSheetWidget.h"
#include "app/sheets/stimulus/StimulusSheetWindows.h"
#include "app/shell/App.h"
#include "app/shell/window/MainToolBar_p.h"
#include "app/store/ExperimentsStore.h"
#include "editors/media/ImageListPane.h"
#include "editors/media/MediaListTable.h"
#include "editors/media/TextListPane.h"
#include "editors/sounds/AudioStimulus.h"
#include "editors/stimuli/GratingStimulus.h"
#include "editors/stimuli/IshiharaStimulus.h"
#include "editors/stimuli/ShapeStimulus.h"
#include "editors/visual/RenderView.h"
#include "model/settings/UserDefaults.h"
#include "support/app/ApplicationRun.h"
#include "support/app/DesignerSteps.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/Pictures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace tp;

namespace {

using test::typeName;

// Each tab of the palette in turn, which resizes the palette to that tab's view.
void drawPaletteTabs(StimulusControlPalette& palette, const QString& name)
{
    QTabWidget* tabs = palette.tabView();
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // Pending layout and resize events are handled first, so that the picture shows the
        // palette at the size of the new tab.
        QCoreApplication::processEvents();
        test::keepPicturesAtOwnAndSmallest(palette, name + u'-' + tabs->tabText(i));
    }
}

// Finds the button by its visible text among all descendants of the sheet. If there is none,
// nothing is clicked and nothing is reported here; the checks after the call have to notice it.
void clickOK(QWidget& sheet)
{
    for (QPushButton* button : sheet.findChildren<QPushButton*>())
        if (button->text() == QLatin1String("OK"))
            button->click();
}

// Looks only at the direct children of the top-level nodes, so a stimulus nested deeper is not
// found, and the first node with the name wins. The deep copy stays as it was at the time of the
// call and can be used after the application has gone.
Dictionary storedProperties(App& app, const QString& name)
{
    for (const TreeNode::Ptr& top : app.getAppController()->treeData()->children())
        for (const TreeNode::Ptr& child : top->children())
            if (simpleNodeData(child)->name() == name)
                return simpleNodeData(child)->properties().deepMutableCopy();
    // An unknown name gives an empty dictionary, so the callers' checks on expected values fail
    // instead of the search itself.
    return {};
}

}  // namespace

// Two runs of the application share one temporary home. The first makes and edits the grating, the
// second only reads it, so whatever the second finds must have been written to disk by the first.
TEST(StimulusSheetsSession, AGratingEditedInItsSheetAndThePaletteReadsBackAfterARestart)
{
    test::TemporaryHome home;
    test::completeFirstStart();
    Dictionary confirmed;
    const int first = test::runApplication([&](App& app) {
        app.mainToolBar().showDesignerPanel();
        DesignerPage& page = *app.designerPage();
        OutlineEditor& editor = *page.outlineEditor();
        OutlineView& view = *page.outlineView();
        // The group is added with nothing selected. It has to end up at the top level with the
        // leaf directly under it, because storedProperties() searches no deeper.
        view.clearSelection();
        editor.addGroup();
        editor.selectCategorySubtype(QStringLiteral("Experiment"), QString());
        typeName(view, QStringLiteral("Study"));
        editor.addLeaf();
        editor.selectCategorySubtype(QStringLiteral("Visual Stimulus"), QStringLiteral("Grating"));
        typeName(view, QStringLiteral("Bars"));

        page.findChild<QPushButton*>(QStringLiteral("propertiesButton"))->click();
        auto* sheet = page.findChild<StimulusSheetWidget*>(QStringLiteral("visualStimulusSheet"));
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->isVisible());
        // The sub-kind picked as Grating in the outline stands on the tab named "Advanced", and
        // that same word is what the properties hold under VisualName.
        EXPECT_EQ(sheet->tabView()->currentWidget()->objectName(), "Advanced");
        test::keepPicturesAtOwnAndSmallest(*sheet, QStringLiteral("visual-sheet"));

        QToolButton* disclosure = sheet->disclosureButton(QStringLiteral("Advanced"));
        ASSERT_TRUE(disclosure);
        disclosure->click();
        auto* palette = page.findChild<StimulusControlPalette*>();
        ASSERT_TRUE(palette);
        EXPECT_TRUE(palette->isVisible());
        // The groups of the palette are switched by clicking their boxes. Rendering is opened
        // before its mode and alpha are set, and the keys RenderMode, SrcMode, DstMode and Alpha
        // are checked after OK.
        palette->groupBox(QStringLiteral("Rendering"))->click();
        auto* render = palette->findChild<RenderView*>();
        ASSERT_TRUE(render);
        ASSERT_TRUE(test::chooseItem(render->renderModePopUp(), QStringLiteral("Add")));
        test::typeInto(render->alphaTextFieldControl(), QStringLiteral("50"));
        palette->groupBox(QStringLiteral("Onset"))->click();
        drawPaletteTabs(*palette, QStringLiteral("palette"));

        auto* grating = sheet->findChild<GratingStimulus*>();
        ASSERT_TRUE(grating);
        test::typeInto(grating->control<QLineEdit>("CarrierSF"), QStringLiteral("4.5"));

        clickOK(*sheet);
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_FALSE(palette->isVisible()) << "the palette goes with the sheet";
        // The properties are read while the application and its tree still exist, after OK has
        // stored them and before terminate() ends the run.
        confirmed = storedProperties(app, QStringLiteral("Bars"));
        app.terminate();
    });
    ASSERT_EQ(first, 0);
    EXPECT_EQ(confirmed.stringValue("VisualName"), "Advanced");
    EXPECT_FALSE(confirmed.contains("selectCategorySubtype"));

    Dictionary stored;
    const int second = test::runApplication([&](App& app) {
        stored = storedProperties(app, QStringLiteral("Bars"));
        app.terminate();
    });
    ASSERT_EQ(second, 0);
    // The same checks run on the properties as confirmed and as read back. A failure in both
    // points to the sheet or the palette, a failure in the second alone to saving or loading.
    for (const Dictionary& properties : {confirmed, stored}) {
        EXPECT_EQ(properties.stringValue("VisualName"), "Advanced");
        EXPECT_EQ(properties.doubleValue("CarrierSF"), 4.5);
        EXPECT_EQ(properties.stringValue("RenderMode"), "Add");
        // In OpenGL blending, a factor of GL_ONE on both sides sums source and destination: 0.3
        // drawn over 0.4 gives 0.7. This is how the mode Add must be stored.
        EXPECT_EQ(properties.stringValue("SrcMode"), "GL_ONE");
        EXPECT_EQ(properties.stringValue("DstMode"), "GL_ONE");
        EXPECT_EQ(properties.doubleValue("Alpha"), 50.0);
        EXPECT_EQ(properties.stringValue("ClearScreen"), "NO");
        // The Offset group was not clicked in this session, so no Termination may appear. The
        // multimedia test clicks that group and expects the key.
        EXPECT_FALSE(properties.contains("Termination"));
    }
}

namespace {

// Gives each test a designer without the application around it, holding one experiment with a
// visual, a multimedia and a miscellaneous stimulus. A test calls open() to choose a node and its
// sub-kind, then takes the sheet from windows and works on it.
class StimulusSheetWindowsTest : public ::testing::Test {
protected:
    StimulusSheetWindowsTest()
    {
        designer.loadExperimentsAtSetUp();
        const auto set = SimpleTreeNode::treeFromDictionary(test::setOf({test::experimentEntry(
            "Study", "00001",
            {test::leafEntry("Bars", "Visual Stimulus"), test::leafEntry("Tones", "Multimedia"),
             test::leafEntry("Colours", "Misc Stimulus")})}));
        // The nodes are listed before they are taken from their temporary root. The list keeps
        // them alive, and they enter the designer's tree without still being children of the old
        // root.
        const TreeNode::List nodes = set->children();
        set->removeChildren();
        designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
        // The sheets ask for the selection through this function, so open() only has to assign the
        // member and no outline is needed.
        designer.propertySheets().setSelection([this] { return selection; });
        page.resize(900, 700);
        page.show();
        windows = new StimulusSheetWindows(designer, page);
    }

    // Searches the children of the first top-level node, which is the experiment inserted by the
    // constructor. An unknown name gives a null pointer, which open() and the tests use without a
    // check, so pass only names that the constructor made.
    TreeNode::Ptr node(const QString& name) const
    {
        for (const TreeNode::Ptr& child : designer.treeData()->childAtIndex(0)->children())
            if (simpleNodeData(child)->name() == name)
                return child;
        return {};
    }
    // Writes the sub-kind into the node before the sheet opens, because the sheet picks its first
    // tab from it. The assertion leaves only this function when it fails; the calling test goes
    // on, which is why the tests check visibility again themselves.
    void open(const QString& name, const QString& subKeyKey, const QString& subKind)
    {
        simpleNodeData(node(name))->properties().setValue(subKeyKey, subKind);
        selection = {node(name)};
        ASSERT_TRUE(designer.propertySheets().openPropertiesSheet());
        QCoreApplication::processEvents();
    }

    test::TemporaryHome home;
    test::ScriptedDesignerDialogs dialogs;
    AppController designer{dialogs};
    TreeNode::List selection;
    QWidget page;
    StimulusSheetWindows* windows = nullptr;
};

}  // namespace

TEST_F(StimulusSheetWindowsTest, APlainClickOnAnotherSubKindsTabIsRefusedAndAControlClickAccepted)
{
    open(QStringLiteral("Bars"), QStringLiteral("VisualName"), QStringLiteral("Checkerboard"));
    StimulusSheetWidget* sheet = windows->visualSheet();
    ASSERT_TRUE(sheet->isVisible());
    QTabBar* bar = sheet->tabView()->tabBar();
    ASSERT_EQ(sheet->tabView()->currentWidget()->objectName(), "Checkerboard");
    // The click needs a position in the tab bar. The assertion below ties index 1 to its tab, so a
    // changed tab order fails there and not as a puzzling click result.
    const int advanced = 1;
    ASSERT_EQ(sheet->tabView()->widget(advanced)->objectName(), "Advanced");

    // The clicks go to the tab bar as mouse events, since setCurrentIndex() carries no modifier
    // key and would not show the difference between the two.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(advanced).center());
    EXPECT_EQ(sheet->tabView()->currentWidget()->objectName(), "Checkerboard");
    QTest::mouseClick(bar, Qt::LeftButton, Qt::ControlModifier, bar->tabRect(advanced).center());
    EXPECT_EQ(sheet->tabView()->currentWidget()->objectName(), "Advanced");
    // The sub-kind that was left is remembered as pending while the sheet is open. OK then stores
    // the new one in place of the Checkerboard that open() had written.
    EXPECT_EQ(designer.propertySheets().pendingSubKindReset(), "Checkerboard");
    clickOK(*sheet);
    EXPECT_EQ(simpleNodeData(node("Bars"))->properties().stringValue("VisualName"), "Advanced");
}

TEST_F(StimulusSheetWindowsTest, TheMultimediaAndMiscellaneousSheetsOpenOnTheirNodesTab)
{
    open(QStringLiteral("Tones"), QStringLiteral("MultimediaName"), QStringLiteral("Sound"));
    StimulusSheetWidget* media = windows->multimediaSheet();
    ASSERT_TRUE(media->isVisible());
    EXPECT_EQ(media->tabView()->currentWidget()->objectName(), "Sound");
    media->disclosureButton(QStringLiteral("Sound"))->click();
    StimulusControlPalette* palette = windows->palette();
    EXPECT_TRUE(palette->isVisible());
    // Clicking Offset is what makes OK store a Termination, whose value here is "Duration".
    palette->groupBox(QStringLiteral("Offset"))->click();
    palette->groupBox(QStringLiteral("Trigger"))->click();
    // The click on Trigger adds no tab of its own, so only one is left to draw below.
    EXPECT_EQ(palette->tabView()->count(), 1) << "no trigger device is listed";
    test::keepPicturesAtOwnAndSmallest(*media, QStringLiteral("multimedia-sheet"));
    drawPaletteTabs(*palette, QStringLiteral("palette"));
    clickOK(*media);
    EXPECT_EQ(simpleNodeData(node("Tones"))->properties().stringValue("Termination"), "Duration");

    open(QStringLiteral("Colours"), QStringLiteral("MiscName"), QStringLiteral("Audio"));
    StimulusSheetWidget* misc = windows->miscSheet();
    ASSERT_TRUE(misc->isVisible());
    EXPECT_EQ(misc->tabView()->currentWidget()->objectName(), "Audio");
    auto* sound = misc->tabView()->currentWidget()->findChild<AudioStimulus*>();
    ASSERT_TRUE(sound) << "the note shows instead of the synthesised-sound pane";
    EXPECT_TRUE(sound->isVisible());
    test::keepPicturesAtOwnAndSmallest(*misc, QStringLiteral("misc-sheet"));
    // The sheet is dismissed without OK and then opened again for the same node. The pointers misc
    // and sound are used after that, so the window and its pane have to outlive a closing.
    misc->reject();
    EXPECT_FALSE(misc->isVisible());

    // OK stores the pane's keys with the duration typed.
    open(QStringLiteral("Colours"), QStringLiteral("MiscName"), QStringLiteral("Audio"));
    sound->audioDuration->setText(QStringLiteral("0.75"));
    // Setting the text from code does not count as finished editing in Qt; the Return key makes
    // the field emit editingFinished, as a user's typing would.
    QTest::keyClick(sound->audioDuration, Qt::Key_Return);
    clickOK(*misc);
    const Dictionary stored = simpleNodeData(node("Colours"))->properties();
    EXPECT_EQ(stored.doubleValue("Duration"), 0.75);
    // The test never sets this key, so its presence shows that OK stores the pane's own settings
    // and not just the edited duration.
    EXPECT_TRUE(stored.contains("CarrierType"));
}

TEST_F(StimulusSheetWindowsTest, TheMultimediaSheetShowsTheTextAndImageListsAndStoresTheirSettings)
{
    const Array texts{Dictionary{{"textName", "Left"}, {"TextFont", "Courier 20"}, {"TextColor", "1.;0.;0.;1."}},
                      Dictionary{{"textName", "Right"}, {"TextFont", "Courier 20"}, {"TextColor", "0.;0.;1.;1."}}};
    // The list must be in the node before the sheet opens, as the pane is filled from the node's
    // properties: two dictionaries give two rows.
    simpleNodeData(node("Tones"))->properties().setValue(QStringLiteral("TextList"), texts);
    open(QStringLiteral("Tones"), QStringLiteral("MultimediaName"), QStringLiteral("Text"));
    StimulusSheetWidget* media = windows->multimediaSheet();
    ASSERT_TRUE(media->isVisible());
    QWidget* tab = media->tabView()->currentWidget();
    ASSERT_EQ(tab->objectName(), "Text");
    for (const QLabel* label : tab->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains("no editor")) << "the note shows instead of the pane";
    auto* text = tab->findChild<TextListPane*>();
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->tableView()->model()->rowCount(), 2);
    text->durationField()->setText(QStringLiteral("2.5"));
    QTest::keyClick(text->durationField(), Qt::Key_Return);
    test::keepPicturesAtOwnAndSmallest(*media, QStringLiteral("multimedia-sheet-text"));
    clickOK(*media);
    Dictionary stored = simpleNodeData(node("Tones"))->properties();
    EXPECT_EQ(stored.doubleValue("Duration"), 2.5);
    const Array storedTexts = stored.arrayValue("TextList");
    ASSERT_EQ(storedTexts.count(), 2);
    EXPECT_EQ(storedTexts.at(0).toDictionary().stringValue("textName"), "Left");
    // The second text was not edited, so it must come back at index 1 with its blue unchanged; a
    // lost order or a default colour would fail here.
    EXPECT_EQ(storedTexts.at(1).toDictionary().stringValue("TextColor"), "0.;0.;1.;1.");

    // The same node is opened again as another sub-kind in the same window. The current tab has
    // changed with it, so it has to be fetched anew.
    open(QStringLiteral("Tones"), QStringLiteral("MultimediaName"), QStringLiteral("Image"));
    ASSERT_TRUE(media->isVisible());
    tab = media->tabView()->currentWidget();
    ASSERT_EQ(tab->objectName(), "Image");
    auto* image = tab->findChild<ImageListPane*>();
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isVisible());
    // The node has no images yet, so the table starts with no rows.
    EXPECT_EQ(image->tableView()->model()->rowCount(), 0);
    image->durationField()->setText(QStringLiteral("3"));
    QTest::keyClick(image->durationField(), Qt::Key_Return);
    test::keepPicturesAtOwnAndSmallest(*media, QStringLiteral("multimedia-sheet-image"));
    clickOK(*media);
    stored = simpleNodeData(node("Tones"))->properties();
    EXPECT_EQ(stored.doubleValue("Duration"), 3.0);
    // OK has to store the list even when it is empty. The count alone might not tell an empty list
    // from an absent one, so the key is checked too.
    EXPECT_TRUE(stored.contains("ImageList"));
    EXPECT_EQ(stored.arrayValue("ImageList").count(), 0);
}

TEST_F(StimulusSheetWindowsTest, TheVisualSheetShowsTheShapeAndPlateEditorsAndStoresTheirKeys)
{
    // Pairs a sub-kind with a key that its editor must store on OK. The test never writes these
    // keys itself, so finding one shows that the editor's settings reached the node.
    struct Case {
        const char* subKind;
        const char* storedKey;
    };
    for (const Case& c : {Case{"Basic", "RadiusSizeMode"}, Case{"Ishihara", "Target"}}) {
        SCOPED_TRACE(c.subKind);
        open(QStringLiteral("Bars"), QStringLiteral("VisualName"), QLatin1String(c.subKind));
        StimulusSheetWidget* sheet = windows->visualSheet();
        // The window manager may take a few turns of the loop to show the sheet again.
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 5000));
        QWidget* tab = sheet->tabView()->currentWidget();
        ASSERT_EQ(tab->objectName(), QLatin1String(c.subKind));
        const bool shape = QLatin1String(c.subKind) == QLatin1String("Basic");
        // The two editors are different classes, and the conditional needs one common type, so
        // both results are cast to QWidget. A missing editor stays null through the cast and fails
        // the assertion below.
        QWidget* editor = shape ? static_cast<QWidget*>(tab->findChild<ShapeStimulus*>())
                                : static_cast<QWidget*>(tab->findChild<IshiharaStimulus*>());
        ASSERT_TRUE(editor) << "the note shows instead of the editor";
        EXPECT_TRUE(editor->isVisible());
        test::keepPicturesAtOwnAndSmallest(*sheet, QStringLiteral("visual-sheet-%1").arg(QLatin1String(c.subKind)));
        clickOK(*sheet);
        EXPECT_TRUE(simpleNodeData(node("Bars"))->properties().contains(QLatin1String(c.storedKey)));
        // The next case opens the same window: this one must be closed first.
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 5000));
    }
}

TEST_F(StimulusSheetWindowsTest, TheShapePreviewInTheSheetDrawsTheShapeOnADisplayOfKnownSize)
{
    // Shapes are sized in degrees of visual angle, which become pixels through the size of the
    // display and the viewing distance; here the experiment's display settings give them (Xvfb
    // reports no physical size for its screen).
    Dictionary study = simpleNodeData(designer.treeData()->childAtIndex(0))->properties();
    // With these values a pixel is 531.4 / 1920, about 0.277 mm wide, and nearly the same in
    // height. At 600 mm one degree covers 600 × tan 1°, about 10.5 mm, so a radius of 1 degree
    // comes to about 38 pixels. They are set before the sheet opens, so that the preview can use
    // them when it is first drawn.
    const std::pair<const char*, const char*> display[] = {
        {"DisplayIndex", "0"},        {"DisplayWidth", "1920"},      {"DisplayHeight", "1080"},
        {"DisplayWidthMM", "531.4"},  {"DisplayHeightMM", "298.9"},  {"DisplayViewingDistance", "600"}};
    for (const auto& [key, value] : display)
        study.setValue(QLatin1String(key), QString::fromLatin1(value));
    open(QStringLiteral("Bars"), QStringLiteral("VisualName"), QStringLiteral("Basic"));
    auto* shape = windows->visualSheet()->findChild<ShapeStimulus*>();
    ASSERT_TRUE(shape);
    const QImage preview = shape->shapeView->pixmap().toImage();
    ASSERT_FALSE(preview.isNull());
    // The default shape: a triangle of 1 degree radius at 50 % contrast over the mid-grey background.
    int lighter = 0;
    // Counts the pixels whose red value is above 160. Mid-grey is about 128, and half as much
    // again is about 191, so the limit lies between the background and the lighter shape.
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
            lighter += qRed(preview.pixel(x, y)) > 160 ? 1 : 0;
    // More than a twentieth of the picture must be lighter: a preview of 200 by 200 pixels would
    // need over 2000. A blank background or a few stray pixels do not pass.
    EXPECT_GT(lighter, preview.width() * preview.height() / 20);
    test::keepPicturesAtOwnAndSmallest(*windows->visualSheet(), QStringLiteral("visual-sheet-Basic-sized"));
    clickOK(*windows->visualSheet());
}
