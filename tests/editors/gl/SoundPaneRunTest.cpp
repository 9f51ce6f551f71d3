// A tone made in the sound pane's generator and saved, added to the pane's list, stored into a sound
// event as the designer stores it, and played by a run on ALSA's null device under Xvfb with the
// fixed refresh: the event's report gives the saved file's duration.

#include "editors/sounds/SoundListPane.h"
#include "editors/sounds/ToneGeneratorBox.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/multimedia/SoundEvent.h"
#include "support/TestEnvironment.h"
#include "support/UserEdits.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/editors/ScriptedFileChooser.h"
#include "support/runs/MediaFixtures.h"
#include "support/runs/PacedRunWindow.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tp {
namespace {

class SoundPaneRun : public test::PacedRunWindow {
protected:
    void SetUp() override
    {
        test::PacedRunWindow::SetUp();
        if (IsSkipped())
            return;
        test::useNullSoundDevice(home);
        open();
    }

    test::TemporaryHome home;
    test::RecordingDesignerServices designer;
    test::ScriptedFileChooser chooser;
};

TEST_F(SoundPaneRun, AToneSavedInThePaneIsPlayedForItsDuration)
{
    SoundListPane pane(designer);
    ToneGeneratorBox* generator = pane.generator;
    ASSERT_TRUE(test::chooseItem(generator->generatorChannels, "Stereo"));
    generator->generatorDuration->setText("0.75");
    Q_EMIT generator->generatorDuration->editingFinished();
    const QString path = QDir(SoundListDataSource::soundsFolder()).filePath("tone.aif");
    chooser.saveAnswers.push_back(path);
    QTest::mouseClick(generator->generatorSave, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(path));

    chooser.openAnswers.push_back({path});
    QTest::mouseClick(pane.addButton, Qt::LeftButton);
    ASSERT_EQ(pane.dataSource().items().count(), 1);

    // The designer's store of the committed sheet.
    Dictionary properties;
    pane.dataSource().setDefaultDict(properties);
    properties.setValue("SoundList", pane.dataSource().getSoundsList());
    pane.dataSource().getGUI(properties);
    EXPECT_DOUBLE_EQ(properties.doubleValue("Duration"), 0.75);

    const auto node = SimpleTreeNode::create(SimpleNodeData::leafDataWithName("Tone", "Multimedia", false, 4));
    EventCreation creation{properties, "Multimedia", "Tone", std::nullopt, &run, node, std::nullopt};
    auto event = SoundEvent::createEvent(creation);
    ASSERT_NE(event, nullptr);
    event->Run(run.getDefaultTrial());
    ASSERT_EQ(event->getReport().count(), 1);
    EXPECT_NEAR(event->getReport().last().toDictionary().doubleValue("Duration"), 0.75, 2.0 / 60.0);
    EXPECT_FALSE(run.IsError());
}

}  // namespace
}  // namespace tp
