#pragma once
// The labelled rows of a stimulus editor's grids, declared as data: each row's label, the key its
// control holds, the control (a number field or a pop-up) with where the pane keeps it, and the
// stepper or dial beside a field. One builder makes the widgets, lays each row out (the label at the
// right of the first column, the control in the second, over the third too when wide, each partner
// at the left of a column after it) and lists the keyed controls for showing and storing.

#include "editors/stimuli/controls/KeyedControls_p.h"
#include "editors/stimuli/controls/StimulusPaneControls_p.h"

#include <QString>
#include <Qt>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <vector>

class QDial;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace tp {

class MWGradientPopUpButton;
class ValueStepper;

namespace stimuluspane {

// A stepper's range, its increment and the decimals it keeps.
struct Steps {
    double minimum;
    double maximum;
    double increment;
    int decimals;
};

struct Row {
    const char* label = nullptr;  // none: the caption's, or none at all in a row sharing the one above
    const char* key = nullptr;    // none: the pane stores the control itself
    QLineEdit** field = nullptr;
    MWGradientPopUpButton** popUp = nullptr;
    QStringList titles = {};
    ValueStepper** stepper = nullptr;
    Steps steps = {};
    QDial** dial = nullptr;
    bool count = false;           // the stepper counts in whole numbers
    bool wide = false;            // the control without partners takes the third column too
    bool sharesRowAbove = false;  // stacked in the cells of the row above; the pane shows one of them
    QLabel** caption = nullptr;   // a label the pane words itself
    std::function<void()> rule = {};  // a pop-up's rule
};

class PaneRows {
public:
    // The rows go under those the grid has; their widgets are made in parent.
    PaneRows(QGridLayout* grid, QWidget* parent, KeyedControls& keyed, int width = fieldWidth);

    void add(std::initializer_list<Row> rows);
    // A row of a control the pane makes itself, with the partners after it; partners without an
    // alignment fill their columns.
    void place(const QString& label, QWidget* control, std::initializer_list<QWidget*> partners = {},
               bool wide = false, Qt::Alignment partnerAlignment = kPartnerAlignment);

private:
    static constexpr Qt::Alignment kPartnerAlignment = Qt::AlignLeft | Qt::AlignVCenter;

    void place(QLabel* label, QWidget* control, const std::vector<QWidget*>& partners, bool wide,
               Qt::Alignment partnerAlignment, int row);
    // The row's control and partners, listed among the keyed controls when the row has a key.
    QWidget* make(const Row& row, std::vector<QWidget*>& partners);

    QGridLayout* grid;
    QWidget* parent;
    KeyedControls& keyed;
    int width;
    int next;
};

}  // namespace stimuluspane
}  // namespace tp
