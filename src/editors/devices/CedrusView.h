#pragma once
// The picture of a serial response pad in the serial devices pane: the holder of the pad's image,
// scaled to fit the view with its proportions kept; with no image it shows nothing.

#include <QImage>
#include <QWidget>

namespace tp {

class CedrusView : public QWidget {
    Q_OBJECT

public:
    explicit CedrusView(QWidget* parent = nullptr);

    void setPicture(const QImage& image);
    const QImage& picture() const { return image; }
    // The pad chosen changed: the picture is set by the pane, so nothing more happens here.
    void updatePadSelection() {}

    QSize sizeHint() const override { return {220, 150}; }
    QSize minimumSizeHint() const override { return {110, 75}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image;
};

}  // namespace tp
