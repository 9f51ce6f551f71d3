#pragma once
// A colour well: a button that shows its colour and lets the user choose another (alpha included)
// in the colour dialog. It keeps the colour at full precision, so a colour nobody changed is given
// back exactly as it came.

#include "model/values/ValueStrings.h"

#include <QPushButton>

namespace tp {

class ColourWell final : public QPushButton {
    Q_OBJECT

public:
    explicit ColourWell(QWidget* parent = nullptr);

    RGBAColor colour() const { return current; }
    void setColour(const RGBAColor& colour);

Q_SIGNALS:
    void colourChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void chooseColour();

    RGBAColor current{0.0, 0.0, 0.0, 1.0};
};

}  // namespace tp
