#include "editors/media/ImageListPane.h"

#include "editors/composed/PreviewPictureView_p.h"
#include "editors/media/MediaListTable.h"
#include "editors/media/ScalingControlsView_p.h"
#include "editors/stimuli/PairedControls_p.h"
#include "editors/visual/CoordinateView_p.h"
#include "widgets/controls/ValueStepper.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tp {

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

    connect(add, &QPushButton::clicked, &lambdaScope, [this] {
        commitTyping();
        logic.addEntries(window(), QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
    connect(remove, &QPushButton::clicked, &lambdaScope, [this] {
        commitTyping();
        logic.removeSelected();
    });
    logic.setShownHandler([this] { showLogic(); });
    showLogic();
}

ImageListPane::~ImageListPane()
{
    logic.setShownHandler({});
    // The table lets go of the logic while the logic lives.
    delete table;
    delete palette;
}

QWidget* ImageListPane::buildSettings()
{
    auto* settings = new QWidget(this);
    coordinates = new CoordinateView(logic.coordinates(), settings);
    duration = new QLineEdit(settings);
    durationStepper = new ValueStepper(settings);
    durationStepper->setStepper(0.0, 100000.0, 0.1, 1.0);
    scalingView = new ScalingControlsView(logic, settings);
    presentation = new QComboBox(settings);
    presentation->addItems(MediaListFrame::presentationModes());
    rsvp = new QCheckBox(tr("RSVP"), settings);
    rsvpNumber = new QLineEdit(settings);
    rsvpStepper = new ValueStepper(settings);
    rsvpStepper->setDecimals(0);
    rsvpStepper->setStepper(0.0, ImageListDataSource::kRSVPStepperMaximum, 1.0, 0.0);
    paletteButton = new QPushButton(tr("Conversion…"), settings);

    auto* durationRow = new QHBoxLayout;
    durationRow->addWidget(duration, 1);
    durationRow->addWidget(durationStepper);
    auto* rsvpRow = new QHBoxLayout;
    rsvpRow->addWidget(rsvp);
    rsvpRow->addWidget(rsvpNumber, 1);
    rsvpRow->addWidget(rsvpStepper);

    auto* position = new QGroupBox(tr("Position"), settings);
    (new QVBoxLayout(position))->addWidget(coordinates);
    auto* sizeBox = new QGroupBox(tr("Size"), settings);
    (new QVBoxLayout(sizeBox))->addWidget(scalingView);

    auto* form = new QFormLayout;
    form->addRow(tr("Duration:"), durationRow);
    form->addRow(tr("Presentation:"), presentation);
    form->addRow(rsvpRow);
    form->addRow(paletteButton);

    auto* layout = new QVBoxLayout(settings);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(position);
    layout->addWidget(sizeBox);
    layout->addLayout(form);
    layout->addStretch();

    connect(duration, &QLineEdit::editingFinished, &lambdaScope, [this] {
        logic.showDuration(duration->text());
        stepperFollowsField(durationStepper, duration);
    });
    connect(durationStepper, &ValueStepper::valueChanged, &lambdaScope, [this] {
        fieldFollowsStepper(duration, durationStepper);
        logic.showDuration(duration->text());
    });
    connect(presentation, &QComboBox::activated, &lambdaScope,
            [this] { logic.presentationMode = presentation->currentText(); });
    connect(rsvp, &QCheckBox::toggled, &lambdaScope, [this](bool on) {
        logic.rsvpOn = on;
        logic.updateRSVPMode(ImageListDataSource::RSVPSender::CheckBox);
        showLogic();
    });
    connect(rsvpNumber, &QLineEdit::editingFinished, &lambdaScope, [this] {
        logic.rsvpNumberText = rsvpNumber->text();
        logic.updateRSVPMode(ImageListDataSource::RSVPSender::Field);
        showLogic();
    });
    connect(rsvpStepper, &ValueStepper::valueChanged, &lambdaScope, [this](double value) {
        logic.rsvpStepper = int(value);
        logic.updateRSVPMode(ImageListDataSource::RSVPSender::Stepper);
        showLogic();
    });
    connect(paletteButton, &QPushButton::clicked, this, &ImageListPane::toggleConversionPalette);
    return settings;
}

void ImageListPane::buildPalette()
{
    // A floating tool window of its own, kept beside the sheet.
    palette = new QWidget(nullptr, Qt::Tool);
    palette->setWindowTitle(tr("Image Conversion"));
    conversion = new QComboBox(palette);
    conversion->addItems(ImageListDataSource::conversionTitles());
    contrastMode = new QComboBox(palette);
    contrastMode->addItems(ImageListDataSource::contrastTitles());
    contrast = new QLineEdit(palette);
    auto* contrastRow = new QHBoxLayout;
    contrastRow->addWidget(contrast, 1);
    contrastRow->addWidget(new QLabel(QStringLiteral("%"), palette));
    auto* form = new QFormLayout(palette);
    form->addRow(tr("Conversion:"), conversion);
    form->addRow(tr("Normalisation:"), contrastMode);
    form->addRow(tr("Contrast:"), contrastRow);

    connect(conversion, &QComboBox::activated, &lambdaScope, [this] {
        commitTyping();
        logic.conversionTitle = conversion->currentText();
        logic.updateConversion(ImageListDataSource::ConversionSender::ConversionPopUp);
        showLogic();
    });
    connect(contrastMode, &QComboBox::activated, &lambdaScope, [this] {
        commitTyping();
        logic.contrastTitle = contrastMode->currentText();
        logic.updateConversion(ImageListDataSource::ConversionSender::ContrastPopUp);
        showLogic();
    });
    connect(contrast, &QLineEdit::editingFinished, &lambdaScope, [this] {
        if (logic.contrastText == contrast->text())
            return;
        logic.contrastText = contrast->text();
        logic.updateConversion(ImageListDataSource::ConversionSender::ContrastField);
        showLogic();
    });
}

void ImageListPane::toggleConversionPalette()
{
    if (palette->isVisible()) {
        commitTyping();
        palette->hide();
        return;
    }
    palette->show();
    palette->raise();
    palette->activateWindow();
}

void ImageListPane::commitTyping()
{
    // A field being typed in hands its text over before another control acts.
    for (QLineEdit* field : {duration, rsvpNumber, contrast, scalingView->widthField(), scalingView->heightField()})
        if (field->hasFocus())
            Q_EMIT field->editingFinished();
}

void ImageListPane::showLogic()
{
    coordinates->showModel();
    duration->setText(logic.durationText);
    stepperFollowsField(durationStepper, duration);
    scalingView->showFrame();
    {
        const QSignalBlocker blocker(presentation);
        presentation->setCurrentText(logic.presentationMode);
    }
    {
        const QSignalBlocker blocker(rsvp);
        rsvp->setChecked(logic.rsvpOn);
    }
    rsvpNumber->setText(logic.rsvpNumberText);
    rsvpNumber->setEnabled(logic.rsvpNumberEnabled);
    {
        const QSignalBlocker blocker(rsvpStepper);
        rsvpStepper->setValue(logic.rsvpStepper);
    }
    rsvpStepper->setEnabled(logic.rsvpNumberEnabled);
    conversion->setCurrentText(logic.conversionTitle);
    contrastMode->setCurrentText(logic.contrastTitle);
    contrastMode->setEnabled(logic.contrastPopUpEnabled);
    contrast->setText(logic.contrastText);
    contrast->setEnabled(logic.contrastFieldEnabled);
    preview->showPicture(logic.previewPicture().isNull() ? nullptr : &logic.previewPicture());
    size->setText(logic.previewSizeText());
    remove->setEnabled(!logic.selectedRows().empty());
}

}  // namespace tp
