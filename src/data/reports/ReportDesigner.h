#pragma once
// What the report tools need of the designer, which lives above them: its selected node, the
// calibration manager, the application's version, the sub-kinds of the kind catalogue, the display
// settings a run completes, and its dialogs (the save panel, alerts and the progress indicator).
// The designer answers it.

#include "model/tree/TreeNode.h"
#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

namespace tp {

class CalibrationSource;

class ReportDesigner {
public:
    virtual ~ReportDesigner() = default;

    // The single selected node of the outline; null when none or several are selected.
    virtual TreeNode::Ptr getSelectedEvent() const = 0;
    // The calibration manager; null while the application has none. Not owned.
    virtual CalibrationSource* getCalibrationController() const = 0;
    // "%@ (build %@)": the application's full version.
    virtual QString getAppFullVersion() const = 0;
    // The sub-kinds the kind catalogue knows for a category; empty for a category without any.
    virtual QStringList subKindsOfCategory(const QString& category) const = 0;
    // A copy of an experiment's properties with the display settings a run would complete: the
    // display, mode, calibration and viewing geometry of the Display preferences where the
    // experiment names none. The experiment keeps its own.
    virtual Dictionary displaySettingsAsRun(const Dictionary& experimentProperties) const = 0;

    // A save panel for a file of the given extension with a proposed name; empty on cancel.
    virtual QString runSavePanel(const QString& startFolder, const QString& proposedName,
                                 const QString& extension) = 0;
    // An alert; the index of the button pressed.
    virtual int runAlert(const QString& title, const QString& message, const QStringList& buttons) = 0;
    // The application's progress indicator, turning while shown.
    virtual void setProgressShown(bool shown) = 0;
};

}  // namespace tp
