/*
 * Tests the two sound panes, the synthesised sound editor and the tone generator, against a null
 * sound device and a temporary home folder. Controls are changed through small helpers that raise
 * the signals a user would cause, and the effect is read from the partner control, the preview
 * graph or the stored properties. Saving goes through a scripted file chooser: a test queues the
 * answer, triggers the save, then inspects the recorded request and reads the sound file back.
 */
#include "data/plot/DataGraphView.h"
#include "editors/sounds/AudioStimulus.h"
#include "editors/sounds/ToneGeneratorBox.h"
#include "editors/stimuli/controls/RadioMatrix.h"
#include "presentation/media/SoundFile.h"
#include "support/Pictures.h"
#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/controls/ValueStepper.h"

#include "support/editors/ScriptedFileChooser.h"
#include "support/runs/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace tp {
namespace {

// A missing title fails here instead of selecting index -1, though the failure leaves only this
// helper. The signal is emitted by hand because setCurrentIndex does not raise activated.
void choose(QComboBox* popup, const QString& title)
{
    const int index = popup->findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    popup->setCurrentIndex(index);
    Q_EMIT popup->activated(index);
}

// setText does not emit editingFinished, which stands for the user pressing Return or leaving the
// field.
void typeInto(QLineEdit* field, const QString& text)
{
    field->setText(text);
    Q_EMIT field->editingFinished();
}

class SoundPanesTest : public ::testing::Test {
protected:
    // Runs before a test builds its pane, so no pane is created while the real sound device is
    // still in use.
    void SetUp() override { test::useNullSoundDevice(home); }

    // The folder in which save dialogs are expected to open; it lies inside the temporary home, so
    // the user's own sounds are not touched.
    QString soundsFolder() const { return QDir(home.file(".local/share/Tessaphorine")).filePath("Sounds"); }

    test::TemporaryHome home;
    // The panes are not handed this object, yet their save requests arrive in it and take their
    // answers from saveAnswers. An answer therefore has to be queued before the save is triggered.
    test::ScriptedFileChooser chooser;
};

TEST_F(SoundPanesTest, TheSynthesisedSoundPaneShowsTheDefaultsAndStoresThemBack)
{
    AudioStimulus pane;
    Dictionary defaults;
    AudioStimulus::setDefault(defaults);
    Dictionary shown;
    pane.getProperties(shown);
    // Compares whole dictionaries, so a key that the pane drops, adds or rewrites fails as much as
    // a wrong value does.
    EXPECT_EQ(shown, defaults);
    EXPECT_EQ(AudioStimulus::shownTab(pane.carrierTabView), "Tone");
    EXPECT_EQ(AudioStimulus::shownTab(pane.envelopeTabView), "Rectangle");
    EXPECT_EQ(pane.previewGraph->graph().dataSets().count(), 1);
    test::keepPicture(pane, QStringLiteral("synthesised-sound"));
}

TEST_F(SoundPanesTest, StoredAlternativeTitlesShowAsTheOfferedOnesAndUnofferedRatesAreKept)
{
    AudioStimulus pane;
    Dictionary stored;
    AudioStimulus::setDefault(stored);
    stored.setValue("CarrierType", "Sinewave Tone");
    stored.setValue("EnvelopeType", "Square");
    // This rate is not in the pop-up's list and the frequency is a variable, not a number. Both
    // must come back as they were stored, or opening an event and storing it again would change
    // it.
    stored.setValue("Sampling", "16000");
    stored.setValue("CarrierSF", "[F]");
    pane.setProperties(stored);
    EXPECT_EQ(pane.carrierType->currentText(), "Tone");
    EXPECT_EQ(pane.envelopeType->currentText(), "Rectangle");
    Dictionary back;
    pane.getProperties(back);
    EXPECT_EQ(back.stringValue("Sampling"), "16000");
    EXPECT_EQ(back.stringValue("CarrierSF"), "[F]");
}

TEST_F(SoundPanesTest, PinkNoiseShowsTheNoiseTabAndItsSpectrum)
{
    AudioStimulus pane;
    choose(pane.carrierType, "Noise");
    // Button 1 of the matrix is the pink one, as the stored "NoiseColor" confirms further down.
    pane.carrierNoiseColor->button(1)->click();
    EXPECT_EQ(AudioStimulus::shownTab(pane.carrierTabView), "Noise");

    const DataGraph& graph = pane.previewGraph->graph();
    ASSERT_EQ(graph.dataSets().count(), 1);
    const Dictionary set = graph.dataSets().at(0).toDictionary();
    EXPECT_EQ(set.stringValue("Type"), "XY");
    EXPECT_EQ(set.stringValue("Symbols"), "Plain Line");
    EXPECT_EQ(set.intValue("NbTicks"), 5);
    EXPECT_EQ(set.arrayValue("X").count(), 16384);
    EXPECT_EQ(graph.settings().XTitle, "Frequency (Hz)");
    EXPECT_EQ(graph.settings().YTitle, "Power (dB)");
    Dictionary stored;
    pane.getProperties(stored);
    EXPECT_EQ(stored.stringValue("CarrierType"), "Noise");
    EXPECT_EQ(stored.stringValue("NoiseColor"), "Pink");

    // Moving from the spectrum to the waveform swaps both axis titles, which shows that the graph
    // was rebuilt from the new choices.
    choose(pane.previewSpace, "Time");
    choose(pane.previewScale, "Linear");
    EXPECT_EQ(pane.previewGraph->graph().settings().XTitle, "Time (s)");
    EXPECT_EQ(pane.previewGraph->graph().settings().YTitle, "Amplitude");
}

TEST_F(SoundPanesTest, FieldsAndSteppersFollowEachOther)
{
    AudioStimulus pane;
    // Goes from field to stepper, then from stepper to field. The volume text is compared as a
    // number, so its formatting does not matter.
    typeInto(pane.carrierSF, "1000");
    EXPECT_DOUBLE_EQ(pane.carrierSFStepper->value(), 1000.0);
    pane.audioVolumeStepper->setValue(75);
    EXPECT_EQ(pane.audioVolume->text().toDouble(), 75.0);
    choose(pane.envelopeType, "Gaussian");
    EXPECT_EQ(AudioStimulus::shownTab(pane.envelopeTabView), "Gaussian");
}

TEST_F(SoundPanesTest, TheSynthesisedSoundPlaysAndItsProgressReturnsToZeroAtItsEnd)
{
    AudioStimulus pane;
    typeInto(pane.audioDuration, "0.2");
    QTest::mouseClick(pane.previewPlayStop, Qt::LeftButton);
    ASSERT_TRUE(pane.previewPlayStop->isChecked());
    EXPECT_TRUE(pane.isPolling());
    QElapsedTimer clock;
    clock.start();
    // qWait keeps the event loop running, which lets the pane poll the player and release the
    // button itself. The 5 second limit is far above the sound's 0.2 seconds and ends the loop if
    // playing never stops.
    while (pane.previewPlayStop->isChecked() && clock.elapsed() < 5000)
        QTest::qWait(10);
    EXPECT_FALSE(pane.previewPlayStop->isChecked());
    EXPECT_EQ(pane.previewProgress->value(), 0);
    EXPECT_FALSE(pane.isPolling());

    // The null device may take a sound faster than it lasts: the toggle tells that it started.
    typeInto(pane.audioDuration, "5");
    QTest::mouseClick(pane.previewPlayStop, Qt::LeftButton);
    ASSERT_TRUE(pane.previewPlayStop->isChecked());
    QTest::mouseClick(pane.previewPlayStop, Qt::LeftButton);
    EXPECT_FALSE(pane.previewPlayStop->isChecked());
    EXPECT_EQ(pane.previewProgress->value(), 0);
    EXPECT_FALSE(pane.model().isPlaying());
    EXPECT_FALSE(pane.isPolling());
}

TEST_F(SoundPanesTest, SaveAsInTheGraphsMenuSavesInTheSoundsFolderAndShowsAFailure)
{
    AudioStimulus pane;
    QStringList alerts;
    // Collects the alert texts in a list in place of a message box, which would wait for a user.
    pane.setAlertPresenter([&](QWidget*, const QString& text) { alerts.append(text); });
    const QList<QAction*> items = pane.previewGraph->contextMenu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->text(), "Save As...");

    // The answer lies outside the folder where the dialog starts, so the two checks are
    // independent: the dialog opens in the sounds folder, and the file goes where the user said.
    const QString path = home.file("saved.aif");
    chooser.saveAnswers.push_back(path);
    items.first()->trigger();
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests.back().suffix, "aif");
    EXPECT_EQ(chooser.requests.back().startFolder, soundsFolder());
    SoundSamples sound;
    QString error;
    ASSERT_TRUE(readSoundFile(path, sound, &error)) << error.toStdString();
    EXPECT_EQ(sound.sampleRate, 44100);
    // 44100 frames at 44100 per second make the default sound one second long.
    EXPECT_EQ(sound.frameCount(), 44100);
    EXPECT_TRUE(alerts.isEmpty());

    // Uses an ordinary file as if it were a folder, so the path "a file/saved.aif" cannot be
    // created and the save has to fail, with exactly one alert.
    chooser.saveAnswers.push_back(home.writeFile("a file", "x") + "/saved.aif");
    items.first()->trigger();
    EXPECT_EQ(alerts.size(), 1);
}

TEST_F(SoundPanesTest, TheToneGeneratorAwakesOnASineOf440HzWithItsSpectrum)
{
    ToneGeneratorBox box;
    box.awake();
    EXPECT_EQ(box.generatorType->currentText(), "Sinewave Tone");
    EXPECT_EQ(box.generatorTypeTab->currentWidget()->objectName(), "Sinewave Tone");
    EXPECT_EQ(box.generatorFrequency->text(), "440");
    const DataGraph& graph = box.generatorGraph->graph();
    ASSERT_EQ(graph.dataSets().count(), 1);
    EXPECT_EQ(graph.settings().XTitle, "Frequency (Hz)");
    // The spectrum ends at half the sampling rate: 44100 / 2 = 22050 Hz.
    EXPECT_NEAR(graph.settings().xMax, 22050.0, 0.01);
    test::keepPicture(box, QStringLiteral("tone-generator"));

    // A duration of zero leaves nothing to analyse, so the graph becomes empty; stepping back to
    // 0.5 brings its data set back.
    typeInto(box.generatorDuration, "0");
    EXPECT_EQ(box.generatorGraph->graph().dataSets().count(), 0);
    EXPECT_DOUBLE_EQ(box.generatorDurationStepper->value(), 0.0);
    box.generatorDurationStepper->setValue(0.5);
    EXPECT_EQ(box.generatorDuration->text(), "0.5");
    EXPECT_EQ(box.generatorGraph->graph().dataSets().count(), 1);

    typeInto(box.generatorFrequency, "1000");
    EXPECT_DOUBLE_EQ(box.generatorFrequencyStepper->value(), 1000.0);
    box.generatorFrequencyStepper->setValue(450);
    EXPECT_EQ(box.generatorFrequency->text(), "450");
}

TEST_F(SoundPanesTest, TheToneGeneratorPlaysAndSavesThroughTheChooser)
{
    ToneGeneratorBox box;
    box.awake();
    choose(box.generatorChannels, "Stereo");
    typeInto(box.generatorDuration, "0.5");
    QTest::mouseClick(box.generatorPlay, Qt::LeftButton);
    EXPECT_TRUE(box.generator().hasSound());

    // An empty path is how the chooser reports a cancelled dialog. The request is still recorded,
    // but no file may appear.
    chooser.saveAnswers.push_back(QString());
    QTest::mouseClick(box.generatorSave, Qt::LeftButton);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests.back().startFolder, soundsFolder());
    EXPECT_TRUE(QDir(soundsFolder()).entryList(QDir::Files).isEmpty()) << "a cancelled save writes nothing";

    const QString path = QDir(soundsFolder()).filePath("tone.aif");
    chooser.saveAnswers.push_back(path);
    QTest::mouseClick(box.generatorSave, Qt::LeftButton);
    SoundSamples sound;
    QString error;
    ASSERT_TRUE(readSoundFile(path, sound, &error)) << error.toStdString();
    EXPECT_EQ(sound.channels, 2);
    // Half a second at 44100 per second gives 22050 frames. A frame holds one sample for each
    // channel, so stereo does not double the count.
    EXPECT_EQ(sound.frameCount(), 22050);
}

}  // namespace
}  // namespace tp
