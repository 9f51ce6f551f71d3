#pragma once
// The text-list pane's logic: the texts a text-list event presents, each with its font, colour and
// position, the presentation order and duration; texts typed into the table (unless the lock is
// on), added one by one or loaded from a rich-text file one text per line. The preview shows the
// selected text in its font and colour on the display's background colour. Fonts are looked up as
// the runner's text events look them up (platformFont), so the pane and the run agree on which
// fonts exist. TextListPane shows these values and hands the user's edits here.

#include "editors/media/MediaListFrame_p.h"

#include <QColor>
#include <QFont>

class QPainter;
class QRect;

namespace tp {

class TextListDataSource : public MediaListFrame {
public:
    static constexpr const char* kGreyBackground = "0.5;0.5;0.5;1.";

    explicit TextListDataSource(DesignerServices& designer);

    // ---- The designer's protocol ----
    void resetTextList() { resetList(); }
    Array getTextList() const { return getList(); }
    // The entries (the same dictionaries) and the preview's background colour text; without one,
    // mid-grey.
    void setTextList(const Array& list, const QString& backgroundColor);
    void setDefaultDict(Dictionary properties) const override;
    void setGUI(Dictionary shown, bool updatePreview) override;
    void getGUI(Dictionary properties) const override;
    void setDefaultGUI() override;

    // ---- Entries ----
    void addText();
    void removeText() { removeSelected(); }
    // Replaces the list by the lines of a rich-text file; a file that cannot be read, is too large
    // or malformed gives one log line and changes nothing.
    bool loadTextList(const QString& path);
    // Opens the rich-text chooser on the window; the chosen file is loaded.
    void chooseTextList(QWidget* window);

    // ---- Font and colour ----
    // The font a font text names: the named font when installed, else the default font's name at
    // the same size; the text written for it.
    struct ResolvedFont {
        QFont font;
        QString text;
    };
    static ResolvedFont resolveFont(const QString& fontText);
    // The font chooser's starting font: the font field's (the field corrected when its font does
    // not exist).
    QFont chooseFont();
    // The font chooser picked a font: the field and every selected entry take its text.
    void changeFont(const QFont& font);
    // The colour well changed: every selected entry takes its colour.
    void updateTextColor(const QColor& colour);

    // ---- Cells ----
    bool locked = false;  // the lock button
    bool shouldEditCell(const QString& column, int row) const override;
    void setObjectValue(const Value& value, const QString& column, int row) override;

    // ---- Controls and preview ----
    QString fontText;
    QColor textColor = Qt::white;
    QString presentationMode = QStringLiteral("All Simultaneous");
    const QColor& backgroundColor() const { return background; }
    // What the preview shows; no text when it is empty.
    struct Preview {
        bool shown = false;
        QString text;
        QFont font;
        QColor colour;
    };
    const Preview& preview() const { return previewed; }
    // Draws the preview into the rectangle: the background colour, the text centred on it.
    void drawPreview(QPainter& painter, const QRect& rect) const;

protected:
    QList<Dictionary> entriesForPath(const QString&) override { return {}; }
    void clearPreview() override { previewed = {}; }

private:
    Dictionary newEntry(const QString& text) const;

    QColor background{127, 127, 127};
    Preview previewed;
};

}  // namespace tp
