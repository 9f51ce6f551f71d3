#include "widgets/forms/SheetForm.h"

namespace tp {

void SheetForm::declare(const QString& name)
{
    controls[name];
    declared.insert(name);
}

void SheetForm::refuseUndeclaredNames()
{
    for (auto it = controls.cbegin(); it != controls.cend(); ++it)
        if (!declared.contains(it.key()))
            qFatal("The form's control \"%s\" was used but no widget shows it", qPrintable(it.key()));
    closed = true;
}

void SheetForm::check(const QString& name) const
{
    // A misspelt name would otherwise make a control that no widget shows and no key stores.
    if (closed && !declared.contains(name))
        qFatal("No control of the form is named \"%s\"", qPrintable(name));
}

FormControl& SheetForm::control(const QString& name)
{
    check(name);
    return controls[name];
}

const FormControl* SheetForm::find(const QString& name) const
{
    check(name);
    const auto it = controls.constFind(name);
    return it == controls.constEnd() ? nullptr : &*it;
}

QString SheetForm::text(const QString& name) const
{
    const FormControl* c = find(name);
    return c ? c->text : QString();
}

void SheetForm::setText(const QString& name, const QString& text)
{
    control(name).text = text;
    Q_EMIT controlChanged(name);
}

bool SheetForm::isChecked(const QString& name) const
{
    const FormControl* c = find(name);
    return c && c->checked;
}

void SheetForm::setChecked(const QString& name, bool checked)
{
    FormControl& c = control(name);
    c.checked = checked;
    c.partlyChecked = false;
    Q_EMIT controlChanged(name);
}

bool SheetForm::isPartlyChecked(const QString& name) const
{
    const FormControl* c = find(name);
    return c && c->partlyChecked;
}

void SheetForm::setPartlyChecked(const QString& name)
{
    FormControl& c = control(name);
    c.checked = false;
    c.partlyChecked = true;
    Q_EMIT controlChanged(name);
}

bool SheetForm::isEnabled(const QString& name) const
{
    const FormControl* c = find(name);
    return !c || c->enabled;
}

void SheetForm::setEnabled(const QString& name, bool enabled)
{
    control(name).enabled = enabled;
    Q_EMIT controlChanged(name);
}

bool SheetForm::isVisible(const QString& name) const
{
    const FormControl* c = find(name);
    return !c || c->visible;
}

void SheetForm::setVisible(const QString& name, bool visible)
{
    control(name).visible = visible;
    Q_EMIT controlChanged(name);
}

QStringList SheetForm::items(const QString& name) const
{
    const FormControl* c = find(name);
    return c ? c->items : QStringList();
}

void SheetForm::removeAllItems(const QString& name)
{
    FormControl& c = control(name);
    c.items.clear();
    c.marks.clear();
    c.selected = -1;
    Q_EMIT controlChanged(name);
}

void SheetForm::addItem(const QString& name, const QString& title, ItemMark mark)
{
    FormControl& c = control(name);
    c.items.append(title);
    c.marks.append(mark);
    Q_EMIT controlChanged(name);
}

ItemMark SheetForm::markOf(const QString& name, int item) const
{
    const FormControl* c = find(name);
    return c && item >= 0 && item < c->marks.size() ? c->marks[item] : ItemMark::Plain;
}

void SheetForm::setMark(const QString& name, int item, ItemMark mark)
{
    FormControl& c = control(name);
    if (item < 0 || item >= c.marks.size() || c.marks[item] == mark)
        return;
    c.marks[item] = mark;
    Q_EMIT controlChanged(name);
}

int SheetForm::indexOfSelectedItem(const QString& name) const
{
    const FormControl* c = find(name);
    return c ? c->selected : -1;
}

void SheetForm::selectItemAtIndex(const QString& name, int index)
{
    FormControl& c = control(name);
    c.selected = index >= 0 && index < c.items.size() ? index : -1;
    Q_EMIT controlChanged(name);
}

bool SheetForm::selectItemWithTitle(const QString& name, const QString& title)
{
    const int index = int(control(name).items.indexOf(title));
    selectItemAtIndex(name, index);
    return index >= 0;
}

QString SheetForm::titleOfSelectedItem(const QString& name) const
{
    const FormControl* c = find(name);
    return c && c->selected >= 0 && c->selected < c->items.size() ? c->items[c->selected] : QString();
}

void SheetForm::selectTab(const QString& identifier)
{
    tab = identifier;
    Q_EMIT tabChanged(identifier);
}

}  // namespace tp
