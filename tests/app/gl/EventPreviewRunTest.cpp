// Previews and wizard skeletons run for real under Xvfb with the fixed 60 Hz refresh: a drifting
// grating previewed from its open sheet with a file name runs windowed at the asked size, every frame
// captured; its movie, read back with FFmpeg, holds as many frames as were presented at that size,
// while the designer log heard nothing of the run and tells the movie's outcome after. The frames of
// an ordinary run are saved as a TIFF image (the first one only, read back) and the movie export
// proposes the first frame's size and 60 frames per second, fixed. The wizard's staircase over a
// forced choice of a grating, typed in its sheet, passes the structure check and runs windowed to
// its first trial.

#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/designer/ControllerServices_p.h"
#include "app/run/EventPreview_p.h"
#include "app/run/RunHandOff_p.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "app/sheets/stimulus/StimulusSheetWindows.h"
#include "app/store/ExperimentsStore.h"
#include "app/wizard/WizardSheet_p.h"
#include "editors/base/SavePreviewPanel.h"
#include "methods/startup/MethodsStartUp.h"
#include "model/files/Paths.h"
#include "model/services/AppServices.h"
#include "runner/experiment/Experiment.h"
#include "stimuli/startup/StimuliStartUp.h"
#include "support/app/DesignerSteps.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/Pictures.h"
#include "support/runs/GratingStimuli.h"
#include "support/runs/WholeRunFixture.h"
#include "support/TestEnvironment.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace tp {
namespace {

struct MovieFacts {
    int frames = 0;
    int width = 0;
    int height = 0;
};

// What FFmpeg reads back from a movie file: its video packets and their frame size.
MovieFacts readMovieFacts(const QString& path)
{
    MovieFacts facts;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return facts;
    avformat_find_stream_info(format, nullptr);
    int video = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            video = int(i);
    if (video >= 0) {
        facts.width = format->streams[video]->codecpar->width;
        facts.height = format->streams[video]->codecpar->height;
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            facts.frames += packet->stream_index == video ? 1 : 0;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    return facts;
}

// The designer's window as a run sees it: runs are windowed.
class WindowedRuns : public RunControls {
public:
    TreeNode::List selectedNodes() const override { return {}; }
    bool isWindowed() const override { return true; }
    void setWindowed(bool) override {}
    void setRunButtonOn(bool) override {}
    void reloadOutline() override {}
};

// A workstation whose response devices are a keyboard and a mouse.
class KeyboardWorkstation : public AppServices {
public:
    QStringList getValidInputDevicesList() const override { return {"Keyboard", "Mouse"}; }
};

class EventPreviewRun : public test::WholeRunFixture {
protected:
    void SetUp() override
    {
        WholeRunFixture::SetUp();
        if (IsSkipped())
            return;
        startUpStimuli();
        startUpMethods();
        previewAtDisplayScale();
        ASSERT_TRUE(designer.loadExperimentsAtSetUp());
        workstation.current = workstation.addCalibration("Lab", 0, QStringLiteral("1024 x 768  32 bits  60 Hz"));
        designer.setDisplayEnvironment(&workstation);
        designer.setCalibrationController(&calibrations);
        designer.eventPreview().setFrameClock(&clock);
        designer.runHandOff().setFrameClock(&clock);
        designer.runHandOff().setControls(&windowed);
    }

    // An experiment with the experiment sheet's settings for this workstation holding a drifting
    // grating, stored in the tree.
    TreeNode::Ptr storeGrating()
    {
        auto experiment =
            SimpleTreeNode::create(SimpleNodeData::groupDataWithName("Study", "Experiment", false, -1));
        experiment->simpleData()->setProperties(Dictionary());
        designer.experimentsStore().insertNodes(designer.treeData(), {experiment}, 0);
        designer.experimentSheet()->writeSheetDefaults(experiment);
        experiment->simpleData()->properties().setValue("Devices", settings.value("Devices"));
        const Dictionary grating =
            test::gratingProperties({{"Duration", "0.25"}, {"CarrierPhase", "[TIME]*2700"}});
        designer.experimentsStore().insertNodes(experiment, {test::treeNode("Visual Stimulus", "Drift", grating)}, 0);
        return experiment;
    }

    test::TemporaryHome home;
    WindowedRuns windowed;
    test::ScriptedDesignerDialogs dialogs;
    test::FakeDisplayWorkstation workstation;
    AppController designer{dialogs};
};

TEST_F(EventPreviewRun, AGratingPreviewedWithAFileNameIsFilmedFrameByFrameAtTheAskedSize)
{
    const TreeNode::Ptr experiment = storeGrating();
    designer.propertySheets().setupProperties(experiment->childAtIndex(0));
    const QString before = designer.designerLog().plainText();
    const QString movie = folder.filePath("drift.mov");

    const std::optional<int> code =
        designer.eventPreview().runEventPreview(kPreviewSize, 10.0f, 60.0f, "mp4v", std::nullopt, movie);

    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << qPrintable(log.lines().join(u'\n'));
    const int frames = designer.eventPreview().lastPreviewFrameCount();
    EXPECT_GE(frames, 10) << "a quarter of a second at 60 Hz";
    const MovieFacts facts = readMovieFacts(movie);
    EXPECT_EQ(facts.frames, frames);
    EXPECT_EQ(facts.width, kPreviewSize);
    EXPECT_EQ(facts.height, kPreviewSize);
    // The run said nothing in the designer log; the movie's outcome follows it.
    EXPECT_EQ(designer.designerLog().plainText().toStdString(),
              (before + QStringLiteral("Movie entitled '%1' has been successfully created\n# exported OpenGL frames: %2\n")
                           .arg(movie)
                           .arg(frames)).toStdString());
    EXPECT_TRUE(designer.designerLog().allowLogMessages());
    EXPECT_EQ(experiment->numberOfChildren(), 1) << "the stored tree keeps its event";
    EXPECT_TRUE(simpleNodeData(experiment)->properties().contains("Devices"));
}

TEST_F(EventPreviewRun, AFailingPreviewRunLeavesTheLogHeardAndTheDisplayDescribed)
{
    const TreeNode::Ptr experiment = storeGrating();
    // A sub-kind no event is made for: the runner cannot build the events.
    simpleNodeData(experiment->childAtIndex(0))->properties().setValue("VisualName", "Unheard Of");
    designer.propertySheets().setupProperties(experiment->childAtIndex(0));
    log.clear();

    designer.designerServices().runEventPreview(kPreviewSize, 10.0f, 0.0f, {}, std::nullopt, {});

    EXPECT_TRUE(log.contains("Warning: [previewExperiment processExperiment: ...] returned error 65535!"))
        << qPrintable(log.lines().join(u'\n'));
    EXPECT_TRUE(designer.designerLog().allowLogMessages());
    EXPECT_FALSE(log.contains("exported OpenGL frames")) << "no movie without a file name";
    designer.designerLog().LogMessage("heard");
    EXPECT_TRUE(designer.designerLog().plainText().endsWith("heard\n"));
}

TEST_F(EventPreviewRun, TheFramesOfARunAreSavedAsTheFirstImageOrProposedAsASixtyHertzMovie)
{
    const TreeNode::Ptr experiment = storeGrating();
    // An ordinary windowed run that captured frames (as Escape held through its end would).
    Experiment* runner = nullptr;
    {
        tapEscapeForMessages();
        designer.runHandOff().startExperimentSession(std::nullopt, experiment, 0);
        runner = designer.runHandOff().experiment();
        ASSERT_TRUE(runner);
    }
    QImage first(40, 30, QImage::Format_RGB32);
    first.fill(QColor(200, 10, 10));
    QImage second(40, 30, QImage::Format_RGB32);
    second.fill(QColor(10, 200, 10));
    *runner->openglImages() = {first, second};

    const QString image = folder.filePath("frame.tif");
    dialogs.panelAnswers = {image};
    designer.eventPreview().saveLastFrame("Image");
    ASSERT_EQ(dialogs.panelStarts.size(), 1);
    EXPECT_EQ(dialogs.panelStarts[0], paths::desktop());
    const QImage written(image);
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), QSize(40, 30));
    EXPECT_EQ(written.pixelColor(20, 15), QColor(200, 10, 10)) << "the first frame only";

    QWidget window;
    designer.eventPreview().setWindow(&window);
    designer.eventPreview().saveLastFrame("Movie");
    SavePreviewPanel& panel = designer.eventPreview().savePreviewPanel();
    EXPECT_FALSE(panel.getImageMode());
    EXPECT_EQ(panel.choices().previewWidth(), 40);
    EXPECT_EQ(panel.choices().previewHeight(), 30);
    EXPECT_EQ(panel.getPreviewFramerate(), 60);
    EXPECT_FALSE(panel.choices().sizeEnabled());
    EXPECT_FALSE(panel.choices().frameRateEnabled());
    test::keepPicture(panel, "export_movie_panel");
    panel.done(0);
}

TEST_F(EventPreviewRun, TheWizardsStaircaseSkeletonTypedInItsSheetPassesTheCheckAndRunsToItsFirstTrial)
{
    QWidget page;
    StimulusSheetWindows editors(designer, page);
    QMainWindow mainWindow;
    QMainWindow designerWindow;
    mainWindow.show();
    WizardSheet sheet(designer, &mainWindow, &designerWindow, false);
    sheet.builder().setExperimentFiller([this](const TreeNode::Ptr& node) {
        WizardBuilder::fillExperimentDefaults(designer, node);
        simpleNodeData(node)->properties().setValue("Devices", Array{test::deviceEntry("Keyboard", "Keys (Test)", true)});
    });
    sheet.openWizardSheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));

    // Typed and chosen as a user does: the name, the method and its variable (the pop-up stepped
    // with the arrow keys), the procedure's variable (a method offers the forced choice first), the
    // stimulus from its submenu.
    sheet.wizardNewName()->selectAll();
    QTest::keyClicks(sheet.wizardNewName(), "Wizard Study");
    sheet.wizardMethodPopUpMenu()->setFocus();
    QTest::keyClick(sheet.wizardMethodPopUpMenu(), Qt::Key_Down);
    QTest::keyClick(sheet.wizardMethodPopUpMenu(), Qt::Key_Down);
    sheet.wizardMethodParameter()->selectAll();
    QTest::keyClicks(sheet.wizardMethodParameter(), "contrast");
    sheet.wizardProcedureParameter()->selectAll();
    QTest::keyClicks(sheet.wizardProcedureParameter(), "side");
    test::chooseFromPopUp(sheet.wizardStimulusPopUpMenu(), "Simple", "Grating");
    EXPECT_EQ(sheet.wizardMethodPopUpMenu()->currentText(), "Staircase");
    EXPECT_EQ(sheet.wizardProcedurePopUpMenu()->currentText(), "n-Forced Choice");
    EXPECT_EQ(designerWindow.windowTitle(), "Wizard Designer");

    // The workstation offers a keyboard for responses while the wizard builds.
    KeyboardWorkstation keyboards;
    setAppServices(&keyboards);
    QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
    setAppServices(&app);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(designerWindow.windowTitle(), "Experiment Designer");
    EXPECT_EQ(dialogs.beeps, 0);

    const TreeNode::Ptr experiment = designer.treeData()->childAtIndex(0);
    ASSERT_EQ(simpleNodeData(experiment)->name(), "Wizard Study");
    ASSERT_EQ(experiment->numberOfChildren(), 2);
    EXPECT_EQ(simpleNodeData(experiment->childAtIndex(1))->name(), "Staircase");
    ASSERT_EQ(experiment->childAtIndex(1)->numberOfChildren(), 1);
    ASSERT_EQ(experiment->childAtIndex(1)->childAtIndex(0)->numberOfChildren(), 1);
    EXPECT_EQ(simpleNodeData(experiment->childAtIndex(1)->childAtIndex(0)->childAtIndex(0))->name(), "Grating");
    EXPECT_EQ(designer.checkGroupEvent(experiment), 1) << qPrintable(designer.designerLog().plainText());

    // Windowed on this display, answered on the fixture's keyboard, stopped at its first answer wait.
    Dictionary properties = simpleNodeData(experiment)->properties();
    for (const char* key : {"DisplayWidth", "DisplayHeight", "DisplayFrameRate", "CalibrationName"})
        properties.setValue(QLatin1String(key), settings.value(QLatin1String(key)));
    const Dictionary procedure = simpleNodeData(experiment->childAtIndex(1)->childAtIndex(0))->properties();
    EXPECT_EQ(procedure.stringValue("ResponseDevice"), "Keyboard");
    tapEscapeForMessages();
    log.clear();
    const int code = designer.runHandOff().startExperimentSession(std::nullopt, experiment, 0);
    EXPECT_NE(code, 0xFFFF) << qPrintable(log.lines().join(u'\n'));
    EXPECT_LT(code == 0xFF00 ? 0 : code, 1) << qPrintable(log.lines().join(u'\n'));
    EXPECT_GT(clock.swapCount(), 0);
    EXPECT_FALSE(log.contains("Error")) << qPrintable(log.lines().join(u'\n'));
}

}  // namespace
}  // namespace tp
