#pragma once
// The graph style panel of the analysis window: a floating tool window over the presets
// (GraphStyles) that shows the selected preset's title, legend, axis, symbol and line settings and
// passes every edit to the presets, which hand it on to the analysis window. Its controls are made
// by the form builder and show the panel's form, which showState() fills from the presets.
// Main thread only.

#include "data/tables/GraphStyles_p.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QWidget>

#include <functional>
#include <map>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tp {

class GraphViewProperties : public QWidget {
    Q_OBJECT

public:
    explicit GraphViewProperties(QWidget* parent = nullptr);

    GraphStyles& styles() { return presets; }
    const GraphStyles& styles() const { return presets; }
    void setDelegate(GraphStyleDelegate* delegate) { presets.setDelegate(delegate); }

    // Builds the presets from the user defaults (the panel's awakening).
    void awakeFromNib() { presets.resetProperties(); }

    // The controls, for what the user does to them.
    QComboBox* stylesPopup() const { return popup; }
    QLineEdit* styleCurrentTextField() const { return nameField; }
    QToolButton* styleLockingButton() const { return lockButton; }
    QLineEdit* field(const QString& key) const;
    QComboBox* itemControl(const QString& key) const;
    QDoubleSpinBox* stepper(const QString& key) const;

private:
    QWidget* makeStyleRow();
    QWidget* makeControl(const QString& key, QWidget* parent);
    QWidget* makeFieldWithStepper(const QString& key, QWidget* parent);
    // A field's text is handed on at the end of its editing, when the user changed it.
    QLineEdit* makeField(const QString& key, QWidget* parent, std::function<void(const QString&)> edited);
    FormRow fieldRow(const QString& key, std::function<void(const QString&)> edited);
    void showState();

    GraphStyles presets;
    SheetForm form;
    SheetBinder binder{form, nullptr};
    SheetSteppers stepperRanges{form};
    QComboBox* popup = nullptr;
    QLineEdit* nameField = nullptr;
    QToolButton* lockButton = nullptr;
    std::map<QString, QLineEdit*> fields;
    std::map<QString, QComboBox*> items;
    std::map<QString, QDoubleSpinBox*> steppers;
    bool showing = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
