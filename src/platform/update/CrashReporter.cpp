/*
 * Answers that no crash log is pending and submits nothing.
 */
#include "platform/update/CrashReporter.h"

namespace tp::CrashReporter {

bool newCrashLogExists()
{
    return false;
}

void submitCrashReport() {}

}  // namespace tp::CrashReporter
