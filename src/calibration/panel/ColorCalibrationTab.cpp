#include "calibration/panel/ColorCalibrationTab.h"

#include "data/plot/DataGraphView.h"
#include "widgets/controls/ColourWell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tp {

namespace {

constexpr const char* kColumnTitles[] = {"Red", "Green", "Blue", "White"};
constexpr const char* kConeRows[] = {"R", "G", "B"};
constexpr const char* kConeColumns[] = {"L", "M", "S"};

QLineEdit* numberCell(QWidget* parent)
{
    auto* cell = new QLineEdit(parent);
    cell->setAlignment(Qt::AlignRight);
    cell->setMinimumWidth(56);
    return cell;
}

}  // namespace

ColorCalibrationTab::ColorCalibrationTab(QWidget* parent) : QWidget(parent)
{
    auto* page = new QVBoxLayout(this);
    auto* typeRow = new QHBoxLayout;
    measurementypeColorCal = new QComboBox(this);
    measurementypeColorCal->addItems({QStringLiteral("Colorimetric Data"), QStringLiteral("Radiometric Data")});
    typeRow->addWidget(new QLabel(QStringLiteral("Measurement:"), this));
    typeRow->addWidget(measurementypeColorCal);
    typeRow->addStretch();
    page->addLayout(typeRow);

    colorCalibrationBox = new QStackedWidget(this);
    page->addWidget(colorCalibrationBox, 1);

    colorCalibrationBox->addWidget(makeChromaticityView());
    colorCalibrationBox->addWidget(makeConeMatrixView());
    page->addLayout(makeRunRow());
}

// The chromaticities of the primaries and the white, beside the CIE diagram.
QWidget* ColorCalibrationTab::makeChromaticityView()
{
    LxyforRGBView = new QWidget(colorCalibrationBox);
    auto* lxy = new QHBoxLayout(LxyforRGBView);
    auto* tableSide = new QVBoxLayout;
    auto* sources = new QFormLayout;
    predefinedLXYforRGBWMatrix = new QComboBox(LxyforRGBView);
    cieDiagramPopup = new QComboBox(LxyforRGBView);
    cieDiagramPopup->addItems({QStringLiteral("CIE 1931 (2 deg)"), QStringLiteral("CIE 1976 (2 deg)")});
    sources->addRow(QStringLiteral("Chromaticities:"), predefinedLXYforRGBWMatrix);
    sources->addRow(QStringLiteral("Diagram:"), cieDiagramPopup);
    tableSide->addLayout(sources);
    auto* table = new QGridLayout;
    for (int column = 0; column < 4; ++column)
        table->addWidget(new QLabel(QLatin1String(kColumnTitles[column]), LxyforRGBView), 0, column + 1, Qt::AlignCenter);
    for (int row = 0; row < 3; ++row) {
        rowLabels[size_t(row)] = new QLabel(LxyforRGBView);
        table->addWidget(rowLabels[size_t(row)], row + 1, 0);
        for (int column = 0; column < 4; ++column) {
            QLineEdit* cell = numberCell(LxyforRGBView);
            LxyMatrix4x3[size_t(row * 4 + column)] = cell;
            table->addWidget(cell, row + 1, column + 1);
        }
    }
    tableSide->addLayout(table);
    tableSide->addStretch();
    lxy->addLayout(tableSide);
    auto* diagramSide = new QVBoxLayout;
    cieDiagramLabel = new QLabel(LxyforRGBView);
    cieDiagramLabel->setAlignment(Qt::AlignCenter);
    ciediagramImageView = new QLabel(LxyforRGBView);
    // Large enough for the diagram's labels, drawn in proportion to it, to be read.
    ciediagramImageView->setFixedSize(380, 380);
    ciediagramImageView->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    diagramSide->addWidget(cieDiagramLabel);
    diagramSide->addWidget(ciediagramImageView, 0, Qt::AlignHCenter);
    diagramSide->addStretch();
    lxy->addLayout(diagramSide, 1);
    return LxyforRGBView;
}

// The matrix from cone excitations to guns, from the display's spectra and the cone fundamentals.
QWidget* ColorCalibrationTab::makeConeMatrixView()
{
    LMStoRGBView = new QWidget(colorCalibrationBox);
    auto* lms = new QHBoxLayout(LMStoRGBView);
    auto* matrixSide = new QVBoxLayout;
    auto* coneSources = new QFormLayout;
    predefinedLMStoRGBMatrix = new QComboBox(LMStoRGBView);
    coneFundamentalsPopUpButton = new QComboBox(LMStoRGBView);
    spdfileName = new QLabel(LMStoRGBView);
    coneSources->addRow(QStringLiteral("Display spectra:"), predefinedLMStoRGBMatrix);
    coneSources->addRow(QStringLiteral("File:"), spdfileName);
    coneSources->addRow(QStringLiteral("Cone fundamentals:"), coneFundamentalsPopUpButton);
    matrixSide->addLayout(coneSources);
    auto* matrix = new QGridLayout;
    matrix->addWidget(new QLabel(QStringLiteral("LMS to RGB"), LMStoRGBView), 0, 0);
    for (int column = 0; column < 3; ++column)
        matrix->addWidget(new QLabel(QLatin1String(kConeColumns[column]), LMStoRGBView), 0, column + 1, Qt::AlignCenter);
    for (int row = 0; row < 3; ++row) {
        matrix->addWidget(new QLabel(QLatin1String(kConeRows[row]), LMStoRGBView), row + 1, 0);
        for (int column = 0; column < 3; ++column) {
            QLineEdit* cell = numberCell(LMStoRGBView);
            colorMatrix3x3[size_t(row * 3 + column)] = cell;
            matrix->addWidget(cell, row + 1, column + 1);
        }
    }
    matrixSide->addLayout(matrix);
    phosphorsCheck = new QCheckBox(QStringLiteral("Display spectra"), LMStoRGBView);
    conesCheck = new QCheckBox(QStringLiteral("Cone fundamentals"), LMStoRGBView);
    phosphorsCheck->setChecked(true);
    conesCheck->setChecked(true);
    matrixSide->addWidget(phosphorsCheck);
    matrixSide->addWidget(conesCheck);
    matrixSide->addStretch();
    lms->addLayout(matrixSide);
    spdGraphView = new DataGraphView(LMStoRGBView);
    spdGraphView->setMinimumSize(200, 160);
    spdGraphView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    lms->addWidget(spdGraphView, 1);
    return LMStoRGBView;
}

// The run: its background, the patch and the guns measured, the age of the last one.
QHBoxLayout* ColorCalibrationTab::makeRunRow()
{
    auto* run = new QHBoxLayout;
    backColorCal = new ColourWell(this);
    nbpixelsColorCal = new QLineEdit(this);
    nbpixelsColorCal->setMaximumWidth(60);
    gunsColorCal = new QComboBox(this);
    gunsColorCal->addItems({QStringLiteral("Red Phosphor"), QStringLiteral("Green Phosphor"),
                            QStringLiteral("Blue Phosphor"), QStringLiteral("White Point"),
                            QStringLiteral("All Phosphors")});
    lastColorcalibrationDate = new QLabel(this);
    lastColorcalibrationDate->setToolTip(QStringLiteral("Days since the colours were measured; ? when not measured "
                                                        "yet (the calibration then counts as expired)."));
    doColorCal = new QPushButton(QStringLiteral("Calibrate"), this);
    run->addWidget(new QLabel(QStringLiteral("Background:"), this));
    run->addWidget(backColorCal);
    run->addWidget(new QLabel(QStringLiteral("Patch (pixels):"), this));
    run->addWidget(nbpixelsColorCal);
    run->addWidget(gunsColorCal);
    run->addStretch();
    run->addWidget(lastColorcalibrationDate);
    run->addWidget(doColorCal);
    return run;
}

}  // namespace tp
