#include "presentation/display/Edid.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

QByteArray sampleBlock()
{
    QByteArray block(128, '\0');
    const unsigned char header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    for (int i = 0; i < 8; ++i)
        block[i] = char(header[i]);
    // "DEL": D=4, E=5, L=12 packed in three 5-bit letters.
    const unsigned vendor = (4u << 10) | (5u << 5) | 12u;
    block[8] = char(vendor >> 8);
    block[9] = char(vendor & 0xFF);
    block[10] = char(0x34);
    block[11] = char(0x12);
    block[12] = char(7);
    block[16] = char(20);
    block[17] = char(30);
    block[18] = char(1);
    block[19] = char(4);
    block[21] = char(52);
    block[22] = char(32);
    const char name[] = "LAB MONITOR\n ";
    block[54 + 3] = char(0xFC);
    for (int i = 0; i < 13; ++i)
        block[54 + 5 + i] = name[i];
    return block;
}

TEST(Edid, DescribesTheBaseBlock)
{
    const QString text = describeEDID(sampleBlock());
    EXPECT_TRUE(text.contains("Manufacturer: DEL"));
    EXPECT_TRUE(text.contains("Product Code: 1234"));
    EXPECT_TRUE(text.contains("Serial Number: 7"));
    EXPECT_TRUE(text.contains("Manufactured: week 20 of 2020"));
    EXPECT_TRUE(text.contains("EDID Version: 1.4"));
    EXPECT_TRUE(text.contains("Screen Size: 52 x 32 cm"));
    EXPECT_TRUE(text.contains("Monitor Name: LAB MONITOR"));
}

TEST(Edid, RejectsWhatIsNotABlock)
{
    EXPECT_TRUE(describeEDID(QByteArray()).isNull());
    EXPECT_TRUE(describeEDID(QByteArray(127, '\0')).isNull());
    QByteArray corrupt = sampleBlock();
    corrupt[1] = 0;
    EXPECT_TRUE(describeEDID(corrupt).isNull());
}

}  // namespace
}  // namespace tp
