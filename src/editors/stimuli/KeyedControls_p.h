#pragma once
// Text fields and pop-ups of a stimulus editor that each hold one key of the event as a string:
// the field as typed, the pop-up by its title.

#include "model/values/PropertyList.h"
#include "widgets/controls/MWGradientPopUpButton.h"

#include <QLineEdit>

#include <vector>

namespace tp {

struct FieldKey {
    const char* key;
    QLineEdit* field;
};

struct PopUpKey {
    const char* key;
    MWGradientPopUpButton* popUp;
};

inline void writeKeyedControls(Dictionary& event, const std::vector<FieldKey>& fields,
                               const std::vector<PopUpKey>& popUps)
{
    for (const FieldKey& entry : fields)
        event.setValue(QString::fromLatin1(entry.key), entry.field->text());
    for (const PopUpKey& entry : popUps)
        event.setValue(QString::fromLatin1(entry.key), entry.popUp->currentText());
}

}  // namespace tp
