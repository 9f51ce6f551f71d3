/*
 * Turns a procedure's result code into its report text by searching a constant table in which the
 * first matching row wins, so a new code needs a row of its own here.
 */
#include "methods/procedures/ProcedureResponse.h"

namespace tp {
namespace {

struct ResponseText {
    long code;
    const char* text;
};

constexpr ResponseText kResponseTexts[] = {
    {ProcedureResponse::Hit, "Hit"},
    {ProcedureResponse::Miss, "Miss"},
    {ProcedureResponse::FalseAlarm, "False Alarm"},
    {ProcedureResponse::CorrectRejection, "Correct Rejection"},
    {ProcedureResponse::NoResponse, "No Response"},
    {ProcedureResponse::Increment, "Increment"},
    {ProcedureResponse::Decrement, "Decrement"},
    {ProcedureResponse::Stop, "Stop"},
    {ProcedureResponse::StepSizeChange, "Step Size Change"},
    {ProcedureResponse::Yes, "Yes"},
    {ProcedureResponse::No, "No"},
    {ProcedureResponse::Unsure, "Unsure"},
    {ProcedureResponse::Standard, "Standard"},
    {ProcedureResponse::Test, "Test"},
    {ProcedureResponse::Aborted, "Aborted"},
};

}  // namespace

QString procedureResponseText(long code)
{
    for (const ResponseText& entry : kResponseTexts)
        if (entry.code == code)
            return QString::fromLatin1(entry.text);
    // This is a null string rather than an empty one, which is what logEventReport tests before it
    // writes "Response".
    return {};
}

}  // namespace tp
