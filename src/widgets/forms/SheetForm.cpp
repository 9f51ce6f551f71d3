/*
 * Holds a property sheet's controls in a hash by name and emits controlChanged when a setter
 * changes one. Readers go through find() and setters through edited(), and both ask accepts()
 * whether the name may be used. Until refuseUndeclaredNames() runs, a setter makes a control that
 * is missing; afterwards an undeclared name is reported, readers answer a default and setters
 * change nothing. Marks run parallel to items, so the two lists grow and empty together.
 */
#include "widgets/forms/SheetForm.h"

#include "model/files/ProgramFaults.h"

#include <QFileInfo>

namespace tp {

void SheetForm::declare(const QString& name)
{
    // Makes a default control only when there is none, so values set before the declaration are
    // kept.
    controls[name];
    declared.insert(name);
}

void SheetForm::refuseUndeclaredNames(const char* closer)
{
    // A form closed again (a sheet that declares its names, then its window) keeps its first name.
    if (closedBy.isEmpty())
        closedBy = QFileInfo(QString::fromUtf8(closer)).completeBaseName();
    // The name is settled before the loop because the reports below use formName(). For a closer
    // ending in "panes/Grid.cpp" it is "Grid", unless the form has an object name.
    closed = true;
    for (auto it = controls.begin(); it != controls.end();) {
        if (declared.contains(it.key())) {
            ++it;
            continue;
        }
        reportProgramFault(QStringLiteral("the %1 form").arg(formName()),
                           QStringLiteral("the control \"%1\" was used but no widget shows it").arg(it.key()));
        // erase() gives the next entry, so the loop must not step on by itself here.
        it = controls.erase(it);
    }
}

QString SheetForm::formName() const
{
    return objectName().isEmpty() ? closedBy : objectName();
}

bool SheetForm::accepts(const QString& name) const
{
    // A misspelt name would otherwise make a control that no widget shows and no key stores.
    if (!closed || declared.contains(name))
        return true;
    reportProgramFault(QStringLiteral("the %1 form").arg(formName()),
                       QStringLiteral("no control is named \"%1\"").arg(name));
    return false;
}

// Hands out the control itself, so changes made through the reference emit no controlChanged. It
// points into the hash: don't keep it across a call that may add or drop controls.
FormControl& SheetForm::control(const QString& name)
{
    if (accepts(name))
        return controls[name];
    // Emptied here so that nothing written to it after an earlier refusal shows up now.
    standIn = FormControl();
    return standIn;
}

// Never makes a control: an unknown name on a form still open gives null without a report.
const FormControl* SheetForm::find(const QString& name) const
{
    if (!accepts(name))
        return nullptr;
    const auto it = controls.constFind(name);
    return it == controls.constEnd() ? nullptr : &*it;
}

QString SheetForm::text(const QString& name) const
{
    const FormControl* c = find(name);
    return c ? c->text : QString();
}

// On an open form the subscript makes the missing control. On a closed one the name is declared,
// so its control already exists.
FormControl* SheetForm::edited(const QString& name)
{
    return accepts(name) ? &controls[name] : nullptr;
}

void SheetForm::setText(const QString& name, const QString& text)
{
    if (FormControl* c = edited(name)) {
        c->text = text;
        Q_EMIT controlChanged(name);
    }
}

bool SheetForm::isChecked(const QString& name) const
{
    const FormControl* c = find(name);
    return c && c->checked;
}

void SheetForm::setChecked(const QString& name, bool checked)
{
    if (FormControl* c = edited(name)) {
        c->checked = checked;
        c->partlyChecked = false;
        Q_EMIT controlChanged(name);
    }
}

bool SheetForm::isPartlyChecked(const QString& name) const
{
    const FormControl* c = find(name);
    return c && c->partlyChecked;
}

void SheetForm::setPartlyChecked(const QString& name)
{
    if (FormControl* c = edited(name)) {
        c->checked = false;
        c->partlyChecked = true;
        Q_EMIT controlChanged(name);
    }
}

bool SheetForm::isEnabled(const QString& name) const
{
    const FormControl* c = find(name);
    // A control that does not exist counts as enabled, and in isVisible() as shown, matching the
    // defaults of FormControl.
    return !c || c->enabled;
}

void SheetForm::setEnabled(const QString& name, bool enabled)
{
    if (FormControl* c = edited(name)) {
        c->enabled = enabled;
        Q_EMIT controlChanged(name);
    }
}

bool SheetForm::isVisible(const QString& name) const
{
    const FormControl* c = find(name);
    return !c || c->visible;
}

void SheetForm::setVisible(const QString& name, bool visible)
{
    if (FormControl* c = edited(name)) {
        c->visible = visible;
        Q_EMIT controlChanged(name);
    }
}

QString SheetForm::toolTip(const QString& name) const
{
    const FormControl* c = find(name);
    return c ? c->toolTip : QString();
}

void SheetForm::setToolTip(const QString& name, const QString& tip)
{
    if (FormControl* c = edited(name)) {
        // Not null, so that an empty tip clears the one shown.
        c->toolTip = tip.isNull() ? QStringLiteral("") : tip;
        Q_EMIT controlChanged(name);
    }
}

QStringList SheetForm::items(const QString& name) const
{
    const FormControl* c = find(name);
    return c ? c->items : QStringList();
}

void SheetForm::removeAllItems(const QString& name)
{
    if (FormControl* c = edited(name)) {
        c->items.clear();
        c->marks.clear();
        // The old index would point into a list that is now empty.
        c->selected = -1;
        Q_EMIT controlChanged(name);
    }
}

void SheetForm::addItem(const QString& name, const QString& title, ItemMark mark)
{
    if (FormControl* c = edited(name)) {
        c->items.append(title);
        c->marks.append(mark);
        Q_EMIT controlChanged(name);
    }
}

ItemMark SheetForm::markOf(const QString& name, int item) const
{
    const FormControl* c = find(name);
    return c && item >= 0 && item < c->marks.size() ? c->marks[item] : ItemMark::Plain;
}

// Setting the mark an item already has emits nothing, unlike the other setters, which emit even
// when the value stays the same.
void SheetForm::setMark(const QString& name, int item, ItemMark mark)
{
    FormControl* c = edited(name);
    if (!c || item < 0 || item >= c->marks.size() || c->marks[item] == mark)
        return;
    c->marks[item] = mark;
    Q_EMIT controlChanged(name);
}

int SheetForm::indexOfSelectedItem(const QString& name) const
{
    const FormControl* c = find(name);
    return c ? c->selected : -1;
}

void SheetForm::selectItemAtIndex(const QString& name, int index)
{
    if (FormControl* c = edited(name)) {
        // With three items, index 2 is kept while 3 or -1 becomes -1, no selection.
        c->selected = index >= 0 && index < c->items.size() ? index : -1;
        Q_EMIT controlChanged(name);
    }
}

bool SheetForm::selectItemWithTitle(const QString& name, const QString& title)
{
    FormControl* c = edited(name);
    if (!c)
        return false;
    // The first of several equal titles wins; indexOf() gives -1 when there is none, which is also
    // the value for no selection.
    const int index = int(c->items.indexOf(title));
    c->selected = index;
    Q_EMIT controlChanged(name);
    return index >= 0;
}

QString SheetForm::titleOfSelectedItem(const QString& name) const
{
    const FormControl* c = find(name);
    // The upper bound is checked too, because control() lets callers change items and selected
    // separately.
    return c && c->selected >= 0 && c->selected < c->items.size() ? c->items[c->selected] : QString();
}

void SheetForm::selectTab(const QString& identifier)
{
    tab = identifier;
    Q_EMIT tabChanged(identifier);
}

}  // namespace tp
