#pragma once
// The error codes that events report (one at a time; 0 is no error) and the one table that turns a
// code, the event's name and an optional piece of information into a run-log message.
//
// Families by the hundreds digit: 0x1xx colour conversion (the statuses of the colour conversions),
// 0x2xx stimulus generation, 0x4xx parameters and expressions, 0x8xx input devices, 0x9xx running,
// 0xAxx methods.

#include <QString>

namespace tp {

class Value;

enum EventErrorCode : long {
    NoEventError = 0,

    StimulusFloatMissing = 0x201,
    StimulusTextureMemory = 0x202,
    StimulusUndefinedError = 0x204,
    StimulusOutOfMemory = 0x205,
    StimulusTextureMemoryExceeded = 0x206,
    StimulusShaderAndSizeFailed = 0x207,

    ParameterInvalidTarget = 0x401,  // has no message of its own
    ParameterEvaluationError = 0x402,
    ParameterNameNotSet = 0x403,
    ParameterDecisionVariablesMissing = 0x404,
    ParameterSelectionUndefined = 0x405,
    ParameterAlreadyDeclared = 0x406,

    InputDeviceMissing = 0x801,
    InputUnknownEvent = 0x802,

    RunMissingInformation = 0x901,
    RunIndexOutOfRange = 0x902,
    RunUndefinedTexture = 0x903,
    RunTriggeringFailed = 0x904,
    RunMissingAssociation = 0x905,
    RunMissingCondition = 0x906,
    RunMissedFrames = 0x907,
    RunNestedTimeline = 0x908,
    RunUnknownError = 0x9FF,

    MethodInvalidResponseCount = 0xA01,
};

// The message for a code. The information depends on the code: null, a text (0x406 parameter name,
// 0x801 device name, 0x905 associated event, 0x906 condition, 0x907 missed-frame count, 0xA01
// response count) or a dictionary ("ErrorCode" and "Expression" for 0x402, "Event" and "Device"
// for 0x802). A missing piece reads "(null)"; codes without a row get the "Unknown error" text.
QString ConversionErrorMsgWithInfo(long code, const QString& eventName, const Value& info);
QString ConversionErrorMsg(long code, const QString& eventName);

}  // namespace tp
