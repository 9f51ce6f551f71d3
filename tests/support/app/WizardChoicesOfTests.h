#pragma once
// What the tests of the new-experiment wizard choose: an experiment "Study" whose method varies
// "contrast" and whose procedure decides on "side", and the workstation's response devices as the
// procedure sheet's pop-up lists them while the wizard builds.

#include "app/wizard/WizardBuilder.h"
#include "model/services/AppServices.h"

namespace tp::test {

inline WizardChoices wizardChoices(const char* method, const char* procedure, const char* stimulus,
                                   bool interleaving = false, bool conditional = false)
{
    WizardChoices choices;
    choices.name = QStringLiteral("Study");
    choices.method = QString::fromUtf8(method);
    choices.methodParameter = QStringLiteral("contrast");
    choices.procedure = QString::fromUtf8(procedure);
    choices.procedureParameter = QStringLiteral("side");
    choices.stimulus = QString::fromUtf8(stimulus);
    choices.interleaving = interleaving;
    choices.conditional = conditional;
    return choices;
}

class WorkstationInputDevices : public AppServices {
public:
    explicit WorkstationInputDevices(QStringList devices) : devices(std::move(devices)) { setAppServices(this); }
    ~WorkstationInputDevices() override { setAppServices(nullptr); }
    QStringList getValidInputDevicesList() const override { return devices; }

private:
    QStringList devices;
};

}  // namespace tp::test
