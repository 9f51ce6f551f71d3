#pragma once
// What the experiment wizard needs of the designer, beside what the sheets need of it: the store it
// inserts the new experiment into and the dialogs it beeps through. The designer's controller answers
// it. Main thread only.

#include "app/sheets/SheetsHost_p.h"

namespace tp {

class DesignerDialogs;
class ExperimentsStore;

class WizardHost : public virtual SheetsHost {
public:
    virtual ExperimentsStore& experimentsStore() const = 0;
    virtual DesignerDialogs& designerDialogs() const = 0;

protected:
    ~WizardHost() = default;
};

}  // namespace tp
