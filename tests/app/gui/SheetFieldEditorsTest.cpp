// The field editor the designer gives its sheets: the variables menu on every text field and table
// cell of a sheet, the standard editor in a combo box's own text.
#include "app/designer/AppController.h"
#include "app/sheets/ExperimentSheetWidget.h"
#include "editors/variables/CustomFieldEditorForVariables.h"
#include "editors/variables/VariableFieldDelegate.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "model/files/Log.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

using namespace tp;
using namespace tp::test;

namespace {

// Checks which editor the designer hands out for a sheet's widgets, first on bare Qt widgets and
// then over a whole experiment sheet. The designer is asked through windowWillReturnFieldEditor(),
// and the answer is compared with what is really attached to the widget. The designer is declared
// after the dialogs and the workstation it refers to, so it is destroyed before them.
class SheetFieldEditorsTest : public ::testing::Test {
protected:
    SheetFieldEditorsTest() { designer.setDisplayEnvironment(&workstation); }

    TemporaryHome home;
    LogCapture log;
    ScriptedDesignerDialogs dialogs;
    FakeDisplayWorkstation workstation;
    AppController designer{dialogs};
};

}  // namespace

TEST_F(SheetFieldEditorsTest, TextFieldsAndTableCellsGetTheVariablesEditorComboBoxesTheStandardOne)
{
    QLineEdit field;
    QObject* editor = designer.windowWillReturnFieldEditor(&field);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor, CustomFieldEditorForVariables::of(&field));
    EXPECT_EQ(designer.windowWillReturnFieldEditor(&field), editor) << "one editor per field";

    QComboBox box;
    box.setEditable(true);
    // Null means that the combo box keeps its standard editor; the next check makes sure that
    // nothing was attached to its line edit all the same.
    EXPECT_EQ(designer.windowWillReturnFieldEditor(box.lineEdit()), nullptr);
    EXPECT_EQ(CustomFieldEditorForVariables::of(box.lineEdit()), nullptr);
    EXPECT_EQ(designer.windowWillReturnFieldEditor(&box), nullptr);

    QTableView table;
    QObject* delegate = designer.windowWillReturnFieldEditor(&table);
    ASSERT_TRUE(qobject_cast<VariableFieldDelegate*>(delegate));
    EXPECT_EQ(table.itemDelegate(), delegate);
}

TEST_F(SheetFieldEditorsTest, TheExperimentSheetEditsItsFieldsAndParametersWithTheVariablesMenu)
{
    ExperimentSheetWidget sheet(designer, nullptr);
    int fields = 0;
    for (QLineEdit* field : sheet.findChildren<QLineEdit*>()) {
        // The line edit of an editable combo box is a child of the combo box, so the parent tells
        // it from a field of the sheet.
        const bool inComboBox = qobject_cast<QComboBox*>(field->parentWidget()) != nullptr;
        // Comparing the two conditions tests both directions: a plain field without the variables
        // editor fails, and so does a combo box's text that has one.
        EXPECT_EQ(CustomFieldEditorForVariables::of(field) != nullptr, !inComboBox) << field->objectName().toStdString();
        fields += inComboBox ? 0 : 1;
    }
    // Without a minimum count the loop would also pass on a sheet where it found no fields.
    EXPECT_GT(fields, 10);
    EXPECT_TRUE(qobject_cast<VariableFieldDelegate*>(sheet.parametersTable()->itemDelegate()));
}
