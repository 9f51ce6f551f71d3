/*
 * Builds the panel's widgets once, then keeps them in step with the controller through a few
 * refresh methods. Input reaches the controller by direct connections, by the form's controls or
 * by the table's selection; the controller answers with panelChanged, on which showPanel() reads
 * its state back and ends in showSelection(). The selection therefore travels both ways, and the
 * showingSelection flag keeps one direction from setting off the other. The constructor has to
 * build the layout before it connects, and the destructor has to delete the widgets before the
 * controller goes.
 */
#include "calibration/remote/iOSIntegrationPanel.h"

#include "calibration/remote/iOSButtonPropertiesSheet_p.h"
#include "calibration/remote/iOSConfigurationTableModel_p.h"
#include "calibration/remote/iOSIntegrationController.h"
#include "calibration/remote/iOSRemoteControlView_p.h"
#include "model/files/Paths.h"
#include "model/services/DialogService.h"
#include "widgets/forms/FormRows.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tp {

namespace {

// Side in pixels of the square diagram label; the constructor passes the label's size on to the
// controller.
constexpr int kDiagramViewSide = 200;
constexpr int kFieldWidth = 260;
constexpr int kNumberFieldWidth = 60;

// A device field showing the form's control: text from the companion, never read as markup. A
// field with a unit is kept at the left, the unit after it.
FormRow deviceRow(SheetBinder& binder, const char* label, const char* name, QLabel*& field, const char* unit = nullptr)
{
    // A unit selects the narrow field: "%" gives 60 pixels, no unit gives 260.
    const int width = unit ? kNumberFieldWidth : kFieldWidth;
    // The callback keeps the name pointer and references to the binder and to the caller's label
    // pointer, so all three must outlive it; buildDeviceBox() passes string literals and panel
    // members. The caller's pointer stays null until the callback has run.
    return {.label = label,
            .kind = FieldKind::Custom,
            .maximumWidth = unit ? width : 0,
            .unit = unit,
            .custom = [&binder, name, &field, width](QWidget* parent) {
                field = new QLabel(parent);
                field->setTextFormat(Qt::PlainText);
                field->setTextInteractionFlags(Qt::TextSelectableByMouse);
                field->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
                field->setFixedWidth(width);
                // The label takes its text through the form, which is why showPanel() does not set
                // the device fields.
                binder.label(field, QLatin1String(name));
                return field;
            }};
}

}  // namespace

// The device's picture with the layout view over its screen.
class iOSIntegrationPanel::DevicePreview final : public QWidget {
public:
    explicit DevicePreview(QWidget* parent = nullptr) : QWidget(parent)
    {
        // Fixed, because the layout view is placed over the picture in these same pixels; a
        // stretched preview would put the buttons beside the screen.
        setFixedSize(kPictureWidth, kPictureHeight);
    }

    void showPicture(const QString& name)
    {
        // showPanel() comes here on every panelChanged, so an unchanged name returns before the
        // image file is read again.
        if (name == pictureName)
            return;
        pictureName = name;
        // An empty name, or a file that cannot be read, leaves a null image, for which
        // paintEvent() draws nothing.
        picture = name.isEmpty() ? QImage() : QImage(paths::resource(QStringLiteral("images/") + name));
        update();
    }
    const QString& shownPicture() const { return pictureName; }
    const QImage& shownImage() const { return picture; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (picture.isNull())
            return;
        QPainter painter(this);
        // Drawn unscaled from the top left corner; whatever exceeds the fixed size is clipped.
        painter.drawImage(QPoint(0, 0), picture);
    }

private:
    QString pictureName;
    QImage picture;
};

// Members are initialised in the order the header declares them, and some need earlier ones: the
// binder takes the form of the owned controller, and the layout view takes both the controller's
// view and the preview. Keep that order when adding members.
iOSIntegrationPanel::iOSIntegrationPanel(std::unique_ptr<iOSIntegrationController> controller, QWidget* parent)
    : QWidget(parent),
      owned(controller ? std::move(controller) : std::make_unique<iOSIntegrationController>()),
      binder(owned->form(), nullptr),
      start(new QPushButton),
      table(new QTableView),
      configurations(new iOSConfigurationTableModel(*owned, this)),
      add(new QPushButton(QStringLiteral("+"))),
      remove(new QPushButton(QStringLiteral("-"))),
      diagramView(new QLabel),
      devicePreview(new DevicePreview),
      layoutView(new iOSRemoteControlView(owned->controlsView(), devicePreview))
{
    setWindowTitle(QLatin1String(kTitle));
    // Comes before the connections below: the table has no selection model until
    // buildConfigurationsBox() sets its model. Setting another model later would bring a new
    // selection model without the connection made here.
    buildLayout();

    BonjourServerController& link = owned->bonjourServerController();
    // The link keeps a pointer to this panel, which the destructor takes back.
    link.setAlertPresenter(this);
    connect(&link, &BonjourServerController::buttonChanged, this, &iOSIntegrationPanel::showButton);
    connect(start, &QPushButton::clicked, &link, &BonjourServerController::startService);

    connect(owned.get(), &iOSIntegrationController::panelChanged, this, &iOSIntegrationPanel::showPanel);
    // The lambdas use lambdaScope as their context. Being the last member, it is destroyed first,
    // which ends these connections before the other members go.
    connect(owned.get(), &iOSIntegrationController::progressStarted, &lambdaScope,
            [] { dialogService().setProgressShown(true); });
    connect(owned.get(), &iOSIntegrationController::progressStopped, &lambdaScope,
            [] { dialogService().setProgressShown(false); });
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &iOSIntegrationPanel::selectionChanged);
    connect(add, &QPushButton::clicked, owned.get(), &iOSIntegrationController::addConfiguration);
    connect(remove, &QPushButton::clicked, this, &iOSIntegrationPanel::removeSelectedConfigurations);
    connect(layoutView, &iOSRemoteControlView::propertiesSheetShown, &lambdaScope, [this](bool shown) {
        setWindowTitle(QLatin1String(shown ? iOSButtonPropertiesSheet::kTitle : kTitle));
    });

    // The label already measures 200 by 200 here, since setFixedSize() resizes at once, without
    // waiting for the panel to be shown.
    owned->setDiagramViewSize(diagramView->size());
    // Signals sent before the connections existed were missed, so the first state is fetched by
    // hand.
    showButton();
    showPanel();
    binder.formModel().refuseUndeclaredNames();
}

iOSIntegrationPanel::~iOSIntegrationPanel()
{
    // The link lives inside the controller, which outlasts this body; without this it could still
    // present an alert on a panel being torn down.
    owned->bonjourServerController().setAlertPresenter(nullptr);
    // The controls show the controller until they go: they go first.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// Gives parents to the widgets that the constructor made without one, as they enter layouts that
// end in the panel's scroll area. The destructor relies on this: deleting the direct children
// takes the nested widgets along.
void iOSIntegrationPanel::buildLayout()
{
    QGroupBox* deviceBox = buildDeviceBox();
    QGroupBox* diagramBox = buildDiagramBox();
    QGroupBox* configurationsBox = buildConfigurationsBox();
    // An explicit hide keeps the layout view from appearing together with its parent; showPanel()
    // decides when it shows.
    layoutView->hide();
    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(configurationsBox);
    previewRow->addWidget(devicePreview, 0, Qt::AlignTop);

    auto* topRow = new QHBoxLayout;
    topRow->addWidget(deviceBox, 1);
    topRow->addWidget(diagramBox);

    // At a small size the panel scrolls rather than squeezing the picture.
    content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addLayout(topRow);
    column->addLayout(previewRow, 1);
    auto* scroller = new QScrollArea;
    scroller->setWidget(content);
    // The content grows with the panel but does not shrink below its minimum, which the fixed
    // picture helps to set; from there on the area scrolls.
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroller);
}

QGroupBox* iOSIntegrationPanel::buildDeviceBox()
{
    auto* deviceBox = new QGroupBox(QStringLiteral("iOS Device"));
    auto* fields = new QFormLayout;
    fields->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto* startRow = new QHBoxLayout;
    start->setMinimumWidth(140);
    startRow->addWidget(start);
    startRow->addStretch(1);
    auto* deviceColumn = new QVBoxLayout(deviceBox);
    deviceColumn->addLayout(startRow);
    // The acceptance box takes no room while hidden, so the fields below move down when a question
    // appears.
    deviceColumn->addWidget(buildAcceptanceBox());
    deviceColumn->addLayout(fields);
    deviceColumn->addStretch(1);
    // Running the rows' callbacks sets the four label members that the header's accessors return.
    FormRows(binder).add(fields, {deviceRow(binder, "Model:", "deviceModel", model),
                                  deviceRow(binder, "Name:", "deviceName", name),
                                  deviceRow(binder, "Resolution:", "deviceResolution", resolution),
                                  deviceRow(binder, "Brightness:", "deviceBrightness", brightness, "%")});
    return deviceBox;
}

QWidget* iOSIntegrationPanel::buildAcceptanceBox()
{
    // The member is a plain QWidget pointer, so the frame calls need the cast; it holds because
    // the object was made as a QFrame just here.
    acceptance = new QFrame;
    auto* frame = static_cast<QFrame*>(acceptance);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    frame->setAutoFillBackground(true);
    frame->setBackgroundRole(QPalette::AlternateBase);
    question = new QLabel;
    // The device's name and model are the device's own words: plain text.
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    acceptPeer = new QPushButton(QStringLiteral("Accept"));
    refusePeer = new QPushButton(QStringLiteral("Refuse"));
    acceptPeer->setToolTip(QStringLiteral("Serve this device's calibration requests; it is not asked about again "
                                          "while the program runs"));
    refusePeer->setToolTip(QStringLiteral("Close the link to this device"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(refusePeer);
    buttons->addWidget(acceptPeer);
    auto* column = new QVBoxLayout(frame);
    column->addWidget(question);
    column->addLayout(buttons);
    connect(acceptPeer, &QPushButton::clicked, owned.get(), &iOSIntegrationController::acceptPeer);
    connect(refusePeer, &QPushButton::clicked, owned.get(), &iOSIntegrationController::refusePeer);
    // Stays hidden until showPanel() finds a question to ask.
    frame->hide();
    return frame;
}

QGroupBox* iOSIntegrationPanel::buildDiagramBox()
{
    auto* diagramBox = new QGroupBox(QStringLiteral("Chromaticity Diagram"));
    // A choice goes to the controller, not to the diagram label; the new image comes back through
    // showPanel().
    diagramPopup = qobject_cast<QComboBox*>(FormRows(binder).make(
        diagramBox, {.name = "cieDiagram", .kind = FieldKind::PopUp, .changed = [this] { owned->chooseDiagram(); }}));
    diagramView->setFixedSize(kDiagramViewSide, kDiagramViewSide);
    // An image larger than the label keeps its bottom left corner and loses the excess at the top
    // and right: 218 pixels in 200 lose 18 on each of these two sides.
    diagramView->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    auto* diagramColumn = new QVBoxLayout(diagramBox);
    diagramColumn->addWidget(diagramPopup);
    diagramColumn->addWidget(diagramView, 0, Qt::AlignHCenter);
    diagramColumn->addStretch(1);
    return diagramBox;
}

QGroupBox* iOSIntegrationPanel::buildConfigurationsBox()
{
    auto* configurationsBox = new QGroupBox(QStringLiteral("Configurations"));
    table->setModel(configurations);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected for removal, while the controller knows a single selected row;
    // selectionChanged() reduces the one to the other.
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    table->setDragDropMode(QAbstractItemView::InternalMove);
    // With overwriting off, a drop inserts between rows instead of replacing the cell under the
    // pointer.
    table->setDragDropOverwriteMode(false);
    table->setDefaultDropAction(Qt::MoveAction);
    table->setDropIndicatorShown(true);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumWidth(160);
    auto* listButtons = new QHBoxLayout;
    for (QPushButton* button : {add, remove}) {
        button->setFixedWidth(32);
        listButtons->addWidget(button);
    }
    add->setToolTip(QStringLiteral("Add a configuration"));
    remove->setToolTip(QStringLiteral("Remove the selected configurations"));
    listButtons->addStretch(1);
    auto* configurationsColumn = new QVBoxLayout(configurationsBox);
    configurationsColumn->addWidget(table, 1);
    configurationsColumn->addLayout(listButtons);
    return configurationsBox;
}

void iOSIntegrationPanel::presentAlert(const RemoteLinkAlert& alert)
{
    // The alert has one button, so the answer carries nothing and is dropped.
    dialogService().runAlert(alert.messageText, alert.informativeText, {alert.buttonTitle});
}

void iOSIntegrationPanel::showButton()
{
    const BonjourServerController& link = owned->bonjourServerController();
    start->setText(link.buttonTitle());
    start->setEnabled(link.isButtonEnabled());
}

// Reads the whole panel state again whatever has changed, so it must stay cheap and harmless to
// repeat.
void iOSIntegrationPanel::showPanel()
{
    const QString asked = owned->acceptanceQuestion();
    question->setText(asked);
    // An empty question means that no device waits, and so closes the box after either answer.
    acceptance->setVisible(!asked.isEmpty());

    devicePreview->showPicture(owned->devicePicture());
    const QRect frame = owned->controlsFrame();
    // The controller's frame counts from the bottom left, Qt's from the top left, so y is turned
    // over. A frame with y 20 and height 200 gets its top at 260 - 20 - 200 = 40.
    layoutView->setGeometry(frame.x(), kPictureHeight - frame.y() - frame.height(), frame.width(), frame.height());
    layoutView->setVisible(owned->controlsVisible());
    layoutView->update();

    const QImage& diagram = owned->diagramImage();
    if (diagram.isNull())
        diagramView->clear();
    else
        diagramView->setPixmap(QPixmap::fromImage(diagram));
    showSelection();
}

// The table shows the controller's selection; a selection of several rows that holds it stays.
void iOSIntegrationPanel::showSelection()
{
    QItemSelectionModel* selection = table->selectionModel();
    const int row = owned->selectedRow();
    const bool shown = row == iOSIntegrationController::kNoRow ? !selection->hasSelection()
                                                               : selection->isRowSelected(row);
    if (shown)
        return;
    // Changing the selection calls selectionChanged() at once, inside these calls; the flag stops
    // it from sending an intermediate selection back to the controller.
    showingSelection = true;
    if (row == iOSIntegrationController::kNoRow)
        selection->clear();
    else
        selection->setCurrentIndex(configurations->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    showingSelection = false;
}

// Reduces the table's selection to the one row the controller shows: the current row if it is
// selected, otherwise the highest selected row, otherwise kNoRow.
void iOSIntegrationPanel::selectionChanged()
{
    if (showingSelection)
        return;
    QItemSelectionModel* selection = table->selectionModel();
    const QModelIndex current = selection->currentIndex();
    int row = iOSIntegrationController::kNoRow;
    // The current row can be unselected: Ctrl-clicking row 3 out of rows 1, 3 and 4 leaves it
    // current, and row 4 is taken.
    if (current.isValid() && selection->isRowSelected(current.row())) {
        row = current.row();
    } else if (selection->hasSelection()) {
        const QModelIndexList rows = selection->selectedRows();
        for (const QModelIndex& index : rows)
            row = std::max(row, index.row());
    }
    // Reporting only a real change keeps the controller from showing the same row again.
    if (row != owned->selectedRow())
        owned->selectRow(row);
}

void iOSIntegrationPanel::removeSelectedConfigurations()
{
    // Plain row numbers are collected before anything is removed, since model indexes do not hold
    // once rows go.
    QList<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows.append(index.row());
    if (!rows.isEmpty())
        owned->removeConfiguration(rows);
}

// Asks the content itself, because a scroll area limits its own hint and would open the panel too
// small.
QSize iOSIntegrationPanel::sizeHint() const { return content->sizeHint(); }

QString iOSIntegrationPanel::devicePicture() const { return devicePreview->shownPicture(); }

const QImage& iOSIntegrationPanel::devicePictureImage() const { return devicePreview->shownImage(); }

QRect iOSIntegrationPanel::controlsFrame() const
{
    // Reverses the turn made in showPanel(): a top of 40 and a height of 200 give 260 - 40 - 200 =
    // 20 again.
    const QRect g = layoutView->geometry();
    return QRect(g.x(), devicePreview->height() - g.y() - g.height(), g.width(), g.height());
}

}  // namespace tp
