/*
 * Checks text rendering through OpenGL against Qt's font metrics and against the pixels and
 * vertices it produces. The tests create textures or fonts, then read back texels, counts of lit
 * pixels, captured vertices, the modelview matrix or log lines. Expected sizes are computed from a
 * QFont with the same family and pixel size, so they follow the installed font instead of fixed
 * numbers. Texture names returned to a test are deleted by that test. The refusal tests also pin
 * the exact log text.
 */
#include "presentation/gl/GlutInit.h"
#include "presentation/text/NSGLFont_p.h"
#include "presentation/text/TextRenderedTexture.h"

#include "support/presentation/GLDrawingFixture.h"
#include "model/files/Log.h"

#include <GL/freeglut.h>

#include <QFontMetricsF>

#include <cmath>

namespace tp {
namespace {

using test::GLDrawingTest;
using test::Vertex;

// Tests that compute expected sizes give this same family to Qt and to the code under test, so
// both measure one font.
const QString sans = QStringLiteral("DejaVu Sans");
// Fixed pitch: every glyph has the same advance, which lets the centring test use the width of 'a'
// for all four letters.
const QString mono = QStringLiteral("DejaVu Sans Mono");

// The texels of a rectangle texture with GL_INTENSITY, row 0 first.
struct Texels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> values;

    // Row-major with no padding: in a texture 5 wide, at(2, 3) reads index 3 * 5 + 2 = 17.
    // Coordinates are not checked.
    int at(int x, int y) const { return values[static_cast<std::size_t>(y * width + x)]; }
    // Counts texels brighter than 64 of 255, so faint antialiased edges are not ink. The range is
    // half-open: row last is excluded, and first >= last gives 0.
    int inkInRows(int first, int last) const
    {
        int ink = 0;
        for (int y = first; y < last; ++y)
            for (int x = 0; x < width; ++x)
                ink += at(x, y) > 64 ? 1 : 0;
        return ink;
    }
};

// The size passed in must be the texture's own, because glGetTexImage writes the whole level
// whatever the buffer holds. The texture stays bound afterwards.
Texels readTexture(GLuint texture, int width, int height)
{
    Texels texels{width, height, std::vector<unsigned char>(static_cast<std::size_t>(width * height))};
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture);
    // With GL's default alignment of 4, a row 5 texels wide would take 8 bytes, overrunning the
    // buffer and breaking the indexing in at().
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RED, GL_UNSIGNED_BYTE, texels.values.data());
    return texels;
}

using TextTextures = GLDrawingTest;

TEST_F(TextTextures, TextureIsTheGlyphBoxWithDescendersAtRowZero)
{
    int width = -1;
    int height = -1;
    const GLuint texture = TextRenderedTexture(QStringLiteral("gyp"), sans, 36, &width, &height, 0, 0, 0, nullptr);
    ASSERT_NE(texture, 0u);
    QFont font(sans);
    font.setPixelSize(36);
    const QFontMetricsF metrics(font);
    // Both sizes are truncated, not rounded: an advance of 60.9 gives a width of 60. Ascent and
    // descent are added before truncation, so their fractions can still make up a whole row.
    EXPECT_EQ(width, static_cast<int>(metrics.horizontalAdvance(QStringLiteral("gyp"))));
    EXPECT_EQ(height, static_cast<int>(metrics.ascent() + metrics.descent()));
    const Texels texels = readTexture(texture, width, height);
    // Row 0 is the bottom of the text, so the baseline lies about descent rows up.
    const int descent = static_cast<int>(metrics.descent());
    EXPECT_GT(texels.inkInRows(0, descent - 1), 0) << "descenders reach the bottom rows";
    glDeleteTextures(1, &texture);

    const GLuint upper = TextRenderedTexture(QStringLiteral("HE"), sans, 36, &width, &height, 0, 0, 0, nullptr);
    // width and height now hold the size of "HE", since the second call overwrote them; the read
    // must use these values.
    const Texels capitals = readTexture(upper, width, height);
    // Rows descent - 1 and descent are left out of both checks on the capitals, so rounding or
    // antialiasing at the baseline cannot decide the result.
    EXPECT_EQ(capitals.inkInRows(0, descent - 1), 0) << "capitals stand on the baseline";
    EXPECT_GT(capitals.inkInRows(descent + 1, height), 0);
    glDeleteTextures(1, &upper);
}

TEST_F(TextTextures, WidthGrowsWithTheText)
{
    int shortWidth = 0, longWidth = 0, h = 0;
    const GLuint a = TextRenderedTexture(QStringLiteral("ab"), sans, 24, &shortWidth, &h, 0, 0, 0, nullptr);
    const GLuint b = TextRenderedTexture(QStringLiteral("abcdef"), sans, 24, &longWidth, &h, 0, 0, 0, nullptr);
    // Three times as many letters, but only more than double the width is required, because
    // letters differ in advance.
    EXPECT_GT(longWidth, 2 * shortWidth);
    glDeleteTextures(1, &a);
    glDeleteTextures(1, &b);
}

TEST_F(TextTextures, RefusedTextsMakeNoTextureAndLeaveTheSizes)
{
    // A null message means the text must be refused silently; otherwise the log must hold exactly
    // that one line.
    const struct {
        QString text;
        QString font;
        const char* message;
    } cases[] = {
        {QString(), sans, nullptr},
        {QStringLiteral(""), sans, nullptr},
        {QString(256, u'x'), sans, nullptr},
        {QStringLiteral("abc"), QStringLiteral("No Such Font Family"),
         "Lossy conversion: mostCompatibleStringEncoding for 'No Such Font Family' is 0 ('abc'), "
         "textEncodingBase: 0"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        // -7 is a value no measurement would give, so finding it afterwards shows that a refused
        // call wrote neither size.
        int width = -7, height = -7;
        EXPECT_EQ(TextRenderedTexture(c.text, c.font, 24, &width, &height, 0, 0, 0, nullptr), 0u) << c.text.size();
        EXPECT_EQ(width, -7);
        EXPECT_EQ(height, -7);
        if (c.message)
            EXPECT_EQ(log.lines(), QStringList{QString::fromUtf8(c.message)});
        else
            EXPECT_TRUE(log.lines().isEmpty());
    }
    int width = 0, height = 0;
    // The longest accepted text: 255 characters make a texture, while the 256 in the table above
    // are refused.
    const GLuint longest = TextRenderedTexture(QString(255, u'x'), sans, 12, &width, &height, 0, 0, 0, nullptr);
    EXPECT_NE(longest, 0u);
    glDeleteTextures(1, &longest);
}

TEST_F(TextTextures, DrawModeDrawsTheTextAndKeepsNoTexture)
{
    const float green[4] = {0, 1, 0, 1};
    int width = 0, height = 0;
    // This name is generated and freed at once, so GL may hand it out again during the call. If
    // the call then kept its texture, glIsTexture would report the name as live.
    GLuint before = 0;
    glGenTextures(1, &before);
    glDeleteTextures(1, &before);
    EXPECT_EQ(TextRenderedTexture(QStringLiteral("HH"), sans, 40, &width, &height, 1, 0, 0, green), 0u);
    EXPECT_FALSE(glIsTexture(before));
    // The text is centred on the origin, so its box runs from -width / 2 to width / 2. Two pixels
    // are trimmed from each side before counting, and the next check looks 3 pixels beyond the
    // right edge for untouched background.
    EXPECT_GT(inkIn(-width / 2 + 2, -height / 2 + 2, width / 2 - 2, height / 2 - 2), 20);
    EXPECT_EQ(pixel(width / 2 + 3, 0), (test::Rgb{0, 0, 0}));
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
}

TEST_F(TextTextures, FontGlyphsAreTheTruncatedAdvances)
{
    const std::unique_ptr<NSGLFont> font = NSGLFont::initFont(sans, 17);
    ASSERT_TRUE(font);
    QFont reference(sans);
    reference.setPixelSize(17);
    const QFontMetricsF metrics(reference);
    for (const char c : {'i', 'W', 'm', ' ', '~'}) {
        // Glyph tables start at firstCharacter, so every lookup subtracts it from the character
        // code.
        const int i = c - NSGLFont::firstCharacter;
        const auto advance = static_cast<unsigned int>(metrics.horizontalAdvance(QString(QChar::fromLatin1(c))));
        EXPECT_EQ(font->getWidth(i), advance) << c;
        EXPECT_EQ(font->getx_offset(i), advance) << c;
        EXPECT_EQ(font->get_height(i), font->getMaxHeight()) << c;
    }
    // The line height is rounded, unlike the advances above, which are truncated: 19.8 would
    // become 20 here but 19 there.
    EXPECT_EQ(font->getMaxHeight(), static_cast<unsigned int>(std::lround(metrics.lineSpacing())));
    EXPECT_EQ(font->getFontName(), sans);
    EXPECT_FLOAT_EQ(font->getFontSize(), 17.0f);

    const std::vector<std::uint8_t>& w = font->getBitmap('W' - NSGLFont::firstCharacter);
    int ink = 0;
    for (const std::uint8_t v : w)
        ink += v > 64 ? 1 : 0;
    EXPECT_GT(ink, 10);
    // An unknown family yields a null pointer, not a substitute font.
    EXPECT_FALSE(NSGLFont::initFont(QStringLiteral("No Such Font Family"), 17));
}

TEST_F(TextTextures, GlyphBitmapsPackOnlyWholeBytes)
{
    std::unique_ptr<NSGLFont> font = NSGLFont::initFont(mono, 20);
    ASSERT_TRUE(font);
    const int i = 'I' - NSGLFont::firstCharacter;
    const unsigned int w = font->getWidth(i);
    // Taken before the call, because convertBitmap changes the stored bitmap in place.
    const std::size_t size = font->getBitmap(i).size();
    LogCapture log;
    font->convertBitmap(i);
    // The installed font decides which branch runs. A width of 12 must be logged and leave the
    // bitmap alone; a width of 16 must pack eight texels into each byte, leaving an eighth of the
    // size.
    if (w % 8 != 0) {
        EXPECT_TRUE(log.contains(QStringLiteral("Invalid width: w=%1").arg(w)));
        EXPECT_EQ(font->getBitmap(i).size(), size);
    } else {
        EXPECT_EQ(font->getBitmap(i).size(), size / 8);
    }
}

TEST_F(TextTextures, GlyphTexturesAreCentredOnTheirPens)
{
    std::unique_ptr<NSGLFont> font = NSGLFont::initFont(mono, 20);
    ASSERT_TRUE(font);
    const auto w = static_cast<float>(font->getWidth('a' - NSGLFont::firstCharacter));
    const auto h = static_cast<float>(font->get_height('a' - NSGLFont::firstCharacter));
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    int advance = 0;
    const auto vertices =
        distinctVertices(feedback([&] { advance = glPrintAsTexture(font.get(), 0, 0, 0, "%s", "abcd"); }));
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    EXPECT_EQ(advance, static_cast<int>(4 * w));
    // Four equal glyphs centred at -1.5w, -0.5w, 0.5w and 1.5w.
    for (const float centre : {-1.5f, -0.5f, 0.5f, 1.5f}) {
        // With w = 12 the centres are -18, -6, 6 and 18, so the quads span -24 to 24 without gaps.
        // Two opposite corners fix the place and size of each quad.
        EXPECT_TRUE(containsVertex(vertices, {centre * w - w / 2, -h / 2}, 1e-3f)) << centre;
        EXPECT_TRUE(containsVertex(vertices, {centre * w + w / 2, h / 2}, 1e-3f)) << centre;
    }
}

// The sum is taken over advances already truncated per glyph, so it can be smaller than the
// truncated width of the whole string.
TEST_F(TextTextures, PrintedLineAdvanceIsTheSumOfItsGlyphs)
{
    std::unique_ptr<NSGLFont> font = NSGLFont::initFont(sans, 18);
    ASSERT_TRUE(font);
    unsigned int expected = 0;
    for (const char c : {'T', 'r', 'i', 'a', 'l', ' ', '1', '2'})
        expected += font->getx_offset(c - NSGLFont::firstCharacter);
    glRasterPos2f(0, 0);
    EXPECT_EQ(glPrint(font.get(), "Trial %d", 12), static_cast<int>(expected));
    // A null format prints nothing and advances by 0.
    EXPECT_EQ(glPrint(font.get(), nullptr), 0);
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
}

TEST_F(TextTextures, StrokeStringIsCentredOnTheOrigin)
{
    ASSERT_TRUE(initGlut());
    const char* text = "Tp";
    const int length = glutStrokeLength(GLUT_STROKE_ROMAN, reinterpret_cast<const unsigned char*>(text));
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    renderStrokeString(GLUT_STROKE_ROMAN, text);
    // Element 12 of the column-major matrix is the x translation. It has to be read before
    // glPopMatrix restores the previous matrix.
    GLfloat matrix[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    glPopMatrix();
    // Centred by half the length, then moved on by every character's advance.
    EXPECT_NEAR(matrix[12], 0.5f * static_cast<float>(length), 1.0f);
}

// Each call omits one argument: text, font, colour, then background. All three drawers report
// under the name DrawFontText, and only the missing background is a warning.
TEST_F(TextTextures, FontTextDrawersRefuseMissingArguments)
{
    std::unique_ptr<NSGLFont> font = NSGLFont::initFont(sans, 20);
    const float white[4] = {1, 1, 1, 1};
    LogCapture log;
    DrawFontText(QString(), font.get(), white, 0, 0, 0, GL_ONE, GL_ZERO, white, 1);
    DrawFontTextQuartz(QStringLiteral("a"), nullptr, white, 0, 0, 0, GL_ONE, GL_ZERO, white, 1);
    DrawFontTextBitmap(QStringLiteral("a"), font.get(), nullptr, 0, 0, 0, GL_ONE, GL_ZERO, white, 1);
    DrawFontText(QStringLiteral("a"), font.get(), white, 0, 0, 0, GL_ONE, GL_ZERO, nullptr, 1);
    EXPECT_EQ(log.lines(), (QStringList{"Error in DrawFontText: text is nil!", "Error in DrawFontText: font is nil!",
                                        "Error in DrawFontText: color is NULL!",
                                        "Warning in DrawFontText: Background color undefined!"}));
}

TEST_F(TextTextures, FontTextDrawsInk)
{
    std::unique_ptr<NSGLFont> font = NSGLFont::initFont(sans, 30);
    ASSERT_TRUE(font);
    const float white[4] = {1, 1, 1, 1};
    const float black[4] = {0, 0, 0, 1};
    DrawFontText(QStringLiteral("Ink"), font.get(), white, -40, 0, 0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, black, 1);
    EXPECT_GT(inkIn(-80, -20, 0, 20), 20);
    // Clears the first text, so the second count sees only what DrawFontTextQuartz drew.
    glClear(GL_COLOR_BUFFER_BIT);
    DrawFontTextQuartz(QStringLiteral("Ink"), font.get(), white, 40, 0, 0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                       black, 1);
    EXPECT_GT(inkIn(0, -20, 80, 20), 20);
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
}

}  // namespace
}  // namespace tp
