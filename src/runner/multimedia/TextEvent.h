#pragma once
// A list of texts presented one per presentation or all at once (the presentation mode): the
// instructions, feedback and verbal stimuli of an experiment. Every entry is rendered once, when the
// run is set up, into a texture in its own font and colour; a presentation only builds the drawing
// records that name these textures, with each entry's position for the trial, its stereo mode, the
// opacity and the texture orientation and scaling. The frame loop's text drawer draws the records.
//
// The textures belong to the event and are deleted with it, with the context they were made in
// current; a context that is already gone took them with it.

#include "runner/multimedia/MultimediaEvent_p.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QOpenGLContext;

namespace tp {

class TextEvent : public MultimediaEvent {
public:
    // The event of a "Multimedia" node of sub-kind "Text", or null when its properties fail (the
    // error is in the run log and the node is marked invalid). The record's node may be null.
    static std::unique_ptr<TextEvent> createEvent(EventCreation& creation);
    ~TextEvent() override;

    // The record of one presentation: one text record per shown entry, in a payload the record owns.
    GenericEvent ComputeStimulus(stimulusTrial* trial) override;
    // Writes the entries and the control settings to the application log.
    void NSLog() const override;

    const QStringList& getTexts() const { return theTextArray; }
    int getFontIndex(int entry) const { return fontIndexArray[std::size_t(entry)]; }
    unsigned getTexture(int entry) const { return textureArray[std::size_t(entry)]; }

protected:
    explicit TextEvent(EventCreation& creation);

private:
    // Blending and texture mode of a text when the properties name none.
    void setTextDefaults(const Dictionary& properties);
    // Reads entry i's text, colour and font and renders it: false on a font or rendering failure.
    bool renderEntry(int i, const Dictionary& entry);

    QStringList theTextArray;
    std::vector<float> RfAr, GfAr, BfAr, AfAr;
    std::vector<int> fontIndexArray;
    std::vector<unsigned> textureArray;
    std::vector<int> textureWidth, textureHeight;
    QPointer<QOpenGLContext> textureContext;  // where the textures were made
};

}  // namespace tp
