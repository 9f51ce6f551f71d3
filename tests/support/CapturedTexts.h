#pragma once
// What a captured frame shows of red and green texts on a grey background: 'r' red text alone, 'g'
// green text alone, '.' neither (or both).

#include <QColor>
#include <QImage>

namespace tp::test {

inline char textColourIn(const QImage& frame)
{
    int red = 0;
    int green = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 80 ? 1 : 0;
            green += c.green() > 200 && c.red() < 80 ? 1 : 0;
        }
    return red > 20 && green == 0 ? 'r' : green > 20 && red == 0 ? 'g' : '.';
}

}  // namespace tp::test
