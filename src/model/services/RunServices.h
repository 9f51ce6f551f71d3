#pragma once
// What the model, the presentation engine and the run's events need of the running session: its
// variables and the parser of property strings against them, its logs and events report, its mode,
// the abort flag, the display and stimulus window it shows on, its background colour, its feedback
// sounds and the trigger data its devices send. The runner's Experiment implements it; the lower
// layers reach the run only through this interface.
//
// A run without a display answers the defaults of the display, window and sound members: display 0
// of 0 x 0 pixels, plain rendering, no window and so a frame duration of 0, a black background, no
// sound, nothing reported, no trigger data, never aborted.

#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tp {

class EventContext;
class GLWindow;
class PresentationRun;
class TrialContext;

class RunServices {
public:
    virtual ~RunServices() = default;

    // ---- Variables ----
    // The format of a property text parsed against the run's variables (frozen to the defaults
    // written in the text in a preview); nothing after logging "Format '...' is not valid!".
    virtual std::optional<Dictionary> getVariableFormat(const Value& text) = 0;

    // The record of a variable by its bracketed key: a format dictionary, a number or a text; null
    // for an unknown key.
    virtual Value getTag(const QString& key) const = 0;
    // The current value of a variable without drawing a new one.
    virtual float getCopyVariable(const QString& name) = 0;
    // The value of a variable, drawing a new one when its format says so.
    virtual float getFloatVariable(const QString& name) = 0;
    // The text of a variable, or a null string when it holds no text.
    virtual QString getStringVariable(const QString& key) const = 0;
    virtual void setVariableWithFloatValue(const QString& name, float value) = 0;
    virtual void setVariableWithStringValue(const QString& name, const QString& text) = 0;

    // ---- Run log, events report and mode ----
    // True once a run error has been logged.
    virtual bool IsError() const = 0;
    // A run error: logged, counted and stopping the trial loop (a repeat of the last is dropped).
    virtual void LogError(const QString& text) = 0;
    virtual void LogWarning(const QString& text) = 0;
    // A warning about one presentation (its missed frames): written even when it repeats the last
    // warning word for word, since it is about another presentation.
    virtual void LogPresentationWarning(const QString& text) { LogWarning(text); }
    // Writes one entry of an event's report to the live events report, or to the application log
    // when the report is written at the end of the run. Writing does not keep the entry.
    virtual void LogReport(const Dictionary& entry) { (void)entry; }
    virtual bool isPreviewMode() const = 0;
    // The abort flag: set by Escape during a presentation and by procedures; it stops the trial loop.
    virtual bool hasAborted() const { return false; }

    // ---- Display and stimulus window ----
    virtual int getDisplayIndex() const { return 0; }
    // The display's size in pixels.
    virtual int getDisplayWidth() const { return 0; }
    virtual int getDisplayHeight() const { return 0; }
    // 0 for plain rendering; other codes draw a stereo pair.
    virtual long getRenderingMode() const { return 0; }
    // The experiment's background colour, red, green, blue and alpha from 0 to 1, into rgba[0..3].
    virtual void getBackColor(float* rgba) const
    {
        rgba[0] = rgba[1] = rgba[2] = 0.0f;
        rgba[3] = 1.0f;
    }
    // The stimulus window, for the events that draw or read devices through it; null without one.
    virtual GLWindow* getGLWindow() const { return nullptr; }
    // The window's frame duration in seconds; 0 without a window.
    virtual double getFrameDuration() const { return 0.0; }

    // ---- Sounds ----
    // Starts the feedback sound stored under "right", "wrong" or "auditory"; nothing for another key.
    virtual void playSound(const QString& key) { (void)key; }

    // ---- Trigger and data output ----
    // The trigger information an event sends for one presentation: the data texts of its trigger
    // settings evaluated by the controller of their "Device", with "Device" copied; nothing without
    // settings, or with a run-log warning when the device is not ready.
    virtual std::optional<Dictionary> getEvaluatedTriggerInfo(const std::optional<Dictionary>& settings,
                                                              TrialContext* trial, float duration, EventContext* event)
    {
        (void)settings, (void)trial, (void)duration, (void)event;
        return std::nullopt;
    }
    // The value a trigger sends for one data text of an event's trigger settings: the stored object
    // of a reserved variable (a number or a text), a number written as text, or the text itself.
    // The device controllers call it while evaluating their trigger settings.
    virtual Value evaluateVariableFormat(const QString& text, TrialContext* trial, float duration,
                                         EventContext* event)
    {
        (void)trial, (void)duration, (void)event;
        return Value(text);
    }
    // The names of the devices enabled for this experiment.
    virtual QStringList getIODevicesList() const { return {}; }
    // What the frame loops need of the run beyond this interface; null for a run that offers none.
    virtual PresentationRun* presentationRun() { return nullptr; }
};

}  // namespace tp
