// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "runner/multimedia/ImageEvent.h"

#include "model/files/Log.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/values/ValueStrings.h"
#include "presentation/gl/CurrentContextScope.h"
#include "presentation/loop/PresentationInfo.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/textures/TextureMaking.h"
#include "presentation/window/GLWindow.h"
#include "runner/trial/stimulusTrial.h"

#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>

#include <algorithm>
#include <array>
#include <cmath>

namespace tp {
namespace {

// Extensions of the pictures a folder item gives, compared exactly.
constexpr std::array<const char*, 6> kFolderImageTypes{"gif", "jpeg", "jpg", "png", "tif", "tiff"};

// Names of the presentation modes in the settings dump.
constexpr std::array<const char*, 7> kSelectionNames{"Unknown!!!",         "Random Selection", "Sequential",
                                                     "Random w/o repeat",  "All Simultaneous", "Random & reshuffle",
                                                     "Reverse Sequential"};

const QString kImageName = QStringLiteral("ImageName");
const QString kImagePath = QStringLiteral("ImagePath");
const QString kWidthScaling = QStringLiteral("WidthScaling");
const QString kHeightScaling = QStringLiteral("HeightScaling");

// The suffix is what follows the last dot, and case counts: "a.b.png" is taken, "a.PNG" is not.
bool isFolderImage(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return std::any_of(kFolderImageTypes.begin(), kFolderImageTypes.end(),
                       [&](const char* type) { return suffix == QLatin1String(type); });
}

// The picture files directly in a folder, in name order (by code point, whatever the locale).
QStringList folderImages(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString& name) { return !isFolderImage(name); }),
                names.end());
    std::sort(names.begin(), names.end());
    return names;
}

// Drops the fraction, so 99.7 gives 99. Zero, negative and NaN sizes give 0, which also avoids
// converting a negative float to an unsigned type, undefined in C++.
std::uint32_t wholeImagePixels(float size)
{
    return size > 0.0f ? std::uint32_t(size) : 0u;
}

}  // namespace

std::unique_ptr<ImageEvent> ImageEvent::createEvent(EventCreation& creation)
{
    return builtOrNone(std::unique_ptr<ImageEvent>(new ImageEvent(creation)));
}

// The order matters: folders are expanded before the entries are counted, the per-picture arrays
// are sized from that count, and the grey, contrast and context settings are in place before
// loadEntry uses them. The arrays share one index per entry. A picture that fails to load keeps
// its place with an empty bitmap, texture 0 and size 0, so the entries after it do not shift.
ImageEvent::ImageEvent(EventCreation& creation) : MultimediaEvent(EventType::Image, creation)
{
    const Dictionary& properties = creation.properties;
    if (!initialised())
        return;
    const Array entries = expandedList(properties.arrayValue(QStringLiteral("ImageList")));
    if (!readEntries(entries, QStringLiteral("Image")))
        return;
    const auto n = std::size_t(nbentries);
    imageRepArray.assign(n, QImage());
    texName.assign(n, 0);
    WAr.assign(n, 0.0f);
    HAr.assign(n, 0.0f);
    imageStats.assign(n, ImageStats());
    greyConversion = properties.boolValue(QStringLiteral("GreyConversion"));
    readContrastSettings(properties);
    // Textures are made in the window's context; a run without a window has only the bitmaps.
    if (theWindow && theWindow->makeCurrent())
        textureContext = QOpenGLContext::currentContext();
    for (int i = 0; i < nbentries; ++i)
        loadEntry(i, entries.at(i).toDictionary());
}

// The textures belong to the event and go with it; records carry just their names, so a record
// still to be drawn needs the event alive.
ImageEvent::~ImageEvent()
{
    deleteTexturesInContext(texName, textureContext);
}

// Replaces each folder item by one entry per picture in it, and passes on items of type "File" or
// without a type. A file followed by a folder of three pictures gives four entries in that order.
// An item whose folder does not exist is logged and dropped, and an empty folder adds nothing.
Array ImageEvent::expandedList(const Array& list)
{
    Array entries;
    for (const Value& value : list) {
        const Dictionary item = value.toDictionary();
        const QString type = item.stringValue(QStringLiteral("ImageType"));
        if (!item.contains(QStringLiteral("ImageType")) || type == QLatin1String("File")) {
            entries.append(item);
            continue;
        }
        const QString folder = pathRelativeToBundle(item.stringValue(kImagePath));
        if (!QFileInfo(folder).isDir()) {
            appLog(QStringLiteral("Foldered ImagePath: %1").arg(folder));
            LogError(0x302, item.value(kImageName));
            continue;
        }
        // Pictures of a folder are drawn at their own size unless the item scales them.
        const bool ownSize = item.floatValue(kWidthScaling) == 0.0f || item.floatValue(kHeightScaling) == 0.0f;
        for (const QString& fileName : folderImages(folder)) {
            // Each picture gets its own copy of the item, so the name and path set here do not
            // overwrite those of the other pictures, while the folder's remaining settings carry
            // over.
            Dictionary entry = item.shallowCopy();
            entry.setValue(kImageName, fileName);
            entry.setValue(kImagePath, QDir(folder).filePath(fileName));
            if (ownSize) {
                entry.setValue(QStringLiteral("UnitScaling"), QStringLiteral("Pix"));
                entry.setValue(QStringLiteral("ModeScaling"), QStringLiteral("Scale"));
                // With the scaling keys gone, loadEntry fills in the bitmap's own width and
                // height, which the "Pix" unit set above makes pixels.
                entry.remove(kWidthScaling);
                entry.remove(kHeightScaling);
            }
            entries.append(entry);
        }
    }
    return entries;
}

// A named normalization takes precedence over the RMS switch, which is looked at when the name is
// absent. storeValue also receives canbeprecomputed, the flag that later decides between one
// texture made at loading and one made per presentation, so this has to run before any picture is
// loaded.
void ImageEvent::readContrastSettings(const Dictionary& properties)
{
    const QString normalizationKey = QStringLiteral("ContrastNormalization");
    if (properties.contains(normalizationKey))
        ContrastNormalization = normalizationNamed(properties.stringValue(normalizationKey));
    else if (properties.boolValue(QStringLiteral("RMSNormalization")))
        ContrastNormalization = Normalization::RMS;
    const QString contrastKey = QStringLiteral("Contrast");
    if (properties.contains(contrastKey))
        storeValue(this, contrastKey, properties, &tagContrast, &Contrast, &canbeprecomputed);
}

bool ImageEvent::loadEntry(int i, Dictionary entry)
{
    const auto e = std::size_t(i);
    const QString storedPath = entry.stringValue(kImagePath);
    // The name is added before the file is opened, so imageNameArray stays in step with the other
    // arrays even when loading fails.
    imageNameArray.append(QFileInfo(entry.stringValue(kImageName)).completeBaseName());
    const QString path = pathRelativeToBundle(storedPath);
    // canonicalFilePath is empty for a file that does not exist; the plain path is then tried, and
    // the null picture leads to the error below.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    const QImage picture(resolved.isEmpty() ? path : resolved);
    if (picture.isNull()) {
        appLog(QStringLiteral("Unresolved ImagePath: %1").arg(storedPath));
        LogError(0x302, entry.value(kImageName));
        return false;
    }
    // Rows bottom first, as textures take them.
    QImage bitmap = eightBitBitmap(picture).mirrored(false, true);
    const BitmapView view = bitmapView(bitmap);
    // The conversion and the normalization work on the bitmap through the view, so they come
    // before it is stored and made into a texture. The statistics are kept for rebuildTexture.
    if (greyConversion) {
        imageStats[e] = tp::GreyConversion(view);
        const float c = Contrast / 100.0f;
        // The contrast is applied here just when it is fixed. Otherwise the grey picture is stored
        // without it, and rebuildTexture applies each presentation's value; doing both would apply
        // contrast twice.
        if (canbeprecomputed) {
            switch (ContrastNormalization) {
            case Normalization::RMS: RMSNormalization(view, imageStats[e], c); break;
            case Normalization::Michelson: MichelsonNormalization(view, imageStats[e], c); break;
            case Normalization::Weber:
            case Normalization::WeberDark:
            case Normalization::WeberLight:
                // The background level runs from 0 to 1 and the bitmap from 0 to 255, so a level
                // of 0.5 is passed as 127.5.
                WeberNormalization(view, imageStats[e], c, backgroundLevel() * 255.0f, ContrastNormalization);
                break;
            default: break;
            }
        }
    }
    imageRepArray[e] = bitmap;
    // Without a context, or with a contrast still to be evaluated, the name stays 0.
    if (canbeprecomputed && textureContext)
        texName[e] = MakeTextureFromBitmapImageRep(&imageRepArray[e]);

    const int storedWidth = entry.intValue(QStringLiteral("Width"));
    const int storedHeight = entry.intValue(QStringLiteral("Height"));
    // A stored size of 0 in either direction skips the check. A mismatch is reported but does not
    // stop the loading, and the bitmap's real size is used from here on.
    if (storedWidth != 0 && storedHeight != 0 && (storedWidth != bitmap.width() || storedHeight != bitmap.height())) {
        appLog(QStringLiteral("expected size = %1 x %2 / stored size: %3 x %4")
                   .arg(bitmap.width())
                   .arg(bitmap.height())
                   .arg(storedWidth)
                   .arg(storedHeight));
        LogError(0x305, entry.value(kImageName));
    }
    // One missing scaling replaces both, so a width given alone is not combined with the bitmap's
    // height.
    if (!entry.contains(kWidthScaling) || !entry.contains(kHeightScaling)) {
        entry.setValue(kWidthScaling, bitmap.width());
        entry.setValue(kHeightScaling, bitmap.height());
    }
    drawnSize(entry, WAr[e], HAr[e]);
    return true;
}

float ImageEvent::backgroundLevel() const
{
    if (controlsettings.ClearScreen && controlsettings.ClearColor) {
        const GLColor& clear = *controlsettings.ClearColor;
        return (clear[0] + clear[1] + clear[2]) / 3.0f;
    }
    return (Rb + Gb + Bb) / 3.0f;
}

// Replaces picture i's texture by one made at the current Contrast, which the caller must have
// evaluated first. Without a usable context it returns early and leaves the old name in place.
void ImageEvent::rebuildTexture(int i)
{
    const auto e = std::size_t(i);
    if (!textureContext)
        return;
    // Texture names are valid within their context, so deleting and making must both happen with
    // the event's own context current.
    const CurrentContextScope scope(textureContext);
    if (!scope.isCurrent())
        return;
    if (texName[e] != 0)
        glDeleteTextures(1, &texName[e]);
    // Cleared before the new picture is computed, so that a normalization giving no result leaves
    // 0 and not the name of a deleted texture.
    texName[e] = 0;
    QImage& bitmap = imageRepArray[e];
    const std::unique_ptr<float[]> grey = ContrastNormalizationFloat(bitmapView(bitmap), imageStats[e],
                                                                     Contrast / 100.0f, backgroundLevel(),
                                                                     ContrastNormalization);
    if (!grey)
        return;
    // The colour handed to the texture follows the same choice as backgroundLevel, keeping the
    // picture's surround and its contrast reference in agreement.
    float background[3] = {Rb, Gb, Bb};
    if (controlsettings.ClearScreen && controlsettings.ClearColor)
        std::copy_n(controlsettings.ClearColor->begin(), 3, background);
    texName[e] = MakeTextureFromFloatGreyImage(grey.get(), unsigned(bitmap.width()), unsigned(bitmap.height()),
                                               background, controlsettings.TextMode, Alpha / 100.0f);
}

// Evaluates the trial's contrast, then fills one item per picture shown, remaking textures where
// the contrast could not be fixed at loading. An RSVP's duration is rounded per picture: 5 images
// at 0.104 s with 0.01 s frames take 10 frames each, so 0.5 s in all.
GenericEvent ImageEvent::ComputeStimulus(stimulusTrial* trial)
{
    GenericEvent record = openRecord(trial);
    const QString pedestal = trial ? trial->getPedestalName() : QString();
    // Stored in the member because rebuildTexture reads it from there, so it must precede the
    // loop.
    Contrast = getVariableValue(this, tagContrast, Contrast, pedestal, trial);
    currentreport->setValue(QStringLiteral("Contrast"), Contrast);
    const QPointF reference = referencePoint(trial);

    EventItemList<TextureStimulus> images;
    images.items.resize(nbevents);
    // A picture shown twice in one presentation (a random RSVP) is made once at the presentation's
    // contrast: made again, the texture its first record names would be gone.
    std::vector<bool> rebuilt(std::size_t(nbentries), false);
    for (unsigned k = 0; k < nbevents; ++k) {
        const int e = chooseEntry(k, imageNameArray);
        const auto i = std::size_t(e);
        if (!canbeprecomputed && !rebuilt[i]) {
            rebuildTexture(e);
            rebuilt[i] = true;
        }
        TextureStimulus& item = images.items[k];
        item.textureName = texName[i];
        item.textureNameNeg = 0;
        item.width = wholeImagePixels(WAr[i]);
        item.height = wholeImagePixels(HAr[i]);
        if (placeItem(item, e, reference))
            item.nbframes = std::int32_t(tvt[i].nbframes);
        item.stereo = std::int32_t(StereoMode[i]);
        // Called before the opacity is set, so the trial's value below stands whatever the event
        // settings put there.
        drawWithEventSettings(item);
        // Pictures have no opacity of their own frame by frame: the trial's value holds.
        item.alpha = Alpha / 100.0f;
        if (controlsettings.ClearScreen)
            item.clrColor = controlsettings.ClearColor;
        // These are the bitmap's own dimensions, while width and height above are the drawn size:
        // a 200 x 100 picture drawn at double size has w 200 and width 400.
        item.w = float(imageRepArray[i].width());
        item.h = float(imageRepArray[i].height());
    }

    record.eventype = EventType::Image;
    record.timing = rsvpMode ? PayloadTiming::TimeVarying : PayloadTiming::Fixed;
    // The record and its copies hold the payload; the last of them to go releases it.
    record.descriptor = makePayload(std::move(images));
    // Each picture of an RSVP lasts a whole number of frames.
    record.duration = rsvpMode ? float(rsvpNbImages) * FrameDuration * std::roundf(StimDuration / FrameDuration)
                               : StimDuration;
    // Status 0 leaves the textures with the event, where 1 would hand them to the record; the same
    // names serve later presentations.
    record.status = 0;
    fillRecordSettings(record, trial);
    return record;
}

// A texture shown as 0 belongs to a picture that failed to load or whose texture has not been made
// yet.
void ImageEvent::NSLog() const
{
    appLog(QStringLiteral("\tImage Event:"));
    for (int i = 0; i < nbentries; ++i) {
        const auto e = std::size_t(i);
        appLog(QStringLiteral("\t\tImage #%1: %2").arg(i).arg(imageNameArray.value(i)));
        appLog(QStringLiteral("\t\tImage Texture: %1").arg(texName[e]));
        appLog(QString::asprintf("\t\tImage Position: [%0.1f,%0.1f]", double(XPosAr[e]), double(YPosAr[e])));
        appLog(QStringLiteral("\t\tOriginal Size (pixels): [%1,%2]")
                   .arg(imageRepArray[e].width())
                   .arg(imageRepArray[e].height()));
        appLog(QString::asprintf("\t\tRendered Size (pixels): [%0.1f,%0.1f]", double(WAr[e]), double(HAr[e])));
    }
    // Modes outside 1 to 6 fall back to name 0, "Unknown!!!"; mode 2 prints "Sequential".
    const bool named = presentationMode >= 1 && presentationMode < long(kSelectionNames.size());
    appLog(QStringLiteral("\t\tImages Selection: %1")
               .arg(QLatin1String(kSelectionNames[named ? std::size_t(presentationMode) : 0])));
    if (rsvpMode)
        appLog(QStringLiteral("\t\tRSVP with %1 images").arg(int(rsvpNbImages)));
    // The window is passed by reference, so a run without one skips these settings.
    if (theWindow)
        logControlSettingsInfo(controlsettings, *theWindow, StimDuration);
}

}  // namespace tp
