#pragma once
// The experiment's control settings: how the fixation marks look and where they are, the reserved
// variables the frame loop updates, the feedback sounds, and how the next trial is started (at
// once, on the subject's input on a chosen device, or unless the pause input is pressed). Fixation
// marks are 8-bit characters in the ISO 8859-2 (Latin-2) encoding, the one the mark textures and
// the frame loop draw from.
//
// Ownership: the feedback sounds are owned; the next-trial device belongs to the window's device
// list and is let go of before the window closes (forgetWindowDevices).

#include "model/parameters/PresentationRecords.h"
#include "model/values/PropertyList.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace tp {

class ExperimentDisplay;
class ExperimentLog;
class InputOutput;
class KeyboardEvent;
class RunVariables;
class SoundPlayer;

// The next-trial input the control settings set up, read between trials.
struct NextTrialSettings {
    long mode = 0;                  // 0 at once, 1 after the next-trial input, 2 unless paused
    InputOutput* device = nullptr;  // a device of the window's list
    QString input;
    WaitGenericInputEvent event;
    std::shared_ptr<const KeyboardEvent> keys;
};

class ExperimentControlSettings {
public:
    ExperimentControlSettings(ExperimentLog& log, ExperimentDisplay& display, RunVariables& variables);
    ~ExperimentControlSettings();
    ExperimentControlSettings(const ExperimentControlSettings&) = delete;
    ExperimentControlSettings& operator=(const ExperimentControlSettings&) = delete;

    // Fixation colours, marks, font and position on the run's window, the reserved control
    // variables, the feedback sounds and the next-trial input: 0, controlSettingsIncomplete (a
    // colour or mark key missing) or deviceNotOpened (next-trial device not found) (RunCodes).
    int setControlSettings(const Dictionary& properties);
    // One fixation mark as its ISO 8859-2 (Latin-2) code: a blank for an empty text, "?" after a
    // run error for a longer text or a character Latin-2 lacks.
    char CheckFixationMark(const QString& text);
    // The marks of a text as ISO 8859-2 (Latin-2) codes (an empty text as one blank); none after a
    // run error when Latin-2 cannot write them.
    std::optional<QByteArray> CheckMultipleFixationMarks(const QString& text);
    // Publishes the mouse position in "[XMOUSEPIX]", "[YMOUSEPIX]" and, relative to the fixation
    // position in degrees, "[XMOUSEDEG]", "[YMOUSEDEG]"; devices other than the mouse are ignored.
    void recordMousePosition(InputOutput* device);

    // Loads the feedback sounds "SndCorrect", "SndIncorrect" and "SndIndicator" of the experiment's
    // properties under "right", "wrong" and "auditory"; "None" or an unknown name loads none.
    void initSound(const Dictionary& properties);
    // Starts the sound stored under "right", "wrong" or "auditory"; a sound still playing goes on
    // where it is, a finished one starts again. Nothing for a missing sound or another key.
    void playSound(const QString& key);
    // The sound stored under a key, or none.
    const SoundPlayer* getSound(const QString& key) const;

    NextTrialSettings& nextTrial() { return next; }
    const NextTrialSettings& nextTrial() const { return next; }
    // Lets go of the next-trial device, before the window closes.
    void forgetWindowDevices();
    // Lets go of the next-trial device and releases the feedback sounds.
    void release();

private:
    int setFixationColours(const Dictionary& properties);
    int setFixationMarks(const Dictionary& properties);
    void setFixationTextures(const Dictionary& properties);
    int setNextTrialInput(const Dictionary& properties);

    ExperimentLog& log;
    ExperimentDisplay& display;
    RunVariables& variables;
    NextTrialSettings next;
    std::map<QString, std::unique_ptr<SoundPlayer>> soundsList;  // "right", "wrong", "auditory"; null: none
};

}  // namespace tp
