#pragma once
// Triggers of run-time events: right after each frame's time stamp the frame loop asks every enabled
// event whether a trigger is due (its first frame, the end of a TTL pulse, or inside a dynamic
// composition the first frame of a sub-event and the end of its pulse) and sends it to the device
// controller that the trigger dictionary names. The onset sends every command of the dictionary;
// the end of a pulse sends its TTL commands alone.
//
// The trigger dictionary: "Device" (the name under which the application finds the device's
// controller; present only for a device enabled for the run), "Commands" (array of dictionaries: "Command", and for "TTL" commands "Mode", "On"
// or "Off", the state the next send sets, and "Value", the pulse length in frames after the frame
// that switched the line on), and "Time", written here: the frame's time stamp in seconds since the
// start time. Each successful send turns every TTL mode over, so the next send switches back.
//
// Answers: 0 nothing due or sent; 1 not sent (no dictionary, no controller, controller not ready,
// or a composition that names no sub-event where a trigger starts); 4 the controller failed.

#include "model/parameters/PresentationRecords.h"
#include "model/timing/Timing.h"

namespace tp {

class RunServices;

int PerformTrigger(const Dictionary* triggerinfo, unsigned int frame, MonotonicTime date);

// Gives every trigger dictionary of the events, and of the sub-events of their dynamic
// compositions, its "Time" entry (-1.0) and its event the dictionary that ends a pulse (the TTL
// commands alone) before the frames, so that a send during the frames only replaces values and
// allocates nothing.
void PrepareTriggers(GenericEvent* events, unsigned int count);

int TriggerGenericEvent(const GenericEvent& event, unsigned int frame, MonotonicTime date);

// After a presentation's frames: for each device that the events' triggers (and their sub-events')
// name and that dropped sends during them, one run warning naming the device and the number lost.
void reportLostTriggerSends(RunServices& run, const GenericEvent* events, unsigned int count);

}  // namespace tp
