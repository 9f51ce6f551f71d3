#pragma once
// The text-list pane of the designer's sheet: the table of texts (typed into in place unless the
// lock button is on) with its add, remove and load buttons, the font field with its chooser, the
// colour button, the position view, the duration, the presentation pop-up and the preview of the
// selected text on the display's background colour. Its logic is TextListDataSource; the settings
// are rows of the pane's form, which shows the logic's values after every change.

#include "editors/media/TextListDataSource_p.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/FieldPartners.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tp {

class CoordinateView;
class MediaListTable;

// The selected text drawn as the logic asks.
class TextPreviewView : public QWidget {
    Q_OBJECT
public:
    TextPreviewView(const TextListDataSource& logic, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, 90}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TextListDataSource& logic;
};

class TextListPane : public QWidget {
    Q_OBJECT
public:
    explicit TextListPane(DesignerServices& designer, QWidget* parent = nullptr);
    ~TextListPane() override;

    TextListDataSource& dataSource() { return logic; }
    void showLogic();
    // The colour and font choosers' answers, as the dialogs hand them.
    void colourChosen(const QColor& colour);
    void fontChosen(const QFont& font);

    // ---- The controls, for the tests ----
    MediaListTable* tableView() const { return table; }
    QPushButton* addButton() const { return add; }
    QPushButton* removeButton() const { return remove; }
    QPushButton* loadButton() const { return load; }
    QPushButton* lockButton() const { return lock; }
    QLineEdit* fontField() const { return font; }
    QPushButton* fontButton() const { return fontChooser; }
    QPushButton* colourButton() const { return colour; }
    QLineEdit* durationField() const { return duration; }
    QComboBox* presentationPopUp() const { return presentation; }
    TextPreviewView* previewView() const { return preview; }

private:
    void buildSettings(QVBoxLayout* right);
    QPushButton* makeColourWell(QWidget* parent);
    void endEditing();
    void chooseColour();
    void chooseFont();

    TextListDataSource logic;
    MediaListTable* table;
    QPushButton* add;
    QPushButton* remove;
    QPushButton* load;
    QPushButton* lock;
    QLineEdit* font;
    QPushButton* fontChooser;
    QPushButton* colour;
    CoordinateView* coordinates;
    QLineEdit* duration;
    QComboBox* presentation;
    TextPreviewView* preview;
    SheetForm form;
    SheetBinder binder{form, nullptr};
    SheetSteppers steppers{form};
    FieldPartners partners{form, steppers};
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
