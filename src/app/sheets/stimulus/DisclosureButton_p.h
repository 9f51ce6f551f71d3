#pragma once
// The button on a stimulus sheet's tab that shows and hides the stimulus-control palette, its arrow
// pointing down while the palette is shown. Every stimulus sheet's window makes its buttons here.

#include "app/sheets/stimulus/StimulusControl.h"

#include <functional>

class QToolButton;
class QWidget;

namespace tp {

// selectedTab: the sheet's selected tab when the button is clicked (the visual sheet's tab decides
// whether the palette offers the texture modes).
QToolButton* makeDisclosureButton(QWidget* parent, const QString& name, StimulusControl& control,
                                  StimulusControl::Disclosure sender, std::function<QString()> selectedTab);
// Shows the palette's visibility on the button.
void showDisclosure(QToolButton* button, const StimulusControl& control);

}  // namespace tp
