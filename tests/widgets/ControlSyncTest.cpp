/*
 * Runs the functions that keep a text field and its slider or dial in step, and checks both sides
 * after each call. The field's text is the source: a single number is normalised or limited,
 * written back and shown on the slider, while other text disables the slider and stays as typed.
 * Dials show bearings, so angles go through a conversion that is also tested alone in both
 * directions. The last test covers the attributes given to link labels and pop-up menus.
 */
#include "widgets/controls/ControlSync.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QComboBox>
#include <QDial>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>

using namespace tp;

TEST(ControlSyncTest, CircularSliderShowsTheAngleAndTheFieldReadsItWithinAHalfTurn)
{
    struct Case {
        const char* text;
        const char* field;
        int slider;
    };
    // The field is brought into the half turn above -180 and up to 180, then the dial shows 90
    // minus it: 270 becomes -90, and 90 + 90 = 180. For 450.5 the field keeps 90.5, and the dial's
    // -0.5 lands on -1.
    const Case cases[] = {{"270", "-90", 180}, {"30", "30", 60}, {"-30", "-30", 120}, {"720", "0", 90},
                          {"180", "180", -90}, {"-180", "180", -90}, {"450.5", "90.5", -1}, {"450", "90", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QDial dial;
        setBearingRange(&dial);
        // Starts disabled, so that the last check proves the sync enabled it again.
        dial.setEnabled(false);
        QLineEdit field(QString::fromLatin1(c.text));
        syncOrientationSlider(&dial, &field);
        EXPECT_EQ(field.text(), QString::fromLatin1(c.field));
        EXPECT_EQ(dial.value(), c.slider);
        EXPECT_TRUE(dial.isEnabled());
    }
}

TEST(ControlSyncTest, SlidersAreDisabledForAnythingButOneNumber)
{
    // A placeholder, two numbers, an expression and an empty field: none is one plain number, and
    // none may be rewritten.
    for (const char* text : {"[ANGLE]", "10 20", "sin(TIME)*90", ""}) {
        SCOPED_TRACE(text);
        QDial dial;
        QSlider slider;
        QLineEdit field(QString::fromLatin1(text));
        syncOrientationSlider(&dial, &field);
        syncLinearSlider(&slider, &field, 0, 10);
        EXPECT_FALSE(dial.isEnabled());
        EXPECT_FALSE(slider.isEnabled());
        EXPECT_EQ(field.text(), QString::fromLatin1(text));
    }
}

TEST(ControlSyncTest, LinearSlidersFollowTheLimitedNumber)
{
    const std::tuple<const char*, const char*, int> cases[] = {{"12", "10", 10}, {"-3", "0", 0}, {"4", "4", 4}};
    for (const auto& [text, shown, value] : cases) {
        SCOPED_TRACE(text);
        QSlider slider;
        // The range is wider than the limits 0 to 10, so a value of 10 for "12" comes from the
        // limits passed in and not from the slider's own maximum.
        slider.setRange(0, 100);
        QLineEdit field(QString::fromLatin1(text));
        syncLinearSlider(&slider, &field, 0, 10);
        EXPECT_EQ(field.text(), QString::fromLatin1(shown));
        EXPECT_EQ(slider.value(), value);
    }
    QSlider slider;
    slider.setRange(0, 100);
    QLineEdit field(QStringLiteral("42"));
    syncOrientationSlider(&slider, &field);
    EXPECT_EQ(slider.value(), 42) << "a linear orientation slider takes the number as it is";

    QScrollBar other;
    // Disabled beforehand, so a sync that acted on the scroll bar would show. The field would
    // change too, since 42 is over the limit of 10.
    other.setEnabled(false);
    syncLinearSlider(&other, &field, 0, 10);
    syncOrientationSlider(&other, &field);
    EXPECT_FALSE(other.isEnabled()) << "other slider kinds are left alone";
    EXPECT_EQ(field.text(), QStringLiteral("42"));
}

// An angle (from the right, anticlockwise) and the bearing a dial shows (from the top, clockwise):
// the bearing stays within the dial's turn from -180 to 180, and both ways agree.
TEST(ControlSyncTest, SliderAndFieldOrientationConversions)
{
    // The bearing is 90 minus the angle, brought into the dial's turn: -120 gives 210, shown as
    // -150, and 300 gives -210, shown as 150. Straight down is 180, not -180.
    const struct {
        double angle;
        double bearing;
    } cases[] = {{0, 90}, {90, 0}, {30, 60}, {135, -45}, {180, -90}, {-90, 180}, {270, 180},
                 {-120, -150}, {300, 150}, {-180, -90}, {720, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(synchedSliderOrientation(c.angle), c.bearing);
        const double back = synchedTextFieldOrientation(c.bearing);
        EXPECT_GT(back, -180.0);
        EXPECT_LE(back, 180.0);
        // Whole turns may be lost on the way back, so only the direction is compared: 720 comes
        // back as 0. Adding 720 keeps the dividend from going below zero for these cases.
        EXPECT_EQ(std::fmod(back - c.angle + 720.0, 360.0), 0.0) << "the same direction";
    }
    // 90 - 270 is -180, which is given as 180 because the lower end is left out.
    EXPECT_EQ(synchedTextFieldOrientation(270), 180);
    EXPECT_EQ(synchedTextFieldOrientation(-150), -120);

    QDial dial;
    setBearingRange(&dial);
    EXPECT_EQ(dial.minimum(), -180);
    EXPECT_EQ(dial.maximum(), 180);
    EXPECT_TRUE(dial.wrapping());
}

TEST(ControlSyncTest, HyperlinkAndPopupAttributes)
{
    QLabel label;
    setHyperlinkWithTextField(QStringLiteral("Maker <site>"), QStringLiteral("https://example.org/?a=1&b=2"), &label,
                              Qt::AlignRight);
    // Both the title and the address are escaped, or the angle brackets and the ampersand would be
    // read as markup.
    EXPECT_EQ(label.text(), QStringLiteral("<a href=\"https://example.org/?a=1&amp;b=2\">Maker &lt;site&gt;</a>"));
    EXPECT_TRUE(label.openExternalLinks());
    EXPECT_TRUE(label.textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(label.alignment(), Qt::AlignRight);

    QComboBox popup;
    popup.addItems({QStringLiteral("One"), QStringLiteral("Two")});
    setSameAttributesForPopupMenu(&popup);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(popup.itemData(i, Qt::FontRole).value<QFont>().pointSize(), 11);
        EXPECT_EQ(popup.itemData(i, Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    }
    EXPECT_EQ(popup.itemText(1), QStringLiteral("Two"));
}
