#include "runner/session/SessionEnding.h"

#include "runner/session/RunCodes.h"

namespace tp {

int SessionEnding::code() const
{
    switch (way) {
    case Way::Ended:
        return warned ? runcode::warnings : runcode::succeeded;
    case Way::StoppedByUser:
        return runcode::stoppedByUser;
    case Way::StoppedByJournal:
    case Way::EndedWithoutDataFile:
    case Way::FailedOnError:
        return runcode::failed;
    case Way::Refused:
        return runcode::sessionFilesRefused;
    case Way::SetUpFailed:
        return setUpCode;
    }
    return runcode::failed;
}

const char* closingMessage(SessionEnding::Way way)
{
    using Way = SessionEnding::Way;
    switch (way) {
    case Way::Ended:
    case Way::EndedWithoutDataFile:
    case Way::FailedOnError:
        return "Experiment ended. Press the ESC key.";
    case Way::StoppedByUser:
        return "Experiment aborted. Press the ESC key.";
    // A session that stopped because its trials could no longer be kept must not read as one that
    // ran to its end; the alert in the designer's window says the rest.
    case Way::StoppedByJournal:
        return "Experiment stopped: its trials could no longer be saved. Press the ESC key.";
    case Way::Refused:
    case Way::SetUpFailed:
        return nullptr;
    }
    return nullptr;
}

}  // namespace tp
