/*
 * Keeps the entries of one media list, its selected rows and the values of its controls in step. A
 * change to the list edits the entries, clears the selection where rows may have shifted, and
 * calls reloadTable to refresh the title, the table and the pane. A selection runs from selectRows
 * through tableViewSelectionDidChange to tableViewAction, which hands the last selected entry to
 * setGUI. Edits in the controls go the other way, into the dictionaries of the selected rows.
 * These are shared handles, so writing through a local Dictionary changes the list itself.
 */
#include "editors/media/MediaListFrame_p.h"

#include "editors/base/FileChooser.h"
#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"
#include "widgets/forms/SheetSteppers.h"

#include <QFileInfo>
#include <QMimeData>

#include <algorithm>
#include <array>

namespace tp {
namespace {

constexpr std::array<const char*, 7> kImageTypes{"tiff", "tif", "png", "jpg", "jpeg", "gif", "bmp"};
constexpr std::array<const char*, 5> kMovieTypes{"mov", "mp4", "m4a", "m4p", "avi"};
constexpr std::array<const char*, 4> kSoundTypes{"aif", "aiff", "wav", "mp3"};

// Indexed by MediaListKind.
const std::array<MediaListTraits, 4> kTraits{{
    {"TextList", "Text List (%1 items)", "MyTextTableViewDataType", {}, nullptr, nullptr, nullptr, false, true,
     false, true, false},
    {"ImageList", "Image List (%1)", "MyImageTableViewDataType", kImageTypes, "/Picture", "ImagePath",
     "ImageName", true, true, true, true, false},
    {"MovieList", "Movie List (%1)", "MyMovieTableViewDataType", kMovieTypes, "/Movies", "MoviePath",
     "MovieName", false, true, true, true, false},
    {"SoundList", "Sound List (%1)", nullptr, kSoundTypes, nullptr, "SoundPath", "SoundName", true, false,
     false, false, true},
}};

// Gives six decimals with a point in every locale, so 7.5 becomes "7.500000".
QString formatted(double value)
{
    return QString::asprintf("%f", value);
}

// The rows from the highest index down.
std::vector<int> descending(std::vector<int> rows)
{
    // Callers remove rows by index, and going from the top down leaves the lower indexes valid.
    // The sort also brings duplicates together for unique, so that no row is handled twice: {1, 3,
    // 1} gives {3, 1}.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

}  // namespace

// There is no range check: a kind added to the enum needs its own row in kTraits at the same
// position.
const MediaListTraits& mediaListTraits(MediaListKind kind)
{
    return kTraits[std::size_t(kind)];
}

bool moveDraggedEntries(Array& entries, QList<int> dragged, int row)
{
    const qsizetype count = entries.count();
    if (row < 0 || dragged.isEmpty())
        return false;
    // Sorted and without duplicates, the first and last index are enough to check the whole range
    // before anything is moved.
    std::sort(dragged.begin(), dragged.end());
    dragged.erase(std::unique(dragged.begin(), dragged.end()), dragged.end());
    if (dragged.first() < 0 || dragged.last() >= count)
        return false;

    // Dropping B and C (1 and 2) of A B C D E on row 4 walks backwards: C goes to 4, then B to 3,
    // giving A D E B C. Dropping C and D on row 0 walks forwards to 0 and 1, giving C D A B E;
    // there each insertion lies before the index just emptied, so the higher dragged indexes still
    // hold.
    const bool backwards = row >= dragged.first();
    const int step = backwards ? -1 : 1;
    qsizetype target = row;
    for (qsizetype k = 0; k < dragged.size(); ++k) {
        const int index = dragged[backwards ? dragged.size() - 1 - k : k];
        const Value entry = entries.at(index);
        entries.removeAt(index);
        // With one entry taken out, count - 1 is the end of the array. A drop on row 5 of 5
        // appends at index 4, so the next entry belongs at 3, which is two below the target and
        // not one.
        if (target > count - 1) {
            entries.append(entry);
            target += 2 * step;
        } else {
            // A walk down from a row inside the dragged block would reach below the first row.
            entries.insert(std::max<qsizetype>(target, 0), entry);
            target += step;
        }
    }
    return true;
}

void writeDraggedRows(const QList<int>& rows, const QString& type, QMimeData* pasteboard)
{
    Array indexes;
    for (int row : rows)
        indexes.append(row);
    pasteboard->setData(type, plist::toData(indexes, plist::Format::Binary));
}

std::optional<QList<int>> readDraggedRows(const QMimeData* pasteboard, const QString& type)
{
    // No value means that the pasteboard has nothing usable, while an array without integers gives
    // an empty list, which moveDraggedEntries refuses.
    if (!pasteboard || !pasteboard->hasFormat(type))
        return std::nullopt;
    // Only a list of row numbers is taken from the pasteboard.
    const std::optional<Value> dragged = plist::fromData(pasteboard->data(type));
    if (!dragged || !dragged->isArray())
        return std::nullopt;
    QList<int> rows;
    for (const Value& index : dragged->toArray())
        if (index.isInteger())
            rows.append(index.toInt());
    return rows;
}

// The position of a title is the value of ScalingControls::unitRow, and the title itself is stored
// under "UnitScaling". The order and the wording must therefore agree with showScaling and
// writeScaling.
QStringList MediaListFrame::unitTitles()
{
    return {QStringLiteral("Deg"), QStringLiteral("Pix")};
}

QStringList MediaListFrame::modeTitles()
{
    return {QString::fromLatin1(kScaleTo), QString::fromLatin1(kCropTo)};
}

QStringList MediaListFrame::presentationModes()
{
    return {QStringLiteral("Random"),           QStringLiteral("Random & reshuffle"),
            QStringLiteral("Random w/o repeat"), QStringLiteral("Sequential"),
            QStringLiteral("Reverse Sequential"), QStringLiteral("All Simultaneous"),
            QStringLiteral("Predefined Sequence"), QStringLiteral("Random Sequence")};
}

QString MediaListFrame::shownPresentationMode(const QString& stored)
{
    return stored == QLatin1String("Random Selection") ? QStringLiteral("Random") : stored;
}

// No table is attached yet, so the title is only computed here, with a count of 0.
MediaListFrame::MediaListFrame(DesignerServices& designer, MediaListKind kind) : designer(designer), listKind(kind)
{
    coordinateView.setStimulusDataSource(this);
    setDefaultScaling();
    shownTitle = itemsNumberTitle();
}

// ---- The list ----

void MediaListFrame::setList(const Array& given)
{
    clearPreview();
    // The checked entries go into an array of their own, so the old list stays whole until each
    // given entry has passed through checkedEntry.
    Array checked;
    checked.reserve(given.count());
    for (const Value& entry : given)
        checked.append(checkedEntry(entry.toDictionary()));
    entries = checked;
    // Cleared before the reload, because reloadTable shows the selection again and old rows may
    // lie past the new end.
    selection.clear();
    reloadTable();
    if (!entries.isEmpty())
        selectRows({numberOfRows() - 1});
}

// With no row selected, setGUI is not called, so the controls keep their values.
void MediaListFrame::resetList()
{
    entries = Array();
    selection.clear();
    clearPreview();
    reloadTable();
}

QString MediaListFrame::itemsNumberTitle() const
{
    return QString::fromLatin1(traits().titleFormat).arg(entries.count());
}

void MediaListFrame::setItemsNumberAsTitle()
{
    shownTitle = itemsNumberTitle();
    if (table)
        table->showTitle(shownTitle);
}

// Unlike setList, this stores the entry as given, without checkedEntry.
void MediaListFrame::appendEntry(const Dictionary& entry)
{
    entries.append(entry);
    reloadTable();
    selectRows({numberOfRows() - 1});
}

// Works without a table too: the title is still updated and the pane still told. The selection is
// shown after the reload and must already fit the new entries.
void MediaListFrame::reloadTable()
{
    setItemsNumberAsTitle();
    if (table) {
        table->reloadData();
        table->showSelection(selection);
    }
    tellShown();
}

// ---- Adding ----

QString MediaListFrame::addPanelStartFolder() const
{
    // The text and sound lists name no start folder and give an empty string.
    return traits().startFolder ? homeFolder(QString::fromLatin1(traits().startFolder)) : QString();
}

void MediaListFrame::addEntries(QWidget* window, bool controlHeld)
{
    // Runs before the panel opens, so it takes effect even when the user then cancels.
    willChangeEntries();
    QStringList filters;
    QStringList patterns;
    for (const char* type : traits().fileTypes)
        patterns << QStringLiteral("*.%1").arg(QLatin1String(type));
    // All patterns form one filter, such as "*.mov *.mp4", so that files of every type of the
    // member show together.
    filters << patterns.join(QLatin1Char(' '));
    FileChooser::OpenPaths kinds;
    QString context = QString::fromLatin1(kFilesContext);
    if (controlHeld) {
        kinds = {false, true, false};
        context = QString::fromLatin1(kDirContext);
    } else {
        kinds = {true, traits().addsFolders, true};
    }
    // The callback keeps its own copy of the context but only a pointer to the frame, which must
    // still exist when the panel ends. An empty choice is passed on as code 0.
    fileChooser().chooseOpenPaths(window, addPanelStartFolder(), filters, kinds,
                                  [this, context](const QStringList& paths) {
                                      openPanelDidEnd(paths.isEmpty() ? 0 : 1, paths, context);
                                  });
}

void MediaListFrame::openPanelDidEnd(int returnCode, const QStringList& paths, const QString& context)
{
    if (returnCode != 1)
        return;
    if (context == QLatin1String(kFilesContext)) {
        logChosenPaths(paths);
        for (const QString& path : paths) {
            // A missing path is skipped without stopping the rest, and one path may give several
            // entries or none.
            if (!QFileInfo::exists(path))
                continue;
            for (const Dictionary& entry : entriesForPath(path))
                entries.append(entry);
        }
        reloadTable();
        if (!entries.isEmpty())
            selectRows({numberOfRows() - 1});
    } else if (context == QLatin1String(kDirContext) && !paths.isEmpty() && traits().pathKey) {
        const QString folder = paths.first();
        const QString pathKey = QString::fromLatin1(traits().pathKey);
        const QString nameKey = QString::fromLatin1(traits().nameKey);
        // Only the path is rebuilt, from the folder and the stored name: "/a/b" and "cat.png" give
        // "/a/b/cat.png". Whether that file exists is not checked here.
        for (const Value& value : entries) {
            Dictionary entry = value.toDictionary();
            entry.setValue(pathKey, folder + QLatin1Char('/') + entry.stringValue(nameKey));
        }
        // Loading the list again passes each entry with its new path through checkedEntry.
        setList(entries.shallowCopy());
    }
}

// ---- Removing and selecting ----

void MediaListFrame::removeSelected()
{
    if (selection.empty())
        return;
    willChangeEntries();
    for (int row : descending(selection))
        if (row >= 0 && row < numberOfRows())
            entries.removeAt(row);
    // The removed rows must leave the selection before reloadTable shows it again.
    selection.clear();
    clearPreview();
    reloadTable();
}

void MediaListFrame::tableViewSelectionDidChange(std::vector<int> rows)
{
    // Other methods index the entries by the selection without checking, so rows outside the list
    // are dropped here. The order is kept, and selectedRow takes the last one: {2, 7, 0} in a list
    // of five becomes {2, 0} and shows row 0.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int row) { return row < 0 || row >= numberOfRows(); }),
               rows.end());
    selection = std::move(rows);
    tableViewAction();
}

void MediaListFrame::selectRows(std::vector<int> rows)
{
    // The table receives the rows unfiltered; callers therefore leave out the call when the list
    // is empty and the last row would be -1.
    if (table)
        table->showSelection(rows);
    tableViewSelectionDidChange(std::move(rows));
}

// Of several selected rows only one entry is shown, while the control edits are written to all of
// them. Without a selection the pane is not told either.
void MediaListFrame::tableViewAction()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    setGUI(entries.at(row).toDictionary(), true);
    tellShown();
}

// Stores the value only: the table is not reloaded and the pane is not told.
void MediaListFrame::writeToSelectedEntries(const QString& key, const Value& value)
{
    for (int row : descending(selection))
        entries.at(row).toDictionary().setValue(key, value);
}

// ---- The table's cells ----

Value MediaListFrame::objectValue(const QString& column, int row) const
{
    if (row < 0 || row >= numberOfRows())
        return {};
    return entries.at(row).toDictionary().value(column);
}

bool MediaListFrame::shouldEditCell(const QString&, int) const
{
    return traits().editsCells;
}

void MediaListFrame::setObjectValue(const Value& value, const QString& column, int row)
{
    if (row < 0 || row >= numberOfRows())
        return;
    entries.at(row).toDictionary().setValue(column, value);
}

// ---- Reordering ----

bool MediaListFrame::writeRowsWithIndexes(const QList<int>& rows, QMimeData* pasteboard) const
{
    if (!traits().dragType || !pasteboard)
        return false;
    writeDraggedRows(rows, QString::fromLatin1(traits().dragType), pasteboard);
    return true;
}

bool MediaListFrame::acceptDrop(const QMimeData* pasteboard, int row)
{
    if (!traits().dragType || row == -1)
        return false;
    const std::optional<QList<int>> rows = readDraggedRows(pasteboard, QString::fromLatin1(traits().dragType));
    if (!rows || !moveDraggedEntries(entries, *rows, row))
        return false;
    // The rows now hold other entries, so the old selection would point at the wrong ones.
    selection.clear();
    reloadTable();
    return true;
}

bool MediaListFrame::acceptFileDrop(const QStringList&, int)
{
    return false;
}

void MediaListFrame::showDuration(const QString& text)
{
    durationText = text;
    durationStepper = doubleValueOf(text);
}

// ---- Position ----

void MediaListFrame::updateCoordinateSpace(CoordinateModel& view)
{
    for (int row : descending(selection)) {
        // A local handle to the entry is enough: the keys that the view puts in it land in the
        // list.
        Dictionary entry = entries.at(row).toDictionary();
        view.getViewProperties(entry);
    }
}

// ---- Scaling ----

void MediaListFrame::updateSize(ScalingSender sender, bool width)
{
    // The references name the edited size and the other one, so that the same steps serve width
    // and height.
    QString& text = width ? scaling.widthText : scaling.heightText;
    double& stepper = width ? scaling.widthStepper : scaling.heightStepper;
    QString& otherText = width ? scaling.heightText : scaling.widthText;
    double& otherStepper = width ? scaling.heightStepper : scaling.widthStepper;

    double oldValue = 0.0;
    // The control that the user did not touch still holds the old value, needed for the
    // proportion. Typing "20" over a width of 10 finds 10 in the stepper, and a constrained height
    // of 5 becomes 5 * 20 / 10, shown as "10.000000".
    if (sender == ScalingSender::Field) {
        oldValue = stepper;
        stepper = doubleValueOf(text);
    } else {
        oldValue = doubleValueOf(text);
        text = SheetSteppers::textOf(stepper);
    }
    const double newValue = stepper;
    // From a size of 0 no proportion follows: the other size stays as it is.
    if (scaling.constrain && oldValue != 0.0) {
        otherText = formatted(doubleValueOf(otherText) * newValue / oldValue);
        otherStepper = doubleValueOf(otherText);
    }

    const QString key = QLatin1String(width ? "WidthScaling" : "HeightScaling");
    const QString otherKey = QLatin1String(width ? "HeightScaling" : "WidthScaling");
    const QString natural = QLatin1String(width ? "Width" : "Height");
    const QString otherNatural = QLatin1String(width ? "Height" : "Width");
    for (int row : descending(selection)) {
        Dictionary entry = entries.at(row).toDictionary();
        // Each selected entry takes the same edited size, but a constrained other size follows
        // from the entry's own natural size and may differ from the one in the controls. An entry
        // of 400 by 300 given a width of 200 gets a height of 300 / 400 * 200 = 150.
        entry.setValue(key, text);
        // A folder or an unreadable picture has no proportions (natural size 0).
        const double own = entry.doubleValue(natural);
        if (scaling.constrain && own != 0.0)
            entry.setValue(otherKey, formatted(entry.doubleValue(otherNatural) / own * newValue));
    }
}

void MediaListFrame::updateWidthScaling(ScalingSender sender)
{
    updateSize(sender, true);
}

void MediaListFrame::updateHeightScaling(ScalingSender sender)
{
    updateSize(sender, false);
}

// The pop-up's titles differ from the stored words, and any title other than kScaleTo is stored as
// "Crop".
void MediaListFrame::updateModeScaling()
{
    writeToSelectedEntries(QStringLiteral("ModeScaling"),
                           scaling.modeTitle == QLatin1String(kScaleTo) ? QStringLiteral("Scale") : QStringLiteral("Crop"));
}

void MediaListFrame::updateUnitScaling(int row)
{
    // Checked first because the row indexes unitTitles; a bad row leaves the controls and the
    // entries as they were.
    if (row != 0 && row != 1) {
        appLog(QStringLiteral("Error in Selected unitScaling in updateUnitScaling: %1 does not exist!").arg(row));
        return;
    }
    scaling.unitRow = row;
    const QString unit = unitTitles().at(row);
    for (int selected : descending(selection)) {
        Dictionary entry = entries.at(selected).toDictionary();
        if (entry.stringValue(QStringLiteral("UnitScaling")) != unit)
            entry.setValue(QStringLiteral("UnitScaling"), unit);
    }
}

void MediaListFrame::resetScaling()
{
    // Must come before the loop, which copies "Width" and "Height" as they stand after this hook.
    willResetScaling();
    for (int row : descending(selection)) {
        Dictionary entry = entries.at(row).toDictionary();
        entry.setValue(QStringLiteral("ModeScaling"), QStringLiteral("Scale"));
        entry.setValue(QStringLiteral("UnitScaling"), QStringLiteral("Pix"));
        entry.setValue(QStringLiteral("WidthScaling"), entry.value(QStringLiteral("Width")));
        entry.setValue(QStringLiteral("HeightScaling"), entry.value(QStringLiteral("Height")));
    }
    tableViewAction();
}

void MediaListFrame::showScaling(Dictionary shown)
{
    // The missing keys are written into the dictionary passed in, so showing an entry also
    // completes it in the list. Both sizes share one unit and one mode, so a single missing size
    // sets these for the whole entry.
    const auto showSize = [&shown](const char* key, const char* natural, QString& text, double& stepper) {
        const QString scalingKey = QLatin1String(key);
        if (!shown.contains(scalingKey)) {
            shown.setValue(scalingKey, shown.value(QLatin1String(natural)));
            shown.setValue(QStringLiteral("UnitScaling"), QStringLiteral("Pix"));
            shown.setValue(QStringLiteral("ModeScaling"), QStringLiteral("Scale"));
        }
        text = shown.stringValue(scalingKey);
        stepper = doubleValueOf(text);
    };
    showSize("WidthScaling", "Width", scaling.widthText, scaling.widthStepper);
    showSize("HeightScaling", "Height", scaling.heightText, scaling.heightStepper);
    // Read after both sizes, to see the unit and mode that showSize may just have filled in. Any
    // unit but "Deg" shows as "Pix", and any mode but "Scale" as "Crop to:".
    scaling.unitRow = shown.stringValue(QStringLiteral("UnitScaling")) == QLatin1String("Deg") ? 0 : 1;
    scaling.modeTitle = QString::fromLatin1(
        shown.stringValue(QStringLiteral("ModeScaling")) == QLatin1String("Scale") ? kScaleTo : kCropTo);
}

// The texts are stored, not the stepper values, so a size keeps the form in which it was typed.
void MediaListFrame::writeScaling(Dictionary properties) const
{
    properties.setValue(QStringLiteral("WidthScaling"), scaling.widthText);
    properties.setValue(QStringLiteral("HeightScaling"), scaling.heightText);
    properties.setValue(QStringLiteral("ModeScaling"),
                        scaling.modeTitle == QLatin1String(kScaleTo) ? QStringLiteral("Scale") : QStringLiteral("Crop"));
    properties.setValue(QStringLiteral("UnitScaling"), scaling.unitRow == 1 ? QStringLiteral("Pix") : QStringLiteral("Deg"));
}

// Text and stepper are set as a pair, because updateSize reads the old size from whichever of the
// two was not changed.
void MediaListFrame::setDefaultScaling()
{
    scaling.widthText = QStringLiteral("10.");
    scaling.widthStepper = 10.0;
    scaling.heightText = QStringLiteral("10.");
    scaling.heightStepper = 10.0;
    scaling.unitRow = 0;
    scaling.modeTitle = QString::fromLatin1(kScaleTo);
    scaling.constrain = false;
}

}  // namespace tp
