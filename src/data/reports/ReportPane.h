#pragma once
// The report drawer's pane: the scope, template and equation pop-ups, the figure and section check
// boxes, the Generate and Edit buttons, and the report's view. What they do is the controller's.

#include "model/services/ConnectionScope.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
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
    QComboBox* reportTypePopUp() const { return reportType; }
    QComboBox* equationFormatPopUp() const { return equationFormat; }
    QCheckBox* stimuliPreviewCheckBox() const { return addStimuliPreview; }

private:
    QComboBox* reportType;
    QComboBox* reportTemplate;
    QComboBox* equationFormat;
    QCheckBox* addStimuliPreview;
    QCheckBox* apparatus;
    QCheckBox* protocol;
    QCheckBox* stimulus;
    QPushButton* generate;
    QPushButton* edit;
    ReportView* webView;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
