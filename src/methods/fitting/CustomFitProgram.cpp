#include "methods/fitting/CustomFitProgram_p.h"

#include <charconv>
#include <cmath>

namespace tp {

namespace {

// Names that stand for the values in a program; a program whose text already holds this prefix
// anywhere keeps being evaluated as text.
constexpr std::string_view kValuePrefix = "_fitvalue";

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }

// The placeholder at text[at] ("$k;" with k from 0 to npar): its length, or 0.
size_t placeholderLength(std::string_view text, size_t at, int npar, int& k)
{
    size_t end = at + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end == at + 1 || end >= text.size() || text[end] != ';' || end - at > 8)
        return 0;
    k = std::stoi(std::string(text.substr(at + 1, end - at - 1)));
    return k <= npar ? end - at + 1 : 0;
}

// The text with each placeholder replaced by the name of its value, or none when a placeholder
// stands where a written number and a name could read differently: only right after "=" (blanks
// between) does a number, signed or not, read as one value exactly as a name does.
std::optional<std::string> withValueNames(std::string_view program, int npar)
{
    std::string lower(program);
    for (char& ch : lower)
        ch = (ch >= 'A' && ch <= 'Z') ? char(ch - 'A' + 'a') : ch;
    if (lower.find(kValuePrefix) != std::string::npos)
        return std::nullopt;
    std::string out;
    for (size_t i = 0; i < program.size(); ++i) {
        if (program[i] != '$') {
            out += program[i];
            continue;
        }
        int k = 0;
        const size_t length = placeholderLength(program, i, npar, k);
        size_t before = out.size();
        while (before > 0 && isBlank(out[before - 1]))
            --before;
        if (length == 0 || before == 0 || out[before - 1] != '=')
            return std::nullopt;
        out += kValuePrefix;
        out += std::to_string(k);
        out += ';';
        i += length - 1;
    }
    return out;
}

}  // namespace

CustomFitProgram::CustomFitProgram(std::string_view program, int npar)
{
    const std::optional<std::string> named = withValueNames(program, npar);
    if (!named)
        return;
    std::vector<std::string> names;
    for (int k = 0; k <= npar; ++k)
        names.push_back(std::string(kValuePrefix) + std::to_string(k));
    compiled.emplace(*named, names);
    inputs.assign(size_t(npar) + 1, 0.0f);
}

std::optional<float> CustomFitProgram::asWritten(double value)
{
    // The text is the magnitude's digits after a separate minus sign, which the language applies
    // to the number it reads.
    const float single = float(value);
    if (!std::isfinite(single))
        return std::nullopt;
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::abs(single), std::chars_format::fixed);
    double read = 0.0;
    std::from_chars(buffer, written.ptr, read);
    return std::signbit(single) ? -float(read) : float(read);
}

bool CustomFitProgram::setParameters(const double* par)
{
    for (size_t k = 1; k < inputs.size(); ++k) {
        const std::optional<float> value = asWritten(par[k - 1]);
        if (!value)
            return false;
        inputs[k] = *value;
    }
    return true;
}

bool CustomFitProgram::evaluate(float x, double& value)
{
    inputs[0] = x;
    float result = 0.0f;
    if (!compiled || compiled->run(inputs.data(), &result) != 0)
        return false;
    value = double(result);
    return true;
}

}  // namespace tp
