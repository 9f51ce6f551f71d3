#pragma once
// What the property sheets need of the designer around them: its log, variables and menu
// vocabularies, the services the editors' panes reach, the stored experiments and the other sheets
// of the set. The designer's controller answers it; the sheets never see the controller itself.
// Main thread only.

#include "model/tree/TreeNode.h"

#include <memory>

class QObject;
class QWidget;

namespace tp {

class DesignerLog;
class DesignerServices;
class ExperimentSheet;
class ExperimentVariables;
class MethodSheet;
class Preferences;
class ProcedureSheet;
class PropertySheets;
class ResponseVocabularies;
class SessionInformationDataSource;
class SheetObservers;
class SimpleTreeNode;
class StimulusSheets;

class SheetsHost {
public:
    virtual DesignerLog& designerLog() const = 0;
    virtual ExperimentVariables& variables() const = 0;
    virtual const ResponseVocabularies& responseVocabularies() const = 0;
    // The procedure sheets' response-input lists change as their combo boxes are edited.
    virtual ResponseVocabularies& responseVocabularies() = 0;
    virtual DesignerServices& designerServices() const = 0;
    virtual SessionInformationDataSource& getSessionInformationDataSource() const = 0;
    virtual std::shared_ptr<SimpleTreeNode> treeData() const = 0;
    // Null until the application hands its preferences over.
    virtual const Preferences* preferences() const = 0;

    // The experiment above the node whose property sheet is open; null while none is.
    virtual TreeNode::Ptr openedExperiment() const = 0;
    virtual void setOpenedExperiment(const TreeNode::Ptr& experiment) = 0;

    // Installs the variables field editor on a text field or a table's cells; answers it, or none
    // (the standard editor) for a combo box's own text and any other control.
    virtual QObject* windowWillReturnFieldEditor(QWidget* object) = 0;

    // The sheets of the set; the experiment sheet and the observers exist once the display
    // environment is known.
    virtual PropertySheets& propertySheets() const = 0;
    virtual StimulusSheets& stimulusSheets() const = 0;
    virtual MethodSheet& methodSheet() const = 0;
    virtual ProcedureSheet& procedureSheet() const = 0;
    virtual ExperimentSheet* experimentSheet() const = 0;
    virtual SheetObservers* sheetObservers() const = 0;

protected:
    ~SheetsHost() = default;
};

}  // namespace tp
