// The display preferences on the test's X server: its XRandR modes fill the pop-ups, and the
// OpenGL part reports the software renderer of the current context.

// epoxy before Qt's OpenGL headers.
#include <epoxy/gl.h>

#include "app/display/DisplayPane_p.h"
#include "app/display/DisplayPreferences_p.h"
#include "presentation/display/DirectDisplay.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QWindow>

using namespace tp;

TEST(DisplayPreferencesOnXvfbTest, TheVirtualScreenFillsThePageAndTheRendererIsReported)
{
    DisplayPreferences display(displayList());
    display.resetDisplay(false);
    ASSERT_FALSE(display.displayItems().isEmpty());
    EXPECT_EQ(display.displayItems().first(), "Main/Internal (0)");
    ASSERT_FALSE(display.resolutionItems().isEmpty());
    EXPECT_EQ(display.selectedResolution(), display.resolutionItems().first());
    EXPECT_GT(display.displayWidth(), 0);
    EXPECT_GT(display.displayHZ(), 0);
    EXPECT_TRUE(display.modesInfo().contains("Display #0:"));
    // The virtual screen has a physical size though its output names none: the page shows it and
    // what it gives at the viewing distance.
    display.updateFOVinfo(std::nullopt);
    using Field = DisplayPreferences::Field;
    EXPECT_GT(display.screenSize().width(), 0.0);
    EXPECT_GT(display.fieldText(Field::Width).toDouble(), 0.0) << display.fieldText(Field::Width).toStdString();
    EXPECT_GT(display.fieldText(Field::Height).toDouble(), 0.0);
    for (const Field derived : {Field::WidthFOV, Field::HeightFOV, Field::Nyquist})
        EXPECT_GT(display.fieldText(derived).toDouble(), 0.0) << int(derived);
    {
        DisplayPane pane(display);
        pane.resize(pane.sizeHint());
        test::keepPicture(pane, "DisplayPane");
    }

    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    QWindow surface;
    surface.setSurfaceType(QSurface::OpenGLSurface);
    surface.setFormat(format);
    surface.resize(64, 64);
    surface.create();
    QOpenGLContext context;
    context.setFormat(format);
    ASSERT_TRUE(context.create());
    ASSERT_TRUE(context.makeCurrent(&surface));
    display.initOpenGLSettingsGUI(Dictionary{{"AvailRAM", "RAM for display device #0: 1/2 MB"},
                                             {"EDID", "Manufacturer: TST"}});
    context.doneCurrent();
    EXPECT_TRUE(display.glRendererInfo().contains("Renderer: llvmpipe")) << display.glRendererInfo().toStdString();
    EXPECT_TRUE(display.glRendererInfo().contains("GL_MAX_TEXTURE_UNITS_ARB: "));
    EXPECT_TRUE(display.glRendererInfo().contains("RAM for display device #0"));
    EXPECT_TRUE(display.edidInfo().contains("Extended Display Identification Data"));
    EXPECT_TRUE(display.edidInfo().contains("Manufacturer: TST"));
    // llvmpipe multisamples: the counts can be edited.
    EXPECT_TRUE(display.antiAliasing().countsEnabled);
}
