// The method and experiment sheets' windows over their models' tables: every row is laid out on
// the tab of its section, its control bound under the row's name, so that a field added as one row
// of a table is shown, defaulted and stored. A name misspelt on a shown sheet fails the test that
// reaches it; the user's program logs it and the sheet goes on, storing what it shows.
#include "app/designer/AppController.h"
#include "app/sheets/ExperimentDisplaySettings_p.h"
#include "app/sheets/ExperimentSheetWidget.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/sheets/method/MethodSheetWidget.h"
#include "app/sheets/method/MethodSheet_p.h"
#include "app/store/ExperimentsStore.h"
#include "model/files/Log.h"
#include "support/ProgramFaults.h"
#include "support/TestEnvironment.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "widgets/forms/FormKeys.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace tp;
using namespace tp::test;

namespace {

class SheetRowsLayoutTest : public ::testing::Test {
protected:
    SheetRowsLayoutTest()
    {
        designer.loadExperimentsAtSetUp();
        designer.setDisplayEnvironment(&workstation);
        const auto set = SimpleTreeNode::treeFromDictionary(
            setOf({experimentEntry("Study", "00001", {groupEntry("Levels", "Method", {})})}));
        const TreeNode::List nodes = set->children();
        set->removeChildren();
        designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
        designer.propertySheets().setSelection([this] { return selection; });
    }

    TreeNode::Ptr experiment() const { return designer.treeData()->childAtIndex(0); }
    TreeNode::Ptr method() const { return experiment()->childAtIndex(0); }
    void open(const TreeNode::Ptr& node, CategorySheetDialog& sheet)
    {
        selection = {node};
        ASSERT_TRUE(designer.propertySheets().openPropertiesSheet());
        sheet.refresh();
        sheet.show();
        QCoreApplication::processEvents();
    }
    // The identifier of the tab the widget stands on; empty for none.
    static QString tabOf(const QWidget* widget, const QTabWidget& tabs)
    {
        for (; widget; widget = widget->parentWidget())
            if (tabs.indexOf(const_cast<QWidget*>(widget)) >= 0)
                return widget->objectName();
        return {};
    }
    // Each row is bound to a widget of the window, on the tab.
    static void expectLaidOut(const CategorySheetDialog& sheet, const std::vector<FormRow>& rows, const char* tab)
    {
        EXPECT_FALSE(rows.empty()) << tab;
        for (const FormRow& row : rows) {
            const QWidget* control = sheet.binder().widget(row.name);
            ASSERT_NE(control, nullptr) << row.name.toStdString();
            EXPECT_EQ(tabOf(control, *sheet.tabView()), tab) << row.name.toStdString();
        }
    }

    TemporaryHome home;
    LogCapture log;
    ScriptedDesignerDialogs dialogs;
    FakeDisplayWorkstation workstation;
    AppController designer{dialogs};
    TreeNode::List selection;
};

}  // namespace

TEST_F(SheetRowsLayoutTest, EveryRowOfTheMethodSheetStandsOnItsKindsTab)
{
    MethodSheetWidget sheet(designer);
    const struct {
        MethodPlace place;
        const char* tab;
    } places[] = {{MethodPlace::ConstantTrials, "Constant Stimuli"}, {MethodPlace::ConstantFit, "Constant Stimuli"},
                  {MethodPlace::StaircaseLevel, "Staircase"},        {MethodPlace::StaircaseBounds, "Staircase"},
                  {MethodPlace::StaircaseSteps, "Staircase"},        {MethodPlace::Bayesian, "Bayesian"}};
    for (const auto& place : places)
        expectLaidOut(sheet, MethodSheet::rows(place.place), place.tab);
}

TEST_F(SheetRowsLayoutTest, EveryRowOfTheExperimentSheetStandsOnItsSectionsTab)
{
    ExperimentSheetWidget sheet(designer, nullptr);
    const struct {
        ExperimentPlace place;
        const char* tab;
    } places[] = {{ExperimentPlace::Authorship, "Authorship"},
                  {ExperimentPlace::FixationPosition, "Control Settings"},
                  {ExperimentPlace::FixationMarks, "Control Settings"},
                  {ExperimentPlace::Sounds, "Control Settings"},
                  {ExperimentPlace::NextTrial, "Control Settings"}};
    for (const auto& place : places)
        expectLaidOut(sheet, ExperimentSheet::rows(place.place), place.tab);
    const auto geometry = ExperimentDisplaySettings::geometryRows();
    expectLaidOut(sheet, std::vector<FormRow>(geometry.begin(), geometry.end()), "Display");
}

// A screen reader, and a user's script reading the sheet over the accessibility bus, finds each
// field of the viewing geometry by a name of its own, the unit included: the two fields of the field
// of view stand behind one label.
TEST_F(SheetRowsLayoutTest, EachFieldOfTheViewingGeometryHasANameOfItsOwnOnTheAccessibilityBus)
{
    ExperimentSheetWidget sheet(designer, nullptr);
    const struct {
        const char* control;
        const char* name;
    } fields[] = {{displaytab::widthMM, "Width (mm)"},
                  {displaytab::heightMM, "Height (mm)"},
                  {displaytab::viewingDistance, "Viewing distance (mm)"},
                  {displaytab::widthFOV, "Horizontal field of view (deg)"},
                  {displaytab::heightFOV, "Vertical field of view (deg)"},
                  {displaytab::nyquist, "Nyquist frequency (cycles/deg)"}};
    EXPECT_EQ(std::size(fields), ExperimentDisplaySettings::geometryRows().size());
    for (const auto& field : fields) {
        QWidget* control = sheet.binder().widget(QLatin1String(field.control));
        ASSERT_NE(control, nullptr) << field.control;
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(spoken, nullptr) << field.control;
        EXPECT_EQ(spoken->text(QAccessible::Name), QString::fromUtf8(field.name)) << field.control;
        EXPECT_EQ(spoken->role(), QAccessible::EditableText) << field.control;
    }
}

// Planted on the shown sheet, a misspelt control name fails the test reaching it. In the user's
// program the same names are logged as errors naming the sheet's form (or the file asking for a
// widget) and the name; the sheet stays open, and OK stores what its controls show.
TEST_F(SheetRowsLayoutTest, AMisspeltNameFailsTheTestAndTheProgramLogsItAndGoesOn)
{
    MethodSheetWidget sheet(designer);
    simpleNodeData(method())->setProperties(Dictionary{{"MethodName", "Staircase"}});
    open(method(), sheet);
    SheetForm& form = sheet.binder().formModel();
    const QStringList failures = failuresOf([&] { form.setText("methodStaircaseNbGod", "4"); });
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("Error in the MethodSheet form: no control is named \"methodStaircaseNbGod\""))
        << failures[0].toStdString();

    {
        FaultsAsInTheProgram asInTheProgram;
        form.setText("methodStaircaseNbGoood", "4");
        sheet.binder().bound<QLineEdit>("methodStaircaseNbGoood")->setText("5");
    }
    EXPECT_TRUE(log.contains("Error in the MethodSheet form: no control is named \"methodStaircaseNbGoood\""));
    EXPECT_TRUE(log.contains("Error in SheetRowsLayoutTest: no widget of the kind asked for is bound to the control "
                             "\"methodStaircaseNbGoood\""));
    EXPECT_TRUE(sheet.isVisible());
    auto* good = sheet.binder().bound<QLineEdit>(methodtab::staircaseNbGood);
    good->setFocus();
    good->selectAll();
    QTest::keyClicks(good, QStringLiteral("3"));
    QTest::keyClick(good, Qt::Key_Return);
    designer.propertySheets().theSheetOK();
    const Dictionary stored = simpleNodeData(method())->properties();
    EXPECT_EQ(stored.stringValue("NbGood"), "3");
    EXPECT_FALSE(stored.contains("methodStaircaseNbGoood"));
}
