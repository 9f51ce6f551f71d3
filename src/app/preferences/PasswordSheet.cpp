/*
 * Builds a one-field password dialog that can be run again and again, each time on another window.
 */
#include "app/preferences/PasswordSheet_p.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tp {

PasswordSheet::PasswordSheet(QWidget* parent) : QDialog(parent), field(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Password"));
    setObjectName(QStringLiteral("customPasswordSheet"));
    field->setObjectName(QStringLiteral("checkPasswdTextField"));
    field->setEchoMode(QLineEdit::Password);
    field->setMinimumWidth(240);
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Enter the administrator's password:"), this);
    prompt->setBuddy(field);
    layout->addWidget(prompt);
    layout->addWidget(field);
    connect(field, &QLineEdit::returnPressed, this, &PasswordSheet::closePasswordCheck);
}

QString PasswordSheet::run(QWidget* parent)
{
    // The sheet goes back to its own parent afterwards, so that it lives as long as that one.
    QWidget* home = parentWidget();
    // Without the flags, setParent would drop the window flag and embed the sheet in the parent as
    // a plain child.
    setParent(parent, windowFlags());
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    field->clear();
    field->setFocus();
    const bool entered = exec() == QDialog::Accepted;
    // Taken before the field is cleared, so the text does not stay in the widget.
    const QString typed = entered ? field->text() : QString();
    field->clear();
    hide();
    setParent(home, windowFlags());
    return typed;
}

void PasswordSheet::closePasswordCheck()
{
    // Ends exec() with Accepted, the one outcome for which run answers the typed text.
    accept();
}

}  // namespace tp
