/*
 * Couples a text editor and a graph pane to one property field, so that typing an expression
 * updates the field and the plot together. Opening the panel, typing and choosing a template all
 * end in textDidChange, which checks the syntax, writes the text back and redraws. parameterField
 * is a guarded pointer that may become null while the panel is open; the panel then still checks
 * the text but writes nothing back and has no duration to plot over. graphCollapsed and
 * expandedGraphHeight hold the wanted state of the graph pane, and layOutPanes turns them into
 * splitter sizes.
 */
#include "editors/variables/MathEditorPanel.h"

#include "data/plot/DataGraphView.h"
#include "editors/variables/CustomFieldEditorForVariables.h"
#include "editors/variables/VariableListDataSource.h"
#include "model/expression/ExpressionEval.h"
#include "model/services/AppServices.h"
#include "widgets/views/EventFilterLifetime.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace tp {
namespace {

// The column of a table whose header answers the identifier, or -1.
int columnWithIdentifier(const QAbstractItemModel* model, const QString& identifier)
{
    for (int column = 0; column < model->columnCount(); ++column)
        if (model->headerData(column, Qt::Horizontal, VariableListDataSource::ColumnIdentifierRole).toString() ==
            identifier)
            return column;
    return -1;
}

}  // namespace

MathEditorPanel::MathEditorPanel(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setWindowTitle(tr("Expression Editor"));
    axisTitle = QStringLiteral("Parameter");
    templates = new QComboBox(this);
    templates->setObjectName(QStringLiteral("expressionSelection"));
    templates->setPlaceholderText(tr("Insert a template"));
    templates->addItems(expressionTemplateTitles());
    templates->setCurrentIndex(-1);
    toggleButton = new QPushButton(tr("Graph"), this);
    toggleButton->setObjectName(QStringLiteral("toggleGraphButton"));

    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitView"));
    equation = new QPlainTextEdit(splitter);
    equation->setObjectName(QStringLiteral("equationField"));
    equation->setLineWrapMode(QPlainTextEdit::NoWrap);
    equation->setMinimumHeight(int(kSplitPaneLimit));
    graph = new DataGraphView(splitter);
    graph->setObjectName(QStringLiteral("graphView"));
    graph->setMinimumHeight(int(kSplitPaneLimit));
    // The expression must be index 0 and the graph index 1, because setCollapsible,
    // sizes().value(1) and layOutPanes address the panes by position.
    splitter->addWidget(equation);
    splitter->addWidget(graph);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, true);
    installFilterWhileOwnerLives(*splitter, *this, *this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Template:"), this));
    top->addWidget(templates, 1);
    top->addWidget(toggleButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);

    connect(templates, &QComboBox::activated, this, &MathEditorPanel::updateExpressionWithSelection);
    connect(toggleButton, &QPushButton::clicked, this, &MathEditorPanel::toggleGraphView);
    connect(equation, &QPlainTextEdit::textChanged, this, &MathEditorPanel::textDidChange);
    // Remembers the height the user drags the graph to, so that reopening it after a collapse
    // restores that height; a drag down to zero is not recorded. lambdaScope is the last member
    // and so is destroyed first, which cuts this connection before the members the lambda reads go
    // away.
    connect(splitter, &QSplitter::splitterMoved, &lambdaScope, [this] {
        if (!graphCollapsed && splitter->sizes().value(1) > 0)
            expandedGraphHeight = splitter->sizes().value(1);
    });
    resize(sizeHint());
    splitter->setSizes({sizeHint().height() - expandedGraphHeight, expandedGraphHeight});
}

// A table yields the varName cell of its first selected row, a line edit its placeholder text, and
// anything else, null included, the word Parameter. A table without a selected row or without such
// a column keeps the present title.
QString MathEditorPanel::axisTitleOf(const CustomFieldEditorForVariables* fieldEditor) const
{
    QWidget* control = fieldEditor ? fieldEditor->delegate() : nullptr;
    if (auto* table = qobject_cast<QAbstractItemView*>(control)) {
        const QAbstractItemModel* model = table->model();
        const QModelIndexList rows = table->selectionModel() ? table->selectionModel()->selectedRows()
                                                             : QModelIndexList();
        const int column = model ? columnWithIdentifier(model, QStringLiteral("varName")) : -1;
        if (rows.isEmpty() || column < 0)
            return axisTitle;
        return model->index(rows.first().row(), column).data().toString();
    }
    if (auto* field = qobject_cast<QLineEdit*>(control))
        return field->placeholderText();
    return QStringLiteral("Parameter");
}

void MathEditorPanel::openWithExpressionFrom(CustomFieldEditorForVariables* fieldEditor)
{
    axisTitle = axisTitleOf(fieldEditor);
    parameterField = fieldEditor;
    {
        // Without the blocker setPlainText would already trigger textDidChange, before the panel
        // is shown; the call at the end makes it run just once.
        const QSignalBlocker blocker(equation);
        equation->setPlainText(fieldEditor ? expressionLines(fieldEditor->textEditor()->text()) : QString());
    }
    show();
    raise();
    activateWindow();
    textDidChange();
}

void MathEditorPanel::textDidChange()
{
    const QString text = equation->toPlainText();
    // Equality here means a mismatch: [TIME] is present with the graph collapsed, or absent with
    // it open. A pane toggled by hand is therefore set back at the next change of the text.
    if (text.contains(QLatin1String("[TIME]")) == graphCollapsed)
        toggleGraphView();
    const QString oneLine = expressionOneLine(text);
    expressionValid = checkExpressionSyntax(oneLine) != 0;
    QPalette palette = equation->palette();
    palette.setColor(QPalette::Base, expressionValid ? QColor(Qt::white) : QColor(Qt::red));
    equation->setPalette(palette);
    // An invalid text stops here, so the field keeps its last written expression and the graph its
    // previous plot.
    if (!expressionValid)
        return;
    if (parameterField)
        parameterField->textEditor()->setText(oneLine);
    updateGraphView();
}

void MathEditorPanel::updateExpressionWithSelection()
{
    const QString text = expressionTemplateText(templates->currentText());
    // A null text means an unknown title and inserts nothing; the blocker leaves the insertion to
    // the single textDidChange below.
    if (!text.isNull()) {
        const QSignalBlocker blocker(equation);
        equation->textCursor().insertText(text);
    }
    textDidChange();
}

void MathEditorPanel::toggleGraphView()
{
    if (!graphCollapsed && splitter->sizes().value(1) > 0)
        expandedGraphHeight = splitter->sizes().value(1);
    graphCollapsed = !graphCollapsed;
    layOutPanes();
}

void MathEditorPanel::layOutPanes()
{
    // splitLayout ignores the height given for the first pane and hands it the remainder, so only
    // the graph's height matters here.
    const std::vector<QRectF> frames = splitLayout(
        splitter->size(), splitter->handleWidth(),
        {SplitPane{double(splitter->sizes().value(0)), false}, SplitPane{double(expandedGraphHeight), graphCollapsed}});
    splitter->setSizes({int(frames[0].height()), int(frames[1].height())});
}

bool MathEditorPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == splitter && event->type() == QEvent::Resize)
        layOutPanes();
    return QWidget::eventFilter(watched, event);
}

void MathEditorPanel::updateGraphView()
{
    // Text that is not a number gives a duration of 0, hence no samples and an empty graph.
    const float duration = parameterField ? parameterField->getEventDuration().toFloat() : 0.0f;
    const ExpressionSamples& samples =
        sampler.sample(expressionOneLine(equation->toPlainText()), duration, appServices().displayFrameDuration());
    graph->resetData();
    const std::vector<Dictionary> dataSets = expressionDataSets(samples);
    for (const Dictionary& dataSet : dataSets)
        graph->addData(dataSet);
    if (!dataSets.empty())
        graph->setAxesAndLabelsWithXTitle(QStringLiteral("Time (s)"), axisTitle, 0.0, duration, samples.minimum,
                                          samples.maximum, 5, 5, 0, 0);
    graph->update();
}

}  // namespace tp
