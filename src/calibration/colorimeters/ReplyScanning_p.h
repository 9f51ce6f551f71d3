#pragma once
// Instruments answer in text with a decimal point whatever the user's locale; their replies are
// read with scanf patterns in the C locale.

namespace tp {

// vsscanf of text with the pattern in the C locale: the number of fields assigned (or EOF).
int scanReply(const char* text, const char* pattern, ...) __attribute__((format(scanf, 2, 3)));

}  // namespace tp
