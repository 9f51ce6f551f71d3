#pragma once
// What running an experiment and previewing an event need of the designer, beside what the sheets
// need of it: saving the experiments, the experiment sheet's defaults, fill and write-back, the
// structure check, the calibration manager, and the client experiments a station only chooses and
// runs. The designer's controller answers it. Main thread only.

#include "app/sheets/SheetsHost_p.h"
#include "model/values/PropertyList.h"

#include <QString>

#include <optional>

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

    // The experiment sheet's defaults, fill, reset and write-back; without an experiment sheet they
    // do nothing (and the display defaults answer no problem).
    virtual std::optional<QString> setDefaultExperimentDisplaySettings(const Dictionary& properties) = 0;
    virtual void setDefaultExperimentControlSettings(const Dictionary& properties) = 0;
    virtual void setDefaultExperimentAuthorshipSettings(const Dictionary& properties, const QString& expName) = 0;
    virtual void setDefaultExperimentIOSettings(const Dictionary& properties) = 0;
    virtual void populateExperimentProperties(const TreeNode::Ptr& node) = 0;
    virtual void resetExperimentDisplaySettings() = 0;
    virtual void setExperimentProperties(const TreeNode::Ptr& node) = 0;

    // The client window's table, run and information buttons.
    virtual KeyedRowsModel& clientExperimentsModel() const = 0;
    virtual void runClientExperiment(int selectedRow) = 0;
    virtual void showClientExperimentInfo(int selectedRow) = 0;

protected:
    ~RunHost() = default;
};

}  // namespace tp
