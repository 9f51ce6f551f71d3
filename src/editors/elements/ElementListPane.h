#pragma once
// What the element-list panes of the designer's sheet share: the table of the list's rows, the
// layout preview with its context menu (the OpenGL preview and the movie) and its scale slider, the
// movie's save panel, and the form of the pane's controls. A member's pane adds its control columns
// and shows its own special controls; its logic is the member of ElementListFrame it holds.

#include "editors/elements/ElementPaneControls_p.h"
#include "model/services/ConnectionScope.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <span>
#include <utility>

class QHBoxLayout;
class QMenu;
class QSlider;
class QTableWidget;

namespace tp {

class PreviewView;
class SavePreviewPanel;

class ElementListPane : public QWidget {
    Q_OBJECT
public:
    // A table column: the identifier it shows (a row key, or one the member reads itself), and its
    // header.
    using Column = std::pair<const char*, const char*>;
    // The text of column c of row r (the row's dictionary given).
    using CellText = std::function<QString(int r, const Dictionary& row, int c)>;

    // Shows the logic's rows, controls and preview.
    virtual void showLogic() = 0;

    // ---- Context menu of the preview ----
    // The pending edit is taken, then the list runs its OpenGL preview.
    void doPreview();
    // The pending edit is taken, then the movie sheet opens; its end goes to the list.
    void doSaveMovieAs();

    // ---- The controls, for the tests ----
    QTableWidget* stimulusTableView() const { return table; }
    PreviewView* preView() const { return preview; }
    QSlider* scalingSlider() const { return scale; }
    QMenu* contextMenu() const { return menu; }
    SavePreviewPanel* savePreviewPanel() const { return savePanel; }
    QLineEdit* lifetimeSecsField() const { return control<QLineEdit>("LifetimeSecs"); }
    QLineEdit* lifetimeFramesField() const { return control<QLineEdit>("LifetimeFrames"); }
    QComboBox* lifetimeModePopUp() const { return control<QComboBox>("LifetimeMode"); }
    QLineEdit* durationSecsField() const { return control<QLineEdit>("DurationSecs"); }

protected:
    explicit ElementListPane(QWidget* parent) : QWidget(parent) {}

    // Makes the table of the columns (whole rows selected, several at once), the preview with its
    // menu and its slider, and lays them out in the pane's left column; the pane adds its control
    // columns to the row given back.
    QHBoxLayout* makeListAndPreview(ElementListFrame& list, std::span<const Column> columns,
                                    QAbstractItemView::EditTriggers edits);
    // Shows the list's rows in the table without a signal (each cell's text, its flags where flags
    // is given, the count in the first header, and the selection), the form's controls, and the
    // preview.
    void showListAndControls(const CellText& text, const std::function<Qt::ItemFlags(int c)>& flags = {});
    // A widget of the pane holding the boxes in a column from the top.
    QWidget* boxColumn(std::initializer_list<QWidget*> boxes);
    // The line edit or pop-up the form's builder made for a control; null for a name no row made.
    template <class Control>
    Control* control(const char* name) const
    {
        return fields.widget<Control>(QLatin1String(name));
    }

    PaneForm fields{[this] { showLogic(); }};

private:
    void makeTable(std::span<const Column> columns, QAbstractItemView::EditTriggers edits);
    // The preview with its context menu and its scale slider, and the movie's save panel.
    void makePreview();
    void selectionChanged();
    // The list asks for the width its columns need (within bounds), so that it shows them whole.
    void fitTableToColumns();

    ElementListFrame* list = nullptr;
    QTableWidget* table = nullptr;
    PreviewView* preview = nullptr;
    QSlider* scale = nullptr;
    QMenu* menu = nullptr;
    SavePreviewPanel* savePanel = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
