#pragma once
// The image conversion list's pane: the table of steps whose "FunctionName" cells are category
// pop-ups, add and remove buttons, and a functions button whose menu holds a sub-menu of functions
// per category (choosing one selects its category). Steps are reordered by dragging inside the
// table. Its logic is ImageConversionDataSource.

#include "editors/media/ImageConversionDataSource_p.h"
#include "model/services/ConnectionScope.h"

#include <QWidget>

class QPushButton;
class QTableView;
class QToolButton;

namespace tp {

class ImageConversionTableModel;

class ImageConversionPane : public QWidget {
    Q_OBJECT
public:
    explicit ImageConversionPane(QWidget* parent = nullptr);
    ~ImageConversionPane() override;

    ImageConversionDataSource& dataSource() { return logic; }
    // Shows the logic's steps, title and selection.
    void showLogic();

    QTableView* tableView() const { return table; }
    QPushButton* addButton() const { return add; }
    QPushButton* removeButton() const { return remove; }
    QToolButton* functionsButton() const { return functions; }

private:
    void setUpTable();
    void makeFunctionsMenu();

    ImageConversionDataSource logic;
    ImageConversionTableModel* model;
    QTableView* table;
    QPushButton* add;
    QPushButton* remove;
    QToolButton* functions;
    bool showing = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
