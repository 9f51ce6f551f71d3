/*
 * Edits a stimulus defined by a typed expression and a table of parameters, and previews it. Each
 * change of the text is checked together with the parameters; the outcome sets the background and
 * the colouring, and a passing text refreshes the preview. The parameter model reports through a
 * handler when a file must be chosen or the preview refreshed. Still pictures, movie frames and
 * the shader all start from previewProperties, but the first two evaluate the expression here
 * while the shader receives it as statements. Code that loads text blocks the view's signals and
 * then runs the check itself, once everything is in place.
 */
#include "editors/stimuli/CustomStimulus.h"

#include "editors/base/DesignerServices.h"
#include "editors/base/FileChooser.h"
#include "editors/stimuli/preview/ExpressionColouring_p.h"
#include "editors/visual/VisualProperties.h"
#include "model/colour/ColourSpaces.h"
#include "model/expression/ExpressionEval.h"
#include "model/expression/VectorExpression.h"
#include "model/files/Log.h"
#include "model/imaging/ImageSpectrum.h"
#include "stimuli/expression/CustomElement.h"
#include "stimuli/expression/ExpressionChecks.h"
#include "stimuli/previews/CustomPreview.h"
#include "stimuli/previews/PreviewInputs.h"
#include "stimuli/previews/ScaledParameters.h"
#include "widgets/views/PreviewImageView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QSyntaxHighlighter>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include <utility>

namespace tp {

namespace {

// "Custom" is also compared as text in createStimulusPreview, where it decides whether image files
// may be used, so the two spellings must agree.
const QStringList kCustomModulationTypes{"Contrast",  "Light Contrast",  "Dark Contrast", "Luminance",
                                         "Light Luminance", "Dark Luminance", "Custom"};
const QString kExpressionKey = QStringLiteral("Expression");
const QString kParamsListKey = QStringLiteral("ParamsList");

struct SpectrumLabel {
    const char* label;
    long mode;
};
// Two titles, "Fourier" and "Magnitude", lead to the same magnitude spectrum. A title missing from
// this table means the plain image, see previewSpectrumMode.
constexpr SpectrumLabel kSpectrumLabels[] = {
    {"Fourier", PreviewMagnitudeSpectrum},
    {"Magnitude", PreviewMagnitudeSpectrum},
    {"Phase", PreviewPhaseSpectrum},
};
constexpr int kSpectrumOverlay = 129;

// The unit column's pop-up: the units in their order, "Image File" offered for the "Custom" colour
// kind only.
class UnitDelegate : public QStyledItemDelegate {
public:
    UnitDelegate(const ExpressionParameters& parameters, QObject* parent)
        : QStyledItemDelegate(parent), params(parameters)
    {
    }

    // An editor is made afresh for each edit, so whether the image file unit can be picked is
    // settled when the pop-up opens.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* popUp = new QComboBox(parent);
        popUp->addItems(ExpressionParameters::unitList());
        QFont small = popUp->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        popUp->setFont(small);
        if (auto* items = qobject_cast<QStandardItemModel*>(popUp->model())) {
            // Looked up in the same list that filled the pop-up, so the position found is also the
            // item's row.
            const int imageFile = int(ExpressionParameters::unitList().indexOf(ExpressionParameters::kImageFileUnit));
            items->item(imageFile)->setEnabled(params.isImageFileEnabled());
        }
        return popUp;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The model holds the unit as its position in the list. A missing value reads as 0 and a
        // negative one is raised to 0, so the first unit is shown instead of an empty pop-up.
        static_cast<QComboBox*>(editor)->setCurrentIndex(std::max(0, index.data(Qt::EditRole).toInt()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Stores the position and not the title, matching what setEditorData reads; reordering the
        // unit list would therefore change the meaning of stored positions.
        model->setData(index, static_cast<QComboBox*>(editor)->currentIndex(), Qt::EditRole);
    }

private:
    // A reference and not a copy, so that createEditor sees the present state of the parameters.
    const ExpressionParameters& params;
};

}  // namespace

// Colours each line of the program by ExpressionColouring; the names it knows are read afresh at
// every colouring, as the parameters and the language's variables change.
class ExpressionHighlighter : public QSyntaxHighlighter {
public:
    ExpressionHighlighter(QTextDocument* document, std::function<ExpressionColouring()> rules)
        : QSyntaxHighlighter(document), makeRules(std::move(rules))
    {
    }

    // Fetches the rules once and applies them to the whole text. With colouring off,
    // highlightBlock sets no format, so the same pass removes the colours already there.
    void colourAgain(bool on, bool overRed)
    {
        enabled = on;
        wrong = overRed;
        if (enabled)
            current = makeRules();
        // Raised for the whole of rehighlight, because the document sends its change signals while
        // that call is still running.
        colouring = true;
        rehighlight();
        colouring = false;
    }
    // Recolouring tells the document's listeners of a change, which is none of the text.
    bool isColouring() const { return colouring; }

protected:
    void highlightBlock(const QString& text) override
    {
        // Blocks can be highlighted before the first colourAgain, when there are no rules yet; the
        // text then stays plain.
        if (!enabled || !current)
            return;
        for (const ColourRun& run : current->runs(text)) {
            QColor colour;
            switch (run.colour) {
            case TokenColour::Name:
                colour = QColor::fromRgbF(0.0f, 0.0f, 1.0f);
                break;
            case TokenColour::Comment:
                colour = QColor::fromRgbF(0.0f, 0.6f, 0.0f);
                break;
            case TokenColour::Unknown:
                // Over the red background of a wrong expression a red name could not be read, so
                // it turns white.
                colour = wrong ? QColor(Qt::white) : QColor::fromRgbF(1.0f, 0.0f, 0.0f);
                break;
            case TokenColour::Plain:
                // Goes on to the next run, so plain text keeps the editor's own colour, and
                // setFormat below is not reached with an unset colour.
                continue;
            }
            setFormat(run.start, run.length, colour);
        }
    }

private:
    std::function<ExpressionColouring()> makeRules;
    std::optional<ExpressionColouring> current;
    bool enabled = false;
    bool wrong = false;
    bool colouring = false;
};

const QStringList& CustomStimulus::imageFileTypes()
{
    static const QStringList types{"tiff", "tif", "png", "jpg", "jpeg", "gif", "bmp"};
    return types;
}

CustomStimulus::CustomStimulus(DesignerServices& designer, ScreenCount screenCount, QWidget* parent)
    : ShaderStimulus(designer, {QStringLiteral("Image"), QStringLiteral("Magnitude"), QStringLiteral("Phase")},
                     std::move(screenCount), parent)
{
    // The language's words are gathered once, here; the parameters' names are added to a copy of
    // them at each colouring.
    const Dictionary language = DictionaryExpression();
    for (const QString& word : language.keys())
        keywords.insert(word);
    keywords.insert(QStringLiteral("#"));
    // Must come before setExpressionBackground below, which changes the palette of the text view
    // made here.
    buildControls();
    setPreviewMenu(true);
    initGLSLPreviewWithFunctions(QStringLiteral("functions"));
    setExpressionBackground(false);
    // The model cannot open a chooser or draw, so it names the step that should follow an edit and
    // the row concerned. Other follow-ups are passed over.
    params.setFollowupHandler([this](ExpressionParameters::Followup next, int row) {
        if (next == ExpressionParameters::Followup::ChooseImageFile)
            selectImageFileAtRow(row);
        else if (next == ExpressionParameters::Followup::RefreshPreview)
            updateStimulusPreview(nullptr);
    });
}

CustomStimulus::~CustomStimulus() = default;

void CustomStimulus::buildControls()
{
    buildExpressionView();
    buildErrorLabel();
    buildParameterTable();
    QHBoxLayout* buttons = buildParameterButtons();

    auto* controls = new QVBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Expression:")));
    // With stretch 2 here and 1 for the table, spare height is shared two to one in favour of the
    // expression.
    controls->addWidget(textView, 2);
    controls->addWidget(errorLabel);
    controls->addLayout(buttons);
    controls->addWidget(table, 1);

    layOutWithPreview(controls, previewColumn());
}

// The expression in a monospace font, coloured as it is typed.
void CustomStimulus::buildExpressionView()
{
    textView = new QPlainTextEdit(this);
    textView->setObjectName(QStringLiteral("expressionTextView"));
    textView->setLineWrapMode(QPlainTextEdit::NoWrap);
    textView->setMinimumSize(320, 90);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    textView->setFont(mono);
    highlighter = new ExpressionHighlighter(textView->document(), [this] {
        // A copy, so that names of parameters since renamed or removed do not pile up among the
        // keywords.
        QSet<QString> names = keywords;
        for (const Value& entry : params.list())
            names.insert(entry.toDictionary().stringValue(QStringLiteral("varName")));
        QSet<QString> variables;
        for (const Value& name : VectVariablesExpression())
            variables.insert(name.toString());
        return ExpressionColouring(std::move(names), std::move(variables));
    });
    // A recolouring is dropped here: textDidChange ends by colouring again, which would signal
    // another change, and so on without end.
    connect(textView, &QPlainTextEdit::textChanged, &lambdaScope, [this] {
        if (!highlighter->isColouring())
            textDidChange(textView);
    });
}

// The error of the expression, in white on red, shown only when there is one.
void CustomStimulus::buildErrorLabel()
{
    errorLabel = new QLabel(this);
    errorLabel->setObjectName(QStringLiteral("expressionErrorLabel"));
    // Without this the label would not fill its own background, and the white text would stand on
    // the pane's colour.
    errorLabel->setAutoFillBackground(true);
    QPalette red = errorLabel->palette();
    red.setColor(QPalette::Window, Qt::red);
    red.setColor(QPalette::WindowText, Qt::white);
    errorLabel->setPalette(red);
    errorLabel->setWordWrap(true);
    errorLabel->setVisible(false);
}

void CustomStimulus::buildParameterTable()
{
    table = new QTableView(this);
    table->setModel(&params);
    // The table does not take ownership of a delegate or of a model: the delegate is freed as the
    // table's child, and the model is this object's own member.
    table->setItemDelegateForColumn(ExpressionParameters::UnitName, new UnitDelegate(params, table));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->setVisible(false);
    // The general mode comes first, as it applies to all the columns and would otherwise undo the
    // unit column's own. Both calls need the model set, since the columns come from it.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(ExpressionParameters::UnitName, QHeaderView::ResizeToContents);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
    table->setMinimumSize(320, 90);
}

// The parameters' title with the buttons that add and remove a parameter.
QHBoxLayout* CustomStimulus::buildParameterButtons()
{
    auto* add = new QPushButton(QStringLiteral("+"), this);
    auto* remove = new QPushButton(QStringLiteral("-"), this);
    for (QPushButton* button : {add, remove})
        button->setFixedWidth(32);
    add->setObjectName(QStringLiteral("addParam"));
    remove->setObjectName(QStringLiteral("removeParam"));
    connect(add, &QPushButton::clicked, &lambdaScope, [this] { addParam(); });
    connect(remove, &QPushButton::clicked, &lambdaScope, [this] { removeParam(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Parameters:")));
    buttons->addStretch(1);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    return buttons;
}

void CustomStimulus::setExpressionBackground(bool wrong)
{
    // Remembered for the highlighter, which picks the colour of unknown names by it at the next
    // colouring.
    markedWrong = wrong;
    QPalette palette = textView->palette();
    palette.setColor(QPalette::Base, wrong ? Qt::red : Qt::white);
    textView->setPalette(palette);
}

void CustomStimulus::resetParamList()
{
    params.reset();
}

// With all false, the expression and the parameters stay as they are and only the visual
// properties are reset.
void CustomStimulus::setDefaultGUI(bool all)
{
    if (all) {
        params.setDefaultList();
        // Blocks the view's textChanged, so replacing the text here runs neither the syntax check
        // nor a preview.
        const QSignalBlocker blocker(textView);
        textView->setPlainText(QString::fromLatin1(kDefaultExpression));
    }
    resetVisualProperties();
}

// Fills in what the event lacks. A key that is present keeps its value, even an empty expression
// or an empty list.
void CustomStimulus::setDefault(Dictionary& event)
{
    if (!event.contains(kExpressionKey))
        event.setValue(kExpressionKey, QString::fromLatin1(kDefaultExpression));
    if (!event.contains(kParamsListKey))
        event.setValue(kParamsListKey, Array{ExpressionParameters::defaultEntry()});
    completeVisualProperties(event);
    addTextureMode(event);
}

// The order matters: the parameters go in first because both colouring and checking read their
// names, then the text with its signal blocked, then the visual properties. The check comes last,
// as it may refresh the preview, which should find all three in place.
void CustomStimulus::setProperties(Dictionary& event)
{
    params.setList(event.arrayValue(kParamsListKey));
    {
        const QSignalBlocker blocker(textView);
        textView->setPlainText(event.stringValue(kExpressionKey));
    }
    textStorageDidProcessEditing();
    showVisualProperties(event);
    // The null sender stands for a call from the code and passes the test on the sender in
    // textDidChange.
    textDidChange(nullptr);
}

void CustomStimulus::getProperties(Dictionary& event)
{
    // Comes before the reads below, so that an edit still open is part of what is written to the
    // event.
    commitEditing();
    event.setValue(kParamsListKey, params.copyOfList());
    event.setValue(kExpressionKey, textView->toPlainText());
    writeVisualProperties(event);
}

void CustomStimulus::updateStimulusParameter(QObject* sender)
{
    (void)sender;
    commitEditing();
    updateStimulusPreview(nullptr);
}

void CustomStimulus::enableContinuousPreview(bool continuous)
{
    (void)continuous;
}

QStringList CustomStimulus::modulationTypes() const
{
    return kCustomModulationTypes;
}

void CustomStimulus::addParam()
{
    commitEditing();
    const int row = params.addParam();
    table->selectRow(row);
    // Opens the new row's name for typing at once, using the row that addParam returned.
    table->edit(params.index(row, ExpressionParameters::VarName));
}

void CustomStimulus::removeParam()
{
    // An open edit is finished before rows move, so that it lands in the row it was made in.
    commitEditing();
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // The table allows a single selected row, so the first is the one meant. The preview is
    // refreshed only if the model did remove it.
    if (params.removeParam(selected.first().row()))
        updateStimulusPreview(nullptr);
}

void CustomStimulus::selectImageFileAtRow(int row)
{
    QStringList filters;
    for (const QString& type : imageFileTypes())
        filters << QStringLiteral("*.") + type;
    fileChooser().chooseOpenFiles(window(), homeFolder(QStringLiteral("/Picture")),
                                  {QStringLiteral("Images (%1)").arg(filters.join(u' '))}, false,
                                  [this, row](const QStringList& paths) {
                                      // An empty list means nothing was chosen and becomes code 0;
                                      // value(0) then yields an empty string where indexing would
                                      // be out of range.
                                      openPanelDidEnd(paths.isEmpty() ? 0 : 1, paths.value(0), row);
                                  });
}

void CustomStimulus::openPanelDidEnd(int returnCode, const QString& path, int row)
{
    // A cancelled choice or a negative row leaves the parameter and the preview as they were.
    if (returnCode != 1 || row < 0)
        return;
    params.setImageFile(row, path);
    updateStimulusPreview(nullptr);
}

void CustomStimulus::textDidChange(QObject* sender)
{
    // Null is let through as a request to check now; an object other than the expression's view is
    // ignored.
    if (sender && sender != textView)
        return;
    const bool passes = checkSyntax(textView->toPlainText(), params.list(), false) != 0;
    // Has to precede the colouring at the end, which reads the mark set here.
    setExpressionBackground(!passes);
    // A text that fails the check starts no refresh, so while an expression is half typed the last
    // preview can stay in view.
    if (passes)
        updateStimulusPreview(nullptr);
    textStorageDidProcessEditing();
}

void CustomStimulus::textStorageDidProcessEditing()
{
    // The text is coloured only while the preview mode button is unchecked; when it is checked,
    // the colours are taken off.
    highlighter->colourAgain(!previewModeButton()->isChecked(), markedWrong);
}

long CustomStimulus::previewSpectrumMode() const
{
    const QString label = selectedPreviewMode();
    for (const SpectrumLabel& spectrum : kSpectrumLabels)
        if (label == QLatin1String(spectrum.label))
            return spectrum.mode;
    return PreviewImage;
}

// Evaluates the expression into a buffer, turns that into a picture and, for a spectrum mode,
// shows the picture's transform in its place. Flags and error text are shown before the early
// return, so they are brought up to date even when no picture results.
void CustomStimulus::createStimulusPreview(int size, const QString& fileName)
{
    const std::array<float, 4> background = previewBackground();
    const long mode = previewSpectrumMode();
    // A spectrum is computed at magnification 1, whatever the preview's own magnification is.
    const float magnification = mode == PreviewImage ? previewMagnification(size, fileName) : 1.0f;
    const Dictionary properties = previewProperties();
    const bool customColour = properties.stringValue(QStringLiteral("ContrastLuminanceType")) == QLatin1String("Custom");
    // Keeps the table's unit pop-up in step with the colour kind: "Image File" can be picked only
    // under "Custom".
    params.setImageFileEnabled(customColour);

    long flags = 0;
    long kind = 0;
    float rgb1[4] = {};
    float rgb2[4] = {};
    ElementBuffer image;
    // The placeholder program names the function the experimenter is to write: there is nothing to
    // evaluate yet, and evaluating it would only log its unknown function at every refresh.
    const bool placeholder =
        properties.stringValue(kExpressionKey).trimmed() == QLatin1String(kDefaultExpression);
    // A parameter that still names an image file after the colour kind has left "Custom" is not
    // evaluated; the preview is marked as not generated.
    if ((params.hasImageFile() && !customColour) || placeholder) {
        flags |= PreviewNotGenerated;
    } else {
        float stimulusSize = 0.0f;
        QString error;
        // With a shader view present, updateGLSLPreview writes the error label. This path then
        // passes null for the message and leaves the label alone, so the two do not overwrite each
        // other.
        const bool reportsErrors = currentGLSLView() == nullptr;
        image = createCustomStimulusPreview(size, magnification, properties, &flags, rgb1, rgb2, &kind,
                                            &stimulusSize, properties.arrayValue(kParamsListKey), mode,
                                            reportsErrors ? &error : nullptr);
        if (reportsErrors) {
            errorLabel->setText(error);
            errorLabel->setVisible(!error.isEmpty());
        }
    }
    showPreviewFlags(flags);
    // The same number feeds the tool tip's message here and chooses the colours below.
    textView->setToolTip(EvaluationError(kind));
    if (!image || (flags & PreviewNotGenerated))
        return;
    const int overlay = mode == PreviewImage ? 0 : kSpectrumOverlay;
    // The kind decides which colours are handed on: 3 and 4 pass both, 5 passes neither, and the
    // others pass the first alone. Kind 2, for example, gives rgb1 and null.
    const float* first = kind == 5 ? nullptr : rgb1;
    const float* second = kind == 3 || kind == 4 ? rgb2 : nullptr;
    const QImage picture = createChromaticPreviewWithOverlay(image.data(), int(kind), first, second, background.data(),
                                                             size, size, previewImageView(), fileName, overlay, true);
    setShaderColours(kind, rgb1, rgb2, background);
    if (mode == PreviewImage)
        return;
    // The transform is taken from the finished picture, with the first three background
    // components. If it comes back null, the view is left as it is.
    const QImage spectrum = FFTPreview(picture, unsigned(mode), {background[0], background[1], background[2]});
    if (!spectrum.isNull())
        previewImageView()->setPixmap(QPixmap::fromImage(spectrum));
}

// Hands writePreviewMovie a function that makes the frame for a given time. Properties, background
// and magnification are read once beforehand, so they are the same for every frame.
bool CustomStimulus::createMoviePreview(int size, float frameRate, const QString& codec,
                                        std::optional<long> quality, const QString& fileName)
{
    const std::array<float, 4> background = previewBackground();
    const float magnification = previewMagnification(size, fileName);
    const Dictionary properties = previewProperties();
    const QString expression = properties.stringValue(QStringLiteral("Expression"));
    const Array list = properties.arrayValue(kParamsListKey);
    const auto reportFailure = [&](long kind) {
        designer.LogError(QStringLiteral("An error '%1' occurred during the evaluation of expression '%2'.")
                              .arg(EvaluationError(kind), expression));
    };
    // The program is checked once, on the first frame; a later frame's own failure (a divisor that
    // becomes 0) then comes with its image as an error, and only that frame is left out.
    int check = 1;
    // Has three outcomes: Made with a picture, LeftOut when an image came with an error, and
    // NotMade when there was no image. It captures locals by reference, so it must not be kept
    // after this method returns.
    const auto frameAt = [&](float time, QImage& picture) {
        long flags = 0;
        long kind = 0;
        float rgb1[4] = {};
        float rgb2[4] = {};
        const PreviewInputs inputs(properties, &flags, rgb1, rgb2, &kind, time);
        std::optional<bool> aliased;
        const Array frameParams =
            CreateMovieParamsList(size, magnification, time, list, inputs.variableValues(), &aliased);
        // When the call above leaves aliased empty, the warning's present state is carried on.
        // isVisibleTo asks whether the warning would show within this pane, so the answer holds
        // even while the pane itself is hidden.
        if (aliased.value_or(nyquistWarning()->isVisibleTo(this)))
            flags |= PreviewAliased;
        // The message must be this frame's, not one left by an earlier evaluation.
        EvaluationError(-1);
        // The exchange passes 1 on the first call and leaves 0 behind, so three frames are
        // evaluated with 1, 0 and 0. The first call uses the check up even if it fails.
        const CustomElementResult result =
            CustomElementVect(size, size, expression, frameParams, std::exchange(check, 0), kind, inputs.colourSpace());
        if (!result.image || result.error != 0) {
            showMovieFrameFlags(flags | PreviewNotGenerated);
            reportFailure(kind);
            return result.image ? MovieFrame::LeftOut : MovieFrame::NotMade;
        }
        showMovieFrameFlags(flags);
        picture = createChromaticPreviewWithOverlay(result.image.data(), int(kind), kind == 5 ? nullptr : rgb1,
                                                    kind == 3 || kind == 4 ? rgb2 : nullptr, background.data(), size,
                                                    size, previewImageView(), QString(), 0, true);
        return MovieFrame::Made;
    };
    return writePreviewMovie(size, frameRate, codec, quality, fileName,
                             properties.doubleValue(QStringLiteral("Duration")), frameAt, false);
}

void CustomStimulus::updateGLSLPreview(float size, float scaling, bool fullScreen)
{
    (void)fullScreen;
    const Dictionary properties = previewProperties();
    appLog(QStringLiteral("Custom Stimuli Preview properties: %1").arg(describe(Value(properties))));
    long status = 0;
    // Here the event's duration is the one variable offered to the scaling of the parameters.
    const Dictionary variables{{QStringLiteral("DURATION"), properties.value(QStringLiteral("Duration"))}};
    const Array scaled =
        CreateScaledParamsList(int(size), scaling, &status, properties.arrayValue(kParamsListKey), variables);
    logScalingStatus(status);
    const QString expression = properties.stringValue(kExpressionKey);
    // The expression goes to the shader in two parts, its statements and the local variables they
    // use, together with the scaled parameters.
    const QString error = updateGLSLPreviewWithExpression(
        expressionShaderStatements(expression), scaled, expressionLocalVariables(expression),
        ContrastLuminanceType(properties.stringValue(QStringLiteral("ContrastLuminanceType"))),
        designer.getChromaticMode());
    logGLSLError(error);
    // Set on success too: an empty error clears the message of an earlier expression and hides the
    // label.
    errorLabel->setText(error);
    errorLabel->setVisible(!error.isEmpty());
}

}  // namespace tp
