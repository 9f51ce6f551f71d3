#pragma once
// The number an experimenter types at a calibration prompt when no instrument is attached: the
// text starts as one blank, digits and the period are appended, Delete takes the last character
// back but never the leading blank, and the value is the text read as a decimal number. The text
// lives in a fixed buffer of 255 bytes; once it holds 254 characters further keys are ignored.

namespace tp {

class TypedReading {
public:
    static constexpr int kCapacity = 255;

    TypedReading() { clear(); }
    void clear();
    // Appends a digit or '.'; false (nothing appended) when the text is full.
    bool append(char c);
    void deleteLast();
    // The text, leading blank included.
    const char* text() const { return buffer; }
    // The text read as a decimal number: the leading blank skipped, reading stops at the first
    // character that cannot continue a number; nothing typed gives 0.
    float value() const;

private:
    char buffer[kCapacity];
    int length = 0;
};

}  // namespace tp
