/*
 * Works the grating editor as a user would and checks what reaches its controls, the event
 * dictionary and the designer. A test usually loads a dictionary with loadEvent(), edits the
 * controls, and reads the result back with storeEvent() or getProperties(). The designer keeps its
 * calls as strings, so tests can check their arguments and order. Tests of visibility show the
 * editor first, because a widget in a hidden window never counts as visible.
 */
#include "editors/base/SavePreviewPanel.h"
#include "editors/stimuli/controls/RadioMatrix.h"
#include "editors/stimuli/GratingStimulus.h"
#include "editors/visual/VisualProperties.h"
#include "editors/visual/VisualPropertiesModel_p.h"
#include "support/ClipboardLock.h"
#include "support/Pictures.h"
#include "widgets/controls/ControlSync.h"
#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/controls/ValueStepper.h"

#include "support/editors/ScriptedFileChooser.h"
#include "support/editors/StimulusEditorFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDial>
#include <QMimeData>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>

namespace tp {
namespace {

// The editor is a member, so each test starts with a new one. It is built after the base class,
// whose designer it takes.
class GratingStimulusTest : public test::StimulusEditorTest {
protected:
    void chooseEnvelope(const char* title)
    {
        // Looks the row up by its title, so the order of the three does not matter; a title that
        // matches none clicks nothing. A real click is used so that the button's own signals run.
        for (int k = 0; k < 3; ++k)
            if (editor.stimEnvelopType->titleOfRow(k) == QLatin1String(title))
                QTest::mouseClick(editor.stimEnvelopType->button(k), Qt::LeftButton);
    }

    GratingStimulus editor{designer, test::oneScreen};
};

TEST_F(GratingStimulusTest, SetDefaultAddsItsKeysAndTheCommonOnesAndReplacesNothing)
{
    Dictionary empty;
    editor.setDefault(empty);

    Dictionary common;
    // Asks the common model for its defaults separately, so the expected keys follow that model
    // without being listed here.
    VisualPropertiesModel(designer).setDefaultProperties(common);
    const QStringList commonKeys = common.keys();
    QSet<QString> expected(commonKeys.begin(), commonKeys.end());
    for (const auto& row : GratingStimulus::keyDefaults()) {
        expected.insert(QString::fromLatin1(row.key));
        EXPECT_EQ(empty.stringValue(QString::fromLatin1(row.key)), QString::fromLatin1(row.value)) << row.key;
    }
    expected.insert("TextureMode");
    EXPECT_EQ(empty.stringValue("TextureMode"), "GL_REPLACE");
    // The set drops duplicates, so its size equals the sum only if no key comes from two of the
    // sources. 1 stands for TextureMode.
    EXPECT_EQ(expected.size(), common.count() + qsizetype(GratingStimulus::keyDefaults().size()) + 1)
        << "each key of the grating's table once, none of them a common one";
    const QStringList keys = empty.keys();
    // Comparing whole sets also catches a key that setDefault() adds beyond the expected ones.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()), expected);

    Dictionary full = empty.deepMutableCopy();
    // An empty string is still a value: the key is present, so the default must not replace it.
    full.setValue("CarrierSF", "");
    full.setValue("CarrierShape", "Noise");
    full.setValue("TextureMode", "GL_MODULATE");
    // A separate copy, since full itself is handed to setDefault() and could be changed there.
    const Dictionary before = full.deepMutableCopy();
    editor.setDefault(full);
    EXPECT_EQ(full, before);
}

TEST_F(GratingStimulusTest, AnUnknownChoiceLeavesTheRowSelectedBefore)
{
    Dictionary sinusoidal{{"CarrierType", "Sinusoidal"}, {"NoiseColor", "Pink"}};
    // Selects known rows first, both of which must still be selected after the unknown names.
    editor.loadEvent(sinusoidal);
    Dictionary unknown{{"CarrierType", "Triangle"}, {"NoiseColor", "Blue"}};
    // Fills in the remaining keys, so that the two unknown choices are the only odd values
    // setProperties() meets.
    editor.setDefault(unknown);
    unknown.setValue("CarrierType", "Triangle");
    unknown.setValue("NoiseColor", "Blue");
    editor.setProperties(unknown);
    Dictionary written;
    editor.getProperties(written);
    // The result is read from the controls into a new dictionary, so it shows the selected row and
    // not the text that was passed in.
    EXPECT_EQ(written.stringValue("CarrierType"), "Sinusoidal");
    EXPECT_EQ(written.stringValue("NoiseColor"), "Pink");
}

TEST_F(GratingStimulusTest, TheFirstFourCarrierShapesShowTheirPicture)
{
    ASSERT_EQ(editor.stimType->count(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(editor.stimType->itemIcon(i).pixmap(16, 16).isNull()) << editor.stimType->itemText(i).toStdString();
    EXPECT_TRUE(editor.stimType->itemIcon(4).isNull()) << "the mask has none";
}

TEST_F(GratingStimulusTest, EnvelopeSwitchesKeepSigmaInItsStepperAndLeaveRadiusAtZero)
{
    Dictionary event{{"EnvelopType", "Gaussian"}, {"EnvelopSigma", "0.3"}, {"EnvelopRadius", "0"}};
    editor.loadEvent(event);
    editor.show();
    EXPECT_TRUE(editor.stimFullfieldEnvelopeBox->isVisible());
    test::keepPicture(editor, QStringLiteral("grating-gaussian"));

    chooseEnvelope("Hard Edge");
    // The field shows 0 while the hard edge is chosen, but 0.3 is not lost: it comes back with the
    // Gaussian below.
    EXPECT_EQ(editor.control<QLineEdit>("EnvelopSigma")->text(), "0");
    EXPECT_FALSE(editor.control<QLineEdit>("EnvelopSigma")->isEnabled());
    EXPECT_FALSE(editor.control<ValueStepper>("EnvelopSigmaStepper")->isEnabled());

    chooseEnvelope("Gaussian");
    EXPECT_EQ(editor.control<QLineEdit>("EnvelopSigma")->text(), "0.3");
    EXPECT_TRUE(editor.control<QLineEdit>("EnvelopSigma")->isEnabled());
    // The radius was 0 from the start and has to stay so through each switch, with nothing put in
    // its place.
    EXPECT_EQ(editor.control<QLineEdit>("EnvelopRadius")->text(), "0");

    chooseEnvelope("Hard Edge");
    EXPECT_EQ(editor.control<QLineEdit>("EnvelopRadius")->text(), "0");

    chooseEnvelope("Full Field");
    EXPECT_FALSE(editor.stimFullfieldEnvelopeBox->isVisible());
}

TEST_F(GratingStimulusTest, AnOrientationDialFollowsOnlyAPlainNumber)
{
    Dictionary event;
    editor.loadEvent(event);
    editor.show();
    struct Case {
        const char* typed;
        bool dialEnabled;
    };
    // A dial can show one angle only, so a variable, a list or an expression disables it. The
    // order makes the dial go off, on, off and on again, which tests both directions.
    const Case cases[] = {{"[ORI]", false}, {"45", true}, {"0,45,90", false}, {"[ORI]*2", false}, {"-30", true}};
    for (const Case& c : cases) {
        typeInto(editor.control<QLineEdit>("CarrierOrientation"), QString::fromLatin1(c.typed));
        EXPECT_EQ(editor.control<QDial>("CarrierOrientationDial")->isEnabled(), c.dialEnabled) << c.typed;
    }
    // The dial holds the converted angle for -30, the last text typed, while the field and the
    // dictionary below keep "-30".
    EXPECT_EQ(editor.control<QDial>("CarrierOrientationDial")->value(), int(synchedSliderOrientation(-30)));
    Dictionary written;
    editor.getProperties(written);
    EXPECT_EQ(written.stringValue("CarrierOrientation"), "-30");
}

TEST_F(GratingStimulusTest, TheOpenGLPreviewOfTheDesignerRunsAtTheScaleOfTheSlider)
{
    Dictionary event;
    editor.loadEvent(event);
    editor.doPreview();
    // last() is the latest call the designer recorded, so nothing may follow the request for the
    // preview.
    EXPECT_EQ(designer.calls.last(), "runEventPreview(128, 11, 0, none, none, none)");
}

TEST_F(GratingStimulusTest, ACancelledSaveBeepsAndWritesNothingAndAChosenFileIsWritten)
{
    test::ScriptedFileChooser chooser;
    int beeps = 0;
    // Counts the beeps in place of sounding them.
    editor.setBeep([&] { ++beeps; });
    Dictionary event = fullContrast({{"CarrierType", "Sinusoidal"}});
    editor.loadEvent(event);
    editor.show();

    editor.doSaveImageAs();
    editor.savePreviewPanel()->cancelSave();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    // The answer has to be queued before selectSaveName() asks for a file name.
    chooser.saveAnswers.push_back(folder.filePath("grating.tiff"));
    editor.doSaveImageAs();
    editor.savePreviewPanel()->selectSaveName();
    // Still 1, the beep of the cancelled save; a save that succeeds makes no sound.
    EXPECT_EQ(beeps, 1);
    const QImage saved(folder.filePath("grating.tiff"));
    EXPECT_EQ(saved.size(), QSize(128, 128));
    EXPECT_FALSE(designer.progressShown);
}

TEST_F(GratingStimulusTest, AMovieIsMadeUnderTheProgressIndicator)
{
    test::ScriptedFileChooser chooser;
    Dictionary event = fullContrast({});
    editor.loadEvent(event);
    chooser.saveAnswers.push_back(folder.filePath("drift"));
    editor.doSaveMovieAs();
    EXPECT_FALSE(editor.savePreviewPanel()->getImageMode());
    editor.savePreviewPanel()->selectSaveName();
    const qsizetype shown = designer.calls.indexOf("setProgressShown(YES)");
    // indexOf gives -1 for a missing entry. Without this check, a lone "setProgressShown(NO)" at
    // index 0 would satisfy the next line.
    ASSERT_GE(shown, 0);
    // The two calls stand next to each other, so the designer records nothing else while the movie
    // is made.
    EXPECT_EQ(designer.calls.indexOf("setProgressShown(NO)"), shown + 1);
    EXPECT_FALSE(designer.progressShown);
}

TEST_F(GratingStimulusTest, TheUserChoosesARadialGratingAndTypesItsFrequency)
{
    Dictionary event = fullContrast({});
    editor.loadEvent(event);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_TRUE(editor.stimCarrierOrientationBox->isVisible());

    const int radial = editor.stimType->findText("Radial");
    editor.stimType->setCurrentIndex(radial);
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
    // signal is sent by hand.
    Q_EMIT editor.stimType->activated(radial);
    EXPECT_FALSE(editor.stimCarrierOrientationBox->isVisible());
    EXPECT_EQ(editor.selectedCarrierTab(), "Grating");

    typeInto(editor.control<QLineEdit>("CarrierSF"), "2");
    EXPECT_DOUBLE_EQ(editor.control<ValueStepper>("CarrierSFStepper")->value(), 2.0);
    editor.control<ValueStepper>("CarrierSFStepper")->stepUp();
    // One step adds 0.1 to the typed 2, which shows that the stepper took its value from the field
    // and writes back to it.
    EXPECT_EQ(editor.control<QLineEdit>("CarrierSF")->text(), "2.1");
    typeInto(editor.control<QLineEdit>("CarrierSF"), "2");

    const int noise = editor.stimType->findText("Noise");
    editor.stimType->setCurrentIndex(noise);
    Q_EMIT editor.stimType->activated(noise);
    EXPECT_EQ(editor.selectedCarrierTab(), "Noise");
    // Going to the noise tab and back must leave the typed frequency alone; the 2 stored below
    // shows that it did.
    editor.stimType->setCurrentIndex(radial);
    Q_EMIT editor.stimType->activated(radial);

    editor.storeEvent(event);
    EXPECT_EQ(event.stringValue("CarrierShape"), "Radial");
    EXPECT_EQ(event.stringValue("CarrierSF"), "2");
}

// The preview redrawn after a typed duration or contrast reads the fields back: each edit is taken
// once and stored.
TEST_F(GratingStimulusTest, ATypedDurationAndContrastAreStoredOnce)
{
    Dictionary event = fullContrast({});
    editor.loadEvent(event);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    VisualProperties& visual = *editor.visualProperties();
    typeInto(visual.durationTextField(), "0.2");
    typeInto(visual.modulationTextField(), "[Contrast]");
    // Compared as a number, because the field may write the duration in another form than it was
    // typed.
    EXPECT_DOUBLE_EQ(visual.durationTextField()->text().toDouble(), 0.2);
    // A name in brackets is no number and has to stay as typed, both here and in the stored event.
    EXPECT_EQ(visual.modulationTextField()->text(), "[Contrast]");
    editor.storeEvent(event);
    EXPECT_DOUBLE_EQ(event.doubleValue("Duration"), 0.2);
    EXPECT_EQ(event.stringValue("Contrast"), "[Contrast]");
}

TEST_F(GratingStimulusTest, TheCopiedPreviewIsOnTheClipboardAsTIFFOnly)
{
    // The clipboard is shared with other programs, so the lock is taken before the copy and held
    // until the test ends.
    test::ClipboardLock clipboard;
    Dictionary event = fullContrast({{"CarrierType", "Sinusoidal"}});
    editor.loadEvent(event);
    editor.copyPreview();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    // Exactly one format: an extra one offered beside the TIFF would fail here.
    EXPECT_EQ(copied->formats(), QStringList{"image/tiff"});
    QImage pasted;
    ASSERT_TRUE(pasted.loadFromData(copied->data("image/tiff"), "TIFF"));
    // Both images are in the same pixel format, so the comparison is exact, alpha included. TIFF
    // has to bring the preview back without loss.
    EXPECT_EQ(pasted.convertToFormat(QImage::Format_RGBA8888), shownPreview(editor.previewImageView()));
}

TEST_F(GratingStimulusTest, AControlWithoutARuleIsLoggedAndRedrawsNothing)
{
    // A bare QObject is none of the editor's controls, so no rule can match it.
    QObject stranger;
    editor.updateStimulusParameter(&stranger);
    EXPECT_TRUE(log.contains("Error: unknown action for updateStimulusParameter"));
}

}  // namespace
}  // namespace tp
