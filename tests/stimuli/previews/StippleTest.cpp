/*
 * A 16-bit stipple pattern is followed from its text form, through the dash settings of a QPen, to
 * painted pixels. The first test covers parsing, the second the dashes and offset computed from
 * the bits, and the third what QPainter draws with them. Bit 0 is the start of the line
 * throughout.
 */
#include "stimuli/previews/Stipple_p.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>

using namespace tp;

TEST(StippleTest, PatternTextsReadTheirLastCharacterAsBitZero)
{
    struct Case {
        const char* text;
        quint16 pattern;
    };
    // A character other than 1 counts as a blank but keeps its place, so "1x1" is 101 in binary,
    // 5. Only the last 16 characters count: the leading 1 of the 17-character text is dropped.
    const Case cases[] = {
        {"0101010101010101", 0x5555}, {"1", 0x0001},           {"0000000011111111", 0x00FF},
        {"", 0x0000},                 {"1x1", 0x0005},         {"10000000000000000", 0x0000},
        {"11111111111111111", 0xFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertStippledPattern(QString::fromLatin1(c.text)), c.pattern) << c.text;
}

TEST(StippleTest, DashesRepeatThePatternInPenWidths)
{
    struct Case {
        quint16 pattern;
        qreal scale;
        qreal width;
        QList<qreal> dashes;  // in units of length
        qreal phase;
    };
    // A dash list has to begin with a drawn run, so a pattern starting blank is entered at an
    // offset. 0x0500 has bits 8 and 10 set; its last blank run joins bits 11 to 15 with bits 0 to
    // 7, 13 in all. Offset 8 skips 3 + 5 units, leaving the 8 leading blanks.
    const Case cases[] = {
        {0x000F, 1, 1, {4, 12}, 0},
        {0xFFF0, 1, 1, {12, 4}, 12},           // starts with the blank bits
        {0x00F0, 2, 1, {8, 24}, 24},           // the last blank run takes the leading one
        {0x8001, 1, 1, {2, 14}, 1},            // drawn at both ends: one run across the repeat
        {0x000F, 3, 2, {12, 36}, 0},
        {0x0005, 1, 1, {1, 1, 1, 13}, 0},
        {0x0500, 1, 0, {1, 1, 1, 13}, 8},      // a pen of width 0 is one pixel wide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        QPen pen(Qt::black, c.width);
        SetStippledPath(pen, c.pattern, c.scale);
        EXPECT_EQ(pen.style(), Qt::CustomDashLine);
        // QPen measures dashes and offset in pen widths, so both are multiplied back to lengths
        // before comparing.
        const qreal unit = c.width > 0 ? c.width : 1;
        QList<qreal> dashes = pen.dashPattern();
        for (qreal& d : dashes)
            d *= unit;
        EXPECT_EQ(dashes, c.dashes);
        EXPECT_DOUBLE_EQ(pen.dashOffset() * unit, c.phase);
    }
    // All bits set or none set has no dash list: the first becomes a solid line, even on a dashed
    // pen, and the second no line.
    QPen solid(Qt::black, 1, Qt::DashLine);
    SetStippledPath(solid, 0xFFFF, 2);
    EXPECT_EQ(solid.style(), Qt::SolidLine);
    QPen none(Qt::black, 1);
    SetStippledPath(none, 0x0000, 2);
    EXPECT_EQ(none.style(), Qt::NoPen);
}

TEST(StippleTest, DrawnLinesFollowTheBitsFromBitZero)
{
    struct Case {
        quint16 pattern;
        bool (*drawn)(int bit);
    };
    const Case cases[] = {
        {0x000F, [](int bit) { return bit < 4; }},
        {0xFFF0, [](int bit) { return bit >= 4; }},
        {0x8001, [](int bit) { return bit == 0 || bit == 15; }},
        {0x0F0F, [](int bit) { return bit % 8 < 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // At scale 2 the pattern takes 32 pixels, so 96 pixels show three repeats and the joins
        // between them.
        QImage line(96, 5, QImage::Format_RGBA8888);
        line.fill(Qt::white);
        // Flat caps keep each dash at its own length; other caps would spill into the blank bits.
        QPen pen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap);
        SetStippledPath(pen, c.pattern, 2);
        QPainter painter(&line);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, 2.5), QPointF(96, 2.5));
        painter.end();
        // Pixel i lies in bit (i / 2) mod 16; look at the middle of each bit.
        for (int i = 1; i < 96; i += 2)
            EXPECT_EQ(line.pixelColor(i, 2) == Qt::black, c.drawn((i / 2) % 16)) << "pixel " << i;
    }
}
