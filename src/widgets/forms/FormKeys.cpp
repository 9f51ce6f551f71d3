#include "widgets/forms/FormKeys.h"

#include "widgets/forms/SheetForm.h"

namespace tp {

void showKeys(SheetForm& form, const Dictionary& properties, KeyControls controls)
{
    for (const KeyControl& entry : controls) {
        const QString value = properties.stringValue(QLatin1String(entry.key));
        const QString control = QLatin1String(entry.control);
        switch (entry.holder) {
        case KeyHolder::Text:
            form.setText(control, value);
            break;
        case KeyHolder::PopUp:
            form.selectItemWithTitle(control, value);
            break;
        case KeyHolder::Check:
            form.setChecked(control, value == QLatin1String("Yes"));
            break;
        }
    }
}

void storeKeys(const SheetForm& form, Dictionary properties, KeyControls controls)
{
    for (const KeyControl& entry : controls) {
        const QString control = QLatin1String(entry.control);
        QString value;
        switch (entry.holder) {
        case KeyHolder::Text:
            value = form.text(control);
            break;
        case KeyHolder::PopUp:
            value = form.titleOfSelectedItem(control);
            break;
        case KeyHolder::Check:
            // The check boxes have two states: each flag is "Yes" or "No".
            value = form.isChecked(control) ? QStringLiteral("Yes") : QStringLiteral("No");
            break;
        }
        properties.setValue(QLatin1String(entry.key), value);
    }
}

void fillPopUps(SheetForm& form, std::span<const PopUpItems> popUps)
{
    for (const PopUpItems& popUp : popUps) {
        const QString control = QLatin1String(popUp.control);
        for (const QString& item : popUp.items)
            form.addItem(control, item);
        form.selectItemAtIndex(control, 0);
    }
}

}  // namespace tp
