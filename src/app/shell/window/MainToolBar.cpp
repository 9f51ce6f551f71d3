/*
 * Switches the main window between panels held in a stacked widget, and keeps the toolbar whose
 * items do the switching. A click goes from the item's label through the clicks table to a panel
 * name and on to showPanel, which gets the page on first use, stores the window's size for the
 * panel being left, swaps the pages and applies the size kept for the new one. The constructor
 * leaves the bar empty; awakeFromNib reads the feature switches and fills it. The arrangement and
 * the panel sizes are kept in the user defaults.
 */
#include "app/shell/window/MainToolBar_p.h"

#include "app/shell/window/BusyIndicator_p.h"
#include "model/settings/PreferenceNames.h"
#include "model/settings/UserDefaults.h"
#include "widgets/views/ScreenFit.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QIcon>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace tp {

namespace {

struct ToolTipRow {
    const char* label;
    const char* toolTip;
};
constexpr ToolTipRow toolTips[] = {
    {"Designer", "Design your experiment"},
    {"Calibration", "Calibrate your experimental setup"},
    {"Subjects", "Manage the subjects, groups and sessions"},
    {"Plotter", "Plot & Fit the experiment results"},
    {"Analyzer", "View the experiment results in details"},
    {"iOS Device", "Access the iOS integration panel"},
    {"Help", "Need some help?"},
    {"Custom", "Create a custom stimulus"},
    {"Experiments", "Available experiments in this package"},
};

// What a click on an item shows, by the item's label.
struct ClickRow {
    const char* label;
    const char* panel;
};
// Label and panel name may differ: "Analyzer" opens "Results" and "iOS Device" opens "iOSDevice".
// showPanel also reads the table backwards, to find the item of a panel that could not be made.
constexpr ClickRow clicks[] = {
    {"Designer", "Designer"}, {"Calibration", "Calibration"}, {"Subjects", "Subjects"},
    {"Plotter", "Plotter"},   {"Analyzer", "Results"},        {"iOS Device", "iOSDevice"},
    {"Help", "Help"},         {"Experiments", "Client"},
};

// The panels the toolbar shows and the names under which their sizes are kept; the calibration
// panel keeps none and is shown whole instead.
struct PanelRow {
    const char* panel;
    // Null for a panel that keeps no size; keepPanelSize and showPanel both test for it before
    // they build a key.
    const char* autosaveName;
};
constexpr PanelRow panelRows[] = {
    {"Designer", "DesignerWindow"}, {"Plotter", "PlotterWindow"},
    {"Subjects", "SubjectsWindow"}, {"Results", "ResultsWindow"},
    {"Help", "HelpWindow"},         {"Client", "ClientWindow"},
    {"iOSDevice", "iOSDeviceWindow"}, {"Calibration", nullptr},
};

// The item images: a rounded square of the item's colour with its initial.
struct ImageRow {
    const char* identifier;
    QRgb color;
};
constexpr ImageRow images[] = {
    {"Designer", 0xff3a6fb0}, {"Calibration", 0xff6a9a3a}, {"Subjects", 0xffb07a2a},
    {"Plotter", 0xff9a3a7a},  {"Analyzer", 0xff3a8a8a},    {"iOS Device", 0xff606060},
    {"Help", 0xffc04040},
};

// The row of a table whose key column holds the key.
template <typename Row, std::size_t N>
const Row* rowOf(const Row (&table)[N], const char* Row::*column, const QString& key)
{
    // The first match wins. The column is a pointer to a member, so one search serves all the
    // tables: with &ClickRow::label it looks through clicks by label.
    for (const Row& row : table)
        if (key == QLatin1String(row.*column))
            return &row;
    return nullptr;
}

// "Designer" gives a white "D" on its blue square. An identifier without a row in images gets the
// grey 0xff808080, so a new item needs no entry here to be drawn.
QIcon itemImage(const QString& identifier)
{
    const ImageRow* row = rowOf(images, &ImageRow::identifier, identifier);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromRgba(row ? row->color : 0xff808080));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(18);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, identifier.left(1));
    return QIcon(pixmap);
}

// "DesignerWindow" becomes "DesignerWindow Size". Reading and writing both go through here, so the
// two keys cannot drift apart.
QString sizeKey(const char* autosaveName)
{
    return QStringLiteral("%1 Size").arg(QLatin1String(autosaveName));
}

}  // namespace

MainToolBar::MainToolBar(QMainWindow& mainWindow, UserDefaults& prefs, PanelSource& panels,
                         QObject* parent)
    : QObject(parent),
      mainWindow(mainWindow),
      prefs(prefs),
      panels(panels),
      stack(new QStackedWidget(&mainWindow)),
      bar(new QToolBar(QStringLiteral("Toolbar"), &mainWindow)),
      busy(new BusyIndicator),
      busyItem(new QWidgetAction(this)),
      spaceItem(new QWidgetAction(this))
{
    mainWindow.setCentralWidget(stack);
    bar->setObjectName(QLatin1String(toolbarIdentifier));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    mainWindow.addToolBar(Qt::TopToolBarArea, bar);
    // currentItemIdentifiers reads the toolbar back through object names, so every action put in
    // the bar has to bear its identifier as its name.
    busyItem->setObjectName(QLatin1String(busyIdentifier));
    // The widget action takes ownership of its default widget, which is why the indicator and the
    // space are made without a parent.
    busyItem->setDefaultWidget(busy);
    auto* space = new QWidget;
    // The expanding width takes up the free room and pushes the items after it to the far end of
    // the bar.
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    spaceItem->setObjectName(QLatin1String(flexibleSpaceIdentifier));
    spaceItem->setDefaultWidget(space);
}

MainToolBar::~MainToolBar() = default;

// The two switches have to be read first: the list of allowed items, and through it the saved
// arrangement, depends on them.
void MainToolBar::awakeFromNib()
{
    AnalyzerEnabled = prefs.objectForKey(QLatin1String(preference::analyzerFeature)).toBool();
    iOSEnabled = prefs.objectForKey(QLatin1String(preference::iOSFeature)).toBool();
    for (const QString& identifier : toolbarAllowedItemIdentifiers()) {
        // These two have widget actions made in the constructor, and neither an image nor a click.
        if (identifier == QLatin1String(flexibleSpaceIdentifier) ||
            identifier == QLatin1String(busyIdentifier))
            continue;
        auto* item = new QAction(itemImage(identifier), identifier, this);
        item->setObjectName(identifier);
        item->setToolTip(toolTipFor(identifier));
        const ClickRow* click = rowOf(clicks, &ClickRow::label, identifier);
        // The click row is tested before its panel is looked up, so an item without a row is
        // merely disabled. The state is settled here; later showPanel turns an item off when its
        // panel fails to load.
        item->setEnabled(validateToolbarItem(identifier) && click &&
                         panels.hasPanel(QLatin1String(click->panel)));
        // lambdaScope is the context and the last member, so it is destroyed first: the connection
        // is gone before the maps that the lambda reaches.
        connect(item, &QAction::triggered, &lambdaScope, [this, identifier] { toolbaritemclicked(identifier); });
        items[identifier] = item;
    }
    rebuildToolbar(savedArrangement());
}

QAction* MainToolBar::itemForItemIdentifier(const QString& identifier)
{
    if (identifier == QLatin1String(busyIdentifier))
        return busyItem;
    if (identifier == QLatin1String(flexibleSpaceIdentifier))
        return spaceItem;
    auto found = items.find(identifier);
    if (found == items.end()) {
        auto* empty = new QAction(identifier, this);
        empty->setObjectName(identifier);
        empty->setEnabled(false);
        // Kept in the map, so asking again for the same unknown identifier gives this disabled
        // action and not another one.
        found = items.emplace(identifier, empty).first;
    }
    return found->second;
}

// The order here is the order of a toolbar the user has not arranged. Items behind a switch that
// is off are left out altogether, not greyed.
QStringList MainToolBar::toolbarDefaultItemIdentifiers() const
{
    QStringList identifiers{"Designer", "Calibration", "Subjects", "Plotter"};
    if (AnalyzerEnabled)
        identifiers << QStringLiteral("Analyzer");
    if (iOSEnabled)
        identifiers << QStringLiteral("iOS Device");
    identifiers << QStringLiteral("Help") << QLatin1String(flexibleSpaceIdentifier)
                << QLatin1String(busyIdentifier);
    return identifiers;
}

// The same list as the default, so customizing can drop and reorder items but has no extra ones to
// offer.
QStringList MainToolBar::toolbarAllowedItemIdentifiers() const
{
    return toolbarDefaultItemIdentifiers();
}

QStringList MainToolBar::currentItemIdentifiers() const
{
    QStringList identifiers;
    for (const QAction* action : bar->actions())
        identifiers << action->objectName();
    return identifiers;
}

QString MainToolBar::toolTipFor(const QString& label)
{
    const ToolTipRow* row = rowOf(toolTips, &ToolTipRow::label, label);
    return row ? QString::fromLatin1(row->toolTip) : QString();
}

// A test of the name alone: these two identifiers are refused and all others pass. Whether the
// panel exists is checked separately in awakeFromNib.
bool MainToolBar::validateToolbarItem(const QString& identifier)
{
    return identifier != QLatin1String("Results") && identifier != QLatin1String("Custom");
}

void MainToolBar::toolbaritemclicked(const QString& label)
{
    if (const ClickRow* row = rowOf(clicks, &ClickRow::label, label))
        showPanel(row->panel);
}

// Drops stored identifiers that are not allowed now: with the analyzer switched off, Help,
// Analyzer, Busy gives Help, Busy. The stored list is not rewritten, so Analyzer returns to its
// place once the switch is on. When nothing is left the default items are used, so the bar does
// not come up empty.
QStringList MainToolBar::savedArrangement() const
{
    const QStringList saved =
        prefs.objectForKey(QLatin1String(toolbarIdentifier)).toArray().toStringList();
    const QStringList allowed = toolbarAllowedItemIdentifiers();
    QStringList kept;
    for (const QString& identifier : saved)
        if (allowed.contains(identifier))
            kept << identifier;
    return kept.isEmpty() ? toolbarDefaultItemIdentifiers() : kept;
}

void MainToolBar::setArrangement(const QStringList& identifiers)
{
    Array stored;
    for (const QString& identifier : identifiers)
        stored.append(identifier);
    prefs.setObject(stored, QLatin1String(toolbarIdentifier));
    // Built from the stored value and not from the argument, so the same filter applies as at
    // start. An empty list therefore brings the default items back.
    rebuildToolbar(savedArrangement());
}

void MainToolBar::rebuildToolbar(const QStringList& identifiers)
{
    // Clearing takes the actions out of the bar without deleting them, so the same ones can be
    // added again in the new order.
    bar->clear();
    for (const QString& identifier : identifiers)
        bar->addAction(itemForItemIdentifier(identifier));
}

void MainToolBar::customize()
{
    QDialog dialog(&mainWindow);
    dialog.setWindowTitle(QStringLiteral("Customize Toolbar"));
    auto* list = new QListWidget(&dialog);
    list->setDragDropMode(QAbstractItemView::InternalMove);
    const QStringList shown = currentItemIdentifiers();
    QStringList order = shown;
    // The items in the bar come first, in their present order; allowed ones that are missing
    // follow at the end and start unchecked, so that the user can bring them back.
    for (const QString& identifier : toolbarAllowedItemIdentifiers())
        if (!order.contains(identifier))
            order << identifier;
    for (const QString& identifier : order) {
        auto* row = new QListWidgetItem(identifier, list);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(shown.contains(identifier) ? Qt::Checked : Qt::Unchecked);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    // Cancel leaves both the stored arrangement and the bar as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QStringList chosen;
    // The rows are read in the order the user dragged them to, which becomes the order in the bar.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            chosen << list->item(i)->text();
    setArrangement(chosen);
}

void MainToolBar::showhide()
{
    // isHidden() is the bar's own flag, so the toggle works even while the window is not on
    // screen.
    bar->setHidden(!bar->isHidden());
}

void MainToolBar::hideWindow()
{
    if (window)
        window->hide();
}

QRect MainToolBar::showSpecificPanel(QWidget* newWindow)
{
    QWidget* previous = window;
    QRect frame;
    if (previous) {
        // The panel being left gets a chance to finish: calibration saves, another one closes its
        // drawers. That method is found by name because the panels are plain QWidgets here, and
        // looking it up first avoids Qt's warning about a missing method.
        if (windows.count(QStringLiteral("Calibration")) && windows.at(QStringLiteral("Calibration")) == previous)
            panels.saveCalibration();
        else if (previous->metaObject()->indexOfMethod("closeAllDrawer()") >= 0)
            QMetaObject::invokeMethod(previous, "closeAllDrawer");
        // The panels share the main window, so its frame stands for the previous panel's.
        frame = mainWindow.frameGeometry();
        previous->hide();
    }
    window = newWindow;
    // A page is added on its first showing only; the stack becomes its parent.
    if (stack->indexOf(newWindow) < 0)
        stack->addWidget(newWindow);
    stack->setCurrentWidget(newWindow);
    // Needed when the current panel is passed again: it has just been hidden above, and
    // setCurrentWidget does nothing for a page that is already current.
    newWindow->show();
    // The window bears the panel's title, and follows it while the panel is shown.
    QObject::disconnect(titleFollower);
    mainWindow.setWindowTitle(newWindow->windowTitle());
    titleFollower = connect(newWindow, &QWidget::windowTitleChanged, &mainWindow, &QWidget::setWindowTitle);
    mainWindow.activateWindow();
    newWindow->setFocus();
    // Sent last, so currentWindow() already answers the new panel to whoever listens.
    Q_EMIT panelShown(newWindow);
    return frame;
}

void MainToolBar::showPanel(const char* panelName)
{
    const QString name = QLatin1String(panelName);
    // Makes an empty entry when the panel is new. References into a std::map survive other
    // insertions, so the field stays good even if loading adds panels.
    QWidget*& field = windows[name];
    if (!field)
        field = panels.loadNibForPanel(name);
    // The entry is erased so that no null stays in the map, and a later request asks the source
    // again.
    if (!field) {
        // No page for this panel: the current one stays and the item goes off.
        windows.erase(name);
        for (const ClickRow& row : clicks)
            if (name == QLatin1String(row.panel))
                if (auto found = items.find(QLatin1String(row.label)); found != items.end())
                    found->second->setEnabled(false);
        return;
    }
    QWidget* shown = field;
    // Already current: nothing is stored or resized, so the window keeps the size it has.
    if (shown == window)
        return;
    const PanelRow* row = rowOf(panelRows, &PanelRow::panel, name);
    // Has to come before the switch: it files the window's size under the panel in the window
    // field, and after the switch the old panel's size would land under the new one's name.
    keepPanelSize();
    showSpecificPanel(shown);
    // The other branch takes the greater of each side: a window of 900 by 600 whose minimum hint
    // is 1000 by 500 asks for 1000 by 600.
    if (row && row->autosaveName) {
        // A size kept on a larger screen comes back within this one.
        const Array size = prefs.objectForKey(sizeKey(row->autosaveName)).toArray();
        // Anything but a width and a height, such as no stored size yet, leaves the window as it
        // is.
        if (size.count() == 2)
            restoreSizeOnScreen(mainWindow, QSize(size.at(0).toInt(), size.at(1).toInt()));
    } else {
        // The calibration panel shares the main window with the others: the window grows to show it
        // whole and never shrinks below the size the user gave it.
        restoreSizeOnScreen(mainWindow, mainWindow.size().expandedTo(mainWindow.minimumSizeHint()));
        panels.setCalibrationLockStatus();
    }
}

void MainToolBar::keepPanelSize()
{
    if (!window)
        return;
    // Finds the current panel's name by comparing pointers with the loaded pages. Calibration,
    // having no autosave name, and a page not held in windows store nothing.
    for (const PanelRow& row : panelRows)
        if (row.autosaveName && windows.count(QLatin1String(row.panel)) &&
            windows.at(QLatin1String(row.panel)) == window) {
            const QSize size = mainWindow.size();
            // Width first, then height, the order in which showPanel reads them back.
            prefs.setObject(Array{size.width(), size.height()}, sizeKey(row.autosaveName));
        }
}

}  // namespace tp
