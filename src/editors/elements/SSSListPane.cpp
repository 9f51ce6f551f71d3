/*
 * Lays out the controls for sampled shapes around the shared list and preview, and passes edits on
 * to the logic object the pane owns. Form rows come from the logic's key table, while two position
 * views edit its models for the centre and the shape. Unlike the form, the overlap is edited in
 * the table itself: a changed cell goes to cellEdited, then into the logic, and showLogic
 * refreshes the pane. The views must be built before showLogic first runs, since it uses both
 * pointers.
 */
#include "editors/elements/SSSListPane.h"

#include "editors/visual/CoordinateView_p.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstring>

namespace tp {

namespace {

// The table's columns: the identifier (a row key, or the overlap's), and its header.
const ElementListPane::Column kSSSColumns[] = {{"StimulusName", "Elements Type (0)"},
                                               {"NbElements", "Number"},
                                               {"Distribution", "Distribution"},
                                               {"Lifetime", "Lifetime"},
                                               {"OverlapName", "Overlap (deg)"}};

}  // namespace

// Compares the text and not the pointers, so any string with the same characters finds its column.
// An unknown identifier gives -1, which callers have to check before using it as an index.
int SSSListPane::columnOf(const char* identifier)
{
    for (int c = 0; c < int(std::size(kSSSColumns)); ++c)
        if (std::strcmp(kSSSColumns[c].first, identifier) == 0)
            return c;
    return -1;
}

SSSListPane::SSSListPane(DesignerServices& designer, QWidget* parent) : ElementListPane(parent), logic(designer)
{
    // These triggers apply to the whole table; the item flags set in showLogic limit editing to
    // the overlap column.
    QHBoxLayout* layout = makeListAndPreview(logic, kSSSColumns,
                                             QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    connect(stimulusTableView(), &QTableWidget::itemChanged, &lambdaScope,
            [this](QTableWidgetItem* item) { cellEdited(item); });
    layout->addWidget(buildControls());
    showLogic();
    fields.form.refuseUndeclaredNames();
}

QWidget* SSSListPane::buildControls()
{
    using elementpane::placedRows;
    using Place = SSSListDataSource::Place;
    auto* controls = new QWidget(this);
    auto* columns = new QHBoxLayout(controls);
    columns->setContentsMargins(0, 0, 0, 0);
    QFormLayout* elements = fields.box(this, QStringLiteral("Elements"), placedRows(fields, logic, Place::Elements));
    QGroupBox* lifetime = elementpane::lifetimeBox(fields, this, logic, placedRows(fields, logic, Place::Lifetime));
    columns->addWidget(boxColumn({elements->parentWidget(), lifetime}));
    columns->addWidget(
        boxColumn({buildShape(this), buildCentre(this), elementpane::durationBox(fields, this, logic)}));
    return controls;
}

// The shape about its centre: where element {i} stands.
QWidget* SSSListPane::buildShape(QWidget* parent)
{
    QFormLayout* form = fields.box(parent, QStringLiteral("Shape"),
                                   elementpane::placedRows(fields, logic, SSSListDataSource::Place::Shape));
    shape = new CoordinateView(logic.distributionCoordinates, form->parentWidget());
    shape->setToolTip(QStringLiteral("The place of element {i} about the centre"));
    form->addRow(shape);
    elementpane::watchPosition(&lambdaScope, shape, [this] { showLogic(); });
    return form->parentWidget();
}

QWidget* SSSListPane::buildCentre(QWidget* parent)
{
    // The centre has no fields in the key table, so a plain group box is enough and nothing is
    // registered with the form.
    auto* box = new QGroupBox(QStringLiteral("Centre"), parent);
    auto* form = new QFormLayout(box);
    centre = new CoordinateView(logic.coordinates, box);
    form->addRow(centre);
    elementpane::watchPosition(&lambdaScope, centre, [this] { showLogic(); });
    return box;
}

void SSSListPane::showLogic()
{
    showListAndControls(
        [this](int r, const Dictionary&, int c) {
            // Cells are read through the logic and not from the row, because "OverlapName" is an
            // identifier and not a key of the row.
            return logic.objectValue(QString::fromLatin1(kSSSColumns[c].first), r).toString();
        },
        [](int c) {
            Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
            if (SSSListDataSource::isEditableColumn(QString::fromLatin1(kSSSColumns[c].first)))
                flags |= Qt::ItemIsEditable;
            return flags;
        });
    shape->showModel();
    centre->showModel();
}

void SSSListPane::cellEdited(QTableWidgetItem* item)
{
    const int column = item->column();
    if (column < 0 || column >= int(std::size(kSSSColumns)))
        return;
    const QString identifier = QString::fromLatin1(kSSSColumns[column].first);
    // QTableWidget reports any change to an item, not just text typed by the user, so other
    // columns are filtered out here.
    if (!SSSListDataSource::isEditableColumn(identifier))
        return;
    // The text, identifier and row are read from the item before showLogic refreshes the table.
    // The overlap is stored as the text typed, with no conversion to a number here.
    logic.setObjectValue(item->text(), identifier, item->row());
    showLogic();
}

}  // namespace tp
