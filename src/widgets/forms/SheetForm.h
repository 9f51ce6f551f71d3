#pragma once
// The form model of a property sheet: every control of the sheet by its name, with the value it
// shows (text, check state, items and the selected item), whether it is enabled and shown, and the
// mark of each item (a title drawn in red or blue, or greyed as one that cannot be chosen). A sheet's fill and write-back work on this model
// alone, so they run and are tested without a widget; the sheet's widgets show it and hand the
// user's edits back to it. Main thread only.

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>


namespace tp {

// BoldRed: a title that has run out (an expired calibration); DarkGreen: one just found out of date.
enum class ItemMark { Plain, Red, Blue, Unavailable, BoldRed, DarkGreen };

struct FormControl {
    QString text;  // a field's text, a combo box's text, a button's title
    QString placeholder;
    QStringList items;
    QList<ItemMark> marks;  // one per item
    int selected = -1;      // none
    bool checked = false;
    bool partlyChecked = false;  // a check box of a mixed state: neither on nor off
    bool enabled = true;
    bool visible = true;
    // A label's tip; null leaves the widget's own.
    QString toolTip;
};

class SheetForm : public QObject {
    Q_OBJECT

public:
    explicit SheetForm(QObject* parent = nullptr) : QObject(parent) {}

    // Declares a control of the form (its rows, pop-ups and steppers declare theirs).
    void declare(const QString& name);
    // From here on the form refuses every name it was not declared: asking for one is a fault of
    // the program (model/files/ProgramFaults.h), reported with the form's name and the name asked
    // for, after which the form goes on with a stand-in control that nothing shows or stores. Until
    // then a control is made on first use. A control made on first use that nothing declared by now
    // (no widget was bound to it) is refused here and dropped with what it held. What builds a
    // form's widgets, or the sheet that declares its names when it is made, calls this; every
    // widget the binder binds declares its name, one bound later too. The form is named by its
    // object name, else by the file that closed it.
    // closer is the file that calls this, filled in where it is called.
    void refuseUndeclaredNames(const char* closer = __builtin_FILE());
    // The name its refusals give the form.
    QString formName() const;

    // A refused name answers a stand-in control, emptied at each refusal.
    FormControl& control(const QString& name);
    // None when the form holds no control of that name (nor for a refused name).
    const FormControl* find(const QString& name) const;

    QString text(const QString& name) const;
    void setText(const QString& name, const QString& text);
    bool isChecked(const QString& name) const;
    // Setting a check box on or off ends a mixed state.
    void setChecked(const QString& name, bool checked);
    bool isPartlyChecked(const QString& name) const;
    void setPartlyChecked(const QString& name);
    bool isEnabled(const QString& name) const;
    void setEnabled(const QString& name, bool enabled);
    bool isVisible(const QString& name) const;
    void setVisible(const QString& name, bool visible);
    QString toolTip(const QString& name) const;
    void setToolTip(const QString& name, const QString& tip);

    // ---- Pop-ups and combo boxes ----
    QStringList items(const QString& name) const;
    void removeAllItems(const QString& name);
    void addItem(const QString& name, const QString& title, ItemMark mark = ItemMark::Plain);
    ItemMark markOf(const QString& name, int item) const;
    void setMark(const QString& name, int item, ItemMark mark);
    int indexOfSelectedItem(const QString& name) const;
    // Out of range selects nothing.
    void selectItemAtIndex(const QString& name, int index);
    // False, and nothing selected, when no item has the title.
    bool selectItemWithTitle(const QString& name, const QString& title);
    // Empty when nothing is selected.
    QString titleOfSelectedItem(const QString& name) const;

    // The identifier of the selected tab of the sheet's tab view.
    QString selectedTab() const { return tab; }
    void selectTab(const QString& identifier);

Q_SIGNALS:
    // A control's state changed through the model (not through its own widget's edit).
    void controlChanged(const QString& name);
    void tabChanged(const QString& identifier);

private:
    // False, once the refusal is reported, for a name the closed form was not declared.
    bool accepts(const QString& name) const;
    // The control to change; none for a refused name.
    FormControl* edited(const QString& name);

    QHash<QString, FormControl> controls;
    QSet<QString> declared;
    bool closed = false;
    QString closedBy;
    FormControl standIn;
    QString tab;
};

// Told of the user's typing in a form's text controls: each change of a text, and the end of its
// editing.
class FormObserver {
public:
    virtual ~FormObserver() = default;
    virtual void textFieldDidEndEditing(SheetForm& form, const QString& control) = 0;
    virtual void textFieldDidChange(SheetForm& form, const QString& control) = 0;
};

}  // namespace tp
