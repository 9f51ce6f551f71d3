/*
 * Builds the image-list pane's widgets and ties them to its ImageListDataSource. An edit runs in a
 * loop: the control's handler copies its value into a public field of the logic, calls the
 * matching update method, and showLogic then writes the logic's values back to the controls.
 * Control names link the form, binder and steppers, so a row must exist before boundControl can
 * fetch its widget. The constructor therefore fills the form, builds settings and palette, and
 * only then connects the logic to showLogic.
 */
#include "editors/media/ImageListPane.h"

#include "editors/base/BoundControl.h"
#include "editors/composed/PreviewPictureView_p.h"
#include "editors/media/MediaListRows_p.h"
#include "editors/media/MediaListTable.h"
#include "editors/media/ScalingControlsView_p.h"
#include "editors/visual/CoordinateView_p.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/FormRows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tp {

namespace {

// Names under which form, steppers and binder know the controls. The handlers keep the bare
// pointers, which is sound because they point to string literals.
constexpr const char* kImageRSVP = "imageRSVP";
constexpr const char* kImageRSVPNumber = "imageRSVPNumber";
constexpr const char* kImageRSVPStepper = "imageRSVPStepper";
constexpr const char* kImageConversion = "imageConversion";
constexpr const char* kImageContrastMode = "imageContrastMode";
constexpr const char* kImageContrast = "imageContrast";

}  // namespace

ImageListPane::ImageListPane(DesignerServices& designer, QWidget* parent)
    : QWidget(parent),
      logic(designer),
      table(new MediaListTable(logic, {{QStringLiteral("ImageName"), tr("Name")}, {QStringLiteral("ImageInfo"), tr("Size")}},
                               this)),
      add(new QPushButton(QStringLiteral("+"), this)),
      remove(new QPushButton(QStringLiteral("-"), this)),
      preview(new PreviewPictureView(this)),
      size(new QLabel(this))
{
    add->setToolTip(tr("Add pictures or folders (with Control: relocate the list into a folder)"));
    remove->setToolTip(tr("Remove the selected entries"));
    size->setAlignment(Qt::AlignCenter);
    // The pop-ups' items and the stepper's range go in before the rows that use them are built.
    fillForm();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(table, 1);
    left->addLayout(buttons);
    left->addWidget(preview, 1);
    left->addWidget(size);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addWidget(buildSettings(), 2);
    buildPalette();

    // The connections use lambdaScope as their context, so Qt drops them when it is destroyed. As
    // the last member it goes first, before the form and the logic that the handlers use.
    connect(add, &QPushButton::clicked, &lambdaScope, [this] {
        // Clicking a button does not take the focus on every platform, so a field may still hold
        // text that has not reached the logic.
        commitTyping();
        logic.addEntries(window(), QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
    connect(remove, &QPushButton::clicked, &lambdaScope, [this] {
        commitTyping();
        logic.removeSelected();
    });
    // Cannot be set earlier: showLogic follows pointers that have no value until buildSettings and
    // buildPalette have run.
    logic.setShownHandler([this] { showLogic(); });
    showLogic();
    // Comes last, after the rows and the first showLogic have used their names with the form.
    form.refuseUndeclaredNames();
}

// The pop-ups' items and the steppers' ranges.
void ImageListPane::fillForm()
{
    const std::pair<const char*, QStringList> popUps[] = {
        {kImageConversion, ImageListDataSource::conversionTitles()},
        {kImageContrastMode, ImageListDataSource::contrastTitles()}};
    for (const auto& [name, items] : popUps) {
        for (const QString& item : items)
            form.addItem(QLatin1String(name), item);
        // The first items, "None" and "No change", are also the titles the logic starts with.
        form.selectItemAtIndex(QLatin1String(name), 0);
    }
    // Shares its maximum with the clamps in updateRSVPMode, so a number the stepper can reach is
    // not altered there.
    steppers.define(QLatin1String(kImageRSVPStepper), {0.0, double(ImageListDataSource::kRSVPStepperMaximum), 1.0});
}

// A title the pop-up does not offer leaves its choice.
void ImageListPane::selectOfferedTitle(const char* name, const QString& title)
{
    // The logic takes a stored contrast title as it finds it. An unlisted one stays in the logic
    // and is written back by getGUI, although the pop-up still shows its earlier choice.
    if (form.items(QLatin1String(name)).contains(title))
        form.selectItemWithTitle(QLatin1String(name), title);
}

ImageListPane::~ImageListPane()
{
    // The handler goes first, so nothing done by the deletions below can call showLogic on a pane
    // that is being taken apart.
    logic.setShownHandler({});
    // The table lets go of the logic while the logic lives.
    delete table;
    // The palette has no parent widget, so Qt would not delete it along with the pane.
    delete palette;
}

// The position and size boxes, then the duration, the presentation, the RSVP row and the palette's
// button as rows of the form; the controls are made in the order the keyboard visits them.
QWidget* ImageListPane::buildSettings()
{
    auto* settings = new QWidget(this);
    auto* position = new QGroupBox(tr("Position"), settings);
    auto* sizeBox = new QGroupBox(tr("Size"), settings);
    auto* rows = new QFormLayout;
    auto* layout = new QVBoxLayout(settings);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(position);
    layout->addWidget(sizeBox);
    layout->addLayout(rows);
    layout->addStretch();

    coordinates = new CoordinateView(logic.coordinates(), position);
    (new QVBoxLayout(position))->addWidget(coordinates);
    // One builder serves both add calls, so their rows share the binder, steppers and partners.
    FormRows builder(binder, &steppers, &partners);
    builder.add(rows, {frameDurationRow(logic, form, steppers)});
    // Made between the two add calls because Qt's default tab order follows creation: duration,
    // then scaling, then presentation.
    scalingView = new ScalingControlsView(logic, sizeBox);
    (new QVBoxLayout(sizeBox))->addWidget(scalingView);
    builder.add(rows, {presentationRow("Presentation:", form, logic.presentationMode),
                       {.kind = FieldKind::Custom, .custom = [this](QWidget* parent) { return makeRSVPRow(parent); }},
                       {.kind = FieldKind::Custom, .custom = [this](QWidget* parent) {
                            paletteButton = new QPushButton(tr("Conversion…"), parent);
                            connect(paletteButton, &QPushButton::clicked, this,
                                    &ImageListPane::toggleConversionPalette);
                            return paletteButton;
                        }}});
    // The fields can be fetched only now that their rows exist. commitTyping needs the duration
    // field, so this must happen before the first edit.
    duration = boundControl<QLineEdit>(binder, QStringLiteral("frameDuration"));
    presentation = boundControl<QComboBox>(binder, QStringLiteral("presentationOrder"));
    return settings;
}

// The RSVP box, then the number of pictures shown in a stream with its stepper.
QWidget* ImageListPane::makeRSVPRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    FormRows builder(binder, &steppers);
    // Shared last step of the three handlers. They capture it by value because they run long after
    // this function has returned; a reference would dangle.
    const auto updated = [this](ImageListDataSource::RSVPSender sender) {
        logic.updateRSVPMode(sender);
        showLogic();
    };
    rsvp = qobject_cast<QCheckBox*>(builder.make(row, {.label = "RSVP",
                                                       .name = kImageRSVP,
                                                       .kind = FieldKind::Check,
                                                       .changed =
                                                           [this, updated] {
                                                               // The box's state is stored first, since
                                                               // updateRSVPMode reads rsvpOn to decide what to
                                                               // enable.
                                                               logic.rsvpOn = form.isChecked(QLatin1String(kImageRSVP));
                                                               updated(ImageListDataSource::RSVPSender::CheckBox);
                                                           }}));
    // Field and stepper are two views of one number. Each handler stores only its own side and
    // names itself as sender, and the logic derives the other: typing 250 moves the stepper to
    // 250, and stepping on to 251 rewrites the text.
    const FormRow number{.name = kImageRSVPNumber,
                         .stepper = kImageRSVPStepper,
                         .changed =
                             [this, updated] {
                                 logic.rsvpNumberText = form.text(QLatin1String(kImageRSVPNumber));
                                 updated(ImageListDataSource::RSVPSender::Field);
                             },
                         .stepped =
                             [this, updated] {
                                 logic.rsvpStepper = int(steppers.value(QLatin1String(kImageRSVPStepper)));
                                 updated(ImageListDataSource::RSVPSender::Stepper);
                             }};
    layout->addWidget(rsvp);
    layout->addWidget(builder.make(row, number), 1);
    rsvpNumber = boundControl<QLineEdit>(binder, QLatin1String(kImageRSVPNumber));
    // The number counts pictures, so the stepper shows no decimals.
    boundControl<ValueStepper>(binder, QLatin1String(kImageRSVPStepper))->setDecimals(0);
    return row;
}

void ImageListPane::buildPalette()
{
    // A floating tool window of its own, kept beside the sheet.
    palette = new QWidget(nullptr, Qt::Tool);
    palette->setWindowTitle(tr("Image Conversion"));
    // No steppers are passed to this builder, as none of the palette's rows has one.
    FormRows(binder).add(
        new QFormLayout(palette),
        {conversionPopUpRow("Conversion:", kImageConversion, logic.conversionTitle,
                            ImageListDataSource::ConversionSender::ConversionPopUp),
         conversionPopUpRow("Normalisation:", kImageContrastMode, logic.contrastTitle,
                            ImageListDataSource::ConversionSender::ContrastPopUp),
         {.label = "Contrast:",
          .name = kImageContrast,
          .changed =
              [this] {
                  const QString text = form.text(QLatin1String(kImageContrast));
                  // Leaving the field without an edit ends here, so the conversion is not run
                  // again for the same contrast.
                  if (logic.contrastText == text)
                      return;
                  logic.contrastText = text;
                  logic.updateConversion(ImageListDataSource::ConversionSender::ContrastField);
                  showLogic();
              },
          .unit = "%"}});
    // Kept for commitTyping, which needs the contrast field, and for the accessors in the class.
    conversion = boundControl<QComboBox>(binder, QLatin1String(kImageConversion));
    contrastMode = boundControl<QComboBox>(binder, QLatin1String(kImageContrastMode));
    contrast = boundControl<QLineEdit>(binder, QLatin1String(kImageContrast));
}

// A pop-up of the palette: a field being typed in hands its text over, then the chosen title goes
// to `into` and the conversion is made again.
FormRow ImageListPane::conversionPopUpRow(const char* label, const char* name, QString& into,
                                          ImageListDataSource::ConversionSender sender)
{
    // The handler holds a reference to `into` and the bare pointer `name`, so both must live as
    // long as the row. The callers pass a member of logic and a string literal.
    return {.label = label, .name = name, .kind = FieldKind::PopUp, .changed = [this, name, &into, sender] {
                commitTyping();
                into = form.titleOfSelectedItem(QLatin1String(name));
                logic.updateConversion(sender);
                showLogic();
            }};
}

void ImageListPane::toggleConversionPalette()
{
    // A palette that is open but covered by another window still counts as visible, so the button
    // then hides it instead of bringing it forward.
    if (palette->isVisible()) {
        // Done before hiding, because a hidden field loses the focus and commitTyping would pass
        // it over.
        commitTyping();
        palette->hide();
        return;
    }
    palette->show();
    palette->raise();
    palette->activateWindow();
}

// Emits editingFinished by hand, so the field's usual handler runs although the focus has not
// moved. Only one widget can have the focus, so at most one field answers. The five fields must
// exist, which limits calls to the time after buildSettings and buildPalette. A new text field in
// the pane belongs in this list too.
void ImageListPane::commitTyping()
{
    // A field being typed in hands its text over before another control acts.
    for (QLineEdit* field : {duration, rsvpNumber, contrast, scalingView->widthField(), scalingView->heightField()})
        if (field->hasFocus())
            Q_EMIT field->editingFinished();
}

// Copies in one direction only, from the logic to the controls, so an edit not yet stored in the
// logic is overwritten. A handler therefore stores its value before calling this.
void ImageListPane::showLogic()
{
    coordinates->showModel();
    showFrameDuration(logic, form, partners);
    scalingView->showFrame();
    showOfferedPresentation(form, logic.presentationMode);
    form.setChecked(QLatin1String(kImageRSVP), logic.rsvpOn);
    form.setText(QLatin1String(kImageRSVPNumber), logic.rsvpNumberText);
    steppers.setValue(QLatin1String(kImageRSVPStepper), logic.rsvpStepper);
    // Field and stepper share one flag, so they are enabled and disabled together.
    for (const char* rsvpControl : {kImageRSVPNumber, kImageRSVPStepper})
        form.setEnabled(QLatin1String(rsvpControl), logic.rsvpNumberEnabled);
    // Goes through the check for offered titles, as the logic may hold a title read from an event
    // that the pop-up does not list.
    selectOfferedTitle(kImageConversion, logic.conversionTitle);
    selectOfferedTitle(kImageContrastMode, logic.contrastTitle);
    form.setEnabled(QLatin1String(kImageContrastMode), logic.contrastPopUpEnabled);
    form.setText(QLatin1String(kImageContrast), logic.contrastText);
    form.setEnabled(QLatin1String(kImageContrast), logic.contrastFieldEnabled);
    // A null picture is passed as a null pointer. Otherwise the view gets the address of the
    // logic's own picture, not of a temporary, because previewPicture returns a reference.
    preview->showPicture(logic.previewPicture().isNull() ? nullptr : &logic.previewPicture());
    size->setText(logic.previewSizeText());
    // Follows the selection, so the button is disabled while no row is selected.
    remove->setEnabled(!logic.selectedRows().empty());
}

}  // namespace tp
