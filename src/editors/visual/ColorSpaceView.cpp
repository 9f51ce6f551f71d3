/*
 * Shows a ColorSpaceModel through one form and carries the user's edits back to it. Each edit
 * takes the same path: the form's text or choice goes into the model, the model converts,
 * showModel copies the whole state back, and edited() is emitted last. The full refresh is needed
 * because the model may correct the typed values, fill another space's fields or refuse a switch.
 * Fields and pages are found through names and indices that follow the order of
 * ColorSpaceModel::kSpaces.
 */
#include "editors/visual/ColorSpaceView_p.h"

#include "editors/base/BoundControl.h"
#include "editors/visual/ColorSpaceModel_p.h"
#include "widgets/forms/FormRows.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tp {
namespace {

const QString kSpacePopUp = QStringLiteral("ColorSpace");
const QString kPages = QStringLiteral("spaceTabView");
const QString kCalibrationMissing = QStringLiteral("indicatorColorCalibrationMissing");

// The labels of the three components of each space, in the order of ColorSpaceModel::kSpaces.
constexpr std::array<std::array<const char*, 3>, 9> kComponentLabels{{
    {"H", "S", "B"},
    {"L*", "a*", "b*"},
    {"L", "M", "S"},
    {"R", "G", "B"},
    {"X", "Y", "Z"},
    {"R", "G", "B"},
    {"Y", "u'", "v'"},
    {"L*", "u*", "v*"},
    {"x", "y", "Y"},
}};

// The form name of a component field; fieldEdited compares against the same names to find which
// component was edited.
QString fieldName(int space, int component)
{
    return QString::fromLatin1(ColorSpaceModel::kSpaces[space].fields[component]);
}

}  // namespace

// The binder is built from form and typing, so both must stay declared before it in the class. The
// pop-up's items, the controls and their first values are all in place before
// refuseUndeclaredNames is called.
ColorSpaceView::ColorSpaceView(ColorSpaceModel& model, QWidget* parent)
    : QWidget(parent), model(model), typing([this](const QString& field) { fieldEdited(field); })
{
    for (const QString& space : ColorSpaceModel::spaceNames())
        form.addItem(kSpacePopUp, space);
    QWidget* popUp = FormRows(binder).make(
        this, {.name = kSpacePopUp, .kind = FieldKind::PopUp, .changed = [this] { selectColorSpace(); }});
    auto* mark = new QLabel(QStringLiteral("\u26A0"), this);
    mark->setToolTip(tr("The colour calibration lacks what this conversion needs"));
    mark->setStyleSheet(QStringLiteral("color: #c62828; font-weight: bold;"));
    binder.shownOnly(mark, kCalibrationMissing);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Colour space:"), this));
    top->addWidget(popUp, 1);
    top->addWidget(mark);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(makePages());
    showModel();
    form.refuseUndeclaredNames();
}

// A page of the three component fields per space; the form's page control names the space shown.
QStackedWidget* ColorSpaceView::makePages()
{
    auto* pages = new QStackedWidget(this);
    FormRows rows(binder);
    // Pages are added in the order of kSpaces, which makes a page's index equal to its space's
    // position in spaceNames.
    for (int s = 0; s < 9; ++s) {
        auto* page = new QWidget(pages);
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(0, 0, 0, 0);
        for (int k = 0; k < 3; ++k) {
            QWidget* field = rows.make(page, {.name = fieldName(s, k), .kind = FieldKind::Text, .width = 56});
            auto* label = new QLabel(QString::fromUtf8(kComponentLabels[s][k]), page);
            label->setBuddy(field);
            row->addWidget(label);
            row->addWidget(field, 1);
        }
        pages->addWidget(page);
    }
    // Picks the page by the space's name; a name outside the nine leaves the page as it is.
    binder.custom(pages, kPages, [pages](const FormControl& control) {
        const int shown = int(ColorSpaceModel::spaceNames().indexOf(control.text));
        if (shown >= 0)
            pages->setCurrentIndex(shown);
    });
    return pages;
}

QComboBox* ColorSpaceView::colorSpacePopUp() const
{
    return boundControl<QComboBox>(binder, kSpacePopUp);
}

QLineEdit* ColorSpaceView::componentField(int space, int component) const
{
    return boundControl<QLineEdit>(binder, fieldName(space, component));
}

QLabel* ColorSpaceView::calibrationMissingMark() const
{
    return boundControl<QLabel>(binder, kCalibrationMissing);
}

void ColorSpaceView::showModel()
{
    typing.forget();
    const QStringList spaces = form.items(kSpacePopUp);
    // Spaces outside the allowed list stay in the pop-up but are marked unavailable, so item
    // positions do not shift.
    for (int s = 0; s < spaces.size(); ++s)
        form.setMark(kSpacePopUp, s, model.validateMenuItem(spaces[s]) ? ItemMark::Plain : ItemMark::Unavailable);
    // The page follows only if the pop-up has the title, which keeps the two showing the same
    // space.
    if (form.selectItemWithTitle(kSpacePopUp, model.selectedColorSpace()))
        form.setText(kPages, model.selectedColorSpace());
    const bool enabled = model.areTrichromaticParametersEnabled();
    form.setEnabled(kSpacePopUp, enabled);
    // The hidden pages are filled as well, so their fields are already right when a page comes up.
    for (int s = 0; s < 9; ++s) {
        for (int k = 0; k < 3; ++k) {
            form.setText(fieldName(s, k), model.field(s, k));
            form.setEnabled(fieldName(s, k), enabled);
        }
    }
    form.setVisible(kCalibrationMissing, model.isCalibrationMissing());
}

// Stores the text under the matching space and component before the model finishes the edit. The
// form is refreshed before edited() is emitted, so listeners find the corrected values.
void ColorSpaceView::fieldEdited(const QString& field)
{
    for (int s = 0; s < 9; ++s)
        for (int k = 0; k < 3; ++k)
            if (fieldName(s, k) == field)
                model.setField(s, k, form.text(field));
    model.controlTextDidEndEditing(true);
    showModel();
    Q_EMIT edited();
}

void ColorSpaceView::selectColorSpace()
{
    // Read before endTyping, which can lead to fieldEdited and its showModel; that would set the
    // pop-up back to the model's old space and lose the choice.
    const QString chosen = form.titleOfSelectedItem(kSpacePopUp);
    // A field still being typed in counts before the switch.
    typing.endTyping();
    model.selectSpace(chosen);
    model.selectColorSpace(true);
    // If a matrix was missing, the model has gone back to the old space, and this returns the
    // pop-up to it and shows the mark.
    showModel();
    Q_EMIT edited();
}

}  // namespace tp
