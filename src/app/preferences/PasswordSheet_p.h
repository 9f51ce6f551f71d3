#pragma once
// The sheet that asks for the preference lock's password: one field with hidden echo, run
// window-modally on the window that asks until the editing of the field ends.

#include <QDialog>

class QLineEdit;

namespace tp {

class PasswordSheet : public QDialog {
    Q_OBJECT

public:
    explicit PasswordSheet(QWidget* parent = nullptr);

    // Shows the sheet on the parent (none: a window of its own) and runs it until the field's
    // editing ends; answers the typed text (empty when the sheet was closed without it) and
    // leaves the field empty. The sheet's own parent is kept.
    QString run(QWidget* parent);
    // Stops the modal run: the end of the field's editing.
    void closePasswordCheck();

    QLineEdit* checkPasswdTextField() const { return field; }

private:
    QLineEdit* field;
};

}  // namespace tp
