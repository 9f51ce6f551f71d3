/*
 * Builds the colour page: a measurement pop-up, a stack of two views (the chromaticity table with
 * its CIE diagram, and the LMS to RGB matrix with its spectra plot) and the row that starts a run.
 * An edit lands in the form first; the callback then copies its text into ColorPageModel and,
 * where the display depends on it, calls the refresh, startDevice or drawSpectra function of
 * ColorTabLogic. The tab thus keeps no values of its own. The callbacks hold copies of the logic
 * but refer to the one model and form, which must outlive the tab.
 */
#include "calibration/panel/ColorCalibrationTab.h"

#include "calibration/panel/CalibrationPanel_p.h"
#include "calibration/panel/ColorPageModel_p.h"
#include "data/plot/DataGraphView.h"
#include "widgets/forms/FormKeys.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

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

// The position is the column in the cell tags (row * 4 + column), so reordering the titles would
// put them above the wrong values.
constexpr const char* kColumnTitles[] = {"Red", "Green", "Blue", "White"};
// Rows are guns and columns are cones; with the tag row * 3 + column, the cell of R and M is tag
// 1.
constexpr const char* kConeRows[] = {"R", "G", "B"};
constexpr const char* kConeColumns[] = {"L", "M", "S"};
// These are names of form controls, not texts: the labels are bound to the form because the first
// two rows change between x, y and u', v'.
constexpr const char* kChromaticityRowLabels[] = {"xuprimeLabel", "yvprimeLabel", "LLabel"};

// Only pop-ups with fixed lists are here; the source pop-ups get no titles in this code. The
// titles also serve as values: the callbacks hand the selected title itself to the model or store
// it in the page, so changing the wording here changes what they receive.
const PopUpItems colorTabItems[] = {
    {"measurementypeColorCal", {"Colorimetric Data", "Radiometric Data"}},
    {"cieDiagramPopup", {"CIE 1931 (2 deg)", "CIE 1976 (2 deg)"}},
    {"gunsColorCal", {"Red Phosphor", "Green Phosphor", "Blue Phosphor", "White Point", "All Phosphors"}},
};

}  // namespace

// Tags run row by row over 3 rows of 4 guns, 0 to 11. Tag 6 is row 1, column 2 (6 = 1 * 4 + 2):
// the second coordinate of Blue, in the control "LxyMatrix4x3_6".
QString ColorCalibrationTab::chromaticityCell(int tag)
{
    return QStringLiteral("LxyMatrix4x3_%1").arg(tag);
}

// Tags run over 3 rows of 3 cones, 0 to 8. Tag 5 is row 1, column 2: gun G, cone S.
QString ColorCalibrationTab::coneCell(int tag)
{
    return QStringLiteral("colorMatrix3x3_%1").arg(tag);
}

ColorCalibrationTab::ColorCalibrationTab(SheetBinder& binder, ColorTabLogic logic, QWidget* parent)
    : QWidget(parent), binder(binder)
{
    SheetForm& form = binder.formModel();
    // The lists go into the form by name before the pop-ups that show them are made.
    fillPopUps(form, colorTabItems);
    // Both sets of curves start shown; the check boxes themselves are made later, in
    // makeConeMatrixView.
    for (const char* check : {"phosphorsCheck", "conesCheck"})
        form.setChecked(QLatin1String(check), true);

    auto* page = new QVBoxLayout(this);
    auto* typeRow = new QHBoxLayout;
    page->addLayout(typeRow);
    typeRow->addWidget(new QLabel(QStringLiteral("Measurement:"), this));
    measurementypeColorCal = qobject_cast<QComboBox*>(FormRows(binder).make(
        this, {.name = "measurementypeColorCal",
               .kind = FieldKind::PopUp,
               .changed = [&form, logic] {
                   // The model says whether the new choice needs a device started. The page is
                   // refreshed before that, so it already shows the new measurement when the
                   // device starts, and the spectra are drawn last in either case.
                   const bool start = logic.model.changeMetrics(form.titleOfSelectedItem(QStringLiteral("measurementypeColorCal")));
                   logic.refresh();
                   if (start)
                       logic.startDevice();
                   logic.drawSpectra();
               }}));
    typeRow->addWidget(measurementypeColorCal);
    typeRow->addStretch();

    // Must exist before the two views are made, since both take it as their parent. The views are
    // added in the order of the titles of measurementypeColorCal: index 0 is the chromaticities,
    // index 1 the cone matrix.
    colorCalibrationBox = new QStackedWidget(this);
    page->addWidget(colorCalibrationBox, 1);

    colorCalibrationBox->addWidget(makeChromaticityView(logic));
    colorCalibrationBox->addWidget(makeConeMatrixView(logic));
    page->addLayout(makeRunRow(logic));
}

// A pop-up whose title is the page's choice; the model then takes it.
FormRow ColorCalibrationTab::choiceRow(const char* label, const char* name, QString ColorPage::*choice,
                                       ColorPageModel& model, std::function<void()> taken)
{
    // The title is written to the page's member before taken runs, because taken has the model
    // work from the page. The member pointer lets one function serve the four source and diagram
    // pop-ups; the name is kept as a pointer and must be a literal.
    SheetForm& form = binder.formModel();
    return {.label = label, .name = name, .kind = FieldKind::PopUp, .changed = [&form, &model, name, choice, taken] {
                model.page().*choice = form.titleOfSelectedItem(QLatin1String(name));
                taken();
            }};
}

// A cell of a table: a field of the form's control, its number at the right; the end of its editing
// runs typed.
QLineEdit* ColorCalibrationTab::cell(QWidget* parent, const QString& name, std::function<void()> typed)
{
    auto* field = qobject_cast<QLineEdit*>(
        FormRows(binder).make(parent, {.name = name, .width = 56, .changed = std::move(typed)}));
    field->setAlignment(Qt::AlignRight);
    return field;
}

namespace {

// A view of the page: at its left a column, its source pop-ups first, above what they give; at its
// right what the view draws.
struct SourcesView {
    // The struct only passes pointers around: the parent owns the view and the view owns its
    // layouts.
    QWidget* view;
    QHBoxLayout* row;
    QVBoxLayout* side;
    QFormLayout* sources;
};

// The sources are added to the side column before anything else, so what the caller adds later
// stands below them; what it adds to the row stands at the right.
SourcesView makeSourcesView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* row = new QHBoxLayout(view);
    auto* side = new QVBoxLayout;
    row->addLayout(side);
    auto* sources = new QFormLayout;
    side->addLayout(sources);
    return {view, row, side, sources};
}

}  // namespace

// The chromaticities of the primaries and the white, beside the CIE diagram.
QWidget* ColorCalibrationTab::makeChromaticityView(const ColorTabLogic& logic)
{
    // LxyforRGBView has to be set before makeChromaticityTable is called, which uses it as the
    // parent of the labels and cells.
    const SourcesView parts = makeSourcesView(colorCalibrationBox);
    LxyforRGBView = parts.view;
    QHBoxLayout* lxy = parts.row;
    QVBoxLayout* tableSide = parts.side;
    QFormLayout* sources = parts.sources;
    ColorPageModel& model = logic.model;
    // A new source or diagram shows its table; a colorimeter source is started.
    const auto shown = [&model, logic] {
        // The model returns whether the chosen source needs its device started. Both pop-ups share
        // this callback, so a change of diagram takes the same path as a change of source. The
        // logic is captured by value because the parameter is a reference that need not outlive
        // this call.
        const bool start = model.setCustomLXYforRGBWMatrix(ColorPageModel::Sender::User);
        logic.refresh();
        if (start)
            logic.startDevice();
    };
    FormRows(binder).add(sources, {choiceRow("Chromaticities:", "predefinedLXYforRGBWMatrix",
                                             &ColorPage::chromaticitySource, model, shown),
                                   choiceRow("Diagram:", "cieDiagramPopup", &ColorPage::diagram, model, shown)});
    // The rows made the pop-ups, so they can be looked up by name only after the rows are added.
    predefinedLXYforRGBWMatrix = binder.bound<QComboBox>("predefinedLXYforRGBWMatrix");
    cieDiagramPopup = binder.bound<QComboBox>("cieDiagramPopup");

    tableSide->addLayout(makeChromaticityTable(logic));
    tableSide->addStretch();
    auto* diagramSide = new QVBoxLayout;
    cieDiagramLabel = new QLabel(LxyforRGBView);
    cieDiagramLabel->setAlignment(Qt::AlignCenter);
    binder.label(cieDiagramLabel, QStringLiteral("cieDiagramLabel"));
    ciediagramImageView = new QLabel(LxyforRGBView);
    // Large enough for the diagram's labels, drawn in proportion to it, to be read.
    ciediagramImageView->setFixedSize(380, 380);
    // An image smaller than the label sits in the lower left corner.
    ciediagramImageView->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    diagramSide->addWidget(cieDiagramLabel);
    diagramSide->addWidget(ciediagramImageView, 0, Qt::AlignHCenter);
    diagramSide->addStretch();
    lxy->addLayout(diagramSide, 1);
    return LxyforRGBView;
}

// The table of x, y and L (or u', v' and L) by guns; its cells are typed when the source is custom.
QGridLayout* ColorCalibrationTab::makeChromaticityTable(const ColorTabLogic& logic)
{
    // Row 0 of the grid holds the gun titles and column 0 the row labels, so the cell of a row and
    // column stands one further down and right.
    SheetForm& form = binder.formModel();
    ColorPageModel& model = logic.model;
    auto* table = new QGridLayout;
    for (int column = 0; column < 4; ++column)
        table->addWidget(new QLabel(QLatin1String(kColumnTitles[column]), LxyforRGBView), 0, column + 1, Qt::AlignCenter);
    for (int row = 0; row < 3; ++row) {
        rowLabels[size_t(row)] = new QLabel(LxyforRGBView);
        binder.label(rowLabels[size_t(row)], QLatin1String(kChromaticityRowLabels[row]));
        table->addWidget(rowLabels[size_t(row)], row + 1, 0);
        for (int column = 0; column < 4; ++column) {
            // The tag ties together the form control, the entry in LxyMatrix4x3 and the place in
            // the model's list. White's L is row 2, column 3: 2 * 4 + 3 = 11.
            const int tag = row * 4 + column;
            LxyMatrix4x3[size_t(tag)] = cell(LxyforRGBView, chromaticityCell(tag), [&form, &model, logic, tag] {
                const QString typed = form.text(chromaticityCell(tag));
                // An edit that ends without a change does nothing, and neither does one made while
                // the source is not custom. value(tag) gives an empty string beyond the end of the
                // list, so a list shorter than the table can be compared too.
                if (!model.isChromaticityEditable() || typed == model.readLXYforRGBW().value(tag))
                    return;
                // The model takes the number first, then updates the diagram from it; the refresh
                // comes last to show both.
                model.typeChromaticity(tag, typed);
                model.updateChromaticityDiagram(ColorPageModel::Sender::User);
                logic.refresh();
            });
            table->addWidget(LxyMatrix4x3[size_t(tag)], row + 1, column + 1);
        }
    }
    return table;
}

// The matrix from cone excitations to guns, from the display's spectra and the cone fundamentals.
QWidget* ColorCalibrationTab::makeConeMatrixView(const ColorTabLogic& logic)
{
    // LMStoRGBView has to be set before makeConeMatrix and the check boxes use it as their parent.
    const SourcesView parts = makeSourcesView(colorCalibrationBox);
    LMStoRGBView = parts.view;
    QHBoxLayout* lms = parts.row;
    QVBoxLayout* matrixSide = parts.side;
    QFormLayout* coneSources = parts.sources;
    ColorPageModel& model = logic.model;
    // A new source of the spectra shows its matrix and plot.
    const auto shown = [&model, logic](void (ColorPageModel::*apply)(ColorPageModel::Sender)) {
        // Makes a callback for the model method given, so the two pop-ups differ only in what they
        // apply. The spectra are redrawn each time, as both the display's spectra and the cone
        // fundamentals are curves of the plot; no device is started from here.
        return [&model, logic, apply] {
            (model.*apply)(ColorPageModel::Sender::User);
            logic.refresh();
            logic.drawSpectra();
        };
    };
    FormRows rows(binder);
    // The file label stands under the spectra source and is filled through the form's
    // "spdfileName"; it has no callback.
    rows.add(coneSources, {choiceRow("Display spectra:", "predefinedLMStoRGBMatrix", &ColorPage::coneSource, model,
                                     shown(&ColorPageModel::setCustomLMStoRGBMatrix)),
                           panel::labelRow(binder, "File:", "spdfileName"),
                           choiceRow("Cone fundamentals:", "coneFundamentalsPopUpButton", &ColorPage::fundamentals,
                                     model, shown(&ColorPageModel::changeConeFundamentals))});
    predefinedLMStoRGBMatrix = binder.bound<QComboBox>("predefinedLMStoRGBMatrix");
    coneFundamentalsPopUpButton = binder.bound<QComboBox>("coneFundamentalsPopUpButton");

    matrixSide->addLayout(makeConeMatrix(logic));
    // Which curves the spectra plot draws.
    const auto curves = [&rows, this, &logic](const char* title, const char* name) {
        // Ticking a box only redraws the plot: the function is passed on as it is and the model is
        // not told. The captured references to rows and logic are used only during this build,
        // while the stored callback is a copy.
        return qobject_cast<QCheckBox*>(rows.make(
            LMStoRGBView, {.label = title, .name = name, .kind = FieldKind::Check, .changed = logic.drawSpectra}));
    };
    phosphorsCheck = curves("Display spectra", "phosphorsCheck");
    conesCheck = curves("Cone fundamentals", "conesCheck");
    matrixSide->addWidget(phosphorsCheck);
    matrixSide->addWidget(conesCheck);
    matrixSide->addStretch();
    spdGraphView = new DataGraphView(LMStoRGBView);
    spdGraphView->setMinimumSize(200, 160);
    spdGraphView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The stretch gives the plot the width left over by the matrix column.
    lms->addWidget(spdGraphView, 1);
    return LMStoRGBView;
}

// The cone matrix, typed when its source is custom.
QGridLayout* ColorCalibrationTab::makeConeMatrix(const ColorTabLogic& logic)
{
    SheetForm& form = binder.formModel();
    ColorPageModel& model = logic.model;
    auto* matrix = new QGridLayout;
    matrix->addWidget(new QLabel(QStringLiteral("LMS to RGB"), LMStoRGBView), 0, 0);
    for (int column = 0; column < 3; ++column)
        matrix->addWidget(new QLabel(QLatin1String(kConeColumns[column]), LMStoRGBView), 0, column + 1, Qt::AlignCenter);
    for (int row = 0; row < 3; ++row) {
        matrix->addWidget(new QLabel(QLatin1String(kConeRows[row]), LMStoRGBView), row + 1, 0);
        for (int column = 0; column < 3; ++column) {
            // B from L is row 2, column 0: tag 6, in the control "colorMatrix3x3_6".
            const int tag = row * 3 + column;
            colorMatrix3x3[size_t(tag)] = cell(LMStoRGBView, coneCell(tag), [&form, &model, logic, tag] {
                // The model takes the matrix as a whole, so the full list is read, one cell
                // replaced and the list written back.
                QStringList cells = model.readLMStoRGB();
                const QString typed = form.text(coneCell(tag));
                // The size is tested before cells[tag] is read, since indexing past the end of the
                // list is not allowed. An edit to a fixed source, or one that leaves the text as
                // it was, ends here and does not touch the calibration date.
                if (!model.isConeMatrixEditable() || tag >= cells.size() || cells[tag] == typed)
                    return;
                cells[tag] = typed;
                // The refresh comes after the matrix and the date are set, so that it can show
                // both.
                model.writeLMStoRGB(cells);
                model.updateColorCalibrationDate();
                logic.refresh();
            });
            matrix->addWidget(colorMatrix3x3[size_t(tag)], row + 1, column + 1);
        }
    }
    return matrix;
}

// The run: its background, the patch and the guns measured, the age of the last one.
QHBoxLayout* ColorCalibrationTab::makeRunRow(const ColorTabLogic& logic)
{
    // The background and the patch size are only stored in the page as text, with no refresh; the
    // gun goes through the model's changeColorGun.
    auto* run = new QHBoxLayout;
    SheetForm& form = binder.formModel();
    ColorPageModel& model = logic.model;
    FormRows rows(binder);
    run->addWidget(new QLabel(QStringLiteral("Background:"), this));
    // The row has no label of its own because it is made singly, outside a form layout, with the
    // QLabel above in its place.
    run->addWidget(rows.make(this, panel::colourWellRow(binder, nullptr, "backColorCal", [&form, &model] {
                                 model.page().backgroundColor = form.text(QStringLiteral("backColorCal"));
                             })));
    run->addWidget(new QLabel(QStringLiteral("Patch (pixels):"), this));
    nbpixelsColorCal = qobject_cast<QLineEdit*>(rows.make(this, {.name = "nbpixelsColorCal", .changed = [&form, &model] {
        model.page().squarePixelSize = form.text(QStringLiteral("nbpixelsColorCal"));
    }}));
    nbpixelsColorCal->setMaximumWidth(60);
    run->addWidget(nbpixelsColorCal);
    gunsColorCal = qobject_cast<QComboBox*>(rows.make(this, {.name = "gunsColorCal", .kind = FieldKind::PopUp, .changed = [&form, &model] {
        model.changeColorGun(form.titleOfSelectedItem(QStringLiteral("gunsColorCal")));
    }}));
    run->addWidget(gunsColorCal);
    run->addStretch();
    auto* lastColorcalibrationDate = new QLabel(this);
    lastColorcalibrationDate->setToolTip(QStringLiteral("Days since the colours were measured; ? when not measured "
                                                        "yet (the calibration then counts as expired)."));
    binder.label(lastColorcalibrationDate, QStringLiteral("lastColorcalibrationDate"));
    run->addWidget(lastColorcalibrationDate);
    doColorCal = new QPushButton(QStringLiteral("Calibrate"), this);
    // connect keeps its own copy of the function, and the tab as context ends the connection when
    // the tab is destroyed.
    connect(doColorCal, &QPushButton::clicked, this, logic.calibrate);
    run->addWidget(doColorCal);
    return run;
}

}  // namespace tp
