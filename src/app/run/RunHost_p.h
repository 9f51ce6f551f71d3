#pragma once
// What running an experiment and previewing an event need of the designer, beside what the sheets
// need of it: saving the experiments, the structure check, the calibration manager, and the client
// experiments a station only chooses and runs. A run completes its experiment's settings through the
// experiment sheet itself. The designer's controller answers it. Main thread only.

#include "app/sheets/SheetsHost_p.h"

namespace tp {

class CalibrationSource;
class KeyedRowsModel;
class RunHandOff;

class RunHost : public virtual SheetsHost {
public:
    virtual bool SaveExperiments() = 0;
    // Null until the application has a calibration manager.
    virtual CalibrationSource* getCalibrationController() const = 0;
    virtual int checkGroupEvent(const TreeNode::Ptr& node) = 0;
    virtual RunHandOff& runHandOff() const = 0;

    // The client window's table, run and information buttons.
    virtual KeyedRowsModel& clientExperimentsModel() const = 0;
    virtual void runClientExperiment(int selectedRow) = 0;
    virtual void showClientExperimentInfo(int selectedRow) = 0;

protected:
    ~RunHost() = default;
};

}  // namespace tp
