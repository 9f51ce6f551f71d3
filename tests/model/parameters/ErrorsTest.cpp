/*
 * Tests how numeric error codes become messages for the user. ConversionErrorMsgWithInfo takes a
 * code, the event's name and an info value whose form depends on the code: nothing, a text, a
 * number or a dictionary; ConversionErrorMsg does the same without info. The overflow message also
 * depends on state outside its arguments, the maximum contrast that CCS_LMStoRGB leaves behind and
 * resetMaximumContrast clears, so the order of calls matters in the last test.
 */
#include "model/colour/ColourSpaces.h"
#include "model/parameters/Errors.h"
#include "model/values/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tp;

TEST(Errors, EveryCodeHasItsMessage)
{
    // Code 0x802 needs two pieces of information, the event and the device, and so takes a
    // dictionary where other codes take a single value.
    const Dictionary deviceInfo{{"Event", "Key 9"}, {"Device", "Keyboard"}};
    // Info may be a text or a number, as the two filled 0x907 rows show with "3" and 12. When it
    // is missing, 0x905 switches to a different sentence, while 0x406 and 0x907 print (null) in
    // its place. A dictionary lacking one key gives (null) for that key alone, as in the second
    // 0x802 row. Codes without a row print their value in lower-case hexadecimal.
    const struct {
        long code;
        Value info;
        const char* message;
    } cases[] = {
        {0x101, {}, "Undefined error in RGB/HSB conversion while processing event 'E'"},
        {0x103, {}, "Undefined color conversion matrix occurs while processing event 'E'"},
        {0x201, {}, "Error in stimulus generation while processing event 'E': float representation missing"},
        {0x202, {},
         "Error in stimulus generation while processing event 'E': could not create texture due to memory "
         "limitation (eg. failed to keep texture in VRAM)"},
        {0x204, {}, "Undefined error in stimulus generation while processing event 'E';"},
        {0x205, {},
         "Error in stimulus generation while processing event 'E': not enough memory to generate and store stimulus"},
        {0x207, {},
         "Error in stimulus generation while processing event 'E': shader compilation failed and software "
         "rendering also failed because size set to 0!"},
        {0x206, {}, "Error in stimulus generation while processing event 'E': not enough texture memory to store "
                    "the stimulus"},
        {0x403, {}, "Error in event 'E': parameter name not set"},
        {0x404, {}, "Error in event 'E': variables list not defined for decision"},
        {0x405, {}, "Error in event 'E': system-defined variable [SELECTION] is undefined or may have been reset!"},
        {0x406, "contrast", "Warning in event 'E': parameter name 'contrast' already declared in a different event"},
        {0x801, "Joystick", "Error in event 'E': No 'Joystick' input device has been set up in this experiment!"},
        {0x802, deviceInfo, "Error in event 'E': unknown input event 'Key 9' for device named 'Keyboard'"},
        {0x901, {}, "Missing information while running event 'E'"},
        {0x902, {}, "Index out of range while running event 'E'"},
        {0x903, {}, "Undefined texture while running event 'E'"},
        {0x904, {}, "Triggering failed while running event 'E'"},
        {0x905, "Target", "Cannot find an associated event for 'Target' while running event 'E'"},
        {0x905, {}, "Warning: Missing association while running event 'E'"},
        {0x906, "[x] > 2", "Cannot find an event for the condition '[x] > 2' while running event 'E'"},
        {0x907, "3", "3 missed frames occurred while running event 'E'"},
        {0x907, 12, "12 missed frames occurred while running event 'E'"},
        {0x908, {}, "Cannot run the timeline event embedded in timeline event 'E'"},
        {0x9FF, {}, "Unknown error while running event 'E'"},
        {0xA01, "7", "Error in Method event 'E': number of provided responses (7) is not valid"},
        // Codes without a row of their own.
        {0x401, {}, "Unknown error (0xs401) for event 'E'!"},
        {0xABC, "ignored", "Unknown error (0xsabc) for event 'E'!"},
        {0, {}, "Unknown error (0xs0) for event 'E'!"},
        // Missing information reads as a missing object does.
        {0x406, {}, "Warning in event 'E': parameter name '(null)' already declared in a different event"},
        {0x802, Dictionary{{"Device", "Keyboard"}}, "Error in event 'E': unknown input event '(null)' for device named 'Keyboard'"},
        {0x907, {}, "(null) missed frames occurred while running event 'E'"},
    };
    // Messages are compared whole, punctuation included, and a failure prints the code in
    // hexadecimal to match the table.
    for (const auto& c : cases)
        EXPECT_EQ(ConversionErrorMsgWithInfo(c.code, "E", c.info), QString::fromUtf8(c.message))
            << std::hex << c.code;
    EXPECT_EQ(ConversionErrorMsg(0x903, "Grating"), "Undefined texture while running event 'Grating'");
}

TEST(Errors, EvaluationErrorNamesTheExpressionFailure)
{
    // The position in this array is the ErrorCode under test, so the order must not change. Code
    // 7, for instance, is the wrong number of arguments. Codes 14 and 15 read as the unknown
    // error, just as 0 does.
    const char* texts[] = {
        "Unknown error",
        "Syntax error",
        "Unbalanced parenthesis",
        "Division by zero",
        "Unknown variable",
        "Maximum variables exceeded",
        "Unrecognised function",
        "Wrong number of arguments to function",
        "Missing an argument",
        "Empty expression",
        "Allocation error",
        "Missing vectorial implementation",
        "Illegal operation",
        "Wrong type for some arguments",
        "Unknown error",
        "Unknown error",
    };
    for (int code = 0; code < int(std::size(texts)); ++code) {
        const Dictionary info{{"ErrorCode", code}, {"Expression", "sin(1,2)"}};
        // Code 0x402 builds its message from two dictionary entries: the number selects the text,
        // and the expression is quoted as it was given. The line break and tab before the text
        // belong to the message.
        EXPECT_EQ(ConversionErrorMsgWithInfo(0x402, "E", info),
                  QStringLiteral("Evaluation error occurred while processing event 'E':\n\t%1 in expression 'sin(1,2)'")
                      .arg(QString::fromUtf8(texts[code])))
            << code;
    }
    // An ErrorCode given as text counts like the number: "7" selects the same message as 7.
    EXPECT_EQ(ConversionErrorMsgWithInfo(0x402, "E", Dictionary{{"ErrorCode", "7"}, {"Expression", "x"}}),
              "Evaluation error occurred while processing event 'E':\n\t"
              "Wrong number of arguments to function in expression 'x'");
    // A negative code must not be used as an index into the texts; it reads as the unknown error.
    EXPECT_EQ(ConversionErrorMsgWithInfo(0x402, "E", Dictionary{{"ErrorCode", -3}, {"Expression", "x"}}),
              "Evaluation error occurred while processing event 'E':\n\tUnknown error in expression 'x'");
    // Without info there is neither code nor expression, which gives the unknown error and (null).
    EXPECT_EQ(ConversionErrorMsg(0x402, "E"),
              "Evaluation error occurred while processing event 'E':\n\tUnknown error in expression '(null)'");
}

TEST(Errors, OverflowReportsTheLargestContrastOfTheLastConversion)
{
    // The maximum is shared by the whole process, so it is cleared first; otherwise a conversion
    // made by an earlier test could show up here. After the reset the message reports 0.0 %.
    resetMaximumContrast();
    EXPECT_EQ(ConversionErrorMsg(0x102, "Grating"),
              "Contrast or Luminance Overflow occurred while processing event 'Grating': 0.0 % maximum allowed!");

    // A direction whose largest gun contrast is 1/0.8734 of its length leaves 0.8734 behind.
    const double k = 1.0 / (0.8734 * std::sqrt(3.0));
    // The matrix is the identity except for k, about 0.661, so the direction (1, 0, 0) maps to (k,
    // 0, 0) and the first gun is the largest. Then 1 / (k * sqrt(3)) is 0.8734, which the message
    // prints as 87.3 %.
    const double matrix[9] = {k, 0, 0, 0, 1, 0, 0, 0, 1};
    const double direction[3] = {1, 0, 0};
    double rgb[3];
    // The conversion returns the overflow code itself, and the message for that code then reads
    // the maximum this call has stored. The message must therefore be requested before the next
    // conversion or reset.
    EXPECT_EQ(CCS_LMStoRGB(matrix, direction, rgb, 2.0, false), 0x102);
    EXPECT_EQ(ConversionErrorMsg(0x102, "Grating"),
              "Contrast or Luminance Overflow occurred while processing event 'Grating': 87.3 % maximum allowed!");
    // Clears the shared maximum again, so that tests running later in the same process do not
    // inherit 0.8734.
    resetMaximumContrast();
}
