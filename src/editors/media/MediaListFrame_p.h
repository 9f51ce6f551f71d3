#pragma once
// The logic shared by the list panes of multimedia events (images, movies, sounds, texts): the
// entries of the list, the designer's calls (reset, defaults, showing and reading the settings,
// setting and getting the list), adding entries through the file chooser, removing and reordering
// them, the selection, the table's cells by column identifier, the position of the selected entries
// and, for images and movies, their scaling. The members differ in the points of MediaListTraits;
// each adds its own keys and controls by overriding the hooks. The table pane (MediaListTable)
// shows the entries and hands the user's edits here. Main thread only.

#include "editors/media/MediaListKind.h"
#include "editors/visual/CoordinateModel_p.h"
#include "editors/visual/StimulusController_p.h"
#include "model/values/PropertyList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <vector>

class QMimeData;
class QWidget;

namespace tp {

class DesignerServices;

// Where the members of the frame differ.
struct MediaListTraits {
    // The key of the event's properties that holds the list.
    const char* listKey;
    // The first column's title, "%1" standing for the number of entries.
    const char* titleFormat;
    // The private type under which rows are dragged inside the table; null: rows are not dragged.
    const char* dragType;
    // The file types the add panel offers (compared with their case), and the folder it starts in
    // (a system folder name under the home folder, see homeFolder); null: the member has no panel.
    std::span<const char* const> fileTypes;
    const char* startFolder;
    // The keys of an entry's file path and file name, which the relocation rebuilds.
    const char* pathKey;
    const char* nameKey;
    // Whether the add panel also chooses folders.
    bool addsFolders;
    // Whether the pane has a position view, scaling controls, editable cells, and takes files
    // dropped from outside.
    bool hasPosition;
    bool hasScaling;
    bool editsCells;
    bool takesFileDrops;
};
const MediaListTraits& mediaListTraits(MediaListKind kind);

// Moves the dragged entries to the drop row by the frame's walk: from the last dragged index down
// when the row is at or after the first one, else from the first up; each entry is taken out and
// put in at the target (appended when the target is past the end, the target then moving twice
// as far). False, and nothing changed, for a row of -1 or a dragged index outside the entries.
bool moveDraggedEntries(Array& entries, QList<int> dragged, int row);
// The dragged row indexes put under a private pasteboard type, and read back (none when the
// pasteboard holds no list of row numbers under that type).
void writeDraggedRows(const QList<int>& rows, const QString& type, QMimeData* pasteboard);
std::optional<QList<int>> readDraggedRows(const QMimeData* pasteboard, const QString& type);

// The scaling controls of the image and movie panes as values.
struct ScalingControls {
    QString widthText;
    double widthStepper = 0.0;
    QString heightText;
    double heightStepper = 0.0;
    int unitRow = 0;  // 0 "Deg", 1 "Pix"
    QString modeTitle;  // "Scale to:" or "Crop to:"
    bool constrain = false;
};
// Which control of a size the user changed (its new text or value already in the controls).
enum class ScalingSender { Field, Stepper };

class MediaListFrame : public CoordinateSpaceClient {
public:
    static constexpr const char* kFilesContext = "Files";
    static constexpr const char* kDirContext = "Dir";
    static constexpr const char* kScaleTo = "Scale to:";
    static constexpr const char* kCropTo = "Crop to:";
    static QStringList unitTitles();
    static QStringList modeTitles();
    // The presentation names the runner's multimedia events understand, in the pop-up's order.
    static QStringList presentationModes();
    // The pop-up's title for a stored name: the older "Random Selection" is shown as "Random".
    static QString shownPresentationMode(const QString& stored);

    // What the frame asks of the table that shows it.
    class TableView {
    public:
        virtual ~TableView() = default;
        virtual void reloadData() = 0;
        virtual void showTitle(const QString& title) = 0;
        virtual void showSelection(const std::vector<int>& rows) = 0;
    };

    MediaListFrame(DesignerServices& designer, MediaListKind kind);
    ~MediaListFrame() override = default;
    MediaListFrame(const MediaListFrame&) = delete;
    MediaListFrame& operator=(const MediaListFrame&) = delete;

    MediaListKind kind() const { return listKind; }
    const MediaListTraits& traits() const { return mediaListTraits(listKind); }
    void setTableView(TableView* view) { table = view; }
    // Called after the frame reloaded its entries or showed one, so that the pane shows the
    // logic's values again.
    void setShownHandler(std::function<void()> handler) { shownHandler = std::move(handler); }

    // ---- The list ----
    // The entries in table order: the pane's own dictionaries.
    const Array& items() const { return entries; }
    // A new array holding the same entry dictionaries in table order (shared, not copied).
    Array getList() const { return entries.shallowCopy(); }
    // Replaces the entries by the given ones (each passed through checkedEntry), sets the title,
    // reloads and selects the last row.
    void setList(const Array& given);
    // Empties the entries, reloads, sets the title and clears the preview.
    void resetList();
    // The member's title with the number of entries.
    QString itemsNumberTitle() const;
    QString title() const { return shownTitle; }
    void setItemsNumberAsTitle();
    // Appends an entry, then the title, a reload and the last row selected.
    void appendEntry(const Dictionary& entry);

    // ---- The designer's protocol (member hooks) ----
    // Adds each missing setting key with its default; present keys are not touched.
    virtual void setDefaultDict(Dictionary properties) const = 0;
    // Shows the event's properties or one entry; with updatePreview also previews the entry.
    virtual void setGUI(Dictionary shown, bool updatePreview) = 0;
    // Writes the controls' values into the properties.
    virtual void getGUI(Dictionary properties) const = 0;
    // Shows the defaults in the controls.
    virtual void setDefaultGUI() = 0;

    // ---- Adding ----
    // Opens the add panel on the window: with Control held one folder to relocate the list into
    // (context "Dir"), else files of the member's types, and folders when the member takes them
    // (context "Files").
    void addEntries(QWidget* window, bool controlHeld);
    // The panel ended: nothing unless the code is 1. "Files" appends the entries of each chosen path
    // that exists; "Dir" relocates every entry into the chosen folder and loads the list again.
    void openPanelDidEnd(int returnCode, const QStringList& paths, const QString& context);

    // ---- Removing and selecting ----
    // Removes the selected rows from the highest index down, reloads, clears the preview, sets the
    // title.
    void removeSelected();
    // The view's selection changed (rows in any order; none for an empty selection).
    void tableViewSelectionDidChange(std::vector<int> rows);
    // Selects rows as the table would, telling the view and showing the selected entry.
    void selectRows(std::vector<int> rows);
    const std::vector<int>& selectedRows() const { return selection; }
    // The last selected row, -1 when none.
    int selectedRow() const { return selection.empty() ? -1 : selection.back(); }
    // Shows the selected entry with its preview; nothing when no row is selected.
    virtual void tableViewAction();
    // Writes a value into every selected entry, from the highest index down.
    void writeToSelectedEntries(const QString& key, const Value& value);

    // ---- The table's cells ----
    int numberOfRows() const { return int(entries.count()); }
    Value objectValue(const QString& column, int row) const;
    virtual bool shouldEditCell(const QString& column, int row) const;
    // Stores an edited cell's value in the entry under the column's identifier.
    virtual void setObjectValue(const Value& value, const QString& column, int row);

    // ---- Reordering ----
    // Puts the dragged rows under the member's private type; false when rows are not dragged.
    bool writeRowsWithIndexes(const QList<int>& rows, QMimeData* pasteboard) const;
    // Every drop is accepted as proposed.
    bool validateDrop(int row) const { return row >= -1; }
    // Moves the dragged rows (read back from the pasteboard) to the drop row; reloads and deselects.
    bool acceptDrop(const QMimeData* pasteboard, int row);
    // Files dropped from outside the table, for members that take them.
    virtual bool acceptFileDrop(const QStringList& paths, int row);

    // ---- Duration field and stepper ----
    QString durationText = QStringLiteral("1.");
    double durationStepper = 1.0;
    // The field shows the text and the stepper its leading number.
    void showDuration(const QString& text);

    // ---- Position ----
    CoordinateModel& coordinates() { return coordinateView; }
    const CoordinateModel& coordinates() const { return coordinateView; }
    // Every selected entry takes the position view's keys.
    void updateCoordinateSpace(CoordinateModel& view) override;

    // ---- Scaling (image and movie panes) ----
    ScalingControls scaling;
    void updateWidthScaling(ScalingSender sender);
    void updateHeightScaling(ScalingSender sender);
    void updateModeScaling();
    void updateUnitScaling(int row);
    // Every selected entry returns to its natural size in pixels; the selected entry is shown again.
    void resetScaling();
    // Shows an entry's or the event's scaling: an entry without "WidthScaling" ("HeightScaling")
    // gains it from "Width" ("Height") with "Pix" and "Scale".
    void showScaling(Dictionary shown);
    // Writes the controls' scaling keys.
    void writeScaling(Dictionary properties) const;
    // The controls' defaults: 10 by 10 degrees, "Scale to:", constrain off.
    void setDefaultScaling();

protected:
    // Member hooks of the frame's operations.
    // An entry of a loaded list as the member keeps it.
    virtual Dictionary checkedEntry(const Dictionary& given) { return given; }
    // The entries that one chosen path gives (none when it gives nothing).
    virtual QList<Dictionary> entriesForPath(const QString& path) = 0;
    // Empties the preview.
    virtual void clearPreview() {}
    // Before the list's entries are added or removed (a playing movie or sound stops).
    virtual void willChangeEntries() {}
    // Before resetScaling: the image pane refreshes the entries' natural size from its preview.
    virtual void willResetScaling() {}
    // The folder the add panel starts in.
    virtual QString addPanelStartFolder() const;
    // A log line for the chosen paths of a "Files" panel.
    virtual void logChosenPaths(const QStringList& paths) const { (void)paths; }

    void reloadTable();
    void tellShown() const
    {
        if (shownHandler)
            shownHandler();
    }
    DesignerServices& designer;

private:
    void updateSize(ScalingSender sender, bool width);

    MediaListKind listKind;
    Array entries;
    std::vector<int> selection;
    QString shownTitle;
    CoordinateModel coordinateView;
    TableView* table = nullptr;
    std::function<void()> shownHandler;
};

}  // namespace tp
