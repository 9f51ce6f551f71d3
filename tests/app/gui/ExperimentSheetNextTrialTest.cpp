// The experiment sheet's next-trial input: a key the user types there and ends with Return joins
// the inputs it offers, and stays among them when the sheet is shown again.
#include "app/designer/AppController.h"
#include "app/sheets/ExperimentSheetWidget.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "model/files/Log.h"
#include "support/TestEnvironment.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "widgets/forms/SheetForm.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace tp;
using namespace tp::test;

namespace {

// The inputs the pop-up offers, in order.
QString offered(const QComboBox& box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items.join(u',');
}

}  // namespace

TEST(ExperimentSheetNextTrial, ATypedKeyJoinsTheInputsOfferedAndStaysWhenTheSheetIsShownAgain)
{
    TemporaryHome home;
    LogCapture log;
    ScriptedDesignerDialogs dialogs;
    FakeDisplayWorkstation workstation;
    AppController designer{dialogs};
    designer.setDisplayEnvironment(&workstation);
    ExperimentSheetWidget sheet(designer, nullptr);
    SheetForm& form = designer.experimentSheet()->form();
    for (const char* key : {"space", "esc"})
        form.addItem(QLatin1String(experimenttab::nextTrialInput), QLatin1String(key));
    sheet.show();

    auto* input = sheet.findChild<QComboBox*>(QLatin1String(experimenttab::nextTrialInput));
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(input->isEditable());
    QLineEdit* edit = input->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("F5"));
    QTest::keyClick(edit, Qt::Key_Return);

    EXPECT_EQ(offered(*input), "space,esc,F5");
    EXPECT_EQ(form.text(QLatin1String(experimenttab::nextTrialInput)), "F5");
    sheet.refresh();
    EXPECT_EQ(offered(*input), "space,esc,F5");
    EXPECT_EQ(input->currentText(), "F5");
}
