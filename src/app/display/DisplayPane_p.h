#pragma once
// The display part of the preferences' "Display" page: the stimulus display and its resolution, the
// screen's size, the viewing distance and what follows from them, the list of every mode, and the
// renderer's report with the anti-aliasing settings. Its controls are rows of one form, which the
// pane fills from a DisplayPreferences and whose changes call its actions.

#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QTextBrowser;

namespace tp {

class DisplayPreferences;

class DisplayPane : public QWidget, private FormObserver {
    Q_OBJECT

public:
    explicit DisplayPane(DisplayPreferences& display, QWidget* parent = nullptr);

    QComboBox* displayComboBox() const;
    QComboBox* resolutionComboBox() const;
    // The field of a DisplayPreferences::Field.
    QLineEdit* field(int which) const;

private:
    QWidget* makeGeometry();
    QWidget* makeOpenGL();
    void refresh();
    void showAntiAliasing();
    void storeAntiAliasing();
    // The typed text of a geometry field is the preferences' at once, so that a refresh keeps it.
    void textFieldDidChange(SheetForm&, const QString& control) override;
    void textFieldDidEndEditing(SheetForm&, const QString& control) override;

    DisplayPreferences& display;
    QTextBrowser* modesInfo = nullptr;
    QTextBrowser* glRendererInfo = nullptr;
    QTextBrowser* edidInfo = nullptr;
    SheetForm form;
    SheetBinder binder{form, this};
};

}  // namespace tp
