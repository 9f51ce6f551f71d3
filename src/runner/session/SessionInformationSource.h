#pragma once
// What the runner needs of the session sheet's data source, which created the database entry of the
// session before the run. The subject database implements it and the designer attaches it to the run
// (Experiment::attachSessionInformatioController).

namespace tp {

class SessionInformationSource {
public:
    virtual ~SessionInformationSource() = default;

    // Deletes the database entry of the session (a run that produced no data).
    virtual void cleanSessionInformation() = 0;
};

}  // namespace tp
