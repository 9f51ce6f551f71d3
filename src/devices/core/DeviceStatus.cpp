/*
 * Turns a controller's state code into the common device status, and that status into log words or
 * an image name, by scanning small constant tables from top to bottom. The functions share no
 * mutable state, so the order of calls does not matter.
 */
#include "devices/core/DeviceStatus_p.h"

#include <array>

namespace tp {

namespace {

struct StatusRule {
    StatusMapping mapping;
    long status;
    int deviceStatus;
};

// Codes listed here map as given; every other code takes its mapping's fallback below.
constexpr std::array<StatusRule, 3> kStatusRules{{
    {StatusMapping::TriggerOutput, 0, 1},
    {StatusMapping::UsbDevice, 1, -3},
    {StatusMapping::UsbDevice, 2, -1},
}};

struct StatusFallback {
    StatusMapping mapping;
    int deviceStatus;
};

constexpr std::array<StatusFallback, 2> kStatusFallbacks{{
    {StatusMapping::TriggerOutput, -2},
    {StatusMapping::UsbDevice, 1},
}};

struct StatusMark {
    long deviceStatus;
    const char* mark;
};

constexpr std::array<StatusMark, 5> kStatusMarks{{
    {-3, "UndefinedMark"},
    {-2, "ErrorMark"},
    {-1, "UndefinedMark"},
    {1, "CheckMark"},
    {2, "TmpCheckMark"},
}};

struct StatusWords {
    long deviceStatus;
    const char* words;
};

constexpr std::array<StatusWords, 6> kStatusWords{{
    {-3, "no driver"},
    {-2, "failed"},
    {-1, "missing"},
    {0, "not tested"},
    {1, "present"},
    {2, "tested"},
}};

}  // namespace

// An exact rule wins over the mapping's fallback, so the rules must be searched first. For
// UsbDevice, status 2 matches a rule and gives -1, while status 5 matches none and gives the
// fallback 1.
int deviceStatusFor(StatusMapping mapping, long status)
{
    for (const StatusRule& rule : kStatusRules)
        if (rule.mapping == mapping && rule.status == status)
            return rule.deviceStatus;
    for (const StatusFallback& fallback : kStatusFallbacks)
        if (fallback.mapping == mapping)
            return fallback.deviceStatus;
    // Reached only by a mapping without a row in kStatusFallbacks; a new StatusMapping value
    // without one reports its unlisted codes as failed.
    return -2;
}

QString deviceStatusWords(long deviceStatus)
{
    for (const StatusWords& entry : kStatusWords)
        if (entry.deviceStatus == deviceStatus)
            return QLatin1String(entry.words);
    return QStringLiteral("status %1").arg(deviceStatus);
}

const char* deviceStatusMark(long deviceStatus)
{
    for (const StatusMark& entry : kStatusMarks)
        if (entry.deviceStatus == deviceStatus)
            return entry.mark;
    return nullptr;
}

}  // namespace tp
