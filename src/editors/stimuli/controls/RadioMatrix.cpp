/*
 * Shows one choice as a column of radio buttons and ties it to a form's control. A button's id in
 * the group is its row, which is also the index of its title and of the form's item. The form
 * drives the matrix through the binder's callback, and a click drives the form through rowChosen;
 * checking a button from code emits no idClicked, so the two directions do not feed each other.
 */
#include "editors/stimuli/controls/RadioMatrix.h"

#include "editors/base/PaneForm_p.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tp {

RadioMatrix::RadioMatrix(const QStringList& rowTitles, QWidget* parent)
    : QWidget(parent), titles(rowTitles), group(new QButtonGroup(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int row = 0; row < titles.size(); ++row) {
        auto* radio = new QRadioButton(titles[row], this);
        group->addButton(radio, row);
        layout->addWidget(radio);
    }
    selectRow(0);
    connect(group, &QButtonGroup::idClicked, this, &RadioMatrix::rowChosen);
}

int RadioMatrix::selectedRow() const
{
    return group->checkedId();
}

void RadioMatrix::selectRow(int row)
{
    // The group gives null for an id it lacks, so a row out of range, or an empty matrix, changes
    // nothing.
    if (QAbstractButton* radio = group->button(row))
        radio->setChecked(true);
}

bool RadioMatrix::selectTitle(const QString& title)
{
    // With duplicate titles the first row wins.
    const int row = int(titles.indexOf(title));
    if (row < 0)
        return false;
    selectRow(row);
    return true;
}

QString RadioMatrix::titleOfRow(int row) const
{
    return row >= 0 && row < titles.size() ? titles[row] : QString();
}

QRadioButton* RadioMatrix::button(int row) const
{
    return qobject_cast<QRadioButton*>(group->button(row));
}

RadioMatrix* boundRadioMatrix(SheetBinder& binder, const QString& name, QWidget* parent,
                              std::function<void()> chosen)
{
    SheetForm& form = binder.formModel();
    auto* matrix = new RadioMatrix(form.items(name), parent);
    binder.custom(matrix, name, [matrix](const FormControl& control) { matrix->selectRow(control.selected); });
    // The binder is the connection's context, so the handler goes when the binder does; form is
    // held by reference and must last as long.
    QObject::connect(matrix, &RadioMatrix::rowChosen, &binder, [&form, name, chosen](int row) {
        // The form is updated before chosen runs, so chosen can read the new selection there.
        form.selectItemAtIndex(name, row);
        if (chosen)
            chosen();
    });
    return matrix;
}

std::vector<RadioMatrix*> placedMatrices(PaneForm& pane, int place, QWidget* parent)
{
    std::vector<RadioMatrix*> made;
    for (const KeyedField* field : pane.placed(place)) {
        // This comes first because the matrix takes its titles from the form once, when it is
        // made.
        pane.offer(*field);
        made.push_back(boundRadioMatrix(pane.binder, QLatin1String(field->key), parent));
    }
    return made;
}

}  // namespace tp
