/*
 * Builds the form for a set of moving dots and keeps it in step with the logic object the pane
 * owns. The widgets are made once, during construction, and most form rows are tied to a pair of
 * functions: one carries the user's edit into the logic, the other copies the logic's value back
 * into the control. The direction is the special case, since a field, a dial and two menus all
 * edit the one text logic.coherentDirection, and the logic's flags decide which of them is shown
 * and enabled. The position view works on the logic's coordinate model directly and is refreshed
 * apart from the tied rows.
 */
#include "editors/elements/RDKListPane.h"

#include "editors/visual/CoordinateView_p.h"
#include "widgets/controls/ControlSync.h"

#include <QComboBox>
#include <QDial>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace tp {

namespace {

// The table's columns: the row key each shows, and its header.
const ElementListPane::Column kRDKColumns[] = {
    {"StimulusName", "Elements Type (0)"}, {"DotsNumber", "Dots"},   {"CoherenceLevel", "Coherence"},
    {"DotSpeed", "Speed"},                 {"MotionType", "Motion"}, {"ZoneShape", "Zone"}};

// The form's controls of the motion and its direction.
const QString kMotionTypeMenu = QStringLiteral("MotionType");
// Four form names for one value. Whichever of these controls is used, directionEdited reports the
// edit under the key "CoherentDirection".
const QString kDirectionField = QStringLiteral("CoherentDirection");
const QString kDirectionDial = QStringLiteral("CoherentDirectionDial");
const QString kRadialMenu = QStringLiteral("RadialDirection");
const QString kAngularMenu = QStringLiteral("AngularDirection");

}  // namespace

RDKListPane::RDKListPane(DesignerServices& designer, QWidget* parent) : ElementListPane(parent), logic(designer)
{
    // The order matters: buildControls creates the widgets and the coordinates view, the menu can
    // only be looked up after that, and showLogic uses the coordinates pointer, which is null
    // until then.
    makeListAndPreview(logic, kRDKColumns, QAbstractItemView::NoEditTriggers)->addWidget(buildControls());
    motionType = fields.widget<QComboBox>(kMotionTypeMenu);
    showLogic();
    // Comes after the builders, because they use form names before the matching rows exist, as
    // motionTypeRow does when it adds its menu titles.
    fields.form.refuseUndeclaredNames();
}

QWidget* RDKListPane::buildControls()
{
    using elementpane::placedRows;
    using Place = RDKListDataSource::Place;
    QFormLayout* motion = fields.box(
        this, QStringLiteral("Motion"),
        {motionTypeRow(),
         {.label = "Direction:",
          .kind = FieldKind::Custom,
          .custom = [this](QWidget* box) { return buildDirection(box); }}});
    QFormLayout* dots = fields.box(this, QStringLiteral("Dots"), placedRows(fields, logic, Place::Dots));
    QGroupBox* lifetime = elementpane::lifetimeBox(fields, this, logic, placedRows(fields, logic, Place::Lifetime));
    QFormLayout* zone = fields.box(this, QStringLiteral("Zone"), placedRows(fields, logic, Place::Zone));
    // The view is given the logic's own model, so there is no separate value to copy between them;
    // the watcher below only has to show the pane again.
    coordinates = new CoordinateView(logic.zoneCoordinates, zone->parentWidget());
    zone->addRow(coordinates);
    elementpane::watchPosition(&lambdaScope, coordinates, [this] { showLogic(); });
    return boxColumn({motion->parentWidget(), dots->parentWidget(), lifetime, zone->parentWidget(),
                      elementpane::durationBox(fields, this, logic)});
}

// The titles double as the values the logic works with: the chosen title goes to updateMotionType
// as it stands, and the logic's motionType selects the item of the same title when the row is
// shown.
FormRow RDKListPane::motionTypeRow()
{
    SheetForm& form = fields.form;
    for (const char* title : {"Uniform", "Radial", "Angular"})
        form.addItem(kMotionTypeMenu, QString::fromLatin1(title));
    return fields.tie({.label = "Type:",
                       .name = kMotionTypeMenu,
                       .kind = FieldKind::PopUp,
                       .changed =
                           [this, &form] {
                               // Choosing the type shown changes nothing.
                               const QString title = form.titleOfSelectedItem(kMotionTypeMenu);
                               if (title != logic.motionType)
                                   logic.updateMotionType(title);
                           }},
                      [this, &form] { form.selectItemWithTitle(kMotionTypeMenu, logic.motionType); });
}

// Puts all the direction controls side by side in one row and leaves it to their visibility which
// of them the user sees, so a change of motion type needs no widgets made or destroyed. The
// pointers can be fetched only after fields.make has created the widgets.
QWidget* RDKListPane::buildDirection(QWidget* parent)
{
    using Shown = RDKListDataSource::DirectionControls;
    auto* directionRow = new QWidget(parent);
    auto* directionLayout = new QHBoxLayout(directionRow);
    directionLayout->setContentsMargins(0, 0, 0, 0);
    directionLayout->addWidget(fields.make(directionRow, angleRow()));
    directionLayout->addWidget(fields.make(
        directionRow, directionMenuRow(kRadialMenu, {"Inward", "Outward"}, &Shown::radialShown, &Shown::radialEnabled)));
    directionLayout->addWidget(fields.make(directionRow, directionMenuRow(kAngularMenu, {"Clockwise", "Anticlockwise"},
                                                                          &Shown::angularShown, &Shown::angularEnabled)));
    direction = fields.widget<QLineEdit>(kDirectionField);
    directionSlider = fields.widget<QDial>(kDirectionDial);
    // It tells its angle as it turns, not only once let go.
    directionSlider->setTracking(true);
    radial = fields.widget<QComboBox>(kRadialMenu);
    angular = fields.widget<QComboBox>(kAngularMenu);
    return directionRow;
}

FormRow RDKListPane::angleRow()
{
    SheetForm& form = fields.form;
    // Serves both the field and the dial but reads the field alone, so the field must already hold
    // the dial's angle when a turn is reported.
    const auto edited = [this, &form] { directionEdited(form.text(kDirectionField)); };
    return fields.tie(
        {.name = kDirectionField,
         .kind = FieldKind::Number,
         .width = 70,
         .changed = edited,
         .dial = kDirectionDial,
         .turned = edited},
        [this, &form] {
            const RDKListDataSource::DirectionControls& shown = logic.directionControls;
            form.setText(kDirectionField, logic.coherentDirection);
            form.setEnabled(kDirectionField, shown.angleEnabled);
            form.setVisible(kDirectionField, shown.angleShown);
            // The dial follows the field without rewriting it: the field shows the row's text.
            const bool number = isOneNumber(logic.coherentDirection);
            // A direction that is not one plain number, such as an expression, leaves the dial at
            // its last angle and disabled, while the field goes on showing the text. The angle is
            // rounded because a QDial holds whole numbers.
            if (number)
                form.setText(kDirectionDial,
                             QString::number(std::lround(synchedSliderOrientation(logic.coherentDirection.toDouble()))));
            form.setEnabled(kDirectionDial, number && shown.angleEnabled);
            form.setVisible(kDirectionDial, shown.angleShown);
        });
}

// The flags come as pointers to members, so the show function reads their current state each time
// it runs and one method serves both menus. The name is captured by value because the functions
// outlive this call.
FormRow RDKListPane::directionMenuRow(const QString& name, std::initializer_list<const char*> titles,
                                      bool RDKListDataSource::DirectionControls::*shown,
                                      bool RDKListDataSource::DirectionControls::*enabled)
{
    SheetForm& form = fields.form;
    for (const char* title : titles)
        form.addItem(name, QString::fromLatin1(title));
    return fields.tie({.name = name,
                       .kind = FieldKind::PopUp,
                       .changed = [this, &form, name] { directionEdited(form.titleOfSelectedItem(name)); }},
                      [this, &form, name, shown, enabled] {
                          form.setVisible(name, logic.directionControls.*shown);
                          form.setEnabled(name, logic.directionControls.*enabled);
                          form.selectItemWithTitle(name, logic.coherentDirection);
                      });
}

void RDKListPane::directionEdited(const QString& text)
{
    // Must come before updateKey, which is told only the key and expects the new value to be in
    // the logic already.
    logic.coherentDirection = text;
    logic.updateKey("CoherentDirection");
}

void RDKListPane::showLogic()
{
    // Each column's identifier is itself a row key here, so a cell is read straight from its row.
    showListAndControls([](int, const Dictionary& row, int c) {
        return row.stringValue(QString::fromLatin1(kRDKColumns[c].first));
    });
    coordinates->showModel();
}

}  // namespace tp
