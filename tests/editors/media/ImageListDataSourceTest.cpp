// The image-list pane's logic: entries over a temporary folder, loading stored lists with their
// migrations, showing and writing the event's settings, RSVP, the conversion controls and the
// converted preview.

#include "editors/media/ImageListDataSource.h"
#include "model/files/Log.h"
#include "support/editors/RecordingDesignerServices.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tp {
namespace {

// Members are built in the order of declaration, so designer has to stand above pane, which is
// constructed from it. The folder is removed from disk when the fixture is destroyed, so each test
// starts with an empty one.
class ImageListDataSourceTest : public ::testing::Test {
protected:
    // A failed assertion in SetUp keeps the test body from running, so no test writes to a folder
    // that could not be created.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // A picture of two grey levels side by side, written as PNG.
    QString picture(const QString& name, int width = 8, int height = 4, int dark = 100, int light = 150)
    {
        QImage image(width, height, QImage::Format_RGB888);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Integer division splits the columns: with a width of 8, columns 0 to 3 are dark
                // and 4 to 7 are light. Pixel (0, 0) is therefore always dark and the last column
                // light.
                const int level = x < width / 2 ? dark : light;
                image.setPixelColor(x, y, QColor(level, level, level));
            }
        const QString path = folder.filePath(name);
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a QString cannot do.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    QTemporaryDir folder;
    test::RecordingDesignerServices designer;
    ImageListDataSource pane{designer};
};

TEST_F(ImageListDataSourceTest, PictureAndFolderEntriesCountPicturesByTheirExactExtension)
{
    const QString a = picture("a.png", 640, 480);
    QDir(folder.path()).mkdir("set");
    // The files are created empty, so the folder's count has to come from names alone. Of the
    // three, a.png counts, while b.PNG fails on the case of its extension and c.txt on its type,
    // which gives "1 images".
    for (const char* name : {"set/a.png", "set/b.PNG", "set/c.txt"})
        QFile(folder.filePath(name)).open(QIODevice::WriteOnly);

    // The picture's scaling starts at its natural size in pixels, so an entry that is never edited
    // is shown at 640 by 480.
    const Dictionary file = pane.makeImageEntry(a);
    EXPECT_EQ(file.stringValue("ImageType"), QStringLiteral("File"));
    EXPECT_EQ(file.stringValue("ImageName"), QStringLiteral("a.png"));
    EXPECT_EQ(file.stringValue("ImageInfo"), QStringLiteral("640 x 480"));
    EXPECT_EQ(file.intValue("Width"), 640);
    EXPECT_EQ(file.intValue("WidthScaling"), 640);
    EXPECT_EQ(file.intValue("HeightScaling"), 480);
    EXPECT_EQ(file.stringValue("UnitScaling"), QStringLiteral("Pix"));
    EXPECT_EQ(file.stringValue("ModeScaling"), QStringLiteral("Scale"));
    EXPECT_EQ(file.stringValue("PositionCoordinates"), QStringLiteral("Cartesian"));

    // A folder has no size of its own, so its natural size and its scaling stay at 0. Code that
    // divides by an entry's width or height has to allow for this.
    const Dictionary dir = pane.makeDirImageEntry(folder.filePath("set"));
    EXPECT_EQ(dir.stringValue("ImageType"), QStringLiteral("Dir"));
    EXPECT_EQ(dir.stringValue("ImageInfo"), QStringLiteral("1 images"));
    EXPECT_EQ(dir.intValue("Width"), 0);
    EXPECT_EQ(dir.intValue("HeightScaling"), 0);

    LogCapture log;
    // A path that cannot be loaded still gives an entry, marked in ImageInfo, and the failure is
    // logged with the full path.
    EXPECT_EQ(pane.makeImageEntry(folder.filePath("gone.png")).stringValue("ImageInfo"), QStringLiteral("not found!"));
    EXPECT_TRUE(log.contains("Error: could not load the image with file path: " + folder.filePath("gone.png") + "!"));
}

TEST_F(ImageListDataSourceTest, LoadingAStoredListRecomputesInfoAndMigratesOldPositions)
{
    const QString a = picture("a.png");
    QDir(folder.path()).mkdir("set");
    QFile(folder.filePath("set/x.jpg")).open(QIODevice::WriteOnly);
    // The four entries pair a picture and a folder that exist with one of each that do not. The
    // first also carries the old position keys, an outdated ImageInfo and an unknown key, while
    // the second already has the newer position keys.
    const Array stored{
        Dictionary{{"ImageType", "File"}, {"ImageName", "a.png"}, {"ImagePath", a}, {"Width", 8}, {"Height", 4},
                   {"ImageInfo", "stale"}, {"XPosition", "3"}, {"YPosition", "-2"}, {"Extra", "dropped"}},
        Dictionary{{"ImageName", "missing.png"}, {"ImagePath", folder.filePath("missing.png")}, {"Width", 8},
                   {"Height", 4}, {"PositionCoordinates", "Polar"}, {"PositionXR", "1"}, {"WidthScaling", "5"}},
        Dictionary{{"ImageType", "Dir"}, {"ImageName", "set"}, {"ImagePath", folder.filePath("set")}},
        Dictionary{{"ImageType", "Dir"}, {"ImageName", "nope"}, {"ImagePath", folder.filePath("nope")}},
    };
    pane.setImagesList(stored);
    const Array list = pane.getImagesList();
    ASSERT_EQ(list.count(), 4);
    const Dictionary first = list.at(0).toDictionary();
    // The stored text "stale" is not kept: ImageInfo is built again, here from a width of 8 and a
    // height of 4.
    EXPECT_EQ(first.stringValue("ImageInfo"), QStringLiteral("8 x 4"));
    // XPosition and YPosition move to PositionXR and PositionYTheta, and the coordinates become
    // Cartesian because the old keys had no other system. The old names are gone afterwards, as is
    // the unknown key Extra.
    EXPECT_EQ(first.stringValue("PositionXR"), QStringLiteral("3"));
    EXPECT_EQ(first.stringValue("PositionYTheta"), QStringLiteral("-2"));
    EXPECT_EQ(first.stringValue("PositionCoordinates"), QStringLiteral("Cartesian"));
    EXPECT_FALSE(first.contains("XPosition"));
    EXPECT_FALSE(first.contains("Extra"));
    const Dictionary second = list.at(1).toDictionary();
    EXPECT_EQ(second.stringValue("ImageInfo"), QStringLiteral("not found!"));
    // Values already stored under the newer keys survive loading, even when the picture itself
    // cannot be found.
    EXPECT_EQ(second.stringValue("PositionCoordinates"), QStringLiteral("Polar"));
    EXPECT_EQ(second.stringValue("WidthScaling"), QStringLiteral("5"));
    EXPECT_EQ(list.at(2).toDictionary().stringValue("ImageInfo"), QStringLiteral("1 images"));
    EXPECT_EQ(list.at(3).toDictionary().stringValue("ImageInfo"), QStringLiteral("not found!"));
    EXPECT_EQ(pane.title(), QStringLiteral("Image List (4)"));
    // Loading selects the last entry, here row 3 of four.
    EXPECT_EQ(pane.selectedRows(), std::vector<int>{3});
}

TEST_F(ImageListDataSourceTest, LoadingAListReadsOnlyTheSelectedEntrysPicture)
{
    // Files that no picture reader accepts: a read of any of them is logged.
    Array stored;
    for (int i = 0; i < 50; ++i) {
        const QString path = folder.filePath(QStringLiteral("p%1.png").arg(i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The name passes for a picture but the contents cannot be decoded, so each attempt to
        // read one leaves a line in the log that can be counted.
        file.write("not a picture");
        stored.append(Dictionary{{"ImageType", "File"}, {"ImageName", QFileInfo(path).fileName()}, {"ImagePath", path},
                                 {"Width", 8}, {"Height", 4}});
    }
    LogCapture log;
    pane.setImagesList(stored);
    // Entry 0 gets its information from the stored width and height without its file being
    // decoded. The single failure logged belongs to p49.png, the last entry, which loading selects
    // and previews. Decoding all fifty would make long lists slow to open.
    EXPECT_EQ(pane.items().at(0).toDictionary().stringValue("ImageInfo"), QStringLiteral("8 x 4"));
    EXPECT_EQ(log.lines().filter("could not load the image").size(), 1);
    EXPECT_TRUE(log.contains("p49.png"));
}

TEST_F(ImageListDataSourceTest, SelectingAnOldEntryGivesItScalingFromItsSize)
{
    const QString a = picture("a.png", 64, 48);
    // The entry has no scaling keys. Loading selects it, and showing it writes the scaling derived
    // from Width and Height into the entry itself as well as into the controls.
    pane.setImagesList(Array{Dictionary{{"ImageName", "a.png"}, {"ImagePath", a}, {"Width", 64}, {"Height", 48}}});
    const Dictionary entry = pane.items().at(0).toDictionary();
    EXPECT_EQ(entry.intValue("WidthScaling"), 64);
    EXPECT_EQ(entry.intValue("HeightScaling"), 48);
    EXPECT_EQ(entry.stringValue("UnitScaling"), QStringLiteral("Pix"));
    EXPECT_EQ(entry.stringValue("ModeScaling"), QStringLiteral("Scale"));
    EXPECT_EQ(pane.scaling.widthText, QStringLiteral("64"));
    EXPECT_EQ(pane.previewSizeText(), QStringLiteral("64 x 48"));
}

TEST_F(ImageListDataSourceTest, DefaultsFillOnlyMissingKeysAndMigrateRMSNormalization)
{
    Dictionary complete;
    pane.setDefaultDict(complete);
    // An empty dictionary receives all the default keys and no others, so the two counts must
    // agree.
    EXPECT_EQ(complete.count(), ImageListDataSource::defaultKeys().count());
    EXPECT_EQ(complete.stringValue("ContrastNormalization"), QStringLiteral("No change"));
    // Dictionaries share their contents when copied, so a plain copy would change along with the
    // original and the comparison could not fail. The deep copy shows that a second pass changes
    // nothing.
    const Dictionary before = complete.deepMutableCopy();
    pane.setDefaultDict(complete);
    EXPECT_EQ(complete, before);

    // The old switch RMSNormalization becomes the value "RMS" of ContrastNormalization, instead of
    // the default "No change".
    Dictionary old{{"RMSNormalization", true}, {"GreyConversion", true}};
    pane.setDefaultDict(old);
    EXPECT_EQ(old.stringValue("ContrastNormalization"), QStringLiteral("RMS"));

    // This dictionary does not pass through setDefaultDict, so setGUI has to understand the old
    // switch on its own. getGUI then stores the choice under the new key and removes the old one.
    Dictionary older{{"RMSNormalization", true}, {"GreyConversion", true}};
    pane.setGUI(older, false);
    EXPECT_EQ(pane.contrastTitle, QStringLiteral("RMS"));
    EXPECT_TRUE(pane.contrastPopUpEnabled);
    EXPECT_TRUE(pane.contrastFieldEnabled);
    pane.getGUI(older);
    EXPECT_FALSE(older.contains("RMSNormalization"));
    EXPECT_EQ(older.stringValue("ContrastNormalization"), QStringLiteral("RMS"));
    EXPECT_TRUE(older.boolValue("GreyConversion"));
}

TEST_F(ImageListDataSourceTest, RSVPShowsTheStoredNumberOrTheListsCount)
{
    // No number is stored, so the field falls back to the length of ImageList, 3. The entries can
    // be empty because they are merely counted.
    pane.setGUI(Dictionary{{"RSVPMode", true}, {"ImageList", Array{Dictionary(), Dictionary(), Dictionary()}}}, false);
    EXPECT_TRUE(pane.rsvpNumberEnabled);
    EXPECT_EQ(pane.rsvpNumberText, QStringLiteral("3"));
    // A stored number is shown as it is, and the stepper is set to the same value.
    pane.setGUI(Dictionary{{"RSVPMode", true}, {"NbRSVPImages", "7"}}, false);
    EXPECT_EQ(pane.rsvpNumberText, QStringLiteral("7"));
    EXPECT_EQ(pane.rsvpStepper, 7);

    // With RSVP off the field shows 0, but getGUI leaves the stored "9" alone. Switching the mode
    // off therefore does not lose the number.
    Dictionary written{{"NbRSVPImages", "9"}};
    pane.setGUI(Dictionary{{"RSVPMode", false}}, false);
    EXPECT_EQ(pane.rsvpNumberText, QStringLiteral("0"));
    EXPECT_FALSE(pane.rsvpNumberEnabled);
    pane.getGUI(written);
    EXPECT_EQ(written.stringValue("NbRSVPImages"), QStringLiteral("9"));
    EXPECT_FALSE(written.boolValue("RSVPMode"));

    // Ticking the box does not fetch a count for the field: it keeps the 0 it showed while the
    // mode was off.
    pane.rsvpOn = true;
    pane.updateRSVPMode(ImageListDataSource::RSVPSender::CheckBox);
    EXPECT_EQ(pane.rsvpNumberText, QStringLiteral("0"));
    // Typed text is reduced to its leading digits, so "12abc" becomes 12 in both the field and the
    // stepper.
    pane.rsvpNumberText = "12abc";
    pane.updateRSVPMode(ImageListDataSource::RSVPSender::Field);
    EXPECT_EQ(pane.rsvpNumberText, QStringLiteral("12"));
    EXPECT_EQ(pane.rsvpStepper, 12);
}

TEST_F(ImageListDataSourceTest, ChoosingNoneResetsTheContrastControls)
{
    pane.conversionTitle = "Grey";
    // The controls open in two stages: a conversion enables the contrast pop-up, and choosing a
    // contrast there enables its field.
    pane.updateConversion(ImageListDataSource::ConversionSender::ConversionPopUp);
    EXPECT_TRUE(pane.contrastPopUpEnabled);
    pane.contrastTitle = "Michelson";
    pane.updateConversion(ImageListDataSource::ConversionSender::ContrastPopUp);
    EXPECT_TRUE(pane.contrastFieldEnabled);
    pane.contrastText = "50";

    // Going back to "None" undoes both stages and also discards the typed 50, so no hidden
    // contrast setting stays behind.
    pane.conversionTitle = "None";
    pane.updateConversion(ImageListDataSource::ConversionSender::ConversionPopUp);
    EXPECT_EQ(pane.contrastTitle, QStringLiteral("No change"));
    EXPECT_EQ(pane.contrastText, QStringLiteral("100."));
    EXPECT_FALSE(pane.contrastPopUpEnabled);
    EXPECT_FALSE(pane.contrastFieldEnabled);
}

TEST_F(ImageListDataSourceTest, ThePreviewIsTheNormalisedPictureAndTheFileIsUntouched)
{
    const QString a = picture("a.png", 8, 4, 100, 150);
    // The bytes are taken before the preview is made and compared afterwards, since the conversion
    // may change just the picture in memory. The lambda's QFile closes when it returns.
    const QByteArray bytes = [&] {
        QFile file(a);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    pane.conversionTitle = "Grey";
    pane.contrastTitle = "Michelson";
    // The field is a percentage: 50 asks for a contrast of 0.5. The picture starts at (150 - 100)
    // / (150 + 100) = 0.2, so an unconverted preview would fail. The tolerance covers rounding to
    // whole grey levels.
    pane.contrastText = "50";
    ASSERT_EQ(pane.previewImage(a), QSize(8, 4));
    const QImage shown = pane.previewPicture();
    const double dark = qRed(shown.pixel(0, 0));
    const double light = qRed(shown.pixel(7, 0));
    EXPECT_NEAR((light - dark) / (light + dark), 0.5, 0.01);
    EXPECT_EQ(qRed(shown.pixel(7, 0)), qBlue(shown.pixel(7, 0)));
    QFile file(a);
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(file.readAll(), bytes);

    // Weber contrast is defined relative to a background, so the designer gets a known grey before
    // the preview is made again.
    designer.backgroundColor = "0.2;0.2;0.2;1.";
    pane.contrastTitle = "Weber";
    pane.contrastText = "100";
    pane.previewImage(a);
    EXPECT_NEAR(qRed(pane.previewPicture().pixel(0, 0)), 100, 1);

    // The contrast title still says "Weber" because updateConversion is not called here. With the
    // conversion at "None" it has no effect, and the pixel is back at its original 100.
    pane.conversionTitle = "None";
    pane.previewImage(a);
    EXPECT_EQ(qRed(pane.previewPicture().pixel(0, 0)), 100);
}

TEST_F(ImageListDataSourceTest, ResetScalingTakesTheShownPicturesSize)
{
    const QString a = picture("a.png", 20, 10);
    // The stored sizes contradict the file on purpose: after the reset, 20 and 10 can come from
    // nowhere but the picture.
    pane.setImagesList(Array{Dictionary{{"ImageType", "File"}, {"ImageName", "a.png"}, {"ImagePath", a},
                                        {"Width", 1}, {"Height", 1}, {"WidthScaling", "3"}}});
    // The reset works on the selected entry, which is the one that loading has just selected.
    pane.resetScaling();
    const Dictionary entry = pane.items().at(0).toDictionary();
    EXPECT_EQ(entry.stringValue("ImageInfo"), QStringLiteral("20 x 10"));
    EXPECT_EQ(entry.intValue("WidthScaling"), 20);
    EXPECT_EQ(entry.intValue("HeightScaling"), 10);
}

}  // namespace
}  // namespace tp
