#pragma once
// Red and green text events, and what a captured frame shows of them on a grey background: 'r' red
// text alone, 'g' green text alone, '.' neither (or both).

#include "support/runs/TrialStandIns.h"

#include <QColor>
#include <QImage>

namespace tp::test {

inline constexpr const char* kRed = "1.000000;0.000000;0.000000;1.000000";
inline constexpr const char* kGreen = "0.000000;1.000000;0.000000;1.000000";

// A text event of one centred entry shown for 0.1 s; more adds properties or replaces these.
inline std::shared_ptr<SimpleTreeNode> textEvent(const QString& name, const char* shown, const char* colour,
                                                 const Dictionary& more = {})
{
    const Dictionary entry{{"textName", shown},
                           {"TextFont", "Helvetica 48"},
                           {"TextColor", colour},
                           {"PositionXR", "0"},
                           {"PositionYTheta", "0"}};
    Dictionary properties{{"MultimediaName", "Text"}, {"Duration", "0.1"}, {"TextList", Array{entry}}};
    for (const QString& key : more.keys())
        properties.setValue(key, more.value(key));
    return treeNode("Multimedia", name, properties);
}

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
