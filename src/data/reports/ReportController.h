#pragma once
// The report tools: an experiment of the designer's tree, one branch of it or one event, described
// in HTML. Each event is described by the template of its category (and, for a visual stimulus, of
// its sub-kind) from the resources' "Report Templates", filled with its properties and with the
// figures derived from them and from the machine; the report is shown in the report drawer, can be
// edited there and saved as an HTML file.
//
// The per-report fields start again with every report and accumulate in tree order, so that a
// template can tell what earlier events of the same report held. Main thread only.

#include "data/reports/MachineFacts.h"
#include "data/reports/ReportEnvironment.h"
#include "data/reports/TemplateText_p.h"
#include "model/tree/TreeNode.h"
#include "model/values/PropertyList.h"
#include "widgets/forms/SheetForm.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

class QAbstractButton;
class QMenu;

namespace tp {

class ReportDesigner;
class ReportView;

class ReportController {
public:
    static constexpr const char* featureSwitchKey = "ReportGenerationFeature";
    static constexpr const char* templatesFolder = "Report Templates";

    // The scopes of the report-type pop-up, by tag.
    enum ReportType { WholeExperiment = 1, SelectedBranch = 2, SelectedEvent = 3 };
    // The bit of flags set once a Bayesian parameter range has been described.
    static constexpr int bayesianRangeFlag = 2;

    // Without an environment, the machine's own answers.
    explicit ReportController(ReportDesigner& designer, std::unique_ptr<ReportEnvironment> environment = nullptr);
    ~ReportController();
    ReportController(const ReportController&) = delete;
    ReportController& operator=(const ReportController&) = delete;

    // The pane's form: the scope, template and equation pop-ups, the stimulus-figure and section
    // check boxes, and the Generate button's enabled state. The pane shows it; the controller reads
    // it and enables its controls.
    SheetForm& form() { return paneForm; }
    // The tag an item of the "reportType" or "equationFormat" pop-up stands for; fallback for none.
    static int itemTag(const QString& popUp, int item, int fallback = 0);
    // The view where reports are shown and edited; not owned, forgotten when it goes.
    void setView(ReportView* view);
    // The designer's button that opens the report tools; not owned.
    void setReportToolsButton(QAbstractButton* button) { reportToolsButton = button; }

    // Shows and enables the report tools button while the user default "ReportGenerationFeature"
    // is on; hides and disables it otherwise.
    void awakeFromNib();

    // ---- Making a report ----
    // Builds the report of the type chosen in the pane for the designer's selection and shows it.
    void generateReport();
    // The report text of a type, built for the designer's selection; empty with no single selection.
    QString assembleReport(int type);
    // Starts the per-report fields: no stimulus yet, no timeline, no flags or conditions; figures
    // counted from 0 when on (else -1). A stored format 2 (equation images) is shown as 1.
    void startReport(bool figures, int equationFormat);
    // The node and every node below it, in tree order.
    QString generateReportForEventHierarchy(const TreeNode::Ptr& node);
    // The report of one node: the template of its category, or the forced one ("Header",
    // "Footer"); none for no node, an "Instructions" multimedia event or an empty dictionary.
    std::optional<QString> generateReportForEvent(const TreeNode::Ptr& node, const QString& forcedTemplate = {});
    // The template of a category and sub-category (or of the category alone), read as UTF-8; none
    // when neither exists. Only sub-kinds of the kind catalogue name a template of their own.
    std::optional<QString> getTemplateForKind(const QString& kind, const QString& subCategory);
    // Adds the derived entries to an event's working copy. Entries written as HTML are named in
    // markupEntries() until the next event.
    void addSystemInformation(Dictionary& properties);
    const QSet<QString>& markupEntries() const { return markup; }
    // One conditional block of a template (tests 0 to 3), with this report's equation format.
    bool checkTestSyntax(QString& templateText, int test, const QStringList& components, TextRange inner,
                         const Dictionary& properties) const;
    static QString convertTeXtoHTML(const QString& text);

    // ---- The view ----
    // Switches editing of the shown report on (the pane's other controls disabled) and off.
    void editReport(bool on);
    // The view's document as HTML, edits included; empty when it shows nothing.
    QString HTMLSourceFromWebView(const ReportView* view) const;
    // "Save as HTML": the save panel, then the file.
    void saveASHTML();
    // With code 1, writes the shown report to the path in UTF-8; a failure is shown in an alert.
    void saveHTMLFilePanelDidEnd(int returnCode, const QString& path);
    // The context menu: the view's own items (it offers no navigation), "Save as HTML" last; none
    // when the view offers no items. Takes the standard menu.
    QMenu* contextMenuItemsForElement(QMenu* standard);

    // ---- The per-report fields ----
    bool stimulusSection() const { return stimulusSectionSeen; }
    bool timeline() const { return timelineSeen; }
    int figureNumber() const { return figures; }
    int nbConditions() const { return conditions; }
    int equationFormat() const { return equations; }
    int flags() const { return reportFlags; }

private:
    MachineFacts& machine();
    const DisplayFacts& display(int index);
    QString previewDataAddress();
    void addMachineEntries(Dictionary& properties);
    void addMethodEntries(Dictionary& properties);
    void addReportFlags(Dictionary& properties);
    bool soundIsPlayed(const QString& name) const;
    void addSoundFacts(Dictionary& properties, const TreeNode::Ptr& node);
    QString fillTemplate(const QString& templateText, const Dictionary& properties, const QString& name);
    bool isSafeTemplateName(const QString& name) const;

    ReportDesigner& designer;
    std::unique_ptr<ReportEnvironment> environment;
    SheetForm paneForm;
    QPointer<ReportView> webView;
    QAbstractButton* reportToolsButton = nullptr;

    bool stimulusSectionSeen = false;
    bool timelineSeen = false;
    int figures = -1;
    int conditions = 0;
    int equations = 0;
    int reportFlags = 0;
    // Events described from a template in this report, for its log line.
    int described = 0;

    // Read once per report.
    std::optional<MachineFacts> machineFacts;
    std::map<int, DisplayFacts> displays;
    std::optional<QString> preview;
    QSet<QString> markup;
    // What the run's selection stands for in the event being described; empty: nothing known.
    QString selection;
};

}  // namespace tp
