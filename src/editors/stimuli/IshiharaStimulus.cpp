/*
 * Edits a colour plate: a target drawn on a ground, with sizes, shade variations and a font. Most
 * values are rows of kPlateFields that the pane shows and writes itself; the symbols, image and
 * font are handled by hand, because what the symbols field means depends on the target. Edits
 * arrive at updateStimulusParameter(), which adjusts the target's controls and redraws, while the
 * image chooser and the font dialog answer later through openPanelDidEnd() and changeFont(). The
 * drawing itself is left to createIshiharaStimulusPreview().
 */
#include "editors/stimuli/IshiharaStimulus.h"

#include "editors/base/FileChooser.h"
#include "model/services/AppServices.h"
#include "model/settings/FontNames.h"
#include "model/values/ValueStrings.h"
#include "presentation/text/PlatformFont.h"
#include "stimuli/plates/PlatePreview.h"
#include "widgets/controls/MWGradientPopUpButton.h"

#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

namespace tp {

namespace {

// Where the pane places each of its rows: the plate's group, the target's (above the pane's own rows).
enum PlatePlace { PlateRowsPlace, TargetRowsPlace };

constexpr const char* kTargetKey = "Target";
constexpr const char* kConditions[] = {"Normal", "Anomalous", "Protan", "Deutan", "Tritan"};
constexpr const char* kBackgrounds[] = {"Disk", "Square"};
// The titles are compared as text in the two lists below and in the methods, so a renamed target
// must be renamed there as well.
constexpr const char* kTargets[] = {"Single Digit", "2-digit Number", "Form",   "Landolt-C", "Tumbling E",
                                    "HOTV",         "Sloan",          "Custom", "Image"};
constexpr StepperRange kPlateSizeSteps{0.0, 1000.0, 0.5, 2};
constexpr StepperRange kVariationSteps{0.0, 100.0, 1.0, 2};

// Each key of a plate event the pane's rows hold, with its default and its row.
constexpr KeyedField kPlateFields[] = {
    {.key = "Condition", .value = "Anomalous", .place = PlateRowsPlace, .label = "Condition:", .titles = kConditions,
     .span = 2},
    {.key = "Background", .value = "Disk", .place = PlateRowsPlace, .label = "Background:", .titles = kBackgrounds,
     .span = 2},
    {.key = "GroundSize", .value = "10.0", .place = PlateRowsPlace, .label = "Plate size (deg):",
     .partnering = {.steps = kPlateSizeSteps}},
    {.key = "TargetSize", .value = "5.0", .place = PlateRowsPlace, .label = "Target size (deg):",
     .partnering = {.steps = kPlateSizeSteps}},
    {.key = "GroundVar", .value = "0.0", .place = PlateRowsPlace, .label = "Plate shade variation (%):",
     .partnering = {.steps = kVariationSteps}},
    {.key = "TargetVar", .value = "0.0", .place = PlateRowsPlace, .label = "Target shade variation (%):",
     .partnering = {.steps = kVariationSteps}},
    {.key = kTargetKey, .value = "Single Digit", .place = TargetRowsPlace, .label = "Target:", .titles = kTargets,
     .span = 2},
};
constexpr auto kPlateDefaults = keyDefaultsOf(kPlateFields);

const QStringList kPlateModulationTypes{"Light Luminance", "Dark Luminance"};
// Targets drawn without a font, and targets that take the symbols field.
const QStringList kTargetsWithoutFont{"Landolt-C", "Tumbling E", "Image"};
const QStringList kTargetsWithSymbols{"Custom", "Image"};
const QString kDefaultTarget = QStringLiteral("Single Digit");
const QString kDefaultSymbols = QStringLiteral("ABC");
const QStringList kImageFilters{QStringLiteral("Images (*.tiff *.tif *.png *.jpg *.jpeg *.gif *.bmp)")};
// The target's pop-up, then the form's fields the pane keeps itself: the symbols field holds the
// custom symbols or the image's file name, the font field the font as the font panel words it.
const QString kTarget = QLatin1String(kTargetKey);
// Names both the form field and an event key. With target "Custom" the field's text is stored
// under this key; with "Image" it goes to "ImageName" instead.
const QString kSymbols = QStringLiteral("CustomSymbols");
const QString kFont = QStringLiteral("TargetFont");

// DrawnStimulus keeps a reference to this, so it has to be a constant that lives as long as the
// program.
constexpr DrawnStimulus::Preview kPlatePreview{.viewName = "stimPreview",
                                               .size = IshiharaStimulus::kPreviewSize,
                                               .magnifiedForFile = false,
                                               .operation = "createPreview"};
}  // namespace

std::span<const IshiharaStimulus::KeyDefault> IshiharaStimulus::keyDefaults()
{
    return kPlateDefaults;
}

IshiharaStimulus::IshiharaStimulus(DesignerServices& designer, QWidget* parent)
    : DrawnStimulus(designer, kPlatePreview, parent)
{
    // Both must be set before the groups are built, since placedRows() draws on them.
    pane.keys = kPlateDefaults;
    pane.table = kPlateFields;
    QGroupBox* plate = buildPlate();
    QGroupBox* target = buildTarget();
    layOutWithPreview({plate, target}, previewColumn());
    // Valid only after previewColumn(), which makes the view and the slider; before it both
    // getters return null.
    stimPreview = previewImageView();
    stimPreviewScale = previewScale();

    bindPane(pane);
    connect(selectFontButton, &QPushButton::clicked, &lambdaScope, [this] { chooseFont(); });
    setPreviewMenu(true, PreviewMenuItems::ImageOnly);
}

IshiharaStimulus::~IshiharaStimulus() = default;

// The plate: the condition it is meant for, its outline, the sizes and the shade variations.
QGroupBox* IshiharaStimulus::buildPlate()
{
    auto* plate = new QGroupBox(QStringLiteral("Plate"), this);
    pane.rows().add(new QGridLayout(plate), 0, 0, pane.placedRows(PlateRowsPlace));
    stimCondition = pane.widget<MWGradientPopUpButton>("Condition");
    stimBackground = pane.widget<MWGradientPopUpButton>("Background");
    pane.takeField("GroundSize", groundSize, &groundSizeStepper);
    pane.takeField("TargetSize", targetSize, &targetSizeStepper);
    pane.takeField("GroundVar", groundVar, &groundVarStepper);
    pane.takeField("TargetVar", targetVar, &targetVarStepper);
    return plate;
}

// The target: what it is, its symbols or image, and its font. The symbols and the font are the pane's
// own: the target is stored with the image chosen for it and the font as the font panel words it.
QGroupBox* IshiharaStimulus::buildTarget()
{
    auto* target = new QGroupBox(QStringLiteral("Target"), this);
    std::vector<FormRow> rows = pane.placedRows(TargetRowsPlace);
    // Added after the table's row, so symbols and font stand below the target. The lambdas capture
    // this and read the field pointers when they run, by which time the end of this method has set
    // them.
    rows.insert(rows.end(),
                {{.label = "Symbols:",
                  .name = kSymbols,
                  .changed = [this] { updateStimulusParameter(targetCustomSymbols); },
                  .span = 2},
                 {.label = "Font:",
                  .name = kFont,
                  .width = 140,
                  .changed = [this] { updateStimulusParameter(targetFontSize); },
                  // The button fills its column, whether the font field beside it is shown or not.
                  .beside = [this](QWidget* parent) {
                      // Runs while the row is being made, so the button exists before the
                      // constructor connects it.
                      return selectFontButton = new QPushButton(QStringLiteral("Font..."), parent);
                  }}});
    pane.rows().add(new QGridLayout(target), 0, 0, rows);
    stimTarget = pane.widget<MWGradientPopUpButton>(kTarget);
    targetCustomSymbols = pane.widget<QLineEdit>(kSymbols);
    targetFontSize = pane.widget<QLineEdit>(kFont);
    return target;
}

// With nothing selected this answers "Single Digit", so the callers never handle an empty target.
QString IshiharaStimulus::targetTitle() const
{
    const QString title = pane.form.titleOfSelectedItem(kTarget);
    return title.isEmpty() ? kDefaultTarget : title;
}

// "Custom" shows both fields, "Image" only the symbols, "Landolt-C" and "Tumbling E" neither, and
// the other targets only the font. The button is disabled rather than hidden, which keeps its
// place in the row.
void IshiharaStimulus::showTargetControls(const QString& target)
{
    pane.form.setVisible(kSymbols, kTargetsWithSymbols.contains(target));
    const bool usesFont = !kTargetsWithoutFont.contains(target);
    selectFontButton->setEnabled(usesFont);
    pane.form.setVisible(kFont, usesFont);
}

void IshiharaStimulus::setDefaultGUI(bool all)
{
    // Without all, the pane's own values stay and only the visual properties are reset.
    if (all) {
        pane.showDefaults();
        pane.form.setText(kFont, appServices().getDefaultFont());
        pane.form.setText(kSymbols, kDefaultSymbols);
        // Comes last because it reads the target that showDefaults() has just selected.
        showTargetControls(targetTitle());
    }
    resetVisualProperties();
}

void IshiharaStimulus::setDefault(Dictionary& event)
{
    addMissingKeys(event, kPlateDefaults);
    if (!event.contains(QStringLiteral("TargetFont")))
        event.setValue(QStringLiteral("TargetFont"), appServices().getDefaultFont());
    // Read after the missing keys are filled in, so an event without a target counts as "Single
    // Digit" and gets neither symbols nor an image name. Values already in the event are kept
    // throughout.
    const QString target = event.stringValue(kTarget);
    if (target == QLatin1String("Custom") && !event.contains(QStringLiteral("CustomSymbols")))
        event.setValue(QStringLiteral("CustomSymbols"), kDefaultSymbols);
    if (target == QLatin1String("Image") && !event.contains(QStringLiteral("ImageName")))
        event.setValue(QStringLiteral("ImageName"), QString());
    completeVisualProperties(event);
}

void IshiharaStimulus::setProperties(Dictionary& event)
{
    pane.show(event);
    // A stored target that the pop-up does not offer falls back to "Single Digit".
    if (!pane.select(kTargetKey, event.stringValue(kTarget)))
        pane.select(kTargetKey, kDefaultTarget);
    // Taken from the pop-up, not the event, so that the fields below match what is shown after
    // such a fallback.
    const QString target = targetTitle();
    if (target == QLatin1String("Custom")) {
        pane.form.setText(kSymbols, event.stringValue(kSymbols));
    } else if (target == QLatin1String("Image")) {
        pane.form.setText(kSymbols, event.stringValue(QStringLiteral("ImageName")));
        chosenImagePath = event.stringValue(QStringLiteral("ImagePath"));
    }
    showTargetControls(target);
    const QString stored = event.stringValue(kFont);
    const QString font = checkFontSizeName(stored);
    pane.form.setText(kFont, font);
    // A font that had to be replaced is written back, so that the event and the field agree.
    if (font != stored)
        event.setValue(kFont, font);
    showVisualProperties(event);
}

void IshiharaStimulus::getProperties(Dictionary& event)
{
    // Text still being typed has to be taken over before the fields are read.
    commitEditing();
    pane.write(event);
    const QString target = targetTitle();
    // Written again after pane.write(), so that the event holds the default title when nothing is
    // selected.
    event.setValue(kTarget, target);
    event.setValue(kFont, pane.form.text(kFont));
    if (target == QLatin1String("Custom"))
        event.setValue(kSymbols, pane.form.text(kSymbols));
    // Without a chosen path the image keys already in the event are left alone, so a name is not
    // stored without its file.
    if (target == QLatin1String("Image") && !chosenImagePath.isEmpty()) {
        event.setValue(QStringLiteral("ImageName"), pane.form.text(kSymbols));
        event.setValue(QStringLiteral("ImagePath"), chosenImagePath);
    }
    writeVisualProperties(event);
}

// Only a change of target needs extra work; other senders go straight to the redraw. Choosing
// "Custom" puts "ABC" in the symbols field, which may still hold an image's file name.
void IshiharaStimulus::updateStimulusParameter(QObject* sender)
{
    commitEditing();
    if (sender == stimTarget) {
        const QString target = targetTitle();
        if (target == QLatin1String("Custom"))
            pane.form.setText(kSymbols, kDefaultSymbols);
        showTargetControls(target);
        // The preview waits for the image chooser's answer.
        if (target == QLatin1String("Image")) {
            selectImage();
            return;
        }
    }
    updateStimulusPreview(nullptr);
}

QImage IshiharaStimulus::drawPicture(int size, float magnification, const Dictionary& properties,
                                     const RGBAColor& background, long* flags)
{
    // The call asks for places to put the colours and the kind; this pane has no use for them and
    // drops them.
    long kind = 0;
    float targetColour[4] = {};
    float groundColour[4] = {};
    return createIshiharaStimulusPreview(size, magnification, properties, flags, targetColour, groundColour, &kind,
                                         background);
}

bool IshiharaStimulus::createMoviePreview(int, float, const QString&, std::optional<long>, const QString&)
{
    // A plate has no movie: whatever the arguments, nothing is written.
    return false;
}

QStringList IshiharaStimulus::modulationTypes() const
{
    return kPlateModulationTypes;
}

void IshiharaStimulus::selectImage()
{
    fileChooser().chooseOpenFiles(window(), homeFolder(QStringLiteral("/Picture")), kImageFilters, false,
                                  [this](const QStringList& paths) {
                                      // An empty list means that no file was chosen and becomes
                                      // code 0; value(0) then gives an empty path instead of
                                      // reading past the end. A chosen file gives code 1 and its
                                      // path.
                                      openPanelDidEnd(paths.isEmpty() ? 0 : 1, paths.value(0));
                                  });
}

void IshiharaStimulus::openPanelDidEnd(int returnCode, const QString& path)
{
    if (returnCode != 1)
        return;
    chosenImagePath = path;
    // The field shows only the file name, while the full path stays in chosenImagePath:
    // "/pictures/cat.png" shows as "cat.png".
    pane.form.setText(kSymbols, QFileInfo(path).fileName());
    updateStimulusPreview(nullptr);
}

void IshiharaStimulus::chooseFont()
{
    const QString text = pane.form.text(kFont);
    QString name = getFontNamefromString(text);
    const int size = getFontSizefromString(text);
    std::optional<QFont> font = platformFont(name, size);
    // When the platform lacks the font, the default font's name is taken but the size typed is
    // kept: an unknown font at 24 becomes the default font at 24, in the field too.
    if (!font) {
        name = getFontNamefromString(appServices().getDefaultFont());
        pane.form.setText(kFont, fontString(name, size));
        font = platformFont(name, size);
    }
    commitEditing();
    // Made at the first use and then kept. It has no buttons because each font picked is applied
    // at once through changeFont().
    if (!fontDialog) {
        fontDialog = new QFontDialog(this);
        fontDialog->setOption(QFontDialog::NoButtons);
        connect(fontDialog, &QFontDialog::currentFontChanged, &lambdaScope,
                [this](const QFont& chosen) { changeFont(chosen); });
    }
    // The default font may be missing as well, hence the plain QFont. Qt accepts only point sizes
    // above 0, so a size of 0 is raised to 1.
    QFont shown = font.value_or(QFont());
    shown.setPointSize(std::max(size, 1));
    {
        // Setting the font would otherwise emit currentFontChanged, and merely opening the dialog
        // would rewrite the field and redraw the preview.
        const QSignalBlocker blocker(fontDialog);
        fontDialog->setCurrentFont(shown);
    }
    fontDialog->show();
    fontDialog->raise();
}

void IshiharaStimulus::changeFont(const QFont& font)
{
    // Qt reports a point size of -1 for a font sized in pixels; the pixel size then stands in.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
    // Stored as name, space and whole number, the wording chooseFont() takes apart again; a size
    // of 12.6 is written as 13.
    pane.form.setText(kFont, QStringLiteral("%1 %2").arg(platformFontName(font)).arg(size, 0, 'f', 0));
    updateStimulusPreview(nullptr);
}

}  // namespace tp
