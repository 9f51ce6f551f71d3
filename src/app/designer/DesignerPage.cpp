/*
 * Builds the designer's panel around one experiment outline and ties its buttons, keys, log,
 * report and help to the application controller and the outline's editor. The constructor makes
 * the widgets, then registers the outline, the editor and the page itself with services that
 * outlive them; the destructor withdraws these registrations before it deletes the outline.
 * Selection and model changes lead to updateRunButton, and a click on Run goes to the run
 * hand-off, which holds the page as its RunControls. Both drawers are shown through showDrawer,
 * which looks up the detached preference anew each time.
 */
#include "app/designer/DesignerPage_p.h"

#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/help/HelpAnchors_p.h"
#include "app/help/HelpPages_p.h"
#include "app/outline/ExperimentTreeModel.h"
#include "app/outline/OutlineEditor_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/preferences/Preferences_p.h"
#include "app/structure/StructureCheck.h"
#include "data/database/SessionInformationDataSource.h"
#include "data/reports/ReportController.h"
#include "data/reports/ReportPane.h"
#include "model/files/Log.h"
#include "model/settings/PreferenceNames.h"
#include "model/settings/UserDefaults.h"
#include "model/tree/ParentExperimentNode.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tp {

// Members are initialised in the order the header declares them, and several need an earlier one:
// the pane takes the report controller, the outline takes the tree model and the editor takes the
// outline. Keep that order when adding a member. The editor gets a function, not a value, for
// auto-checking, so it sees the current preference at each call; the preferences must therefore
// outlive the editor.
DesignerPage::DesignerPage(AppController& controller, const UserDefaults& prefs,
                           Preferences& preferences, QWidget* parent)
    : QMainWindow(parent, Qt::Widget),
      controller(controller),
      prefs(prefs),
      logDock(new QDockWidget(QStringLiteral("Log"), this)),
      reportDock(new QDockWidget(QStringLiteral("Report"), this)),
      logView(new QTextEdit(logDock)),
      report(std::make_unique<ReportController>(controller)),
      pane(new ReportPane(*report, reportDock)),
      logToggle(new QPushButton(QStringLiteral("Log"), this)),
      reportTools(new QPushButton(QStringLiteral("Report"), this)),
      run(new QPushButton(QStringLiteral("Run"), this)),
      presentationMode(new QPushButton(QStringLiteral("Windowed"), this)),
      helpWindow(new QWidget(this, Qt::Window)),
      helpView(new QTextBrowser(helpWindow)),
      treeModel(new ExperimentTreeModel(controller.experimentsStore(), controller.designerDialogs(), this)),
      outline(new OutlineView(*treeModel, this)),
      editor(new OutlineEditor(*outline, controller.designerLog(), controller.designerDialogs(),
                               controller.structureCheck(),
                               [&preferences] { return preferences.getAutoChecking(); }, this))
{
    outline->setObjectName(QStringLiteral("outlineView"));
    controller.structureCheck().setOutline(outline);
    controller.setOutlineEditor(editor);
    connect(editor, &OutlineEditor::experimentMenuChanged, &controller, &AppController::updateExperimentMenu);
    setObjectName(QStringLiteral("Designer"));
    setWindowTitle(QStringLiteral("Designer"));
    setUpDrawers();

    QHBoxLayout* buttons = makeButtonRow(preferences);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(buttons);
    // The stretch of 1 gives spare height to the outline; the two button rows keep their own
    // height.
    layout->addWidget(outline, 1);
    layout->addLayout(makeTreeButtons());
    setCentralWidget(central);
    addEditCommands();
    setUpHelpWindow();

    treeModel->setSessionDatabase(controller.getSessionInformationDataSource().dataController());
    // Done only now that the outline, the editor and the buttons exist, since the RunControls
    // methods use them.
    controller.runHandOff().setControls(this);
    // Three signals are needed: a selected node's data can change while the selection stays, and a
    // model reset clears the selection model without a selectionChanged signal.
    connect(outline->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DesignerPage::updateRunButton);
    connect(treeModel, &QAbstractItemModel::dataChanged, this, &DesignerPage::updateRunButton);
    connect(treeModel, &QAbstractItemModel::modelReset, this, &DesignerPage::updateRunButton);

    // The scope object is the context, so the connection ends when the scope, the last member, is
    // destroyed ahead of the others. A scroll to the end also opens the log drawer if it is
    // hidden.
    connect(&controller.designerLog(), &DesignerLog::scrolledToEnd, &lambdaScope, [this] {
        logView->verticalScrollBar()->setValue(logView->verticalScrollBar()->maximum());
        openLogDrawer();
    });
}

void DesignerPage::setUpDrawers()
{
    // The view shows the log's own document, not a copy, so text added there appears without
    // further work. The base font size is read once here, before any zoom, because applyZoom
    // computes every size from it.
    logView->setDocument(controller.designerLog().document());
    logView->setReadOnly(true);
    logView->setLineWrapMode(QTextEdit::NoWrap);
    baseFontSize = controller.designerLog().document()->defaultFont().pointSizeF();
    logDock->setObjectName(QStringLiteral("logDrawer"));
    logDock->setWidget(logView);
    reportDock->setObjectName(QStringLiteral("reportDrawer"));
    reportDock->setWidget(pane);
    addDockWidget(Qt::BottomDockWidgetArea, logDock);
    addDockWidget(Qt::RightDockWidgetArea, reportDock);
    logDock->hide();
    reportDock->hide();
    // This also catches a drawer closed by its own title bar. The signal fires too when the drawer
    // is merely out of sight, as when another panel covers the designer; isHidden() stays false
    // then, so the button remains checked for a drawer that is still open.
    connect(logDock, &QDockWidget::visibilityChanged, logToggle,
            [toggle = logToggle, dock = logDock] { toggle->setChecked(!dock->isHidden()); });
}

QHBoxLayout* DesignerPage::makeButtonRow(Preferences& preferences)
{
    logToggle->setCheckable(true);
    // Connected to clicked, not toggled: the drawer methods call setChecked on this button, and
    // that must not toggle the drawer again. A click flips the check mark first; the action then
    // sets it to match the drawer.
    connect(logToggle, &QPushButton::clicked, this, &DesignerPage::openLogDrawerAction);
    auto* zoomIn = new QPushButton(QStringLiteral("A+"), this);
    auto* zoomOut = new QPushButton(QStringLiteral("A−"), this);
    auto* clean = new QPushButton(QStringLiteral("Clear Log"), this);
    connect(zoomIn, &QPushButton::clicked, this, &DesignerPage::increaseSessionLogSize);
    connect(zoomOut, &QPushButton::clicked, this, &DesignerPage::decreaseSessionLogSize);
    connect(clean, &QPushButton::clicked, &controller, [&controller = controller] { controller.designerLog().LogClean(); });
    reportTools->setObjectName(QStringLiteral("reportToolsButton"));
    connect(reportTools, &QPushButton::clicked, this, &DesignerPage::openReportDrawer);
    report->setReportToolsButton(reportTools);
    report->awakeFromNib();

    // On: test runs in a window; off: on the full screen. The label names the mode that is on, the
    // tooltip what it means for the data.
    presentationMode->setObjectName(QStringLiteral("presentationMode"));
    presentationMode->setCheckable(true);
    // The toggled connection below keeps a copy of this function, so it stays usable after the
    // method has returned.
    const auto showMode = [this](bool windowed) {
        presentationMode->setText(windowed ? QStringLiteral("Windowed") : QStringLiteral("Full Screen"));
        presentationMode->setToolTip(
            windowed ? QStringLiteral("Windowed: runs are tests in a window and save no data. Click for full-screen "
                                      "runs, which ask for a subject and save the session.")
                     : QStringLiteral("Full Screen: runs ask for a subject and save the session. Click for windowed "
                                      "test runs, which save no data."));
    };
    // Set before toggled is connected, so the initial value is not written back to the
    // preferences. For the same reason the label and tooltip need the direct call to showMode.
    presentationMode->setChecked(preferences.getPresentationMode());
    showMode(presentationMode->isChecked());
    // toggled fires for a click, for setWindowed and for a preference reset alike, so each of them
    // updates the stored mode, the label and the tooltip.
    connect(presentationMode, &QPushButton::toggled, &lambdaScope, [&preferences, showMode](bool windowed) {
        preferences.setPresentationMode(windowed);
        showMode(windowed);
    });
    // The designer is made before the stored preferences are applied at start-up: the button takes
    // the stored choice then, and whenever the preferences change it (a reset).
    connect(&preferences, &Preferences::controlsChanged, presentationMode, [this, &preferences] {
        // Setting the button stores the same value again through toggled. Should that announce
        // another change, the two already agree and the exchange ends here.
        if (presentationMode->isChecked() != preferences.getPresentationMode())
            presentationMode->setChecked(preferences.getPresentationMode());
    });
    run->setObjectName(QStringLiteral("runButton"));
    // A click switches it on; the hand-off steps it back when the run has ended or did not start.
    run->setCheckable(true);
    // Nothing is selected yet; updateRunButton enables it once the selection fits.
    run->setEnabled(false);
    // The argument is the state after the click, so a click that switches the button off does not
    // reach the hand-off. Using clicked also keeps setRunButtonOn from starting a run.
    connect(run, &QPushButton::clicked, &controller, [&controller = controller](bool on) {
        if (on)
            controller.runHandOff().runExperiment();
    });

    auto* properties = new QPushButton(QStringLiteral("Properties"), this);
    properties->setObjectName(QStringLiteral("propertiesButton"));
    properties->setToolTip(QStringLiteral("Edit the properties of the selected event (Ctrl+I)"));
    connect(properties, &QPushButton::clicked, &lambdaScope,
            [this] { this->controller.propertySheets().openPropertiesSheet(); });

    auto* buttons = new QHBoxLayout;
    for (QWidget* button : {static_cast<QWidget*>(presentationMode), static_cast<QWidget*>(run),
                            static_cast<QWidget*>(properties)})
        buttons->addWidget(button);
    // The stretch keeps the run controls at the left and the log and report buttons at the right.
    buttons->addStretch();
    for (QWidget* button : {static_cast<QWidget*>(zoomOut), static_cast<QWidget*>(zoomIn),
                            static_cast<QWidget*>(clean), static_cast<QWidget*>(logToggle),
                            static_cast<QWidget*>(reportTools)})
        buttons->addWidget(button);
    return buttons;
}

QHBoxLayout* DesignerPage::makeTreeButtons()
{
    auto* treeButtons = new QHBoxLayout;
    // The editor is the receiver, so these connections end when the destructor deletes it.
    const auto addTreeButton = [this, treeButtons](const QString& title, void (OutlineEditor::*action)()) {
        auto* button = new QPushButton(title, this);
        connect(button, &QPushButton::clicked, editor, action);
        treeButtons->addWidget(button);
    };
    addTreeButton(QStringLiteral("Add Folder"), &OutlineEditor::addGroup);
    addTreeButton(QStringLiteral("Add Event"), &OutlineEditor::addLeaf);
    addTreeButton(QStringLiteral("Duplicate"), &OutlineEditor::duplicateSelections);
    addTreeButton(QStringLiteral("Sort"), &OutlineEditor::sortData);
    addTreeButton(QStringLiteral("Empty Trash"), &OutlineEditor::emptyTrash);
    auto* check = new QPushButton(QStringLiteral("Check"), this);
    // A lambda is used because the check needs the selection as it is at the click, not as it was
    // when the button was made.
    connect(check, &QPushButton::clicked, &lambdaScope,
            [this] { this->controller.structureCheck().doCheckEventStructure(editor->selectedNodes()); });
    treeButtons->addWidget(check);
    auto* verticalDrag = new QCheckBox(QStringLiteral("Vertical Drag"), this);
    // Taken from the outline before connecting, so box and outline start in agreement and the
    // first setting is not sent back.
    verticalDrag->setChecked(outline->verticalMotionCanBeginDrag());
    connect(verticalDrag, &QCheckBox::toggled, outline, &OutlineView::toggleVerticalBeginsDrag);
    treeButtons->addWidget(verticalDrag);
    treeButtons->addStretch();
    return treeButtons;
}

void DesignerPage::addEditCommands()
{
    // The edit commands: their keys act on the outline while it has the focus (a text field
    // elsewhere keeps its own), and the menu bar lists them. The menu bar stays when another panel
    // takes the designer's place: the commands then leave the tree, and its unseen selection, alone.
    const auto addEditCommand = [this](const QString& title, const QList<QKeySequence>& keys,
                                       void (OutlineEditor::*action)(),
                                       Qt::ShortcutContext context = Qt::WidgetShortcut) {
        // The outline owns the action, so the command goes when the outline is deleted.
        auto* command = new QAction(title, outline);
        command->setShortcuts(keys);
        command->setShortcutContext(context);
        connect(command, &QAction::triggered, editor, [view = outline, editor = editor, action] {
            if (view->isVisible())
                (editor->*action)();
        });
        outline->addAction(command);
        editItems.append(command);
    };
    addEditCommand(QStringLiteral("Cut"), QKeySequence::keyBindings(QKeySequence::Cut), &OutlineEditor::cut);
    addEditCommand(QStringLiteral("Copy"), QKeySequence::keyBindings(QKeySequence::Copy), &OutlineEditor::copy);
    addEditCommand(QStringLiteral("Paste"), QKeySequence::keyBindings(QKeySequence::Paste), &OutlineEditor::paste);
    // Not the platform's Delete bindings: on X11 they hold Ctrl+D, which is Duplicate here.
    addEditCommand(QStringLiteral("Delete"), {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)},
                   &OutlineEditor::deleteSelections);
    // Also while a name is being edited: the name is kept as typed, then the selection duplicated.
    addEditCommand(QStringLiteral("Duplicate"), {QKeySequence(OutlineView::duplicateKey)},
                   &OutlineEditor::duplicateSelections, Qt::WidgetWithChildrenShortcut);
    // Made apart from the commands above because it calls the controller's property sheets, not an
    // editor method. It is not added to editItems, so editActions() does not list it.
    auto* properties = new QAction(QStringLiteral("Properties..."), outline);
    properties->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    properties->setShortcutContext(Qt::WidgetShortcut);
    connect(properties, &QAction::triggered, &lambdaScope, [this] {
        if (outline->isVisible())
            controller.propertySheets().openPropertiesSheet();
    });
    outline->addAction(properties);
    new EnterOrSpaceKeyFilter(*outline, editor);
}

void DesignerPage::setUpHelpWindow()
{
    helpWindow->setWindowTitle(QStringLiteral("Designer Help"));
    auto* helpLayout = new QVBoxLayout(helpWindow);
    helpLayout->setContentsMargins(0, 0, 0, 0);
    helpLayout->addWidget(helpView);
    // Web links open in the user's browser; the help view itself stays on its page.
    helpView->setOpenExternalLinks(true);
    helpWindow->resize(640, 560);
}

void DesignerPage::keepHelpUsableOverModalDialog()
{
    // A modal dialog (the preferences) blocks every window but its own: help asked for while it
    // runs is shown as the dialog's window, and comes back to the designer when the dialog ends.
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QWidget* owner = dialog ? static_cast<QWidget*>(dialog) : this;
    // The owner is already right, for instance when help is asked for twice from one dialog. Going
    // on would hide the window and connect to the dialog a second time.
    if (helpWindow->parentWidget() == owner)
        return;
    // setParent hides the window and may give it a new native one, so the size is carried over by
    // hand and the caller has to show it again.
    const QSize size = helpWindow->size();
    helpWindow->setParent(owner, Qt::Window);
    helpWindow->resize(size);
    // The window must leave the dialog when it finishes, or it would be destroyed along with it as
    // its child. It comes back hidden, until help is next asked for. The single-shot connection
    // matches one return to each move.
    if (dialog)
        connect(dialog, &QDialog::finished, helpWindow, [this] { helpWindow->setParent(this, Qt::Window); },
                Qt::SingleShotConnection);
}

DesignerPage::~DesignerPage()
{
    // First of all, so the hand-off no longer holds a page that is being taken apart.
    controller.runHandOff().setControls(nullptr);
    // The drawers are destroyed after this part of the page, and a drawer hidden then reports it.
    logDock->disconnect(this);
    logDock->disconnect(logToggle);
    // The document belongs to the designer log, which outlives this view.
    logView->setDocument(nullptr);
    // The check, the store and the designer outlive the outline: they forget it before it goes.
    controller.structureCheck().setOutline(nullptr);
    controller.setOutlineEditor(nullptr);
    // The report pane calls its controller, which goes before the window's children.
    delete pane;
    // Deleted users first: the editor works on the outline, and the outline on the model. Left to
    // the page's own clean-up of its children, the model could go before them.
    delete editor;
    delete outline;
    delete treeModel;
}

bool DesignerPage::detached() const
{
    return prefs.objectForKey(QLatin1String(preference::detachDrawers)).toBool();
}

void DesignerPage::showDrawer(QDockWidget* drawer)
{
    // Docked or floating is settled before the drawer is shown, so a changed preference takes
    // effect the next time a drawer opens. Only a separate window needs raising and activating.
    drawer->setFloating(detached());
    drawer->show();
    if (detached()) {
        drawer->raise();
        drawer->activateWindow();
    }
}

void DesignerPage::openLogDrawer()
{
    // A drawer that is already open is at most raised, not activated, so further log output leaves
    // the keyboard focus where it is. The report drawer is left alone, unlike in
    // openLogDrawerAction.
    if (logDock->isHidden())
        showDrawer(logDock);
    else if (detached())
        logDock->raise();
    logToggle->setChecked(true);
}

void DesignerPage::openLogDrawerAction()
{
    // With the report open and the log hidden, one click closes the report and opens the log; the
    // next closes the log, and the report stays closed.
    if (!logDock->isHidden()) {
        closeLogDrawer();
        return;
    }
    closeReportDrawer();
    openLogDrawer();
}

void DesignerPage::closeLogDrawer()
{
    logDock->hide();
    logToggle->setChecked(false);
}

void DesignerPage::openReportDrawer()
{
    if (!reportDock->isHidden()) {
        closeReportDrawer();
        return;
    }
    // The button is not checkable, so unlike the log drawer there is no check mark to keep in
    // step.
    closeLogDrawer();
    showDrawer(reportDock);
}

void DesignerPage::closeReportDrawer()
{
    reportDock->hide();
}

void DesignerPage::closeAllDrawer()
{
    if (detached())
        return;
    closeLogDrawer();
    closeReportDrawer();
}

void DesignerPage::increaseSessionLogSize()
{
    // Doubling and halving are exact for a double, so one step up and one down return to precisely
    // the earlier size.
    zoom *= 2;
    applyZoom();
}

void DesignerPage::decreaseSessionLogSize()
{
    zoom /= 2;
    applyZoom();
}

void DesignerPage::applyZoom()
{
    // Computed from the base size, not the current one, so steps do not build up errors: with a
    // base of 12 points, a zoom of 2 gives 24 and a zoom of 0.5 gives 6.
    QFont font = logView->document()->defaultFont();
    font.setPointSizeF(baseFontSize * zoom);
    logView->document()->setDefaultFont(font);
}

void DesignerPage::localhelp(int tag, const QString& selectedTab)
{
    const DesignerHelpTarget target = designerHelpTarget(tag, selectedTab);
    appLog(QStringLiteral("AnchorName: %1").arg(target.anchor));
    // A tag without a page or an anchor only leaves its log line; no window opens.
    if (!target.page.isEmpty() && !target.anchor.isEmpty())
        showCustomHelpAnchor(target.anchor, target.page);
}

bool DesignerPage::showCustomHelpAnchor(const QString& anchor, const QString& page)
{
    // For a missing page the help window keeps its former content and is not shown.
    const QString path = helpPagePath(page);
    if (path.isEmpty()) {
        appLog(QStringLiteral("Can't find %1.html in Help folder!").arg(page));
        return false;
    }
    helpView->setSource(helpPageAddress(path, anchor));
    // Must come before show(), because a change of parent hides the window.
    keepHelpUsableOverModalDialog();
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
    appLog(QStringLiteral("Custom Help: '%1' in '%2'").arg(anchor, path));
    return true;
}

void DesignerPage::openPropertiesSheetOf(const TreeNode::Ptr& node)
{
    if (!node)
        return;
    // Opens each folder from the nearest one up to the top, so the node's row is on display before
    // it is selected and scrolled to.
    for (TreeNode::Ptr folder = node->nodeParent(); folder; folder = folder->nodeParent())
        outline->expandItem(folder);
    outline->selectNodes({node});
    outline->scrollTo(outline->treeModel().indexForNode(node));
    // The call takes no node, so the selection made above is what decides whose sheet opens.
    controller.propertySheets().openPropertiesSheet();
}

// ---- RunControls ----

TreeNode::List DesignerPage::selectedNodes() const
{
    return editor->selectedNodes();
}

bool DesignerPage::isWindowed() const
{
    return presentationMode->isChecked();
}

void DesignerPage::setWindowed(bool windowed)
{
    // Goes through the button, so its toggled handler also stores the mode and renews the label.
    // Setting the present mode again does nothing.
    presentationMode->setChecked(windowed);
}

void DesignerPage::setRunButtonOn(bool on)
{
    // setChecked does not emit clicked, so this cannot start a run.
    run->setChecked(on);
}

void DesignerPage::reloadOutline()
{
    outline->redraw();
}

void DesignerPage::updateRunButton()
{
    const TreeNode::List selection = editor->selectedNodes();
    // The size is tested first, so front() is not reached on an empty list. With none or two nodes
    // selected, or one outside any experiment, the button is disabled.
    run->setEnabled(selection.size() == 1 && findParentExperimentNode(selection.front()));
}

}  // namespace tp
