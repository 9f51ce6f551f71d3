/*
 * Lays out the table and preview beside two columns of control boxes, while the field values stay
 * in the logic. The boxes are generated from the logic's key tables, so a control is looked up
 * later by its key. A grid edit goes to the logic, and showLogic copies the logic's state back
 * into the table, the controls and the position view.
 */
#include "editors/elements/MEFListPane.h"

#include "editors/visual/CoordinateView_p.h"
#include "widgets/controls/ValueStepper.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace tp {

namespace {

// The table's columns: the row key each shows, and its header.
const ElementListPane::Column kMEFColumns[] = {{"StimulusName", "Elements Type (0)"},
                                               {"PercentElements", "%"},
                                               {"NbElements", "Number"},
                                               {"Distribution", "Distribution"},
                                               {"Lifetime", "Lifetime"}};

}  // namespace

MEFListPane::MEFListPane(DesignerServices& designer, QWidget* parent) : ElementListPane(parent), logic(designer)
{
    QHBoxLayout* layout = makeListAndPreview(logic, kMEFColumns, QAbstractItemView::NoEditTriggers);
    layout->addWidget(buildElementControls());
    layout->addWidget(buildGridControls());
    // The coordinates pointer is null until buildGridControls has run, and showLogic dereferences
    // it.
    showLogic();
    fields.form.refuseUndeclaredNames();
}

QWidget* MEFListPane::buildElementControls()
{
    using elementpane::placedRows;
    using Place = MEFListDataSource::Place;
    QFormLayout* elements = fields.box(this, QStringLiteral("Elements"), placedRows(fields, logic, Place::Elements));
    QFormLayout* distribution =
        fields.box(this, QStringLiteral("Distribution"), placedRows(fields, logic, Place::Distribution));
    return boxColumn({elements->parentWidget(), distribution->parentWidget(),
                      elementpane::lifetimeBox(fields, this, logic, placedRows(fields, logic, Place::Lifetime))});
}

QWidget* MEFListPane::buildGridControls()
{
    // The grid has its own key table and callback: its values belong to the whole grid, so an edit
    // runs updateGridKey and no element row takes the text.
    QFormLayout* grid = fields.box(
        this, QStringLiteral("Grid"),
        elementpane::placedRows(fields, logic, MEFListDataSource::gridKeyTable(), MEFListDataSource::Place::Grid,
                                [this](const char* key, bool stepped) { logic.updateGridKey(key, stepped); }));
    coordinates = new CoordinateView(logic.coordinates, grid->parentWidget());
    grid->addRow(coordinates);
    elementpane::watchPosition(&lambdaScope, coordinates, [this] { showLogic(); });
    return boxColumn({grid->parentWidget(), elementpane::durationBox(fields, this, logic)});
}

ValueStepper* MEFListPane::percentElementsStepper() const
{
    return control<ValueStepper>("PercentElementsStepper");
}

void MEFListPane::showLogic()
{
    showListAndControls([this](int r, const Dictionary& row, int c) {
        const QString key = QString::fromLatin1(kMEFColumns[c].first);
        // The share is the one column not shown as stored: the logic rounds it or gives "?", while
        // the other cells show the row's text.
        return key == QLatin1String("PercentElements") ? logic.percentCell(r) : row.stringValue(key);
    });
    coordinates->showModel();
}

}  // namespace tp
