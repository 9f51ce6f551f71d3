#pragma once
// A pop-up button drawn from three image slices of the program's resources (left end, middle
// stretched to the button's width, right end), in one of two styles: the tool style of the
// editors' panels, "tools-popupLeft-%1", "tools-popupFill-%1", "tools-popupRight-%1", and a
// full-screen style, "fs-popupLeft-%1" and so on, with its title in white. The suffix follows the
// button's state: "P" while pressed, "N" otherwise, and "D" when disabled in the tool style ("N" in
// the full-screen style, which has no disabled slices). A button starts in the tool style with the
// system font of 11 pixels. Main thread only.

#include <QComboBox>
#include <QImage>
#include <QString>

#include <array>

namespace tp {

class MWGradientPopUpButton : public QComboBox {
    Q_OBJECT

public:
    explicit MWGradientPopUpButton(QWidget* parent = nullptr);

    void setUsesFullScreenStyle(bool fullScreen);
    bool usesFullScreenStyle() const { return fullScreenStyle; }

    // The state suffix of the slices.
    static QString stateSuffix(bool enabled, bool pressed, bool fullScreen);
    // The resource names of the left, middle and right slices for a style and suffix.
    static std::array<QString, 3> sliceNames(bool fullScreen, const QString& suffix);
    // A slice image by name, from the program's resources (images/widgets/<name>.png); null when
    // missing.
    static QImage slice(const QString& name);
    // The slices the button draws now.
    std::array<QString, 3> currentSliceNames() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drawSlices(QPainter& painter) const;
    void drawTitle(QPainter& painter) const;

    bool fullScreenStyle = false;
    bool pressed = false;
};

}  // namespace tp
