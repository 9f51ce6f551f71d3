/*
 * Holds the values behind the text-list pane: the entries kept by MediaListFrame, and the current
 * font, colour, position, duration and presentation order. setGUI moves a dictionary's values into
 * these fields and getGUI writes them out again, while newEntry stamps font, colour and position
 * on texts that are added or loaded. A picked font or colour goes to the field and, through
 * writeToSelectedEntries, to the selected entries. Font texts arriving through setGUI pass
 * resolveFont first, so the field names a font that can be shown. Dictionary arguments are taken
 * by value yet carry results out, which relies on copies sharing their contents.
 */
#include "editors/media/TextListDataSource_p.h"

#include "editors/base/FileChooser.h"
#include "editors/media/RichTextReader_p.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/values/ValueStrings.h"
#include "presentation/text/PlatformFont.h"

#include <QPainter>

namespace tp {
namespace {

// Keys of an entry. The pane's table names its columns with the same spellings, so a change here
// has to be made there too; TextFont and TextColor also occur at the level of the event.
const QString kTextName = QStringLiteral("textName");
const QString kTextFont = QStringLiteral("TextFont");
const QString kTextColor = QStringLiteral("TextColor");

}  // namespace

TextListDataSource::TextListDataSource(DesignerServices& designer) : MediaListFrame(designer, MediaListKind::Text)
{
    fontText = appServices().getDefaultFont();
}

// ---- The designer's protocol ----

void TextListDataSource::setTextList(const Array& list, const QString& backgroundColor)
{
    background = getRGBAfromString(backgroundColor.isEmpty() ? QString::fromLatin1(kGreyBackground) : backgroundColor)
                     .toQColor();
    setList(list);
}

// Fills in just the keys that are absent, so values already stored in the event stay as they are.
void TextListDataSource::setDefaultDict(Dictionary properties) const
{
    const std::pair<const char*, Value> defaults[] = {
        {"TextList", Array()},
        {"TextColor", "1.;1.;1.;1."},
        {"TextFont", appServices().getDefaultFont()},
        {"Duration", "1."},
        {"PositionCoordinates", "Cartesian"},
        {"PositionXR", "0."},
        {"PositionYTheta", "0."},
        {"PresentationMode", "All Simultaneous"},
    };
    // Runs before the older form is converted, so that TextList, TextFont and TextColor exist by
    // the time they are read below.
    for (const auto& [key, value] : defaults)
        if (!properties.contains(QLatin1String(key)))
            properties.setValue(QLatin1String(key), value);
    // Older events held one text.
    const QString older = QStringLiteral("TextToDisplay");
    // An event with TextToDisplay "Hi" and no list ends with a TextList of one entry, "Hi" in the
    // event's font and colour. The old key is removed so that a second call does not insert the
    // text again.
    if (properties.contains(older)) {
        Array list = properties.arrayValue(QStringLiteral("TextList"));
        list.insert(0, Dictionary{{kTextName, properties.value(older)},
                                  {kTextFont, properties.value(kTextFont)},
                                  {kTextColor, properties.value(kTextColor)}});
        properties.setValue(QStringLiteral("TextList"), list);
        properties.remove(older);
    }
}

// Tries the named font first and falls back to the default font's name, keeping the requested size
// in both cases. The returned text always describes the returned choice, so callers store it in
// place of what they passed in.
TextListDataSource::ResolvedFont TextListDataSource::resolveFont(const QString& text)
{
    const QString name = getFontNamefromString(text);
    // A text without a size asks for the default font's size.
    const int given = getFontSizefromString(text);
    const int size = given > 0 ? given : getFontSizefromString(appServices().getDefaultFont());
    // A text that is only a name is returned unchanged, without a size, so it goes on following
    // the default font's size. Otherwise the text is rebuilt from name and size.
    if (const std::optional<QFont> font = platformFont(name, size))
        return {*font, text == name ? text : fontString(name, size)};
    const QString defaultName = getFontNamefromString(appServices().getDefaultFont());
    // If the default font is not found either, Qt's own application font stands in. The size is
    // set again because that fallback knows nothing of it, and QFont accepts only pixel sizes
    // above zero.
    QFont font = platformFont(defaultName, size).value_or(QFont());
    if (size > 0)
        font.setPixelSize(size);
    return {font, fontString(defaultName, size)};
}

// Takes over the values of an entry or of a whole event. The resolved font text is also written
// back into the dictionary, so an unavailable font is replaced there and not just in the field.
void TextListDataSource::setGUI(Dictionary shown, bool updatePreview)
{
    const ResolvedFont font = resolveFont(shown.stringValue(kTextFont));
    fontText = font.text;
    shown.setValue(kTextFont, font.text);
    textColor = getRGBAfromString(shown.stringValue(kTextColor)).toQColor();
    coordinates().setViewWithProperties(shown);
    // Entries made by newEntry get no presentation mode or duration from it, since these belong to
    // the event; when a key is absent the value on show is kept.
    if (shown.contains(QStringLiteral("PresentationMode")))
        presentationMode = shownPresentationMode(shown.stringValue(QStringLiteral("PresentationMode")));
    if (shown.contains(QStringLiteral("Duration")))
        showDuration(shown.stringValue(QStringLiteral("Duration")));
    if (updatePreview)
        previewed = {true, shown.stringValue(kTextName), font.font, textColor};
}

void TextListDataSource::getGUI(Dictionary properties) const
{
    properties.setValue(kTextFont, fontText);
    properties.setValue(kTextColor, setStringfromColor(textColor));
    properties.setValue(QStringLiteral("Duration"), durationText);
    coordinates().getViewProperties(properties);
    properties.setValue(QStringLiteral("PresentationMode"), presentationMode);
}

// Resets the settings only; the list, the background and the preview are left alone.
void TextListDataSource::setDefaultGUI()
{
    fontText = appServices().getDefaultFont();
    textColor = getRGBAfromString(QStringLiteral("1.;1.;1.;1.")).toQColor();
    Dictionary none;
    coordinates().setViewWithProperties(none);
    showDuration(QStringLiteral("1."));
    presentationMode = QStringLiteral("All Simultaneous");
}

// ---- Entries ----

Dictionary TextListDataSource::newEntry(const QString& text) const
{
    Dictionary entry{{kTextName, text}, {kTextFont, fontText}, {kTextColor, setStringfromColor(textColor)}};
    coordinates().getViewProperties(entry);
    return entry;
}

void TextListDataSource::addText()
{
    appendEntry(newEntry(QStringLiteral("untitled")));
}

// Builds the whole new list before setList is called, and returns early on failure, so the present
// list survives a file that cannot be read.
bool TextListDataSource::loadTextList(const QString& path)
{
    QString error;
    const std::optional<QString> text = plainTextOfRichTextFile(path, &error);
    if (!text) {
        logError(QStringLiteral("loadTextList"), QStringLiteral("%1 gives no text: %2").arg(path, error));
        return false;
    }
    Array lines;
    // Empty lines are kept as entries with an empty text: "a", a blank line and "b" give three
    // entries. Each takes the font, colour and position now shown in the pane.
    for (const QString& line : text->split(QLatin1Char('\n')))
        lines.append(newEntry(line));
    setList(lines);
    return true;
}

void TextListDataSource::chooseTextList(QWidget* window)
{
    fileChooser().chooseOpenPaths(window, homeFolder(QStringLiteral("/Documents")),
                                  {QStringLiteral("Rich text (*.rtf *.rtfd)")}, {true, false, false},
                                  [this](const QStringList& paths) {
                                      // With no path chosen the list stays as it is.
                                      if (!paths.isEmpty())
                                          loadTextList(paths.first());
                                  });
}

// ---- Font and colour ----

QFont TextListDataSource::chooseFont()
{
    // Not a plain getter: the field itself is overwritten with the resolved text, so the caller
    // has to show the logic again.
    const ResolvedFont font = resolveFont(fontText);
    fontText = font.text;
    return font.font;
}

void TextListDataSource::changeFont(const QFont& font)
{
    // QFont reports a pixel size of -1 when it was set in points. A font made at 24 pixels gives
    // 24; one made at 12 points gives 12, the number being taken over without conversion.
    const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    fontText = fontString(platformFontName(font), size);
    writeToSelectedEntries(kTextFont, fontText);
    tableViewAction();
}

void TextListDataSource::updateTextColor(const QColor& colour)
{
    textColor = colour;
    writeToSelectedEntries(kTextColor, setStringfromColor(colour));
    tableViewAction();
}

// ---- Cells ----

bool TextListDataSource::shouldEditCell(const QString&, int) const
{
    return !locked;
}

void TextListDataSource::setObjectValue(const Value& value, const QString& column, int row)
{
    // Checked here as well as in shouldEditCell, so a value that arrives while the lock is on is
    // dropped even if its editor was opened earlier.
    if (locked)
        return;
    MediaListFrame::setObjectValue(value, column, row);
    tableViewAction();
}

void TextListDataSource::drawPreview(QPainter& painter, const QRect& rect) const
{
    // The background is painted even when no text is shown, so an empty preview still displays the
    // event's background colour.
    painter.fillRect(rect, background);
    if (!previewed.shown)
        return;
    painter.setFont(previewed.font);
    painter.setPen(previewed.colour);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, previewed.text);
}

}  // namespace tp
