#pragma once
// The report drawer's pane: the scope, template and equation pop-ups, the figure and section check
// boxes, the Generate and Edit buttons, and the report's view. The controls show the controller's
// form; what they do is the controller's.

#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetBinder.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLayout;
class QPushButton;

namespace tp {

class ReportController;
class ReportView;

class ReportPane : public QWidget {
    Q_OBJECT

public:
    explicit ReportPane(ReportController& controller, QWidget* parent = nullptr);

    ReportView* view() const { return webView; }
    QPushButton* generateButton() const { return generate; }
    QPushButton* editButton() const { return edit; }
    // Each item of the scope and equation pop-ups carries the tag it stands for as its data.
    QComboBox* reportTypePopUp() const;
    QComboBox* equationFormatPopUp() const;
    QCheckBox* stimuliPreviewCheckBox() const;

private:
    QLayout* makeButtons(QWidget* figures, ReportController& controller);

    SheetBinder binder;
    QPushButton* generate = nullptr;
    QPushButton* edit = nullptr;
    ReportView* webView = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
