#pragma once
// The designer's floating panel for writing the expression of one property field: the expression
// one statement per line, templates of common modulations, a syntax check at every change (red
// when it fails), every valid version written straight back into the field, and, while the
// expression uses [TIME], its graph over the event's duration at one sample per video frame. The
// designer owns one panel and hands it out (DesignerServices::getMathEditor); it is opened from a
// field's "Variables" menu. Its logic is MathExpressionGraph. Main thread only.

#include "editors/variables/MathExpressionGraph.h"
#include "model/services/ConnectionScope.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QSplitter;

namespace tp {

class CustomFieldEditorForVariables;
class DataGraphView;

class MathEditorPanel : public QWidget {
    Q_OBJECT

public:
    explicit MathEditorPanel(QWidget* parent = nullptr);

    // Opens on the text of the field being edited; the axis title comes from its control.
    void openWithExpressionFrom(CustomFieldEditorForVariables* fieldEditor);
    // The graph pane follows "[TIME]"; a valid text is written back and plotted, an invalid one
    // turns the expression red.
    void textDidChange();
    // Inserts the chosen template in place of the selection.
    void updateExpressionWithSelection();
    void toggleGraphView();
    void updateGraphView();

    bool isGraphCollapsed() const { return graphCollapsed; }
    bool isExpressionValid() const { return expressionValid; }
    QString yLabel() const { return axisTitle; }
    QComboBox* expressionSelection() const { return templates; }
    QPlainTextEdit* equationField() const { return equation; }
    DataGraphView* graphView() const { return graph; }
    QPushButton* toggleGraphButton() const { return toggleButton; }
    QSplitter* splitView() const { return splitter; }
    const ExpressionSamples& plottedSamples() const { return sampler.samples(); }

    QSize sizeHint() const override { return {520, 420}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOutPanes();
    QString axisTitleOf(const CustomFieldEditorForVariables* fieldEditor) const;

    QString axisTitle;
    QSplitter* splitter;
    QComboBox* templates;
    QPlainTextEdit* equation;
    DataGraphView* graph;
    QPushButton* toggleButton;
    QPointer<CustomFieldEditorForVariables> parameterField;
    ExpressionSampler sampler;
    bool graphCollapsed = false;
    bool expressionValid = true;
    int expandedGraphHeight = 240;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
