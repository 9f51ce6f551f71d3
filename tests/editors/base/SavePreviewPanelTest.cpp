// The preview save panel: its fresh answers, the modes, the proportional size, the file choice
// through the chooser and the codes its sheet ends with, and what an owner does with them.

#include "editors/base/FileChooser.h"
#include "editors/base/SavePreviewPanel.h"
#include "model/files/Log.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/editors/ScriptedFileChooser.h"
#include "support/Pictures.h"
#include "support/UserEdits.h"
#include "widgets/controls/MWGradientPopUpButton.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

using namespace tp;
using namespace tp::test;

namespace {

// Fixture for the panel tests. Each test gets a new panel on its own window, with a scripted
// chooser that answers in place of a user.
class SavePreviewPanelTest : public ::testing::Test {
protected:
    ScriptedFileChooser chooser;
    QWidget window;
    // The panel is a Qt child of the window and also a member here. Declared after the window, it
    // is destroyed first and leaves its parent; the other way round the window would delete it a
    // second time.
    SavePreviewPanel panel{&window};
};

TEST_F(SavePreviewPanelTest, AFreshPanelAnswersTheDefaults)
{
    EXPECT_EQ(panel.getPreviewSize(), 128);
    // Codec codes are always four characters long, so the trailing space is part of the value.
    EXPECT_EQ(panel.getPreviewCodec(), "raw ");
    EXPECT_EQ(panel.getPreviewQuality(), 1024L);
    // A null name means that nothing has been chosen yet.
    EXPECT_TRUE(panel.getPreviewFileName().isNull());
    EXPECT_TRUE(panel.getImageMode());
    // Compared with the control and not with a number: the getter has to follow whatever the field
    // shows.
    EXPECT_EQ(panel.getPreviewFramerate(), panel.previewFramerate()->value());
    EXPECT_EQ(panel.previewWidth()->text(), "128");
    EXPECT_EQ(panel.previewHeight()->text(), "128");
    EXPECT_EQ(panel.previewCodec()->currentText(), "None");
    EXPECT_EQ(panel.previewQuality()->currentText(), "Lossless");
    // Image mode: only the size can be chosen.
    EXPECT_TRUE(panel.previewSizeStepper()->isEnabled());
    EXPECT_FALSE(panel.previewFramerate()->isEnabled());
    EXPECT_FALSE(panel.previewCodec()->isEnabled());
    EXPECT_FALSE(panel.previewQuality()->isEnabled());
    keepPicture(panel, QStringLiteral("SavePreviewPanel-image"));
}

TEST_F(SavePreviewPanelTest, EveryCodecAndQualityTitleAnswersItsCode)
{
    // The titles and codes are paired by position, and the titles also fix the order of the
    // pop-up. An entry added to the pop-up needs its code in the second list.
    const QStringList codecs{"None", "MPEG-4 Video", "H.264", "Motion JPEG", "PNG", "Animation"};
    const QStringList codes{"raw ", "mp4v", "avc1", "jpeg", "png ", "rle "};
    ASSERT_EQ(panel.previewCodec()->count(), codecs.size());
    // A new panel starts in image mode, where both pop-ups are disabled, so movie mode comes
    // first.
    panel.setMovieMode();
    for (int i = 0; i < codecs.size(); ++i) {
        EXPECT_EQ(panel.previewCodec()->itemText(i), codecs[i]);
        ASSERT_TRUE(chooseItem(panel.previewCodec(), codecs[i]));
        EXPECT_EQ(panel.getPreviewCodec(), codes[i]);
    }
    const QStringList qualities{"Minimum", "Low", "Normal", "High", "Maximum", "Lossless"};
    // The numbers rise in steps of 256, except that Maximum is 1023, one below the 1024 of
    // Lossless.
    const long numbers[] = {0, 256, 512, 768, 1023, 1024};
    for (int i = 0; i < qualities.size(); ++i) {
        EXPECT_EQ(panel.previewQuality()->itemText(i), qualities[i]);
        ASSERT_TRUE(chooseItem(panel.previewQuality(), qualities[i]));
        EXPECT_EQ(panel.getPreviewQuality(), numbers[i]);
    }
    // An unknown title gives a null string or an empty optional, never a default that could be
    // mistaken for a choice.
    EXPECT_TRUE(SavePreviewSettings::codecForTitle("Cinepak").isNull());
    EXPECT_FALSE(SavePreviewSettings::qualityForTitle("Best").has_value());
}

TEST_F(SavePreviewPanelTest, MovieModesSetSizeRateAndWhatCanBeChanged)
{
    // Fractions are cut off and not rounded: 640.7 becomes 640. The two false flags lock the size
    // stepper and the frame rate, while the codec and the quality can still be chosen.
    panel.setMovieModeWithSize(QSizeF(640.7, 480.2), false, 60, false);
    EXPECT_FALSE(panel.getImageMode());
    EXPECT_EQ(panel.previewWidth()->text(), "640");
    EXPECT_EQ(panel.previewHeight()->text(), "480");
    // The preview size is the width; the height follows from the proportions.
    EXPECT_EQ(panel.getPreviewSize(), 640);
    EXPECT_EQ(panel.getPreviewFramerate(), 60);
    EXPECT_FALSE(panel.previewSizeStepper()->isEnabled());
    EXPECT_FALSE(panel.previewFramerate()->isEnabled());
    EXPECT_TRUE(panel.previewCodec()->isEnabled());
    EXPECT_TRUE(panel.previewQuality()->isEnabled());

    // A size of 0 x 0 keeps the fields but still applies the flags and the rate.
    panel.setMovieModeWithSize(QSizeF(0, 0), true, 25, true);
    EXPECT_EQ(panel.previewWidth()->text(), "640");
    EXPECT_EQ(panel.previewHeight()->text(), "480");
    EXPECT_EQ(panel.getPreviewSize(), 640);
    EXPECT_EQ(panel.getPreviewFramerate(), 25);
    EXPECT_TRUE(panel.previewSizeStepper()->isEnabled());
    EXPECT_TRUE(panel.previewFramerate()->isEnabled());

    // After an image save, the plain movie mode restores 128 x 128 at 30 with every control on.
    panel.setImageMode();
    // Switching to image mode keeps the last size. It is setMovieMode() that resets it.
    EXPECT_EQ(panel.previewWidth()->text(), "640");
    panel.setMovieMode();
    EXPECT_EQ(panel.getPreviewSize(), 128);
    EXPECT_EQ(panel.previewHeight()->text(), "128");
    EXPECT_EQ(panel.getPreviewFramerate(), 30);
    // The list type is spelled out because the controls have different classes, and the compiler
    // could not deduce one common type for the loop.
    for (QWidget* control : std::initializer_list<QWidget*>{panel.previewSizeStepper(), panel.previewFramerate(),
                                                            panel.previewCodec(), panel.previewQuality()})
        EXPECT_TRUE(control->isEnabled());
}

TEST_F(SavePreviewPanelTest, SteppingTheSizeKeepsTheProportions)
{
    // This size fixes the proportion for the steps below, 96 / 128 = 0.75. A width of 256
    // therefore gives a height of 192.
    panel.setMovieModeWithSize(QSizeF(128, 96), true, 30, true);
    panel.previewSizeStepper()->setValue(256);
    EXPECT_EQ(panel.previewWidth()->text(), "256");
    EXPECT_EQ(panel.previewHeight()->text(), "192");
    EXPECT_EQ(panel.getPreviewSize(), 256);
    keepPicture(panel, QStringLiteral("SavePreviewPanel-movie"));
    // Typed into the stepper's field and confirmed, the same.
    panel.previewSizeStepper()->selectAll();
    // The old value was selected first, so the typed digits replace 256 and are not added to it.
    QTest::keyClicks(panel.previewSizeStepper(), "64");
    QTest::keyClick(panel.previewSizeStepper(), Qt::Key_Return);
    // 64 x 0.75 = 48, so typing follows the same path as stepping.
    EXPECT_EQ(panel.previewHeight()->text(), "48");
}

TEST_F(SavePreviewPanelTest, AChosenNameEndsTheSheetWithOneAndACancelledChoiceKeepsThePanelUp)
{
    LogCapture log;
    std::vector<int> ends;
    // The sheet has to be started again after each end, since ending hides the panel. Every end
    // code is added to the list, so a missing or doubled end shows up.
    const auto open = [&] { beginSheet(&panel, &window, [&ends](int code) { ends.push_back(code); }); };

    open();
    // The answer must be in place before the click, because the save button asks the chooser at
    // once.
    chooser.saveAnswers = {QStringLiteral("/data/first")};
    QTest::mouseClick(panel.saveButton(), Qt::LeftButton);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].window, &panel);
    // Image mode requires "tiff", which is added to the chosen "/data/first" before the name is
    // stored and logged.
    EXPECT_EQ(chooser.requests[0].suffix, "tiff");
    EXPECT_EQ(panel.getPreviewFileName(), "/data/first.tiff");
    EXPECT_EQ(ends, std::vector<int>{1});
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(log.contains("Preview should be saved under the name: /data/first.tiff"));

    // A second name replaces the first; a movie requires "mov".
    panel.setMovieMode();
    open();
    // The suffix is compared without regard to case, so ".MOV" counts as "mov" and the name stays
    // as typed.
    chooser.saveAnswers = {QStringLiteral("/data/second.MOV")};
    panel.selectSaveName();
    EXPECT_EQ(chooser.requests.back().suffix, "mov");
    EXPECT_EQ(panel.getPreviewFileName(), "/data/second.MOV");
    EXPECT_EQ(ends, (std::vector<int>{1, 1}));

    // A cancelled choice keeps the name, and the panel stays up.
    open();
    // A null string is the chooser's answer for a cancelled choice.
    chooser.saveAnswers = {QString()};
    panel.selectSaveName();
    EXPECT_EQ(panel.getPreviewFileName(), "/data/second.MOV");
    // No third code is added: a cancelled choice does not end the sheet, so the owner is not told
    // anything yet.
    EXPECT_EQ(ends, (std::vector<int>{1, 1}));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(log.contains("Preview not saved"));

    // Cancel ends the sheet with 0 and keeps the name.
    QTest::mouseClick(panel.cancelButton(), Qt::LeftButton);
    // This ends the sheet that the cancelled choice left open.
    EXPECT_EQ(ends, (std::vector<int>{1, 1, 0}));
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.getPreviewFileName(), "/data/second.MOV");
}

// An owner's end handler, as the composed-stimuli editor runs it: on 1 it hands the panel's choices
// to the designer's OpenGL preview run unchanged.
TEST_F(SavePreviewPanelTest, TheOwnerReadsTheChoicesBackWhenTheSheetEndsWithOne)
{
    RecordingDesignerServices designer;
    // The handler acts on code 1 alone. It reads the choices from the panel when the sheet ends,
    // so the panel must still exist at that moment.
    const auto owner = [&](int code) {
        if (code != 1)
            return;
        designer.runEventPreview(panel.getPreviewSize(), 1.0f, float(panel.getPreviewFramerate()),
                                 panel.getPreviewCodec(), panel.getPreviewQuality(), panel.getPreviewFileName());
    };
    panel.setMovieMode();
    ASSERT_TRUE(chooseItem(panel.previewCodec(), "H.264"));
    ASSERT_TRUE(chooseItem(panel.previewQuality(), "High"));
    beginSheet(&panel, &window, owner);
    // cancelSave() ends the sheet with a code other than 1, so the designer must receive no call.
    panel.cancelSave();
    EXPECT_TRUE(designer.calls.isEmpty());
    beginSheet(&panel, &window, owner);
    chooser.saveAnswers = {QStringLiteral("/movies/run")};
    panel.selectSaveName();
    // The values trace back to the choices: 128 and 30 come from setMovieMode(), avc1 is the code
    // of "H.264", 768 that of "High", and the name has gained its ".mov".
    EXPECT_EQ(designer.calls, QStringList{"runEventPreview(128, 1, 30, avc1, 768, /movies/run.mov)"});
}

TEST(FileChooser, SuffixesAreAddedOnceAndHomeFoldersAreTheDesktopsOwn)
{
    EXPECT_EQ(withRequiredSuffix("/a/b", "tiff"), "/a/b.tiff");
    EXPECT_EQ(withRequiredSuffix("/a/b.TIFF", "tiff"), "/a/b.TIFF");
    // Only a whole matching suffix counts: ".tif" is not "tiff", so the required one is added
    // after it.
    EXPECT_EQ(withRequiredSuffix("/a/b.tif", "tiff"), "/a/b.tif.tiff");
    // Null stays null, so a cancelled choice does not turn into a file named just ".mov".
    EXPECT_TRUE(withRequiredSuffix(QString(), "mov").isNull());
    EXPECT_EQ(homeFolder("/Movies"), QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    // The folder is asked for as "/Picture", without an s, and still leads to the desktop's
    // pictures folder.
    EXPECT_EQ(homeFolder("/Picture"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    EXPECT_EQ(homeFolder("/Documents"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // A path without a standard location is simply appended to the home folder.
    EXPECT_EQ(homeFolder("/Library/Sounds"), QDir::homePath() + "/Library/Sounds");
}

}  // namespace
