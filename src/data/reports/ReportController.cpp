#include "data/reports/ReportController.h"

#include "data/reports/ColourVariables_p.h"
#include "data/reports/ProcedureProse_p.h"
#include "data/reports/ReportDerivedValues_p.h"
#include "data/reports/ReportDesigner.h"
#include "data/reports/ReportLists_p.h"
#include "data/reports/ReportNumbers_p.h"
#include "data/reports/ReportView.h"
#include "data/reports/ShownTimes_p.h"
#include "data/reports/TemplateFilling_p.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/parameters/ExperimentDescription.h"
#include "model/services/AppServices.h"
#include "model/tree/ParentExperimentNode.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyListIO.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMenu>

#include <algorithm>
#include <span>

namespace tp {

namespace {

bool isOneOf(const QString& text, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (text == QLatin1String(name))
            return true;
    return false;
}

struct TaggedItem {
    const char* title;
    int tag;
};

const TaggedItem reportTypeItems[] = {{"Whole experiment", ReportController::WholeExperiment},
                                      {"Selected branch", ReportController::SelectedBranch},
                                      {"Selected event", ReportController::SelectedEvent}};
// Equation images are not offered: they would be fetched from the network.
const TaggedItem equationFormatItems[] = {
    {"No equations", NoEquations}, {"Equations as quotes", QuotedEquations}, {"Equations as source", EquationSource}};

std::span<const TaggedItem> taggedItems(const QString& popUp)
{
    if (popUp == QLatin1String("reportType"))
        return reportTypeItems;
    if (popUp == QLatin1String("equationFormat"))
        return equationFormatItems;
    return {};
}

// The pane's pop-ups start at their first item, the sections on and the stimulus figures off.
void fillPaneForm(SheetForm& form)
{
    for (const char* popUp : {"reportType", "equationFormat"}) {
        for (const TaggedItem& item : taggedItems(QLatin1String(popUp)))
            form.addItem(QLatin1String(popUp), QLatin1String(item.title));
        form.selectItemAtIndex(QLatin1String(popUp), 0);
    }
    form.addItem(QStringLiteral("reportTemplate"), QStringLiteral("Methods section"));
    form.selectItemAtIndex(QStringLiteral("reportTemplate"), 0);
    for (const char* section : {"apparatus", "protocol", "stimulus"})
        form.setChecked(QLatin1String(section), true);
}

// What the run's selection stands for among the stimuli below a node: the figure a plate draws, or
// the entry a multimedia list picks; none when no stimulus there sets it.
std::optional<QString> selectionSource(const TreeNode::Ptr& node)
{
    struct Source {
        const char* category;
        const char* subKindKey;
        const char* subKind;
        const char* words;
    };
    static constexpr Source sources[] = {
        {"Visual Stimulus", "VisualName", "Ishihara", "the figure on the plate"},
        {"Misc Stimulus", "MiscName", "Ishihara", "the figure on the plate"},
        {"Multimedia", "MultimediaName", "Text", "the text shown"},
        {"Multimedia", "MultimediaName", "Image", "the image shown"},
        {"Multimedia", "MultimediaName", "Movie", "the movie shown"},
        {"Multimedia", "MultimediaName", "Sound", "the sound played"},
    };
    const SimpleNodeData* data = node ? simpleNodeData(node) : nullptr;
    if (!data)
        return std::nullopt;
    for (const Source& source : sources)
        if (data->kind() == QLatin1String(source.category)
            && data->properties().stringValue(QLatin1String(source.subKindKey)) == QLatin1String(source.subKind))
            return QString::fromLatin1(source.words);
    for (const TreeNode::Ptr& child : node->children())
        if (std::optional<QString> words = selectionSource(child))
            return words;
    return std::nullopt;
}

QString selectionWords(const TreeNode::Ptr& node)
{
    return selectionSource(node).value_or(QStringLiteral("the item shown"));
}

// The levels a staircase's threshold averages, counted as the staircase counts them: a reversal is
// a trough (the level after which it went up), numbered from 1, and it ends at the last one of its
// window; peaks count only between the troughs of the window.
QString thresholdLevelWords(const Dictionary& properties)
{
    const int first = std::max(1, properties.intValue(reportKey("FirstReversal")));
    const int last = properties.intValue(reportKey("LastReversal"));
    if (last < first)
        return {};
    const QString which = properties.stringValue(reportKey("TroughsPeaks"));
    const int troughs = last - first + 1;
    const QString span = first == last ? QStringLiteral("trough %1").arg(last)
                                       : QStringLiteral("troughs %1 to %2").arg(first).arg(last);
    const auto levels = [](int n) {
        return n == 1 ? QStringLiteral("the level") : QStringLiteral("the %1 levels").arg(n);
    };
    if (which == QLatin1String("Peaks")) {
        if (troughs < 2)
            return {};
        if (troughs == 2)
            return QStringLiteral("the level at its peak after trough %1").arg(first);
        return QStringLiteral("%1 at its peaks after troughs %2 to %3").arg(levels(troughs - 1)).arg(first).arg(last - 1);
    }
    if (which == QLatin1String("Troughs & Peaks") && troughs > 1)
        return QStringLiteral("%1 at its %2 and at the %3 peak%4 between them")
            .arg(levels(2 * troughs - 1), span).arg(troughs - 1).arg(troughs - 1 == 1 ? "" : "s");
    return QStringLiteral("%1 at its %2").arg(levels(troughs), span);
}

// The first procedure below a method: the one whose answers the method scores.
const SimpleNodeData* scoredProcedure(const TreeNode::Ptr& method)
{
    for (const TreeNode::Ptr& child : method->children()) {
        const SimpleNodeData* data = simpleNodeData(child);
        if (data && data->kind() == QLatin1String("Procedure"))
            return data;
    }
    return nullptr;
}

bool hasYesRule(const Dictionary& procedure)
{
    for (const Value& entry : procedure.arrayValue(reportKey("DecisionVarList")))
        if (!entry.toDictionary().stringValue(reportKey("varName")).trimmed().isEmpty())
            return true;
    return false;
}

// What a method's proportions count, by the procedure it scores. Every method counts a hit as a
// success; a yes/no with a rule for a correct yes gives a hit only where a yes was correct, so a
// trial where it was not counts as a failure whatever the answer, and the function's floor is a
// floor of hits rather than a chance level. A yes/no without a rule answers yes or no: the
// constant stimuli count its yes answers, whose floor is a guess rate, while the Bayesian method
// finds no hit in it. Every other procedure is right or wrong.
void addScoringWords(Dictionary& properties, const TreeNode::Ptr& method)
{
    const SimpleNodeData* procedure = scoredProcedure(method);
    const bool yesNo = procedure && procedure->properties().stringValue(reportKey("ProcedureName")) == QLatin1String("Yes/No");
    const bool bayesian = properties.stringValue(reportKey("MethodName")) == QLatin1String("Bayesian");
    QString scored = QStringLiteral("correct responses");
    QString floor = QStringLiteral("chance level");
    if (yesNo && hasYesRule(procedure->properties())) {
        scored = QStringLiteral("hits");
        // Said once, where hits are first named.
        properties.setValue(reportKey("SCOREDGLOSS"), QStringLiteral("yes answers where a yes was correct"));
        floor = QStringLiteral("floor");
        properties.setValue(reportKey("SCORINGNOTE"),
                            QStringLiteral("Only hits counted as successes: a trial where a yes was not correct "
                                           "counted as a failure whatever the answer."));
    } else if (yesNo && bayesian) {
        scored = QStringLiteral("hits");
        floor = QStringLiteral("floor");
        properties.setValue(reportKey("SCORINGNOTE"),
                            QStringLiteral("Its yes/no procedure had no rule for a correct yes, so that no answer "
                                           "was a hit: every trial counted as a failure."));
    } else if (yesNo) {
        // The share of one input is what the data hold: name it.
        const QString yes = procedure->properties().arrayValue(reportKey("ResponseInput")).first().toString().trimmed();
        scored = yes.isEmpty() || yes == QLatin1String("undefined")
                     ? QStringLiteral("yes answers")
                     : QStringLiteral("'%1' (yes) answers").arg(yes);
        floor = QStringLiteral("guess rate");
    }
    properties.setValue(reportKey("SCORED"), scored);
    properties.setValue(reportKey("FLOOR"), floor);
}

// How a multimedia event takes the next of several entries, by its "PresentationMode" (any other
// text, or none, is a random choice, as the run reads it).
struct EntryOrderWords {
    const char* mode;
    const char* words;
};
constexpr EntryOrderWords entryOrderWords[] = {
    {"Random & reshuffle", "taken at random, reshuffled once all were shown"},
    {"Random w/o repeat", "taken in a random order without repeats"},
    {"Random Sequence", "taken in a random order without repeats"},
    {"Sequential", "taken in the order listed"},
    {"Predefined Sequence", "taken in the order listed"},
    {"Reverse Sequential", "taken in the reverse of the order listed"},
};

// A text of the subject's screen as HTML that no later step reads as a variable's name.
QString shownText(const QString& text)
{
    return QStringLiteral("\u201C%1\u201D")
        .arg(htmlText(text).replace(u'[', QLatin1String("&#91;")).replace(u']', QLatin1String("&#93;")));
}

// "TEXTWORDS": what a text event shows, its one text quoted, or how many texts it takes one of (or
// shows at once) with the first of them quoted; the template closes it with a comma where more
// follows. HTML, so the caller lists it among the markup.
void addTextWords(Dictionary& properties)
{
    if (properties.stringValue(reportKey("MultimediaName")) != QLatin1String("Text"))
        return;
    QStringList texts;
    for (const Value& entry : properties.arrayValue(reportKey("TextList")))
        if (const QString text = entry.toDictionary().stringValue(reportKey("textName")).simplified(); !text.isEmpty())
            texts.append(text);
    if (texts.isEmpty())
        return;
    if (texts.size() == 1) {
        properties.setValue(reportKey("TEXTWORDS"), QStringLiteral("a text, %1").arg(shownText(texts.first())));
        return;
    }
    constexpr qsizetype quotedAtMost = 3;
    QStringList quoted;
    for (qsizetype i = 0; i < std::min(texts.size(), quotedAtMost); ++i)
        quoted.append(shownText(texts.at(i)));
    if (texts.size() > quotedAtMost)
        quoted.append(QStringLiteral("%1 more").arg(texts.size() - quotedAtMost));
    const QString mode = properties.stringValue(reportKey("PresentationMode"));
    if (mode == QLatin1String("All Simultaneous")) {
        properties.setValue(reportKey("TEXTWORDS"),
                            QStringLiteral("%1 texts at once (%2)").arg(texts.size()).arg(proseList(quoted)));
        return;
    }
    QString order = QStringLiteral("taken at random");
    for (const EntryOrderWords& row : entryOrderWords)
        if (mode == QLatin1String(row.mode))
            order = QLatin1String(row.words);
    properties.setValue(reportKey("TEXTWORDS"),
                        QStringLiteral("one of %1 texts (%2), %3").arg(texts.size()).arg(proseList(quoted), order));
}

// A plate's pair of colours as the run draws them: the figure's disks in the first colour ("Light")
// at its intensity, the ground's in the second ("Dark") at its own; neither is lighter for its
// name. Each colour is told by the coordinates the intensity leaves (x and y of xyY, whose Y is
// the luminance), or as set by each condition when a variable gives it.
struct PlatePair {
    const char* lighting[2];
    const char* intensity;  // "luminance" or "contrast"
    const char* keys[2];    // the figure's and the ground's intensity
    const char* colours[2];
};
constexpr PlatePair platePairs[] = {
    {{"Light Luminance", "Dark Luminance"}, "luminance", {"LightLuminance", "DarkLuminance"},
     {"LightLuminanceColorSpace", "DarkLuminanceColorSpace"}},
    {{"Light Contrast", "Dark Contrast"}, "contrast", {"LightContrast", "DarkContrast"},
     {"LightContrastColorSpace", "DarkContrastColorSpace"}},
};

const QString setByCondition = QStringLiteral("the colour each condition set");

// The colour by the coordinates the intensity leaves; setByCondition when a variable gives one of
// them; empty when the stimulus names no colour.
QString plateColourWords(const Dictionary& colour)
{
    const QString space = colour.stringValue(reportKey("Name"));
    if (space.isEmpty())
        return {};
    QList<int> indices = {0, 1, 2};
    if (space == QLatin1String("xyY"))
        indices = {0, 1};
    else if (space == QLatin1String("Yu'v'"))
        indices = {1, 2};
    QStringList values;
    for (const int index : indices) {
        const QString text = colour.stringValue(QStringLiteral("Val%1").arg(index + 1)).trimmed();
        if (text.contains(u'['))
            return setByCondition;
        if (text.isEmpty())
            return {};
        values.append(htmlText(tidyNumberText(text)));
    }
    QString name = colourCoordinatesName(space, indices);
    if (name.isEmpty())
        name = htmlText(space);
    return QStringLiteral("%1 (%2)").arg(name, values.join(QStringLiteral(", ")));
}

// The sentence on a plate's two colours at their intensities: one clause when they share it.
QString plateColourSentence(const QString& intensity, const QString (&values)[2], const QString (&colours)[2])
{
    if (!values[0].isEmpty() && values[0] == values[1]) {
        const QString same =
            QStringLiteral("Its figure and its ground were drawn at the same %1, %2").arg(intensity, values[0]);
        if (colours[0] == setByCondition && colours[1] == setByCondition)
            return same + QStringLiteral(", each in the colour its condition set.");
        if (colours[0].isEmpty() || colours[1].isEmpty())
            return same + u'.';
        return same + QStringLiteral(": the figure in %1 and the ground in %2.").arg(colours[0], colours[1]);
    }
    QStringList clauses;
    for (int i = 0; i < 2; ++i) {
        QStringList parts;
        if (!colours[i].isEmpty())
            parts.append(QStringLiteral("in %1").arg(colours[i]));
        if (values[i].startsWith(QLatin1String("given by ")))
            parts.append(QStringLiteral("at a %1 %2").arg(intensity, values[i]));
        else if (!values[i].isEmpty())
            parts.append(QStringLiteral("at a %1 of %2").arg(intensity, values[i]));
        if (!parts.isEmpty())
            clauses.append((i == 0 ? QStringLiteral("its figure was drawn ") : QStringLiteral("its ground "))
                           + parts.join(u' '));
    }
    if (clauses.isEmpty())
        return {};
    if (clauses.size() == 1 && clauses.first().startsWith(QLatin1String("its ground ")))
        clauses.first().replace(0, 11, QStringLiteral("its ground was drawn "));
    QString sentence = clauses.join(QStringLiteral(", and ")) + u'.';
    sentence[0] = sentence[0].toUpper();
    return sentence;
}

// "PLATECOLOURS": the sentence on a plate's two colours (HTML, with the run's variables in
// emphasis; the caller lists it among the markup).
void addPlateColourWords(Dictionary& properties)
{
    const bool plate = properties.stringValue(reportKey("VisualName")) == QLatin1String("Ishihara")
                       || properties.stringValue(reportKey("MiscName")) == QLatin1String("Ishihara");
    if (!plate)
        return;
    const QString lighting = properties.stringValue(reportKey("ContrastLuminanceType"));
    for (const PlatePair& pair : platePairs) {
        if (lighting != QLatin1String(pair.lighting[0]) && lighting != QLatin1String(pair.lighting[1]))
            continue;
        const Dictionary runTime = properties.dictionaryValue(reportKey("RUNTIME"));
        QString values[2];  // "40 %", "given by the variable <em>L</em> (in %)"
        QString colours[2];
        for (int i = 0; i < 2; ++i) {
            const QString key = QLatin1String(pair.keys[i]);
            if (const QString words = runTime.stringValue(key); !words.isEmpty())
                values[i] = QStringLiteral("given by %1 (in %)").arg(words);
            else if (properties.contains(key))
                values[i] = QStringLiteral("%1 %").arg(htmlText(tidyNumberText(properties.stringValue(key).trimmed())));
            colours[i] = plateColourWords(properties.dictionaryValue(QLatin1String(pair.colours[i])));
        }
        if (const QString sentence = plateColourSentence(QLatin1String(pair.intensity), values, colours);
            !sentence.isEmpty())
            properties.setValue(reportKey("PLATECOLOURS"), sentence);
        return;
    }
}

// A stimulus on a timeline begins where its onset places it: after the start of the timeline, or
// after the onset (SOA) or the end (ISI) of the event it is linked to.
void addTimelineOnset(Dictionary& properties, const TreeNode::Ptr& node)
{
    const SimpleNodeData* parent = simpleNodeData(node->nodeParent());
    if (!parent || parent->properties().stringValue(reportKey("ComposeName")) != QLatin1String("Timeline")
        || !properties.contains(reportKey("Onset")) || !properties.contains(reportKey("OnsetMode")))
        return;
    const QString onset = htmlText(properties.stringValue(reportKey("Onset")).trimmed());
    const QString linked = properties.stringValue(reportKey("SOAEvent")).trimmed();
    QString words;
    if (linked.isEmpty() || linked == QLatin1String("undefined"))
        words = QStringLiteral("On its timeline it began %1 s after the timeline's start.").arg(onset);
    else if (properties.intValue(reportKey("OnsetMode")) == 1)
        words = QStringLiteral("On its timeline it began %1 s after '%2' ended.").arg(onset, htmlText(linked));
    else
        words = QStringLiteral("On its timeline it began %1 s after '%2' began.").arg(onset, htmlText(linked));
    properties.setValue(reportKey("TIMELINEONSET"), words);
}

int selectedTag(const SheetForm& form, const QString& popUp, int fallback)
{
    return ReportController::itemTag(popUp, form.indexOfSelectedItem(popUp), fallback);
}

}  // namespace

ReportController::ReportController(ReportDesigner& designer, std::unique_ptr<ReportEnvironment> environment)
    : designer(designer),
      environment(environment ? std::move(environment) : std::make_unique<SystemReportEnvironment>())
{
    fillPaneForm(paneForm);
}

ReportController::~ReportController() = default;

int ReportController::itemTag(const QString& popUp, int item, int fallback)
{
    const std::span<const TaggedItem> items = taggedItems(popUp);
    return item >= 0 && item < int(items.size()) ? items[std::size_t(item)].tag : fallback;
}

void ReportController::setView(ReportView* view)
{
    webView = view;
}

void ReportController::awakeFromNib()
{
    const bool on = appServices().getPrefsForKey(reportKey(featureSwitchKey)).toBool();
    if (!reportToolsButton)
        return;
    reportToolsButton->setEnabled(on);
    reportToolsButton->setVisible(on);
}

// ---- Making a report ----

void ReportController::generateReport()
{
    designer.setProgressShown(true);
    startReport(paneForm.isChecked(QStringLiteral("addStimuliPreview")),
                selectedTag(paneForm, QStringLiteral("equationFormat"), NoEquations));
    const QString text = assembleReport(selectedTag(paneForm, QStringLiteral("reportType"), 0));
    appLog(QStringLiteral("Report written: %1 event%2 described").arg(described).arg(described == 1 ? "" : "s"));
    if (webView) {
        webView->setReadOnly(true);
        webView->setHtml(text);
    }
    designer.setProgressShown(false);
}

QString ReportController::assembleReport(int type)
{
    const TreeNode::Ptr selected = designer.getSelectedEvent();
    QString text;
    const auto append = [&text](const std::optional<QString>& part) {
        if (part)
            text += *part;
    };
    switch (type) {
    case WholeExperiment: {
        const TreeNode::Ptr experiment = findParentExperimentNode(selected);
        append(generateReportForEvent(experiment, reportKey("Header")));
        text += generateReportForEventHierarchy(experiment);
        append(generateReportForEvent(experiment, reportKey("Footer")));
        break;
    }
    case SelectedBranch: text += generateReportForEventHierarchy(selected); break;
    case SelectedEvent: append(generateReportForEvent(selected)); break;
    default: break;
    }
    return text;
}

void ReportController::startReport(bool figuresOn, int equationFormat)
{
    stimulusSectionSeen = false;
    timelineSeen = false;
    reportFlags = 0;
    conditions = 0;
    figures = figuresOn ? 0 : -1;
    if (equationFormat == EquationImages) {
        appLog(QStringLiteral("Equation images are not made (they would be fetched from the network): "
                              "formulas are shown as quoted text"));
        equationFormat = QuotedEquations;
    }
    equations = equationFormat;
    described = 0;
    machineFacts.reset();
    displays.clear();
    preview.reset();
}

QString ReportController::generateReportForEventHierarchy(const TreeNode::Ptr& node)
{
    if (!node)
        return {};
    QString text = generateReportForEvent(node).value_or(QString());
    const SimpleNodeData* data = simpleNodeData(node);
    if (data && data->isGroup())
        for (const TreeNode::Ptr& child : node->children())
            text += generateReportForEventHierarchy(child);
    return text;
}

std::optional<QString> ReportController::generateReportForEvent(const TreeNode::Ptr& node,
                                                                const QString& forcedTemplate)
{
    const SimpleNodeData* data = node ? simpleNodeData(node) : nullptr;
    if (!data)
        return std::nullopt;
    const QString name = data->name();
    QString category = data->kind();
    QString subCategoryKey;
    if (!forcedTemplate.isEmpty())
        category = forcedTemplate;
    else if (category == QLatin1String("Experiment"))
        subCategoryKey = reportKey("none");
    else if (category == QLatin1String("Visual Stimulus"))
        subCategoryKey = reportKey("VisualName");
    // The experimenter's instructions to the subject are not part of the method.
    if (category == QLatin1String("Multimedia") && name == QLatin1String("Instructions"))
        return std::nullopt;

    Dictionary properties = data->properties().deepMutableCopy();
    if (properties.isEmpty()) {
        appLog(QStringLiteral("Empty Properties!!!"));
        return std::nullopt;
    }
    // An experiment not yet run or opened holds no display settings of its own: it is described
    // with those its run would take.
    if (category == QLatin1String("Experiment"))
        properties = designer.displaySettingsAsRun(properties);
    // The description a new experiment starts with invites one and describes nothing.
    if (properties.stringValue(reportKey("ExpDescription")).trimmed() == defaultExperimentDescription)
        properties.remove(reportKey("ExpDescription"));
    // The times and element rows a run takes, which the stored ones need not be.
    if (forcedTemplate.isEmpty())
        addShownTimes(properties, node);
    if (properties.contains(reportKey("BlockDesign")))
        if (const Dictionary colours = colourVariables(node); !colours.isEmpty())
            properties.setValue(reportKey("COLOURVARIABLES"), colours);
    properties.setValue(reportKey("Name"), name);
    properties.setValue(reportKey("Category"), category);
    if (!subCategoryKey.isEmpty())
        properties.setValue(reportKey("Subcategory"), subCategoryKey);
    selection = selectionWords(node);
    addSystemInformation(properties);
    selection.clear();
    addSoundFacts(properties, node);
    if (category == QLatin1String("Method"))
        addScoringWords(properties, node);
    addTimelineOnset(properties, node);
    markup.insert(reportKey("TIMELINEONSET"));
    addTextWords(properties);
    markup.insert(reportKey("TEXTWORDS"));
    addPlateColourWords(properties);
    markup.insert(reportKey("PLATECOLOURS"));

    const QString subCategory = !subCategoryKey.isEmpty() && properties.contains(subCategoryKey)
                                    ? properties.stringValue(subCategoryKey)
                                    : QString();
    const std::optional<QString> found = getTemplateForKind(category, subCategory);
    if (!found)
        return QStringLiteral("<p><small><strong>'%1' event '%2'</strong></small></p><p><small>Missing description...</small></p>")
            .arg(htmlText(category), htmlText(name));
    ++described;
    return fillTemplate(*found, properties, name);
}

QString ReportController::fillTemplate(const QString& templateText, const Dictionary& properties, const QString& name)
{
    TemplateFiller filler(templateText, properties, markup, equations, conditions);
    filler.fillProperties();
    filler.applyTests();
    // A value the template asks for and the event lacks shows in red in the report; the log names
    // it once, for the event it belongs to.
    if (!filler.undefinedProperties().isEmpty())
        appLog(QStringLiteral("Warning in report: the description of '%1' lacks %2, shown in red")
                   .arg(name, proseList(filler.undefinedProperties())));
    return filler.html();
}

bool ReportController::isSafeTemplateName(const QString& name) const
{
    // A kind comes from the experiment, which may have been imported: it names a file of the
    // templates folder and nothing else.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) && !name.startsWith(u'.');
}

std::optional<QString> ReportController::getTemplateForKind(const QString& kind, const QString& subCategory)
{
    const QDir folder(paths::resource(reportKey(templatesFolder)));
    QString path;
    if (!subCategory.isEmpty() && designer.subKindsOfCategory(kind).contains(subCategory)) {
        const QString candidate = folder.filePath(QStringLiteral("%1_%2.html").arg(kind, subCategory));
        if (QFile::exists(candidate))
            path = candidate;
    }
    if (path.isEmpty() && isSafeTemplateName(kind)) {
        const QString candidate = folder.filePath(kind + QStringLiteral(".html"));
        if (QFile::exists(candidate))
            path = candidate;
    }
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        appLog(QStringLiteral("Can't find %1.html in Templates folder!").arg(kind));
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(file.readAll());
    // The template shows until the finished report replaces it.
    if (webView)
        webView->setHtml(text);
    return text;
}

bool ReportController::checkTestSyntax(QString& templateText, int test, const QStringList& components,
                                       TextRange inner, const Dictionary& properties) const
{
    return tp::checkTestSyntax(templateText, test, components, inner, properties, equations);
}

QString ReportController::convertTeXtoHTML(const QString& text)
{
    return tp::convertTeXtoHTML(text);
}

// ---- Derived entries ----

MachineFacts& ReportController::machine()
{
    if (!machineFacts)
        machineFacts = environment->machineFacts();
    return *machineFacts;
}

const DisplayFacts& ReportController::display(int index)
{
    auto found = displays.find(index);
    if (found == displays.end())
        found = displays.emplace(index, environment->displayFacts(index)).first;
    return found->second;
}

QString ReportController::previewDataAddress()
{
    if (!preview) {
        const QImage picture = environment->previewPicture();
        QByteArray png;
        if (!picture.isNull()) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
        }
        preview = png.isEmpty() ? QString() : QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    }
    return *preview;
}

void ReportController::addSystemInformation(Dictionary& properties)
{
    markup.clear();
    tidyTestedNumbers(properties);
    addSettingWords(properties);
    addMachineEntries(properties);
    addCalibrationFacts(properties, designer.getCalibrationController());
    addMethodEntries(properties);
    addReportFlags(properties);
}

void ReportController::addMachineEntries(Dictionary& properties)
{
    properties.setValue(reportKey("VERSION"), QStringLiteral("%1 Version %2")
                                            .arg(QLatin1String(paths::applicationName), designer.getAppFullVersion()));
    properties.setValue(reportKey("MACTYPE"), macType(machine()));
    if (properties.contains(reportKey("DisplayIndex"))) {
        const DisplayFacts& facts = display(properties.intValue(reportKey("DisplayIndex")));
        if (!facts.videoRAM.isNull())
            properties.setValue(reportKey("VIDEORAM"), facts.videoRAM);
        if (facts.rendererName)
            properties.setValue(reportKey("GRAPHICSBOARD"), *facts.rendererName);
    }
    properties.setValue(reportKey("DATE"), QLocale().toString(QDateTime::currentDateTime(), QLocale::LongFormat));
    if (properties.contains(reportKey("FOVWidthDeg")) && properties.contains(reportKey("DisplayWidth")))
        properties.setValue(reportKey("PIXEL_ARCSEC"), properties.doubleValue(reportKey("FOVWidthDeg")) * 3600.0
                                                     / properties.doubleValue(reportKey("DisplayWidth")));
}

bool ReportController::soundIsPlayed(const QString& name) const
{
    return !name.isEmpty() && name != QLatin1String("None") && environment->soundIsFound(name);
}

void ReportController::addSoundFacts(Dictionary& properties, const TreeNode::Ptr& node)
{
    // A run plays only the sounds it finds, so a report speaks only of those: the experiment's
    // sounds missing from the sound folders read "None", and the procedures learn whether any
    // feedback or interval sound was heard.
    const SimpleNodeData* experiment = simpleNodeData(findParentExperimentNode(node));
    const Dictionary sounds = experiment ? experiment->properties() : properties;
    const auto played = [&](const char* soundKey) {
        const bool found = soundIsPlayed(sounds.stringValue(reportKey(soundKey)));
        if (!found && properties.contains(reportKey(soundKey)))
            properties.setValue(reportKey(soundKey), reportKey("None"));
        return found;
    };
    const bool correct = played("SndCorrect");
    const bool incorrect = played("SndIncorrect");
    const bool indicator = played("SndIndicator");
    properties.setValue(reportKey("FEEDBACKSOUNDS"), correct || incorrect ? reportKey("Yes") : reportKey("No"));
    properties.setValue(reportKey("INDICATORSOUND"), indicator ? reportKey("Yes") : reportKey("No"));
}

void ReportController::addMethodEntries(Dictionary& properties)
{
    if (properties.contains(reportKey("NameLevel"))) {
        // The name of the level's variable, however it was typed; a method that names none says
        // nothing of it.
        const QString name = properties.value(reportKey("NameLevel")).toString().remove(u'[').remove(u']').trimmed();
        if (name.isEmpty()) {
            properties.remove(reportKey("NameLevel"));
        } else {
            properties.setValue(reportKey("NameLevel"), QStringLiteral("<em>%1</em>").arg(htmlText(name)));
            markup.insert(reportKey("NameLevel"));
        }
    }
    if (properties.contains(reportKey("LastReversal")) && properties.contains(reportKey("FirstReversal")))
        properties.setValue(reportKey("NBREVERSALSTHRESHOLD"), properties.intValue(reportKey("LastReversal"))
                                                                   - properties.intValue(reportKey("FirstReversal")));
    if (properties.contains(reportKey("LastReversal")) && properties.contains(reportKey("FirstReversal")))
        if (const QString words = thresholdLevelWords(properties); !words.isEmpty())
            properties.setValue(reportKey("THRESHOLDLEVELS"), words);
    if (const std::optional<QString> criterion = thresholdCriterion(properties))
        properties.setValue(reportKey("THRESHOLDCRITERION"), *criterion);
    if (properties.contains(reportKey("ParametersRange"))) {
        static const char* const rangeNames[] = {"ALPHAMIN", "ALPHAMAX", "ALPHASAMPLES", "BETAMIN", "BETAMAX",
                                                 "BETASAMPLES", "LEVELMIN", "LEVELMAX", "LEVELSAMPLES"};
        const Array range = properties.arrayValue(reportKey("ParametersRange"));
        for (qsizetype i = 0; i < 9 && i < range.count(); ++i)
            properties.setValue(reportKey(rangeNames[i]), range[i]);
        reportFlags |= bayesianRangeFlag;
    }
    if (properties.stringValue(reportKey("MethodName")) == QLatin1String("Trial Design"))
        properties.setValue(reportKey("NBCONDITIONS"),
                            QString::number(properties.arrayValue(reportKey("BlockDesign")).count()));
    if (conditions != 0)
        properties.setValue(reportKey("NBCONDITIONS"), QString::number(conditions));
    addProcedureProse(properties, selection.isEmpty() ? selectionWords(nullptr) : selection, markup);
}

void ReportController::addReportFlags(Dictionary& properties)
{
    const QString category = properties.stringValue(reportKey("Category"));
    properties.setValue(reportKey("STIMULUSSECTION"), stimulusSectionSeen ? reportKey("Yes") : reportKey("No"));
    // Every event a trial shows or plays is a stimulus, a text or a sound as much as a grating.
    if (isOneOf(category, {"Visual Stimulus", "Multi-Elements", "Composed Stimuli", "Multimedia", "Misc Stimulus"}))
        stimulusSectionSeen = true;
    if (properties.contains(reportKey("ElementList"))) {
        const Array elements = properties.arrayValue(reportKey("ElementList"));
        QStringList names;
        for (const Value& element : elements)
            names.append(element.toDictionary().stringValue(reportKey("StimulusName")));
        properties.setValue(reportKey("NBSETS"), QString::number(elements.count()));
        properties.setValue(reportKey("MICROELEMENTSLIST"), proseList(names));
    }
    if (properties.value(reportKey("ParamsList")).isArray()) {
        const ExpressionParameters parameters = expressionParameters(properties.arrayValue(reportKey("ParamsList")));
        if (parameters.size)
            properties.setValue(reportKey("STIMULUSSIZE"), *parameters.size);
        if (!parameters.items.isEmpty())
            properties.setValue(reportKey("NBEXPRESSIONPARAMETERS"), QString::number(parameters.items.size()));
    }
    addElementAmounts(properties, markup);
    addRunTimeValues(properties, markup);
    if (figures != -1 && category == QLatin1String("Visual Stimulus")) {
        ++figures;
        properties.setValue(reportKey("FIGURENUMBER"), QString::number(figures));
        // Without a picture on the clipboard the figure has its number and no image.
        const QString address = previewDataAddress();
        if (!address.isEmpty()) {
            properties.setValue(reportKey("STIMULUSPREVIEW"),
                                QStringLiteral("<img src='%1' alt='Figure %2'>").arg(address).arg(figures));
            markup.insert(reportKey("STIMULUSPREVIEW"));
        }
    }
    if (properties.stringValue(reportKey("ComposeName")) == QLatin1String("Timeline"))
        timelineSeen = true;
    properties.setValue(reportKey("TIMELINE"), timelineSeen ? reportKey("Yes") : reportKey("No"));
    if (reportFlags != 0)
        properties.setValue(reportKey("BAYESIAN_GENFLAG"), reportKey("1"));
    properties.setValue(reportKey("TeXMath"), equations == NoEquations ? reportKey("No") : reportKey("Yes"));
}

// ---- The view ----

void ReportController::editReport(bool on)
{
    for (const char* control : {"generate", "reportType", "reportTemplate", "equationFormat", "addStimuliPreview"})
        paneForm.setEnabled(QLatin1String(control), !on);
    if (webView)
        webView->setReadOnly(!on);
}

QString ReportController::HTMLSourceFromWebView(const ReportView* view) const
{
    if (!view || view->document()->isEmpty())
        return {};
    return view->toHtml();
}

void ReportController::saveASHTML()
{
    const QString path = designer.runSavePanel(paths::resolve(appServices().getDefaultDirectory()),
                                               QStringLiteral("Report.html"), QStringLiteral("html"));
    saveHTMLFilePanelDidEnd(path.isEmpty() ? 0 : 1, path);
}

void ReportController::saveHTMLFilePanelDidEnd(int returnCode, const QString& path)
{
    if (returnCode != 1)
        return;
    const QString html = HTMLSourceFromWebView(webView);
    if (html.isEmpty()) {
        appLog(QStringLiteral("Empty htmlStr!!!"));
        return;
    }
    QString error;
    const bool written = plist::replaceFileWhole(path, html.toUtf8(), &error);
    if (written) {
        appLog(QStringLiteral("Report saved as '%1'").arg(path));
        return;
    }
    appLog(QStringLiteral("error = %1").arg(error));
    designer.runAlert(QStringLiteral("The report could not be saved"),
                      QStringLiteral("Error in saveASHTML: %1 could not be written (%2).").arg(path, error),
                      {QStringLiteral("OK")});
}

QMenu* ReportController::contextMenuItemsForElement(QMenu* standard)
{
    if (!standard || standard->actions().isEmpty()) {
        delete standard;
        return nullptr;
    }
    QAction* save = standard->addAction(QStringLiteral("Save as HTML"));
    QObject::connect(save, &QAction::triggered, save, [this] { saveASHTML(); });
    return standard;
}

}  // namespace tp
