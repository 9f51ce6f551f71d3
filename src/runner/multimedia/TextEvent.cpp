// epoxy first: it must come before any other OpenGL header.
#include <epoxy/gl.h>

#include "runner/multimedia/TextEvent.h"

#include "model/files/Log.h"
#include "model/values/ValueStrings.h"
#include "presentation/gl/CurrentContextScope.h"
#include "presentation/loop/PresentationInfo.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/text/TextRenderedTexture.h"
#include "presentation/window/GLWindow.h"
#include "runner/trial/stimulusTrial.h"

#include <QOpenGLContext>

#include <cmath>

namespace tp {
namespace {

// Texts are blended over what lies beneath them and tinted by their colour unless the properties
// say otherwise.
constexpr std::uint32_t kSrcAlpha = 0x0302;          // GL_SRC_ALPHA
constexpr std::uint32_t kOneMinusSrcAlpha = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
constexpr std::uint32_t kModulate = 0x2100;          // GL_MODULATE

}  // namespace

std::unique_ptr<TextEvent> TextEvent::createEvent(EventCreation& creation)
{
    return builtOrNone(std::unique_ptr<TextEvent>(new TextEvent(creation)));
}

// Text defaults are applied after the base class has read the settings. Arrays start with font -1
// and texture 0, the marks of an entry that has not been rendered, and renderEntry overwrites them
// on success.
TextEvent::TextEvent(EventCreation& creation) : MultimediaEvent(EventType::Text, creation)
{
    const Dictionary& properties = creation.properties;
    if (!initialised())
        return;
    setTextDefaults(properties);
    const Array entries = properties.arrayValue(QStringLiteral("TextList"));
    if (!readEntries(entries, QStringLiteral("Text")))
        return;
    const auto n = std::size_t(nbentries);
    RfAr.assign(n, 0.0f);
    GfAr.assign(n, 0.0f);
    BfAr.assign(n, 0.0f);
    AfAr.assign(n, 0.0f);
    fontIndexArray.assign(n, -1);
    textureArray.assign(n, 0);
    textureWidth.assign(n, 0);
    textureHeight.assign(n, 0);
    // Creating textures needs a current OpenGL context, so the window's is made current before the
    // entries are rendered.
    if (theWindow)
        theWindow->makeCurrent();
    // Texture names belong to the context they were made in; it is remembered so that the
    // destructor can delete them there.
    textureContext = QOpenGLContext::currentContext();
    // A failed entry does not stop the loop: it is logged and the remaining texts are still
    // rendered.
    for (int i = 0; i < nbentries; ++i)
        renderEntry(i, entries.at(i).toDictionary());
}

TextEvent::~TextEvent()
{
    deleteTexturesInContext(textureArray, textureContext);
}

void TextEvent::setTextDefaults(const Dictionary& properties)
{
    // The test is for the property's presence, so any mode given explicitly is kept. With these
    // defaults a text pixel of alpha 0.25 contributes a quarter of its colour over three quarters
    // of what is beneath.
    if (!properties.contains(QStringLiteral("RenderMode"))) {
        controlsettings.SrcMode = kSrcAlpha;
        controlsettings.DstMode = kOneMinusSrcAlpha;
    }
    if (!properties.contains(QStringLiteral("TextureMode")))
        controlsettings.TextMode = kModulate;
}

// Has to be called once per entry in list order, because the text is appended and not stored by
// index.
bool TextEvent::renderEntry(int i, const Dictionary& entry)
{
    const auto e = std::size_t(i);
    // An empty text is rendered as one space, so the entry still goes through the texture step
    // like the others.
    QString text = entry.stringValue(QStringLiteral("textName"));
    if (text.isEmpty())
        text = QStringLiteral(" ");
    // Appended before the steps that can fail, so that theTextArray keeps one text per entry and
    // its indices stay in line with the other arrays.
    theTextArray.append(text);
    getComponentsfromString(entry.stringValue(QStringLiteral("TextColor")), RfAr[e], GfAr[e], BfAr[e], AfAr[e]);

    const QString fontText = entry.stringValue(QStringLiteral("TextFont"));
    const QString fontName = getFontNamefromString(fontText);
    const int fontSize = getFontSizefromString(fontText);
    // Without a window the index is -1, which takes the same error path as a font that could not
    // be added.
    const int fontIndex = theWindow ? theWindow->AddFont(fontName, fontSize) : -1;
    if (fontIndex == -1) {
        LogError(0x303, QStringLiteral("%1 %2").arg(fontName).arg(fontSize));
        return false;
    }
    fontIndexArray[e] = fontIndex;
    int width = 0;
    int height = 0;
    textureArray[e] = TextRenderedTexture(text, fontName, fontSize, &width, &height, 0, 0.0f, 0.0f, nullptr);
    if (textureArray[e] == 0) {
        LogError(0x306, fontName);
        return false;
    }
    textureWidth[e] = width;
    textureHeight[e] = height;
    return true;
}

// Opening the record comes first, since it evaluates the positions, opacity and duration that the
// items below read.
GenericEvent TextEvent::ComputeStimulus(stimulusTrial* trial)
{
    GenericEvent record = openRecord(trial);
    const QPointF reference = referencePoint(trial);

    EventItemList<TextItemInfo> texts;
    texts.items.resize(nbevents);
    for (unsigned k = 0; k < nbevents; ++k) {
        const int e = chooseEntry(k, theTextArray);
        const auto i = std::size_t(e);
        const MultimediaSamples& samples = tvt[i];
        TextItemInfo& item = texts.items[k];
        item.text = theTextArray[e];
        item.font = theWindow && fontIndexArray[i] >= 0 ? theWindow->getFontAtIndex(unsigned(fontIndexArray[i]))
                                                         : nullptr;
        // Rounds a constant place to whole pixels after adding the reference: 10.3 plus 5.4 gives
        // 16.
        const bool placedPerFrame = placeItem(item, e, reference);
        // Percent becomes a fraction, so an opacity of 80 is drawn with 0.8.
        if (samples.alpha.empty()) {
            item.alpha = Alpha / 100.0f;
        } else {
            // The division works on a copy. The event's samples must stay in percent, because
            // final samples are used again and would otherwise shrink by 100 with every
            // presentation.
            item.alphas = samples.alpha;
            for (float& alpha : item.alphas)
                alpha /= 100.0f;
            item.alpha = 0.0f;
        }
        // Any per-frame array is read over the entry's frames, opacity and disparity included.
        if (placedPerFrame || !item.alphas.empty())
            item.nbframes = samples.nbframes;
        item.stereo = std::int32_t(StereoMode[i]);
        item.color = {RfAr[i], GfAr[i], BfAr[i], AfAr[i]};
        item.textureName = textureArray[i];
        item.width = std::uint32_t(textureWidth[i]);
        item.height = std::uint32_t(textureHeight[i]);
        drawWithEventSettings(item);
        if (controlsettings.ClearScreen)
            item.clearColor = controlsettings.ClearColor;
    }

    record.eventype = EventType::Text;
    record.timing = PayloadTiming::Fixed;
    // The record and its copies hold the payload; the last of them to go releases it.
    record.descriptor = makePayload(std::move(texts));
    // Read after openRecord, so it is this trial's duration and not the previous one's.
    record.duration = StimDuration;
    record.status = 255;
    fillRecordSettings(record, trial);
    return record;
}

void TextEvent::NSLog() const
{
    appLog(QStringLiteral("\tText Event:"));
    for (int i = 0; i < nbentries; ++i) {
        const auto e = std::size_t(i);
        appLog(QStringLiteral("\t\tText #%1: %2").arg(i).arg(theTextArray.value(i)));
        appLog(QString::asprintf("\t\tText RGBA: [%0.1f,%0.1f,%0.1f,%0.1f]", double(RfAr[e]), double(GfAr[e]),
                                 double(BfAr[e]), double(AfAr[e])));
        // The index is -1 for an entry whose font was not added; it is then logged with an empty
        // name and size 0.
        const int font = fontIndexArray[e];
        const QString fontName = theWindow && font >= 0 ? theWindow->getFontNameAtIndex(unsigned(font)) : QString();
        const double fontSize = theWindow && font >= 0 ? double(theWindow->getFontSizeAtIndex(unsigned(font))) : 0.0;
        appLog(QStringLiteral("\t\tFont: %1 %2 (font #%3)")
                   .arg(fontName, QString::asprintf("%2.1f", fontSize))
                   .arg(font));
        // Pixels from the latest evaluation: zeros before the first one, and not updated for an
        // axis that varies within a presentation.
        appLog(QString::asprintf("\t\tText Position: [%0.1f,%0.1f]", double(XPosAr[e]), double(YPosAr[e])));
    }
    if (theWindow)
        logControlSettingsInfo(controlsettings, *theWindow, StimDuration);
}

}  // namespace tp
