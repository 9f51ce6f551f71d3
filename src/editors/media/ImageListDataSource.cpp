/*
 * Keeps the state behind the image-list pane and moves it between the event's dictionary, the
 * control values and the preview picture. setDefaultDict fills in missing settings, setGUI spreads
 * a dictionary over the controls and getGUI writes them back. Paths become entries through
 * entriesForPath, while entries given from outside are rebuilt by checkedEntry. previewImage loads
 * a picture and passes it through ImageConvert, which reads the conversion title, contrast title
 * and contrast text, so those must be set before a preview is made. The update methods expect the
 * caller to have stored the user's edit in the public fields first.
 */
#include "editors/media/ImageListDataSource.h"

#include "editors/base/DesignerServices.h"
#include "model/files/Log.h"
#include "model/imaging/BitmapView.h"
#include "model/imaging/ContrastNormalization.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/values/ValueStrings.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <utility>
#include <vector>

namespace tp {
namespace {

// Keys of one entry of the list. ImageInfo is display text: a picture's size, a folder's picture
// count or kNotFound.
const QString kImageType = QStringLiteral("ImageType");
const QString kImageName = QStringLiteral("ImageName");
const QString kImagePath = QStringLiteral("ImagePath");
const QString kImageInfo = QStringLiteral("ImageInfo");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");

// An entry without an ImageType counts as a picture; one with any type other than "File" does not.
bool isPictureEntry(const Dictionary& entry)
{
    return !entry.contains(kImageType) || entry.stringValue(kImageType) == QLatin1String("File");
}

// An absent key stays absent in the target, so a missing value is not turned into a stored one.
void copyWhenPresent(const Dictionary& from, Dictionary& to, const QString& key)
{
    if (from.contains(key))
        to.setValue(key, from.value(key));
}

// Every key of an image-list event's settings with its default, made afresh for each event (a list
// is shared by whoever holds it). An old event that asked for RMS normalisation keeps it.
std::vector<std::pair<const char*, Value>> imageListDefaults(bool oldRMS)
{
    return {
        {"ImageList", Array()},
        {"Duration", "1."},
        {"PositionCoordinates", "Cartesian"},
        {"PositionXR", "0."},
        {"PositionYTheta", "0."},
        {"UnitScaling", "Deg"},
        {"ModeScaling", "Scale"},
        {"WidthScaling", "10."},
        {"HeightScaling", "10."},
        {"PresentationMode", "All Simultaneous"},
        {"RSVPMode", false},
        {"NbRSVPImages", "0"},
        {"GreyConversion", false},
        {"ContrastNormalization", oldRMS ? "RMS" : "No change"},
        {"Contrast", "100."},
    };
}

}  // namespace

// showConversion picks from this list by position, 0 for colour and 1 for grey, and other methods
// compare with the text "Grey", so both the order and the wording matter.
QStringList ImageListDataSource::conversionTitles()
{
    return {QStringLiteral("None"), QStringLiteral("Grey")};
}

// These titles are also data: the chosen one is stored unchanged under ContrastNormalization and
// looked up by normalizationNamed. Rewording one would part it from events already saved.
QStringList ImageListDataSource::contrastTitles()
{
    return {QStringLiteral("No change"), QStringLiteral("RMS"),          QStringLiteral("Michelson"),
            QStringLiteral("Weber"),     QStringLiteral("Weber (Dark)"), QStringLiteral("Weber (Light)")};
}

QStringList ImageListDataSource::defaultKeys()
{
    // The flag passed here changes only a default value, not the set of keys, so either value
    // gives the same list.
    QStringList keys;
    for (const auto& entry : imageListDefaults(false))
        keys << QLatin1String(entry.first);
    return keys;
}

bool ImageListDataSource::isPictureFileName(const QString& fileName)
{
    // suffix() is the part after the last dot, so "face.old.png" is tested as "png" and a name
    // without a dot as an empty extension.
    const QString extension = QFileInfo(fileName).suffix();
    const auto types = mediaListTraits(MediaListKind::Image).fileTypes;
    return std::any_of(types.begin(), types.end(),
                       [&extension](const char* type) { return extension == QLatin1String(type); });
}

// Looks only at the folder's own files, not at subfolders, and includes hidden and system files. A
// folder that does not exist lists nothing and counts 0.
int ImageListDataSource::countPictures(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return int(std::count_if(names.begin(), names.end(), isPictureFileName));
}

ImageListDataSource::ImageListDataSource(DesignerServices& designer) : MediaListFrame(designer, MediaListKind::Image)
{
}

// ---- The designer's protocol ----

void ImageListDataSource::setDefaultDict(Dictionary properties) const
{
    // The older flag only chooses the default: settings with RMSNormalization true and no
    // ContrastNormalization get "RMS", while a ContrastNormalization already present stays as it
    // is. The flag itself is left in place here; getGUI removes it.
    const bool oldRMS = properties.boolValue(QStringLiteral("RMSNormalization"));
    for (const auto& [key, value] : imageListDefaults(oldRMS))
        if (!properties.contains(QLatin1String(key)))
            properties.setValue(QLatin1String(key), value);
}

// Takes over the values found in the dictionary. Presentation, RSVP and conversion keep their
// current state when their keys are missing, so a partial dictionary can be shown without
// resetting the rest.
void ImageListDataSource::setGUI(Dictionary shown, bool updatePreview)
{
    // Preview and duration exclude each other: when a picture is previewed, a Duration in the same
    // dictionary is not read.
    if (updatePreview && isPictureEntry(shown))
        previewImage(shown.stringValue(kImagePath));
    else if (shown.contains(QStringLiteral("Duration")))
        showDuration(shown.stringValue(QStringLiteral("Duration")));
    coordinates().setViewWithProperties(shown);
    showScaling(shown);
    if (shown.contains(QStringLiteral("PresentationMode")))
        presentationMode = shownPresentationMode(shown.stringValue(QStringLiteral("PresentationMode")));
    showRSVP(shown);
    showConversion(shown);
}

// RSVPMode decides whether anything is read: without that key, NbRSVPImages is ignored too.
void ImageListDataSource::showRSVP(const Dictionary& shown)
{
    if (!shown.contains(QStringLiteral("RSVPMode")))
        return;
    rsvpOn = shown.boolValue(QStringLiteral("RSVPMode"));
    rsvpNumberEnabled = rsvpOn;
    if (!rsvpOn) {
        rsvpNumberText = QStringLiteral("0");
        return;
    }
    // The count comes from the first source available: the stored number, the length of the list
    // in the same dictionary, or the rows now in the table.
    if (shown.contains(QStringLiteral("NbRSVPImages")))
        rsvpNumberText = shown.stringValue(QStringLiteral("NbRSVPImages"));
    else if (shown.contains(QStringLiteral("ImageList")))
        rsvpNumberText = QString::number(shown.arrayValue(QStringLiteral("ImageList")).count());
    else
        rsvpNumberText = QString::number(numberOfRows());
    // The stepper takes the number limited to its range, so a stored "250000" puts it at 100000.
    rsvpStepper = std::clamp(intValueOf(rsvpNumberText), 0, kRSVPStepperMaximum);
}

// GreyConversion is the key that opens this group; without it the contrast settings in the
// dictionary are not looked at.
void ImageListDataSource::showConversion(const Dictionary& shown)
{
    if (!shown.contains(QStringLiteral("GreyConversion")))
        return;
    const bool grey = shown.boolValue(QStringLiteral("GreyConversion"));
    conversionTitle = conversionTitles().at(grey ? 1 : 0);
    contrastPopUpEnabled = grey;
    // The named normalisation wins over the older yes/no flag, which is consulted only when the
    // name is missing.
    if (shown.contains(QStringLiteral("ContrastNormalization")))
        contrastTitle = shown.stringValue(QStringLiteral("ContrastNormalization"));
    else if (shown.boolValue(QStringLiteral("RMSNormalization")))
        contrastTitle = QStringLiteral("RMS");
    else
        contrastTitle = QStringLiteral("No change");
    contrastFieldEnabled = contrastTitle != QLatin1String("No change");
    if (shown.contains(QStringLiteral("Contrast")))
        contrastText = shown.stringValue(QStringLiteral("Contrast"));
}

// The counterpart of setGUI: writes the control values under the keys that setGUI and its helpers
// read.
void ImageListDataSource::getGUI(Dictionary properties) const
{
    properties.setValue(QStringLiteral("Duration"), durationText);
    coordinates().getViewProperties(properties);
    writeScaling(properties);
    properties.setValue(QStringLiteral("PresentationMode"), presentationMode);
    properties.setValue(QStringLiteral("RSVPMode"), rsvpOn);
    // With RSVP off the number is not written, so a NbRSVPImages already in the dictionary keeps
    // its value.
    if (rsvpOn)
        properties.setValue(QStringLiteral("NbRSVPImages"), rsvpNumberText);
    properties.setValue(QStringLiteral("GreyConversion"), conversionTitle == QLatin1String("Grey"));
    // ContrastNormalization, written next, replaces the older flag. An event loaded with
    // RMSNormalization true is shown as "RMS" and so leaves here with that name instead of the
    // flag.
    properties.remove(QStringLiteral("RMSNormalization"));
    properties.setValue(QStringLiteral("ContrastNormalization"), contrastTitle);
    properties.setValue(QStringLiteral("Contrast"), contrastText);
}

// The literals here repeat those in imageListDefaults and the initialisers in the class; a changed
// default has to be changed in all three. The preview is not touched.
void ImageListDataSource::setDefaultGUI()
{
    Dictionary none;
    coordinates().setViewWithProperties(none);
    showDuration(QStringLiteral("1."));
    setDefaultScaling();
    presentationMode = QStringLiteral("All Simultaneous");
    rsvpOn = false;
    rsvpNumberEnabled = false;
    rsvpNumberText = QStringLiteral("0");
    rsvpStepper = 0;
    conversionTitle = QStringLiteral("None");
    contrastTitle = QStringLiteral("No change");
    contrastText = QStringLiteral("100.");
    contrastPopUpEnabled = false;
    contrastFieldEnabled = false;
}

// ---- Entries ----

void ImageListDataSource::addPositionAndScaling(Dictionary& entry, int width, int height)
{
    // The position comes from the coordinate controls as they stand now, so a new entry starts
    // where the user last set it.
    coordinates().getViewProperties(entry);
    // The scaling starts at the picture's own size in pixels: a 640 x 480 file gets 640 and 480
    // with the unit "Pix". A folder passes 0 and 0.
    entry.setValue(QStringLiteral("WidthScaling"), width);
    entry.setValue(QStringLiteral("HeightScaling"), height);
    entry.setValue(QStringLiteral("UnitScaling"), QStringLiteral("Pix"));
    entry.setValue(QStringLiteral("ModeScaling"), QStringLiteral("Scale"));
}

Dictionary ImageListDataSource::makeImageEntry(const QString& path)
{
    // Making an entry also shows it: this call replaces the preview when the picture loads. When
    // it does not, the size is 0 x 0 and the entry is still made, marked kNotFound.
    const QSize size = previewImage(path);
    Dictionary entry;
    entry.setValue(kImageType, QStringLiteral("File"));
    entry.setValue(kImageName, QFileInfo(path).fileName());
    entry.setValue(kImagePath, path);
    entry.setValue(kImageInfo, size.width() != 0 && size.height() != 0
                                   ? QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())
                                   : QString::fromLatin1(kNotFound));
    entry.setValue(kWidth, size.width());
    entry.setValue(kHeight, size.height());
    addPositionAndScaling(entry, size.width(), size.height());
    return entry;
}

Dictionary ImageListDataSource::makeDirImageEntry(const QString& path)
{
    Dictionary entry;
    entry.setValue(kImageType, QStringLiteral("Dir"));
    entry.setValue(kImageName, QFileInfo(path).fileName());
    entry.setValue(kImagePath, path);
    // The count is a snapshot taken now; checkedEntry counts again when the entry passes through
    // it.
    entry.setValue(kImageInfo, QStringLiteral("%1 images").arg(countPictures(path)));
    entry.setValue(kWidth, 0);
    entry.setValue(kHeight, 0);
    addPositionAndScaling(entry, 0, 0);
    return entry;
}

// A folder becomes one entry that stands for its pictures; it is not expanded into an entry for
// each file.
QList<Dictionary> ImageListDataSource::entriesForPath(const QString& path)
{
    return {QFileInfo(path).isDir() ? makeDirImageEntry(path) : makeImageEntry(path)};
}

void ImageListDataSource::logChosenPaths(const QStringList& paths) const
{
    Array names;
    for (const QString& path : paths)
        names.append(QFileInfo(path).fileName());
    appLog(QStringLiteral("selected imagefiles = %1").arg(describe(names)));
}

// Builds a new entry from the keys known here instead of editing the given one, so unknown keys
// are dropped. ImageInfo is not copied but worked out again, because the file or folder may have
// gone since it was written.
Dictionary ImageListDataSource::checkedEntry(const Dictionary& given)
{
    Dictionary entry;
    for (const QString& key : {kImageType, kImageName, kImagePath, kWidth, kHeight})
        copyWhenPresent(given, entry, key);
    const QString path = pathRelativeToBundle(given.stringValue(kImagePath));
    const QFileInfo file(path);
    // A folder is recounted, whereas a picture is only checked for existence: its text is put
    // together from the stored Width and Height without opening the file.
    if (!isPictureEntry(given))
        entry.setValue(kImageInfo, file.isDir() ? QStringLiteral("%1 images").arg(countPictures(path))
                                                : QString::fromLatin1(kNotFound));
    else
        entry.setValue(kImageInfo, file.exists() ? QStringLiteral("%1 x %2")
                                                       .arg(given.value(kWidth).toString(), given.value(kHeight).toString())
                                                 : QString::fromLatin1(kNotFound));
    // Carries a value over from its older key. The newer key wins when both are present, and with
    // neither the entry gets no value: XPosition "5" alone becomes PositionXR "5".
    const auto migrated = [&given, &entry](const QString& key, const QString& older) {
        if (given.contains(key))
            entry.setValue(key, given.value(key));
        else if (given.contains(older))
            entry.setValue(key, given.value(older));
    };
    migrated(QStringLiteral("PositionXR"), QStringLiteral("XPosition"));
    migrated(QStringLiteral("PositionYTheta"), QStringLiteral("YPosition"));
    entry.setValue(QStringLiteral("PositionCoordinates"),
                   given.contains(QStringLiteral("PositionCoordinates")) ? given.value(QStringLiteral("PositionCoordinates"))
                                                                          : Value(QStringLiteral("Cartesian")));
    for (const char* key : {"WidthScaling", "HeightScaling", "UnitScaling", "ModeScaling"})
        copyWhenPresent(given, entry, QLatin1String(key));
    return entry;
}

// ---- Preview ----

void ImageListDataSource::clearPreview()
{
    // Picture and size text are cleared together, since willResetScaling takes the text from one
    // and the numbers from the other.
    preview = QImage();
    sizeText.clear();
}

QSize ImageListDataSource::previewImage(const QString& path)
{
    // The test is for a null string, not an empty one; only null clears the preview.
    if (path.isNull()) {
        clearPreview();
        return {0, 0};
    }
    const QString resolved = pathRelativeToBundle(path);
    // canonicalFilePath follows symbolic links and returns an empty string for a file that does
    // not exist. The resolved path is then used, so the load fails in the ordinary way and is
    // logged.
    const QString canonical = QFileInfo(resolved).canonicalFilePath();
    const QImage picture(canonical.isEmpty() ? resolved : canonical);
    if (picture.isNull()) {
        appLog(QStringLiteral("Error: could not load the image with file path: %1!").arg(path));
        return {0, 0};
    }
    preview = ImageConvert(picture);
    // The size is read from the converted picture, the one that is shown.
    sizeText = QStringLiteral("%1 x %2").arg(preview.width()).arg(preview.height());
    return preview.size();
}

QImage ImageListDataSource::ImageConvert(const QImage& picture) const
{
    const bool grey = conversionTitle == QLatin1String("Grey");
    const long mode = normalizationNamed(contrastTitle);
    // The field holds a percentage: "100." gives 1.0 and "50." gives 0.5.
    const float c = defaultFloatValue(contrastText, 0.0f, nullptr) / 100.0f;
    QImage bitmap = eightBitBitmap(picture);
    // Without grey conversion the contrast title and value have no effect.
    if (!grey)
        return bitmap;
    const BitmapView view = bitmapView(bitmap);
    // Must come before the normalisations: it turns the pixels behind the view grey and returns
    // the statistics they take. The view works on bitmap's pixels, so bitmap has to outlive it.
    const ImageStats stats = GreyConversion(view);
    switch (mode) {
    case Normalization::RMS: RMSNormalization(view, stats, c); break;
    case Normalization::Michelson: MichelsonNormalization(view, stats, c); break;
    case Normalization::Weber:
    case Normalization::WeberDark:
    case Normalization::WeberLight: {
        float background[4];
        getRGBAGLfloatfromString(designer.getCurrentBackgroundColor(), background);
        // Weber contrast is measured against the background, given here as the mean of red, green
        // and blue on a 0 to 255 scale: 0.5, 0.5, 0.5 gives 1.5 * 255 / 3 = 127.5. Alpha is left
        // out.
        WeberNormalization(view, stats, c, (background[0] + background[1] + background[2]) * 255.0f / 3.0f, mode);
        break;
    }
    default: break;
    }
    return bitmap;
}

void ImageListDataSource::willResetScaling()
{
    for (int row : selectedRows()) {
        Dictionary entry = items().at(row).toDictionary();
        // Rows already showing the preview's size are skipped; for the others text, width and
        // height change together so that they agree.
        if (entry.stringValue(kImageInfo) != sizeText) {
            entry.setValue(kImageInfo, sizeText);
            entry.setValue(kWidth, preview.width());
            entry.setValue(kHeight, preview.height());
        }
    }
}

// ---- RSVP and conversion ----

void ImageListDataSource::updateRSVPMode(RSVPSender sender)
{
    switch (sender) {
    case RSVPSender::CheckBox:
        rsvpNumberEnabled = rsvpOn;
        // Switching on proposes the number of rows in the table. Switching off only disables the
        // number, which stays as it was.
        if (rsvpOn) {
            rsvpStepper = std::clamp(numberOfRows(), 0, kRSVPStepperMaximum);
            rsvpNumberText = QString::number(rsvpStepper);
        }
        break;
    case RSVPSender::Field:
        // The text is rewritten from the limited number, so typing "250000" leaves "100000" in the
        // field.
        rsvpStepper = std::clamp(intValueOf(rsvpNumberText), 0, kRSVPStepperMaximum);
        rsvpNumberText = QString::number(rsvpStepper);
        break;
    case RSVPSender::Stepper:
        rsvpStepper = std::clamp(rsvpStepper, 0, kRSVPStepperMaximum);
        rsvpNumberText = QString::number(rsvpStepper);
        break;
    }
}

void ImageListDataSource::updateConversion(ConversionSender sender)
{
    switch (sender) {
    case ConversionSender::ConversionPopUp:
        // A change of conversion in either direction starts the contrast afresh, with the field
        // disabled until a normalisation is chosen.
        contrastPopUpEnabled = conversionTitle == QLatin1String("Grey");
        contrastFieldEnabled = false;
        contrastTitle = QStringLiteral("No change");
        contrastText = QStringLiteral("100.");
        break;
    case ConversionSender::ContrastPopUp:
        contrastFieldEnabled = normalizationNamed(contrastTitle) != Normalization::None;
        // "No change" uses no contrast value, so the field goes back to its default; switching
        // between two normalisations keeps the typed value.
        if (!contrastFieldEnabled)
            contrastText = QStringLiteral("100.");
        break;
    case ConversionSender::ContrastField: break;
    }
    // Reached for each sender, including the contrast field, whose new text needs no other
    // adjustment.
    tableViewAction();
}

}  // namespace tp
