/*
 * Turns each declared row into widgets and sets them in the grid. add() makes the label, make()
 * builds the control and its partners and hands them back through the pane's own pointers, and the
 * private place() puts them into cells. The counter next is shared by add() and the public
 * place(), so rows come out in the order of the calls.
 */
#include "editors/stimuli/controls/PaneRows_p.h"

#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/controls/SmallControls.h"
#include "widgets/controls/ValueStepper.h"

#include <QDial>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace tp::stimuluspane {

// The grid's row count is read once, here; rows put into the grid by other means later on are not
// counted.
PaneRows::PaneRows(QGridLayout* grid, QWidget* parent, KeyedControls& keyed, int width)
    : grid(grid), parent(parent), keyed(keyed), width(width), next(grid->rowCount())
{
}

QWidget* PaneRows::make(const Row& row, std::vector<QWidget*>& partners)
{
    if (row.popUp) {
        *row.popUp = popUp<MWGradientPopUpButton>(parent, row.titles);
        if (row.key)
            keyed.popUps.push_back({row.key, *row.popUp, row.rule});
        return *row.popUp;
    }
    // A row without a pop-up must give its field pointer; the stepper and dial pointers are
    // optional.
    FieldKey entry{row.key, numberField(parent, width)};
    *row.field = entry.field;
    if (row.stepper) {
        entry.stepper = stepper(parent, row.steps.minimum, row.steps.maximum, row.steps.increment, row.steps.decimals);
        *row.stepper = entry.stepper;
        partners.push_back(entry.stepper);
    }
    if (row.dial) {
        entry.dial = angleDial(parent);
        *row.dial = entry.dial;
        partners.push_back(entry.dial);
    }
    entry.count = row.count;
    // Listed only now, as push_back() copies the entry and the copy needs its stepper, dial and
    // count.
    if (row.key)
        keyed.fields.push_back(entry);
    return entry.field;
}

void PaneRows::add(std::initializer_list<Row> rows)
{
    for (const Row& row : rows) {
        QLabel* label = nullptr;
        if (row.caption)
            label = *row.caption = new QLabel(parent);
        else if (row.label)
            label = new QLabel(QString::fromUtf8(row.label), parent);
        std::vector<QWidget*> partners;
        QWidget* control = make(row, partners);
        if (label)
            label->setBuddy(control);
        // With next at 5, an ordinary row takes row 5 and moves next to 6; one that shares goes
        // into row 4 and leaves next at 5.
        place(label, control, partners, row.wide, kPartnerAlignment, row.sharesRowAbove ? next - 1 : next++);
    }
}

void PaneRows::place(const QString& label, QWidget* control, std::initializer_list<QWidget*> partners, bool wide,
                     Qt::Alignment partnerAlignment)
{
    auto* caption = new QLabel(label, parent);
    caption->setBuddy(control);
    place(caption, control, partners, wide, partnerAlignment, next++);
}

void PaneRows::place(QLabel* label, QWidget* control, const std::vector<QWidget*>& partners, bool wide,
                     Qt::Alignment partnerAlignment, int row)
{
    if (label)
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    // The first partner goes into column 2, so the control spans into it only when there is none.
    grid->addWidget(control, row, 1, 1, wide && partners.empty() ? 2 : 1);
    int column = 2;
    for (QWidget* partner : partners)
        grid->addWidget(partner, row, column++, partnerAlignment);
}

}  // namespace tp::stimuluspane
