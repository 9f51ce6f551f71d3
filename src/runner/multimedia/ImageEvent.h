#pragma once
// A list of pictures presented one per presentation, all at once, or as a rapid serial visual
// presentation (RSVP) of several within one presentation: natural images, masks and image streams.
// The list names picture files and folders; a folder gives every picture in it whose extension is
// exactly "gif", "jpeg", "jpg", "png", "tif" or "tiff", in name order, so that a sequential list is
// the same on every machine. The pictures are read when the run is set up, optionally made grey and
// normalised to a contrast (RMS, Michelson or Weber), and made into textures once; when the
// contrast changes from trial to trial, the shown picture's texture is made again for every
// presentation from the grey picture. The frame loop's image drawer draws the records.
//
// Bitmaps are kept bottom row first, as the textures take them. The textures belong to the event
// and are deleted with it, in the context they were made in.

#include "model/imaging/ContrastNormalization.h"
#include "runner/multimedia/MultimediaEvent_p.h"

#include <QImage>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QOpenGLContext;

namespace tp {

class ImageEvent : public MultimediaEvent {
public:
    // The event of a "Multimedia" node of sub-kind "Image", or null when its list cannot be shown
    // (the error is in the run log and the node is marked invalid). The record's node may be null.
    static std::unique_ptr<ImageEvent> createEvent(EventCreation& creation);
    ~ImageEvent() override;

    // The record of one presentation: one image record per shown entry.
    GenericEvent ComputeStimulus(stimulusTrial* trial) override;
    // Writes the entries, the selection mode and the control settings to the application log.
    void NSLog() const override;

    const QStringList& getImageNames() const { return imageNameArray; }
    const QImage& getBitmap(int entry) const { return imageRepArray[std::size_t(entry)]; }
    unsigned getTexture(int entry) const { return texName[std::size_t(entry)]; }
    float getDrawnWidth(int entry) const { return WAr[std::size_t(entry)]; }
    float getDrawnHeight(int entry) const { return HAr[std::size_t(entry)]; }
    const ImageStats& getImageStats(int entry) const { return imageStats[std::size_t(entry)]; }
    long getContrastNormalization() const { return ContrastNormalization; }
    float getContrast() const { return Contrast; }

protected:
    explicit ImageEvent(EventCreation& creation);

private:
    // The list with every folder item replaced by the pictures it holds.
    Array expandedList(const Array& list);
    void readContrastSettings(const Dictionary& properties);
    // Reads, converts and measures entry i's picture, makes its texture when it can be made now,
    // checks its stored size and sets its drawn size. False when the picture cannot be read.
    bool loadEntry(int i, Dictionary entry);
    // The grey level of the background a Weber contrast is taken against, 0 to 1: the clear colour
    // when the event clears the screen, else the run's background.
    float backgroundLevel() const;
    // Entry i's texture made again from its grey picture at the current contrast.
    void rebuildTexture(int i);

    bool greyConversion = false;
    long ContrastNormalization = Normalization::None;
    std::optional<Dictionary> tagContrast;
    float Contrast = 100.0f;  // percent
    QStringList imageNameArray;
    std::vector<QImage> imageRepArray;
    std::vector<unsigned> texName;
    std::vector<float> WAr, HAr;
    std::vector<ImageStats> imageStats;
    QPointer<QOpenGLContext> textureContext;  // where the textures were made; null without a window
};

}  // namespace tp
