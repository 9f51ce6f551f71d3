/*
 * Gives a line edit a context menu that inserts variable names in brackets or opens the expression
 * editor. Each helper is a child of its line edit, which both ends its life with the field and
 * lets of find it again without a separate registry. The menu is built anew at each request, so it
 * lists the variables the designer has at that moment.
 */
#include "editors/variables/CustomFieldEditorForVariables.h"

#include "editors/base/DesignerServices.h"
#include "editors/variables/MathEditorPanel.h"

#include <QLineEdit>
#include <QMenu>

namespace tp {

CustomFieldEditorForVariables::CustomFieldEditorForVariables(DesignerServices& designer, QLineEdit* editor,
                                                             QWidget* control)
    : QObject(editor), designer(designer), editor(editor), control(control ? control : editor)
{
    setObjectName(QStringLiteral("CustomFieldEditorForVariables"));
    // This policy makes the field emit customContextMenuRequested in place of showing its standard
    // menu.
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this, &CustomFieldEditorForVariables::showMenu);
}

CustomFieldEditorForVariables* CustomFieldEditorForVariables::install(DesignerServices& designer, QLineEdit* editor,
                                                                      QWidget* control)
{
    // A field keeps its first helper: a second call returns it and ignores the designer and
    // control passed this time.
    if (CustomFieldEditorForVariables* existing = of(editor))
        return existing;
    return new CustomFieldEditorForVariables(designer, editor, control);
}

CustomFieldEditorForVariables* CustomFieldEditorForVariables::of(const QLineEdit* editor)
{
    return editor ? editor->findChild<CustomFieldEditorForVariables*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

std::unique_ptr<QMenu> CustomFieldEditorForVariables::menuForEvent()
{
    auto menu = std::make_unique<QMenu>(tr("Variables"), editor);
    menu->setTitle(QStringLiteral("Variables"));
    connect(menu->addAction(QStringLiteral("Editor")), &QAction::triggered, this,
            &CustomFieldEditorForVariables::showEditorPalette);
    const auto addVariables = [&](const QStringList& names) {
        // Each action's callback holds its own copy of the name, because the list is gone by the
        // time the user chooses.
        for (const QString& name : names)
            connect(menu->addAction(name), &QAction::triggered, &lambdaScope,
                    [this, name] { setTextFieldWithVariable(name); });
    };
    menu->addSeparator();
    addVariables(designer.getSystemVariablesList());
    menu->addSeparator();
    addVariables(designer.getTheVariablesList());
    return menu;
}

void CustomFieldEditorForVariables::showMenu(const QPoint& position)
{
    // popup returns at once, so the menu must outlive this function; ownership passes from the
    // unique_ptr to WA_DeleteOnClose, which deletes the menu when it closes.
    QMenu* menu = menuForEvent().release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(editor->mapToGlobal(position));
}

void CustomFieldEditorForVariables::setTextFieldWithVariable(const QString& name)
{
    // The text goes in at the cursor and replaces any selection: choosing x inserts [x].
    editor->insert(QStringLiteral("[%1]").arg(name));
}

void CustomFieldEditorForVariables::showEditorPalette()
{
    // Without an editor panel the menu item does nothing.
    if (MathEditorPanel* panel = designer.getMathEditor())
        panel->openWithExpressionFrom(this);
}

QString CustomFieldEditorForVariables::getEventDuration() const
{
    return designer.getEventDuration();
}

}  // namespace tp
