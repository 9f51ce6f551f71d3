#pragma once
// A column of radio buttons, one choice of a pane: its rows have fixed titles and one row is
// selected at a time.

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QRadioButton;

namespace tp {

class RadioMatrix : public QWidget {
    Q_OBJECT

public:
    RadioMatrix(const QStringList& titles, QWidget* parent = nullptr);

    // The selected row, -1 when none.
    int selectedRow() const;
    void selectRow(int row);
    // Selects the row of that title; false, and nothing changed, when no row has it.
    bool selectTitle(const QString& title);
    // The title of a row; null for a row that does not exist.
    QString titleOfRow(int row) const;
    QRadioButton* button(int row) const;

Q_SIGNALS:
    // The user chose a row.
    void rowChosen(int row);

private:
    QStringList titles;
    QButtonGroup* group;
};

}  // namespace tp
