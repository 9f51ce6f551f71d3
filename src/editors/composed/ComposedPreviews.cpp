/*
 * Draws the preview of one stimulus from its properties, combines several previews into one square
 * picture, and turns a picture into a QImage for display. previewImageWithProperties picks the
 * generator by the stimulus's name; the result holds either float values with a position or a
 * finished bitmap. CreateComposedImage measures all the parts first, then combines those that have
 * float values in list order. NSImageFromImage hands a bitmap back as it is and maps float values
 * to grey.
 */
#include "editors/composed/ComposedPreviews_p.h"

#include "model/imaging/Image.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/ParameterFormat.h"
#include "model/values/ValueStrings.h"
#include "stimuli/previews/CheckerPreview.h"
#include "stimuli/previews/CustomPreview.h"
#include "stimuli/previews/GratingPreview.h"
#include "stimuli/previews/ShapePreview.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

namespace tp::composed {

QStringList operationTitles()
{
    QStringList titles;
    for (const char* title : kOperationTitles)
        titles << QString::fromLatin1(title);
    return titles;
}

// An unknown title gives 0, the same answer as the first title; use operationCode to tell them
// apart.
int operationIndex(const QString& title)
{
    for (int i = 0; i < int(std::size(kOperationTitles)); ++i)
        if (title == QLatin1String(kOperationTitles[i]))
            return i;
    return 0;
}

// Codes count from 1, one more than the index, which leaves 0 free to mean an unknown title.
long operationCode(const QString& title)
{
    for (int i = 0; i < int(std::size(kOperationTitles)); ++i)
        if (title == QLatin1String(kOperationTitles[i]))
            return i + 1;
    return 0;
}

namespace {

// The position of a float preview in preview pixels: the child's place converted at the scale.
QPointF previewPosition(const Dictionary& properties, float factor)
{
    const float x = properties.floatValue("PositionXR");
    const float y = properties.floatValue("PositionYTheta");
    if (properties.stringValue("PositionCoordinates") == QLatin1String("Cartesian"))
        return {double(DegToPix(x, thePsychDisplay) * factor), double(DegToPix(y, thePsychDisplay) * factor)};
    // Anything but "Cartesian" is read as polar. Only the radius is converted and scaled, while
    // the angle just goes from degrees to radians: a radius of 100 pixels at factor 0.5 and 90
    // degrees lands at about (0, 50).
    const float r = DegToPix(x, thePsychDisplay) * factor;
    const float theta = float(double(y) * M_PI / 180.0);
    return {double(r * std::cos(theta)), double(r * std::sin(theta))};
}

using FloatGenerator = ElementBuffer (*)(int, float, const Dictionary&, long*, float*, float*, long*);

// Fits the custom generator, which takes more arguments, to the FloatGenerator signature so that
// it can stand in the table below; sizeOut is dropped.
ElementBuffer customPreview(int size, float factor, const Dictionary& properties, long* flags, float* light,
                            float* dark, long* kind)
{
    float sizeOut = 0.0f;
    return createCustomStimulusPreview(size, factor, properties, flags, light, dark, kind, &sizeOut,
                                       properties.arrayValue("ParamsList"), PreviewImage, nullptr);
}

struct FloatKind {
    const char* visualName;
    FloatGenerator generate;
};
// The names are matched against VisualName. "Basic" is handled apart, because its generator gives
// a bitmap and not a float buffer.
constexpr FloatKind kFloatKinds[] = {
    {"Advanced", &createGratingStimulusPreview},
    {"Checkerboard", &createCheckerStimulusPreview},
    {"Custom", &customPreview},
};

std::unique_ptr<Image> floatPreview(FloatGenerator generate, const Dictionary& properties, float factor, int size)
{
    long flags = 0;
    long kind = 0;
    float light[4] = {0, 0, 0, 1};
    float dark[4] = {0, 0, 0, 1};
    const ElementBuffer buffer = generate(size, factor, properties, &flags, light, dark, &kind);
    // A buffer with fewer than two planes counts as no preview.
    if (!buffer || buffer.planeCount() < 2)
        return nullptr;
    auto image = std::make_unique<Image>();
    // light[3] starts at 1, so that value is passed on unless the generator writes another.
    image->initImage(buffer.data(), buffer.width(), buffer.height(), light[3], previewPosition(properties, factor));
    return image;
}

std::unique_ptr<Image> bitmapPreview(const QImage& bitmap)
{
    if (bitmap.isNull())
        return nullptr;
    auto image = std::make_unique<Image>();
    image->initImageWithImageRep(bitmap);
    return image;
}

// Entries whose file does not exist (an empty canonical path) or cannot be read as a picture are
// passed over, so the preview may come from a later entry. A null image means that none could be
// used.
QImage firstImageOfList(const Dictionary& properties)
{
    for (const Value& entry : properties.arrayValue("ImageList")) {
        const QString path = pathRelativeToBundle(entry.toDictionary().stringValue("ImagePath"));
        const QString resolved = QFileInfo(path).canonicalFilePath();
        if (resolved.isEmpty())
            continue;
        QImage picture(resolved);
        if (!picture.isNull())
            return picture.convertToFormat(QImage::Format_RGBA8888);
    }
    return {};
}

QImage firstTextOfList(const Dictionary& properties, float factor, int size, const RGBAColor& background)
{
    for (const Value& value : properties.arrayValue("TextList")) {
        const Dictionary entry = value.toDictionary();
        // An entry lacking one of the three keys is skipped; the first complete one is drawn and
        // the rest are ignored.
        if (!entry.contains("textName") || !entry.contains("TextFont") || !entry.contains("TextColor"))
            continue;
        const QString text = entry.stringValue("textName");
        const QString fontText = entry.stringValue("TextFont");
        QFont font(getFontNamefromString(fontText));
        // Qt needs a pixel size above 0: a size of 24 at factor 0.01 truncates to 0 and is raised
        // to 1.
        font.setPixelSize(std::max(1, int(float(getFontSizefromString(fontText)) * factor)));
        // Offsets count from the middle of the picture. With size 128, factor 1 and a
        // PositionYTheta of 10, y is 74, so the text box starts 128 - 74 = 54 pixels below the top
        // edge.
        const double x = double(size / 2) + double(factor) * entry.doubleValue("PositionXR");
        const double y = double(size / 2) + double(factor) * entry.doubleValue("PositionYTheta");
        QImage bitmap(size, size, QImage::Format_RGBA8888);
        bitmap.fill(background.toQColor());
        QPainter painter(&bitmap);
        painter.setFont(font);
        painter.setPen(getRGBAfromString(entry.stringValue("TextColor")).toQColor());
        const QFontMetricsF metrics(font);
        const QRectF box = metrics.boundingRect(text);
        // The box's top edge at y counted upwards from the bottom of the picture.
        const QRectF place(x - box.width() / 2.0, double(size) - y, box.width(), box.height());
        painter.drawText(place, Qt::AlignCenter, text);
        return bitmap;
    }
    return {};
}

}  // namespace

std::unique_ptr<Image> previewImageWithProperties(const Dictionary& properties, float scale, int size,
                                                  const QString& backgroundColour)
{
    // The scale is a power of ten: 0 keeps the size, 1 enlarges ten times and -1 shrinks to a
    // tenth.
    const float factor = std::pow(10.0f, scale);
    const RGBAColor background = getRGBAfromString(backgroundColour);
    // VisualName goes first: with an unknown one the answer is null, even if the properties also
    // hold a MultimediaName.
    if (properties.contains("VisualName")) {
        const QString name = properties.stringValue("VisualName");
        for (const FloatKind& kind : kFloatKinds)
            if (name == QLatin1String(kind.visualName))
                return floatPreview(kind.generate, properties, factor, size);
        if (name == QLatin1String("Basic")) {
            // The generator's signature asks for these; nothing here reads them afterwards.
            long flags = 0;
            long kind = 0;
            float light[4] = {};
            float dark[4] = {};
            return bitmapPreview(
                createShapeStimulusPreview(size, factor, properties, &flags, light, dark, &kind, background));
        }
        return nullptr;
    }
    if (properties.contains("MultimediaName")) {
        const QString name = properties.stringValue("MultimediaName");
        if (name == QLatin1String("Image"))
            return bitmapPreview(firstImageOfList(properties));
        if (name == QLatin1String("Text"))
            return bitmapPreview(firstTextOfList(properties, factor, size, background));
        return nullptr;
    }
    return nullptr;
}

namespace {

// The smallest box around all the rectangles added, each given by its size and centre.
struct PixelBox {
    int left = 0, right = 0, bottom = 0, top = 0;
    bool empty = true;
    void add(int w, int h, double px, double py)
    {
        // Edges are cut to whole pixels towards zero: a width of 64 centred on 100.5 gives 68 and
        // 132.
        const int l = int(px - double(w / 2));
        const int r = int(px + double(w / 2));
        const int b = int(py - double(h / 2));
        const int t = int(py + double(h / 2));
        // The first rectangle replaces the initial zeros; merging with them would always pull the
        // origin into the box.
        if (empty) {
            left = l, right = r, bottom = b, top = t;
            empty = false;
            return;
        }
        left = std::min(left, l);
        right = std::max(right, r);
        bottom = std::min(bottom, b);
        top = std::max(top, t);
    }
};

int sideCovering(int extent)
{
    // Raised to 1 so that an empty extent, as when there are no parts, still asks for a side of at
    // least one pixel.
    return powerOfTwoSide(std::max(extent, 1));
}

}  // namespace

std::unique_ptr<Image> CreateComposedImage(const std::vector<ComposedPart>& parts)
{
    PixelBox box;
    // A part without an image counts as a point at the origin and can widen the box: beside a 64 x
    // 64 picture at (100, 0) the width runs from 0 to 132, not from 68.
    for (const ComposedPart& part : parts) {
        if (part.image)
            box.add(part.image->getWidth(), part.image->getHeight(), part.image->getPosition().x(),
                    part.image->getPosition().y());
        else
            box.add(0, 0, 0.0, 0.0);
    }
    // The picture is square, so the longer extent decides both sides.
    const int side = std::max(sideCovering(box.right - box.left), sideCovering(box.top - box.bottom));
    auto composed = std::make_unique<Image>();
    composed->initImage(nullptr, side, side);
    for (const ComposedPart& part : parts) {
        if (!part.image)
            continue;
        const Image& picture = *part.image;
        // Such a part has already counted towards the size but adds nothing to the picture.
        if (!picture.getData())
            continue;
        // Each part is combined onto the result so far, so the order of the list matters.
        // Positions lose their fraction towards zero: 10.9 becomes 10 and -10.9 becomes -10.
        composed->CombineWith(picture.getData(), picture.getWidth(), picture.getHeight(),
                              int(picture.getPosition().x()), int(picture.getPosition().y()), part.operation,
                              part.strength, picture.getContrast());
    }
    // The parts' own contrasts went into CombineWith; with 1 here, NSImageFromImage does not scale
    // the result again.
    composed->setContrast(1.0f);
    return composed;
}

QImage NSImageFromImage(const Image& image, int sign)
{
    const int w = image.getWidth();
    const int h = image.getHeight();
    if (w == 0 || h == 0)
        return {};
    // Neither sign nor contrast is applied to a bitmap.
    if (const QImage* bitmap = image.getImageRep())
        return *bitmap;
    const float* values = image.getData();
    if (!values)
        return {};
    QImage grey(w, h, QImage::Format_Grayscale8);
    // A sign of -1 negates each value before it becomes a grey level.
    const float k = float(sign) * image.getContrast();
    for (int row = 0; row < h; ++row) {
        // The float rows run from the bottom up and QImage's from the top down: with h = 4, row 0
        // reads source row 3.
        const float* source = values + std::size_t(h - 1 - row) * std::size_t(w);
        // Asked for row by row because QImage pads its lines to four bytes: a width of 5 takes 8.
        uchar* line = grey.scanLine(row);
        for (int column = 0; column < w; ++column)
            line[column] = greyLevel(k * source[column]);
    }
    return grey;
}

namespace {

QImage drawCautionImage()
{
    QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the area around the triangle must be cleared.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    // The first corner is repeated at the end to close the outline; otherwise drawPath would leave
    // one side without a line.
    triangle.addPolygon(QPolygonF({QPointF(16, 2), QPointF(30.5, 29), QPointF(1.5, 29), QPointF(16, 2)}));
    painter.fillPath(triangle, QColor(250, 200, 30));
    painter.setPen(QPen(QColor(60, 50, 10), 1.5));
    painter.drawPath(triangle);
    // Without a pen the bar and dot of the exclamation mark keep their exact 3 pixel width.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(14.5, 10, 3, 11), 1.2, 1.2);
    painter.drawEllipse(QRectF(14.5, 23, 3, 3));
    return picture;
}

}  // namespace

const QImage& cautionImage()
{
    // Drawn at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QImage picture = drawCautionImage();
    return picture;
}

}  // namespace tp::composed
