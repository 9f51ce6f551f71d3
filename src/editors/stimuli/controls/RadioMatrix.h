#pragma once
// A column of radio buttons, one choice of a pane: its rows have fixed titles and one row is
// selected at a time.

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace tp {

class PaneForm;
class SheetBinder;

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

// A column titled by the items of the form's control of that name, showing its selected item; a
// click selects that row's item, then runs chosen.
RadioMatrix* boundRadioMatrix(SheetBinder& binder, const QString& name, QWidget* parent,
                              std::function<void()> chosen = {});
// The choices of the pane's table at the place, each a column of radio buttons in parent holding
// its key, the first title selected to begin with.
std::vector<RadioMatrix*> placedMatrices(PaneForm& pane, int place, QWidget* parent);

}  // namespace tp
