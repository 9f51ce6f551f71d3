#pragma once
// A user's fit program ("$0;" standing for x and "$k;" for parameter k) read once and evaluated at
// many points and parameter values. Writing every value into the text and reading the whole text
// again for each point is where a custom fit would spend its time; a program reads the text once
// and takes the values directly, with the values the text would have given, bit for bit.

#include "model/expression/ScalarProgram.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tp {

class CustomFitProgram {
public:
    // A program of npar parameters. Only programs whose placeholders all follow "=" (as the
    // reduction of a custom function writes them) are read; others keep isCompiled() false and
    // their callers write the values into the text.
    CustomFitProgram(std::string_view program, int npar);

    bool isCompiled() const { return compiled.has_value(); }

    // The single-precision number the language reads where value is written into the text, or
    // none when that text is not a number (infinite or not a number in single precision).
    static std::optional<float> asWritten(double value);

    // Takes the parameters of the next evaluations; false when one of them cannot be taken
    // directly (see asWritten), so the text must be used.
    bool setParameters(const double* par);
    // The program's value at a point whose x is given as asWritten made it; false when the
    // program fails there (the caller evaluates the text to report the error).
    bool evaluate(float x, double& value);

private:
    std::optional<ScalarProgram> compiled;
    std::vector<float> inputs;  // x, then the parameters
};

}  // namespace tp
