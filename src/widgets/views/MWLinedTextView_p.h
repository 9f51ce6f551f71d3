#pragma once
// A text view ruled like lined paper: a line is drawn under every line of text, and on below the
// text at the height of its last line, down to the bottom of the view. It can show a faint image
// (a quarter opacity, fitted into the view and centred) behind the text, with or without the rules
// (drawsLinesAndImage). Typing is in Courier 12; the rules are grey (128/255) at half opacity.
// Main thread only.

#include <QColor>
#include <QImage>
#include <QTextEdit>

#include <vector>

namespace tp {

class MWLinedTextView : public QTextEdit {
    Q_OBJECT

public:
    // The rule spacing when the typing font gives none.
    static constexpr double kDefaultLineHeight = 14.0;

    explicit MWLinedTextView(QWidget* parent = nullptr);

    void setLineColor(const QColor& color);
    QColor lineColor() const { return rules; }
    void setImage(const QImage& image);
    QImage image() const { return background; }
    // With an image, whether the rules are drawn over it as well.
    void setDrawsLinesAndImage(bool both);
    bool drawsLinesAndImage() const { return linesAndImage; }

    // One line of text as laid out: its top and height, in the viewport's coordinates.
    struct LineFragment {
        double top;
        double height;
    };
    // The heights (in the viewport's coordinates, y down) of the rules of an area from top to bottom:
    // trunc(fragment top + height) + 0.5 under each fragment, then, from the bottom of the last one
    // (top - lineHeight and lineHeight before any), one rule every last height while above bottom.
    static std::vector<double> ruleHeights(const std::vector<LineFragment>& fragments, double top, double bottom,
                                           double lineHeight);
    // The line fragments of the text laid out in the viewport's rectangle.
    std::vector<LineFragment> lineFragmentsIn(const QRect& area) const;
    // The rule spacing of the typing font.
    double defaultLineHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawBackgroundImage(QPainter& painter, const QRect& area) const;
    void drawRules(QPainter& painter, const QRect& area) const;

    QColor rules;
    QImage background;
    bool linesAndImage = false;
};

}  // namespace tp
