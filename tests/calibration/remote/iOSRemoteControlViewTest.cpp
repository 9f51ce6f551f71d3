// The layout view as a user sees and handles it: drawn into a 200 x 100 image, and pressed,
// dragged and right-clicked at widget points (origin top left) that reach the layout with its
// origin at the bottom left.
#include "calibration/remote/iOSRemoteControlView_p.h"
#include "calibration/remote/iOSRemoteControl_p.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

namespace tp {
namespace {

// The sides differ so that mixing up width and height shows. A button of size 0.4 has a diameter
// of 0.4 x 100 = 40 pixels, measured by the height.
constexpr int kWidth = 200;
constexpr int kHeight = 100;

// Builds a button as the layout stores it: x and y are fractions of the view, with y counted from
// the bottom, and colours are text. The defaults give a red shape without a symbol.
Dictionary button(const char* type, double x, double y, double size, const char* symbol = "Empty",
                  const char* shapeColour = "1.000000;0.000000;0.000000;1.000000")
{
    return Dictionary{{"x", x},
                      {"y", y},
                      {"size", size},
                      {"type", type},
                      {"code", "button_#1"},
                      {"shapecolor", shapeColour},
                      {"symbolcolor", "0.000000;0.000000;0.000000;1.000000"},
                      {"symbol", symbol}};
}

int grey(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }

// Connects an array of buttons, the layout and its view. Tests change the array or send mouse
// events, then check the records or the rendered pixels.
class LayoutView : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(kWidth, kHeight);
        // The layout shares this array rather than taking a copy. Buttons that a test appends
        // later are therefore drawn, and those added or removed by the view show up in the test's
        // array.
        layout.setButtons(buttons);
    }

    // grab() paints the widget even though it is never shown. Converting to RGB32 makes the pixels
    // opaque, so they compare directly with qRgb values.
    QImage render() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // "button" is the one that caused the event and "held" those down afterwards: a move has no
    // causing button, and a release no longer holds its own.
    void send(QEvent::Type type, const QPointF& point, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, point, view.mapToGlobal(point), button, held, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }

    Array buttons;
    iOSRemoteControl layout;
    iOSRemoteControlView view{layout};
};

TEST_F(LayoutView, ADiskIsFilledWithItsColourOnWhite)
{
    buttons.append(button("Disk", 0.5, 0.5, 0.4));
    const QImage image = render();
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    EXPECT_EQ(image.pixel(100, 50), qRgb(255, 0, 0));
    // This point and the next lie 25 pixels from the centre, beyond the radius of 20, one sideways
    // and one upwards.
    EXPECT_EQ(image.pixel(125, 50), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(100, 25), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
}

TEST_F(LayoutView, ADefaultButtonIsWhiteWithADashedBlackCircle)
{
    buttons.append(button("Default", 0.5, 0.5, 0.4));
    const QImage image = render();
    EXPECT_EQ(image.pixel(100, 50), qRgb(255, 255, 255));
    // Around the circle (radius 20, the outline inside it) both dashes and gaps show.
    int dark = 0;
    int light = 0;
    for (int degree = 0; degree < 360; degree += 3) {
        const double angle = degree * M_PI / 180.0;
        // Radius 19.5 runs along the middle of a one-pixel outline drawn inside radius 20.
        // Subtracting 0.5 turns a continuous coordinate into the index of the pixel whose centre
        // is nearest.
        const int g = grey(image, int(std::lround(100 + 19.5 * std::cos(angle) - 0.5)),
                           int(std::lround(50 + 19.5 * std::sin(angle) - 0.5)));
        // Greys from 100 to 230 are blends at the edges of the dashes and count as neither.
        dark += g < 100 ? 1 : 0;
        light += g > 230 ? 1 : 0;
    }
    EXPECT_GT(dark, 10);
    EXPECT_GT(light, 10);
}

TEST_F(LayoutView, ASymbolIsDrawnInItsColourAtTheCentre)
{
    const auto darkNearCentre = [](const QImage& image) {
        int dark = 0;
        // The box reaches 8 pixels each way, about 11.3 at its corners, so it stays clear of the
        // dashed circle and counts the symbol's pixels alone.
        for (int y = 42; y <= 58; ++y)
            for (int x = 92; x <= 108; ++x)
                dark += grey(image, x, y) < 128 ? 1 : 0;
        return dark;
    };
    buttons.append(button("Default", 0.5, 0.5, 0.4));
    EXPECT_EQ(darkNearCentre(render()), 0);
    buttons.at(0).toDictionary().setValue("symbol", "A");
    view.update();
    EXPECT_GT(darkNearCentre(render()), 5);
}

// The button of radius 20 pixels at the widget's centre: a press is a hit strictly inside the
// radius, and a drag moves the button's centre to the pointer as fractions of the view.
TEST_F(LayoutView, APressHitsInsideTheRadiusAndADragStoresTheFractions)
{
    buttons.append(button("Default", 0.5, 0.5, 0.4));
    // Exactly 20 pixels from the centre, on the radius itself, which is not a hit. The release
    // that follows must then leave the button where it is.
    send(QEvent::MouseButtonPress, QPointF(120, 50), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(layout.selectedButton(), iOSRemoteControl::kNoButton);
    send(QEvent::MouseButtonRelease, QPointF(120, 50), Qt::LeftButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(buttons.at(0).toDictionary().doubleValue("x"), 0.5);

    // 19 pixels below the centre, just inside the radius.
    send(QEvent::MouseButtonPress, QPointF(100, 69), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(layout.selectedButton(), 0);
    // x becomes 130 / 200 = 0.65, and y becomes (100 - 40) / 100 = 0.6 because the layout counts
    // from the bottom.
    send(QEvent::MouseMove, QPointF(130, 40), Qt::NoButton, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(buttons.at(0).toDictionary().doubleValue("x"), 0.65);
    EXPECT_DOUBLE_EQ(buttons.at(0).toDictionary().doubleValue("y"), 0.6);
    // The release point counts as the last step of the drag: 150 / 200 and (100 - 25) / 100 are
    // both 0.75. It also ends the selection.
    send(QEvent::MouseButtonRelease, QPointF(150, 25), Qt::LeftButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(buttons.at(0).toDictionary().doubleValue("x"), 0.75);
    EXPECT_DOUBLE_EQ(buttons.at(0).toDictionary().doubleValue("y"), 0.75);
    EXPECT_EQ(layout.selectedButton(), iOSRemoteControl::kNoButton);
    // The drawing follows: the button's centre is now at (150, 25).
    buttons.at(0).toDictionary().setValue("type", "Disk");
    view.update();
    EXPECT_EQ(render().pixel(150, 25), qRgb(255, 0, 0));
}

TEST_F(LayoutView, TheContextMenuActsAtTheRightClick)
{
    send(QEvent::MouseButtonPress, QPointF(40, 30), Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(view.removeButtonAction()->isEnabled());  // no button under the click
    view.addButtonAction()->trigger();
    ASSERT_EQ(buttons.count(), 1);
    const Dictionary added = buttons.at(0).toDictionary();
    // The button is added at the point of the press: 40 / 200 = 0.2 and (100 - 30) / 100 = 0.7.
    EXPECT_DOUBLE_EQ(added.doubleValue("x"), 0.2);
    EXPECT_DOUBLE_EQ(added.doubleValue("y"), 0.7);
    EXPECT_EQ(added.stringValue("code"), "button_#1");
    EXPECT_EQ(added.stringValue("type"), "Default");

    // About two pixels off the centre of the added button, so the press falls on it and the
    // actions that need a button are enabled.
    send(QEvent::MouseButtonPress, QPointF(42, 31), Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(view.duplicateButtonAction()->isEnabled());
    view.duplicateButtonAction()->trigger();
    ASSERT_EQ(buttons.count(), 2);
    EXPECT_EQ(buttons.at(1).toDictionary().stringValue("code"), "button_#2");
    // No new press comes between the two actions, so the removal still refers to the button that
    // was clicked. The original goes and its copy, button_#2, stays.
    view.removeButtonAction()->trigger();
    EXPECT_EQ(buttons.count(), 1);
    EXPECT_EQ(buttons.at(0).toDictionary().stringValue("code"), "button_#2");
}

}  // namespace
}  // namespace tp
