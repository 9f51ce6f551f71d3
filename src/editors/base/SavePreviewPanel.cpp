/*
 * Builds the sheet's controls as form rows and keeps them in step with a SavePreviewSettings,
 * which holds the values. An edit is read back from the form under its control's name and handed
 * to the settings. A change that reaches other controls, such as a new size or mode, is followed
 * by showSettings, which writes the settings into the form again. The save button asks for a file
 * and ends the dialog with 1 only if the settings accept the answer; the cancel button ends it
 * with 0.
 */
#include "editors/base/SavePreviewPanel.h"

#include "editors/base/BoundControl.h"
#include "editors/base/FileChooser.h"
#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/forms/FormRows.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tp {
namespace {

// Limits the width set in the spin box, not the height, which follows the proportion: 100 x 200
// taken to a width of 4096 gives a height of 8192.
constexpr int kLargestSize = 4096;
constexpr int kSizeStep = 16;
constexpr int kLargestFrameRate = 240;

// Each name ties a control to its value and enabled state in the form, so the row that makes a
// control and showSettings must use the same constant.
constexpr const char* kPreviewSize = "previewSizeStepper";
constexpr const char* kPreviewWidth = "previewWidth";
constexpr const char* kPreviewHeight = "previewHeight";
constexpr const char* kPreviewFramerate = "previewFramerate";
constexpr const char* kPreviewCodec = "previewCodec";
constexpr const char* kPreviewQuality = "previewQuality";

}  // namespace

// The order counts: showSettings writes to controls that buildControls has made, and names are
// refused only after both have used theirs.
SavePreviewPanel::SavePreviewPanel(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Save Preview"));
    buildControls();
    showSettings();
    form.refuseUndeclaredNames();
}

void SavePreviewPanel::buildControls()
{
    // Both title lists come from the settings, so a title picked here is one that codecForTitle or
    // qualityForTitle can find again.
    for (const QString& codec : SavePreviewSettings::codecTitles())
        form.addItem(QLatin1String(kPreviewCodec), codec);
    for (const QString& quality : SavePreviewSettings::qualityTitles())
        form.addItem(QLatin1String(kPreviewQuality), quality);
    auto* layout = new QVBoxLayout(this);
    auto* rows = new QFormLayout;
    layout->addLayout(rows);
    FormRows builder(binder);
    builder.useGradientPopUps();
    builder.add(rows, {{.label = "Size:",
                       .kind = FieldKind::Custom,
                       .custom = [this](QWidget* parent) { return makeSizeRow(parent); }},
                      {.label = "Frame rate:",
                       .name = kPreviewFramerate,
                       .kind = FieldKind::IntegerSpinBox,
                       .changed =
                           [this] {
                               // No other control depends on the frame rate, so the settings take
                               // it without a showSettings.
                               settings.setFrameRate(form.text(QLatin1String(kPreviewFramerate)).toInt());
                           },
                       .range = NumberRange{1, kLargestFrameRate},
                       .unit = "fps"},
                      popUpRow("Codec:", kPreviewCodec, &SavePreviewSettings::selectCodecTitle),
                      popUpRow("Quality:", kPreviewQuality, &SavePreviewSettings::selectQualityTitle)});
    // Looked up by name, so this must come after the builder has made the rows.
    frameRateStepper = boundControl<QSpinBox>(binder, QLatin1String(kPreviewFramerate));
    codecButton = boundControl<MWGradientPopUpButton>(binder, QLatin1String(kPreviewCodec));
    qualityButton = boundControl<MWGradientPopUpButton>(binder, QLatin1String(kPreviewQuality));

    auto* buttons = new QDialogButtonBox(this);
    chooseButton = buttons->addButton(tr("Save..."), QDialogButtonBox::AcceptRole);
    dismissButton = buttons->addButton(QDialogButtonBox::Cancel);
    chooseButton->setDefault(true);
    layout->addWidget(buttons);
    // The buttons' own clicks are connected, not the box's accepted signal, so pressing the save
    // button does not close the dialog: it stays up until a file has been chosen.
    connect(chooseButton, &QPushButton::clicked, this, &SavePreviewPanel::selectSaveName);
    connect(dismissButton, &QPushButton::clicked, this, &SavePreviewPanel::cancelSave);
}

// The size stepper, then the width and height it gives, shown only.
QWidget* SavePreviewPanel::makeSizeRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // This second builder shares the panel's binder, which lets showSettings reach the three size
    // controls by name like those of the other rows.
    FormRows rows(binder);
    const FormRow size{.name = kPreviewSize,
                       .kind = FieldKind::IntegerSpinBox,
                       .changed = [this] { updateSize(form.text(QLatin1String(kPreviewSize)).toInt()); },
                       .range = NumberRange{1, kLargestSize},
                       .unit = "px",
                       .step = kSizeStep};
    sizeStepper = qobject_cast<QSpinBox*>(rows.make(row, size));
    // A typed size counts once confirmed: each keystroke would move the proportion.
    sizeStepper->setKeyboardTracking(false);
    widthField = qobject_cast<QLineEdit*>(rows.make(row, {.name = kPreviewWidth}));
    heightField = qobject_cast<QLineEdit*>(rows.make(row, {.name = kPreviewHeight}));
    for (QLineEdit* field : {widthField, heightField}) {
        // These fields have no changed action: text typed here would never reach the settings.
        field->setReadOnly(true);
        field->setAlignment(Qt::AlignRight);
        field->setMaximumWidth(64);
    }
    layout->addWidget(sizeStepper);
    layout->addSpacing(8);
    layout->addWidget(widthField);
    layout->addWidget(new QLabel(QStringLiteral("×"), row));
    layout->addWidget(heightField);
    layout->addStretch();
    return row;
}

// A pop-up of the gradient style whose chosen title goes to the settings.
FormRow SavePreviewPanel::popUpRow(const char* label, const char* name,
                                   void (SavePreviewSettings::*select)(const QString&))
{
    // The action keeps the name as a bare pointer and reads it at each choice, so callers must
    // pass a string that outlives the panel, as the constants above do.
    return {.label = label, .name = QLatin1String(name), .kind = FieldKind::PopUp, .changed = [this, name, select] {
                (settings.*select)(form.titleOfSelectedItem(QLatin1String(name)));
            }};
}

// The enabled states come from three separate flags: a movie with a fixed frame rate disables that
// spin box while the codec and quality pop-ups stay enabled.
void SavePreviewPanel::showSettings()
{
    form.setText(QLatin1String(kPreviewSize), QString::number(settings.getPreviewSize()));
    form.setText(QLatin1String(kPreviewWidth), QString::number(settings.previewWidth()));
    form.setText(QLatin1String(kPreviewHeight), QString::number(settings.previewHeight()));
    form.setText(QLatin1String(kPreviewFramerate), QString::number(settings.getPreviewFramerate()));
    form.selectItemWithTitle(QLatin1String(kPreviewCodec), settings.codecTitleChosen());
    form.selectItemWithTitle(QLatin1String(kPreviewQuality), settings.qualityTitleChosen());
    for (const char* size : {kPreviewSize, kPreviewWidth, kPreviewHeight})
        form.setEnabled(QLatin1String(size), settings.sizeEnabled());
    form.setEnabled(QLatin1String(kPreviewFramerate), settings.frameRateEnabled());
    form.setEnabled(QLatin1String(kPreviewCodec), settings.movieControlsEnabled());
    form.setEnabled(QLatin1String(kPreviewQuality), settings.movieControlsEnabled());
}

void SavePreviewPanel::setImageMode()
{
    // The settings change first because showSettings reads from them; the codec and quality chosen
    // earlier stay selected in their disabled pop-ups.
    settings.setImageMode();
    showSettings();
}

void SavePreviewPanel::setMovieModeWithSize(QSizeF size, bool enableSize, int withFrameRate, bool enableRate)
{
    settings.setMovieModeWithSize(size, enableSize, withFrameRate, enableRate);
    showSettings();
}

void SavePreviewPanel::setMovieMode()
{
    settings.setMovieMode();
    showSettings();
}

void SavePreviewPanel::updateSize(int newWidth)
{
    settings.updateSize(newWidth);
    showSettings();
}

void SavePreviewPanel::selectSaveName()
{
    // If the panel is deleted before the answer arrives, this pointer is null and the answer is
    // dropped; a captured this would dangle.
    QPointer<SavePreviewPanel> panel(this);
    fileChooser().chooseSaveFile(this, settings.requiredFileType(), [panel](const QString& path) {
        // A null path becomes code 0 and any other path code 1; an empty path that is not null is
        // then turned down by the settings.
        if (panel)
            panel->savePanelDidEnd(path.isNull() ? 0 : 1, path);
    });
}

void SavePreviewPanel::savePanelDidEnd(int returnCode, const QString& path)
{
    // On a refusal the dialog is left open with its choices, ready for another try.
    if (settings.savePanelDidEnd(returnCode, path))
        done(1);
}

void SavePreviewPanel::cancelSave()
{
    done(0);
}

}  // namespace tp
