/*
 * A click asks the control to toggle the palette, then the button's look is read back from the
 * control, not kept separately.
 */
#include "app/sheets/stimulus/DisclosureButton_p.h"

#include <QToolButton>

namespace tp {

QToolButton* makeDisclosureButton(QWidget* parent, const QString& name, StimulusControl& control,
                                  StimulusControl::Disclosure sender, std::function<QString()> selectedTab)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("Stimulus control"));
    button->setToolTip(QStringLiteral("Show or hide the onset, offset, rendering and trigger settings"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setArrowType(Qt::RightArrow);
    button->setCheckable(true);
    // The control is captured by reference, so it must outlive the button; without a selectedTab
    // function an empty string is passed.
    QObject::connect(button, &QToolButton::clicked, button, [button, &control, sender, selectedTab] {
        control.toggleStimControlDrawer(sender, selectedTab ? selectedTab() : QString());
        showDisclosure(button, control);
    });
    return button;
}

void showDisclosure(QToolButton* button, const StimulusControl& control)
{
    // Qt has already flipped the checked state when clicked arrives, so this restores agreement if
    // the palette did not change; setChecked does not emit clicked.
    button->setChecked(control.isPaletteVisible());
    button->setArrowType(control.isPaletteVisible() ? Qt::DownArrow : Qt::RightArrow);
}

}  // namespace tp
