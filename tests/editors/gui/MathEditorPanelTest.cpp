/*
 * Drives the expression panel together with the line edit it was opened for, checking what is
 * written back and what is plotted. Text goes from the field into the panel's editor, and each
 * valid edit returns to the field and refreshes the graph, while an invalid one stays in the
 * panel. The fixture ties the parts together: the application services give the display rate, the
 * designer gives the event's duration, and the two decide how many samples a plot has. Each test
 * sets the field's text, if it needs one, before it opens the panel.
 */
#include "data/plot/DataGraphView.h"
#include "editors/variables/CustomFieldEditorForVariables.h"
#include "editors/variables/MathEditorPanel.h"
#include "model/services/AppServices.h"

#include "support/editors/RecordingDesignerServices.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTest>

namespace tp {
namespace {

// Application services whose display rate a test can change between two plots.
class RateApp : public AppServices {
public:
    int displayHZ() const override { return rate; }
    int rate = 60;
};

class MathEditorPanelTest : public ::testing::Test {
protected:
    MathEditorPanelTest()
    {
        // The services are registered through a global pointer to a member of this fixture. The
        // destructor resets it in its body, which runs before the members are destroyed, so the
        // pointer never outlives the object.
        setAppServices(&app);
        designer.eventDuration = "1.0";
        designer.mathEditor = &panel;
        // The placeholder serves as the title of the graph's Y axis, as the Gaussian test checks.
        field.setPlaceholderText("Contrast (%)");
        editor = CustomFieldEditorForVariables::install(designer, &field);
    }
    ~MathEditorPanelTest() override { setAppServices(nullptr); }

    void chooseTemplate(const QString& title)
    {
        QComboBox* templates = panel.expressionSelection();
        templates->setCurrentIndex(templates->findText(title));
        // setCurrentIndex doesn't emit activated, so the user's choice is signalled by hand.
        Q_EMIT templates->activated(templates->currentIndex());
    }
    Array dataSets() const { return panel.graphView()->graph().dataSets(); }
    Dictionary dataSet(qsizetype index) const
    {
        // An index past the end gives an empty dictionary, so a missing plot shows up as a failed
        // comparison and not as a read out of range.
        return index < dataSets().count() ? dataSets().at(index).toDictionary() : Dictionary();
    }

    RateApp app;
    test::RecordingDesignerServices designer;
    MathEditorPanel panel;
    QLineEdit field;
    CustomFieldEditorForVariables* editor = nullptr;
};

TEST_F(MathEditorPanelTest, GaussianTemplatePlotsTheEventAtOneSamplePerFrame)
{
    panel.openWithExpressionFrom(editor);
    chooseTemplate("Gaussian Modulation");
    EXPECT_EQ(field.text(), "exp(-(([TIME]-[center:0.5])^2)/(2*([sigma:0.125]^2)))");
    EXPECT_FALSE(panel.isGraphCollapsed());
    ASSERT_EQ(dataSets().count(), 2);
    const Array x = dataSet(0).arrayValue("X");
    ASSERT_EQ(x.count(), 60);
    // One second at 60 Hz gives samples at 0, 1/60 and so on up to 59/60; the end of the event
    // itself is not sampled. The peak of 1 falls on the sample at 0.5 s, where the exponent is 0.
    EXPECT_NEAR(x.last().toDouble(), 59.0 / 60.0, 1e-5);
    EXPECT_NEAR(dataSet(0).doubleValue("YMax"), 1.0, 1e-4);
    EXPECT_EQ(panel.graphView()->graph().settings().XTitle, "Time (s)");
    EXPECT_EQ(panel.graphView()->graph().settings().YTitle, "Contrast (%)");

    // A display that reports no rate (as a virtual one) is sampled at 60 Hz.
    app.rate = 0;
    panel.updateGraphView();
    EXPECT_EQ(dataSet(0).arrayValue("X").count(), 60);
    app.rate = 120;
    // A changed rate reaches the plot through this update: 1.0 s at 120 Hz gives 120 samples.
    panel.updateGraphView();
    EXPECT_EQ(dataSet(0).arrayValue("X").count(), 120);
}

TEST_F(MathEditorPanelTest, InvalidTextTurnsRedAndIsNotWrittenBack)
{
    field.setText("a=2;a*[TIME]");
    panel.openWithExpressionFrom(editor);
    // Statements parted by semicolons in the field stand on separate lines in the editor, and are
    // joined with semicolons again when written back.
    EXPECT_EQ(panel.equationField()->toPlainText(), "a=2\na*[TIME]");
    EXPECT_TRUE(panel.isExpressionValid());
    panel.equationField()->moveCursor(QTextCursor::End);
    // The open bracket leaves the expression unfinished, so the field keeps its last valid text.
    // Typing "3)" completes it, and the whole expression is then written back at once.
    QTest::keyClicks(panel.equationField(), "*(");
    EXPECT_FALSE(panel.isExpressionValid());
    EXPECT_EQ(panel.equationField()->palette().color(QPalette::Base), QColor(Qt::red));
    EXPECT_EQ(field.text(), "a=2;a*[TIME]");
    QTest::keyClicks(panel.equationField(), "3)");
    EXPECT_TRUE(panel.isExpressionValid());
    EXPECT_EQ(panel.equationField()->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(field.text(), "a=2;a*[TIME]*(3)");
}

TEST_F(MathEditorPanelTest, GraphPaneFollowsTime)
{
    field.setText("0.5");
    panel.resize(panel.sizeHint());
    panel.openWithExpressionFrom(editor);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // A constant doesn't depend on [TIME], so the graph pane stays closed with a size of 0 until
    // the variable is typed.
    EXPECT_TRUE(panel.isGraphCollapsed());
    EXPECT_EQ(panel.splitView()->sizes().value(1), 0);
    panel.equationField()->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel.equationField(), "*[TIME]");
    EXPECT_FALSE(panel.isGraphCollapsed());
    EXPECT_GE(panel.splitView()->sizes().value(1), 90);
    EXPECT_GE(panel.splitView()->sizes().value(0), 90);
    EXPECT_EQ(dataSets().count(), 2);

    // An expression that ends in an assignment has no value to plot.
    panel.equationField()->setPlainText("y=[TIME]");
    EXPECT_TRUE(dataSets().isEmpty());
}

TEST_F(MathEditorPanelTest, RendersAtDefaultAndSmallSizes)
{
    field.setText("sin(2*pi*[frequency:2]*[TIME])");
    panel.openWithExpressionFrom(editor);
    // The second size is a small window, in which the editor must still keep at least 90 points of
    // the splitter.
    for (const QSize size : {panel.sizeHint(), QSize(300, 260)}) {
        test::keepPictureAt(panel, QStringLiteral("MathEditorPanel"), size);
        EXPECT_GE(panel.splitView()->sizes().value(0), 90);
    }
}

}  // namespace
}  // namespace tp
