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
    // The run has recorded its first trial: the session has begun, and its entry is kept from now
    // on even when its files are not found at a start.
    virtual void sessionBegan() {}
};

}  // namespace tp
