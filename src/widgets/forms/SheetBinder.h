#pragma once
// Binds a sheet's widgets to its form model by control name: a widget shows its control (text,
// items with their red or blue marks, selection, check state, enabled and shown states) whenever
// the model changes, and hands the user's edits to the model. Every text control reports the end of
// editing and each change of its text to the form's observer (the designer's shared observers for
// the property sheets); pop-ups and buttons call the action given when they are bound. Main thread
// only.

#include "model/services/ConnectionScope.h"

#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QAbstractSlider;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace tp {

struct FormControl;
class FormObserver;
class SheetForm;
class SheetSteppers;
class ValueStepper;

class SheetBinder : public QObject {
    Q_OBJECT

public:
    using Action = std::function<void()>;
    // Asked before a tab is selected by a click; true lets it through.
    using TabGuard = std::function<bool(const QString& tab)>;

    SheetBinder(SheetForm& form, FormObserver* observers, QObject* parent = nullptr);
    ~SheetBinder() override;

    void lineEdit(QLineEdit* edit, const QString& name);
    // Each change of its text by the user (not by the form's showing) runs changed.
    void plainTextEdit(QPlainTextEdit* edit, const QString& name, Action changed = {});
    // A pop-up (not editable) or a combo box (editable: its text is the control's text).
    void comboBox(QComboBox* box, const QString& name, Action chosen = {});
    // A pop-up listing its own model's items (a column of it): it shows the item whose key (its data
    // in keyRole) is the control's text, none when no item has it; a choice puts that item's key in
    // the text, then runs chosen. The choice stays shown when the model is read again.
    void modelPopUp(QComboBox* box, const QString& name, int keyRole, Action chosen = {});
    // Part-checked while the form holds a mixed state.
    void checkBox(QCheckBox* box, const QString& name);
    // A button whose title is the control's text.
    void titleButton(QPushButton* button, const QString& name, Action clicked = {});
    // A colour well: a button filled with the colour text of the control; a click opens the colour
    // chooser.
    void colourWell(QPushButton* well, const QString& name, Action changed = {});
    void label(QLabel* label, const QString& name);
    // A spin box or a slider (a dial too) whose value is the control's text (a number); the user's change runs
    // changed.
    void spinBox(QDoubleSpinBox* box, const QString& name, Action changed = {});
    void spinBox(QSpinBox* box, const QString& name, Action changed = {});
    void slider(QAbstractSlider* slider, const QString& name, Action changed = {});
    // A control of a pane's own kind, shown by its own function whenever the model changes (its
    // enabled and shown states by the binder); it hands the user's edits to the model itself.
    void custom(QWidget* widget, const QString& name, std::function<void(const FormControl&)> show);
    // Only shown and hidden (warning marks), or only enabled and disabled.
    void shownOnly(QWidget* widget, const QString& name);
    void enabledOnly(QWidget* widget, const QString& name);
    // A stepper over the form's stepper table: a click sets the stepper's value, then runs clicked.
    void stepper(ValueStepper* stepper, SheetSteppers& steppers, const QString& name, Action clicked = {});
    // A column of radio buttons titled by the control's items, none checked when none is selected; a
    // click selects its row and runs chosen.
    QWidget* radioMatrix(QWidget* parent, const QString& name, Action chosen = {});
    // The tab view: the tabs' object names are their identifiers.
    void tabs(QTabWidget* tabs, TabGuard guard, std::function<void(const QString&)> selected);

    SheetForm& formModel() const { return form; }
    // The widget bound to the control of that name (the last bound when several are); null when none.
    QWidget* widget(const QString& name) const;
    // The widget the builder bound to that name, of the kind asked for: a pane reaches its controls
    // through this, never by searching its children. A name never bound, or bound to another kind of
    // widget, is a fault of the program (model/files/ProgramFaults.h): it is reported with the file
    // that asked, and a hidden stand-in of that kind, bound to nothing, answers instead, so the pane
    // goes on. asker is the file that asks, filled in where it is called.
    template <class Widget>
    Widget* bound(const QString& name, const char* asker = __builtin_FILE()) const
    {
        if (auto* control = qobject_cast<Widget*>(widget(name)))
            return control;
        refuseUnbound(name, asker);
        return new Widget(standInHolder());
    }

    // Shows every bound control as the model holds it.
    void refresh();

private:
    void refuseUnbound(const QString& name, const char* asker) const;
    // The hidden parent of the stand-ins, made at the first refusal; they go with the binder.
    QWidget* standInHolder() const;
    void show(const QString& name);
    void bind(QWidget* widget, const QString& name, std::function<void()> update);
    template <class Control>
    void numberControl(Control* control, const QString& name, Action changed);

    SheetForm& form;
    FormObserver* observers;
    // A widget removed before the binder is passed over.
    struct Updater {
        QPointer<QWidget> widget;
        std::function<void()> update;
    };
    QMultiHash<QString, Updater> updaters;
    mutable std::unique_ptr<QWidget> standIns;
    bool updating = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
