#pragma once
// The codes the run call answers (Experiment::processExperiment), each once. The designer, the
// previews and the calibration runs read these values, and the set-up steps answer their own code
// when they fail; none of them may change.

namespace tp::runcode {

// A run that went its way: nothing logged, warnings logged, stopped by the user (never a preview),
// and events that could not be built or an error logged.
inline constexpr int succeeded = 0;
inline constexpr int warnings = 0xFF01;
inline constexpr int stoppedByUser = 0xFF00;
inline constexpr int failed = 0xFFFF;

// A set-up step that failed: nothing was built and no session file written; the step has logged why.
inline constexpr int displaySettingsInvalid = 1;     // no display settings, or a field of view out of range
inline constexpr int controlSettingsIncomplete = 4;  // fixation colours or marks
inline constexpr int deviceNotOpened = 5;            // a device, the Escape keyboard or the next-trial device
inline constexpr int displayModeInvalid = 6;         // the window cannot be opened in the display mode
inline constexpr int frameRateNotMeasured = 7;       // the video timing check
inline constexpr int gammaNotSuited = 9;             // the calibration's gamma for the chromatic mode
// The session's journal cannot be opened or written in its folder: refused before its first trial,
// before anything is shown.
inline constexpr int sessionFilesRefused = 10;

}  // namespace tp::runcode
