#pragma once
// EDID base blocks made in the test: a digital 1.4 block with a monitor-name descriptor whose
// fields a test sets, and the checksum made right (or wrong on request).

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tp::test {

struct EdidFields {
    unsigned char maker[2] = {0x10, 0xAC};            // "DEL"
    unsigned char product[2] = {0x34, 0x12};
    unsigned char serial[4] = {0x01, 0x01, 0x01, 0x01};  // counts as 0
    unsigned char week = 12;
    unsigned char yearByte = 0x15;                    // 2011
    const char* name = "TP Lab 24";                   // null: no monitor-name descriptor
    bool goodChecksum = true;
};

inline void setChecksum(std::vector<std::uint8_t>& block, bool good = true)
{
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += block[size_t(i)];
    block[127] = std::uint8_t((256 - sum % 256) % 256 + (good ? 0 : 1));
}

inline std::vector<std::uint8_t> edidBlock(const EdidFields& f = {})
{
    std::vector<std::uint8_t> b(128, 0);
    const unsigned char header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::memcpy(b.data(), header, 8);
    b[8] = f.maker[0];
    b[9] = f.maker[1];
    b[10] = f.product[0];
    b[11] = f.product[1];
    std::memcpy(b.data() + 12, f.serial, 4);
    b[16] = f.week;
    b[17] = f.yearByte;
    b[18] = 1;
    b[19] = 4;
    b[20] = 0xA5;  // digital, 8 bits per colour, DisplayPort
    b[21] = 52;
    b[22] = 32;
    b[23] = 120;   // gamma 2.20
    b[24] = 0xEE;  // standby, suspend, active off; RGB & YCrCb 4:4:4; sRGB; preferred timing
    // Chromaticities of sRGB to 10 bits.
    const unsigned char chroma[10] = {0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54};
    std::memcpy(b.data() + 25, chroma, 10);
    b[35] = 0x21;  // 640 x 480 @ 60, 800 x 600 @ 60
    b[36] = 0x08;  // 1024 x 768 @ 60
    // A detailed timing: 1920 x 1080, 148.5 MHz, totals 2200 x 1125 (60 Hz), digital separate
    // sync, both polarities positive.
    const unsigned char timing[18] = {0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58,
                                      0x2C, 0x45, 0x00, 0x09, 0x25, 0x21, 0x00, 0x00, 0x1E};
    std::memcpy(b.data() + 54, timing, 18);
    // Range limits: 56-76 Hz, 30-83 kHz, 170 MHz, no secondary timing.
    const unsigned char limits[18] = {0, 0, 0, 0xFD, 0, 56, 76, 30, 83, 17, 0,
                                      0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    std::memcpy(b.data() + 72, limits, 18);
    if (f.name) {
        unsigned char* d = b.data() + 90;
        d[3] = 0xFC;
        std::memset(d + 5, 0x20, 13);
        const size_t length = std::strlen(f.name);
        std::memcpy(d + 5, f.name, length < 13 ? length : 13);
        if (length < 13)
            d[5 + length] = 0x0A;
    }
    setChecksum(b, f.goodChecksum);
    return b;
}

inline QByteArray edidBytes(const std::vector<std::uint8_t>& block)
{
    return QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size()));
}

}  // namespace tp::test
