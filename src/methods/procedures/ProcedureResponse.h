#pragma once
// The one code a procedure trial ends with: what the runner hands to the enclosing method, which
// scores it, and the text the trial's report entry gives it under "Response".

#include <QString>

namespace tp {

namespace ProcedureResponse {
constexpr long None = 0;  // nothing to report: the runner passes no result to the method
constexpr long Hit = 1;
constexpr long Miss = 2;
constexpr long FalseAlarm = 3;
constexpr long CorrectRejection = 4;
constexpr long NoResponse = 5;
constexpr long Increment = 6;
constexpr long Decrement = 7;
constexpr long Stop = 8;
constexpr long StepSizeChange = 9;
constexpr long Yes = 10;
constexpr long No = 11;
constexpr long Unsure = 12;
constexpr long Standard = 13;
constexpr long Test = 14;
constexpr long Aborted = 255;  // Escape during the trial
}  // namespace ProcedureResponse

// Scored as correct by the methods: a hit, or the test interval chosen.
inline bool isCorrectResponse(long code)
{
    return code == ProcedureResponse::Hit || code == ProcedureResponse::Test;
}

// The report text of a code; a null string for 0 and for every code outside the table (15 to 254
// among them), whose report entry then has no "Response".
QString procedureResponseText(long code);

}  // namespace tp
