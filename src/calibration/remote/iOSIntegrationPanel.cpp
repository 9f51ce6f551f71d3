#include "calibration/remote/iOSIntegrationPanel.h"

#include "calibration/remote/iOSButtonPropertiesSheet_p.h"
#include "calibration/remote/iOSConfigurationTableModel_p.h"
#include "calibration/remote/iOSIntegrationController.h"
#include "calibration/remote/iOSRemoteControlView_p.h"
#include "model/files/Paths.h"
#include "model/services/DialogService.h"

#include <QComboBox>
#include <QFormLayout>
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

constexpr const char* kDiagramTitles[] = {"CIE 1931 (2 deg)", iOSIntegrationController::kCIE1976Title};
constexpr int kDiagramViewSide = 200;
constexpr int kFieldWidth = 260;
constexpr int kNumberFieldWidth = 60;

// A device field: text from the companion, never read as markup.
QLabel* deviceField()
{
    auto* field = new QLabel;
    field->setTextFormat(Qt::PlainText);
    field->setTextInteractionFlags(Qt::TextSelectableByMouse);
    field->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    field->setFixedWidth(kFieldWidth);
    field->setEnabled(false);
    return field;
}

}  // namespace

// The device's picture with the layout view over its screen.
class iOSIntegrationPanel::DevicePreview final : public QWidget {
public:
    explicit DevicePreview(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedSize(kPictureWidth, kPictureHeight);
    }

    void showPicture(const QString& name)
    {
        if (name == pictureName)
            return;
        pictureName = name;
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
        painter.drawImage(QPoint(0, 0), picture);
    }

private:
    QString pictureName;
    QImage picture;
};

iOSIntegrationPanel::iOSIntegrationPanel(std::unique_ptr<iOSIntegrationController> controller, QWidget* parent)
    : QWidget(parent),
      owned(controller ? std::move(controller) : std::make_unique<iOSIntegrationController>()),
      start(new QPushButton),
      model(deviceField()),
      name(deviceField()),
      resolution(deviceField()),
      brightness(deviceField()),
      table(new QTableView),
      configurations(new iOSConfigurationTableModel(*owned, this)),
      add(new QPushButton(QStringLiteral("+"))),
      remove(new QPushButton(QStringLiteral("-"))),
      diagramPopup(new QComboBox),
      diagramView(new QLabel),
      devicePreview(new DevicePreview),
      layoutView(new iOSRemoteControlView(owned->controlsView(), devicePreview))
{
    setWindowTitle(QLatin1String(kTitle));
    buildLayout();

    BonjourServerController& link = owned->bonjourServerController();
    link.setAlertPresenter(this);
    connect(&link, &BonjourServerController::buttonChanged, this, &iOSIntegrationPanel::showButton);
    connect(start, &QPushButton::clicked, &link, &BonjourServerController::startService);

    connect(owned.get(), &iOSIntegrationController::panelChanged, this, &iOSIntegrationPanel::showPanel);
    connect(owned.get(), &iOSIntegrationController::progressStarted, &lambdaScope,
            [] { dialogService().setProgressShown(true); });
    connect(owned.get(), &iOSIntegrationController::progressStopped, &lambdaScope,
            [] { dialogService().setProgressShown(false); });
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &iOSIntegrationPanel::selectionChanged);
    connect(add, &QPushButton::clicked, owned.get(), &iOSIntegrationController::addConfiguration);
    connect(remove, &QPushButton::clicked, this, &iOSIntegrationPanel::removeSelectedConfigurations);
    connect(diagramPopup, &QComboBox::currentTextChanged, this, &iOSIntegrationPanel::chooseDiagram);
    connect(layoutView, &iOSRemoteControlView::propertiesSheetShown, &lambdaScope, [this](bool shown) {
        setWindowTitle(QLatin1String(shown ? iOSButtonPropertiesSheet::kTitle : kTitle));
    });

    owned->setDiagramViewSize(diagramView->size());
    owned->setDiagramTitle(diagramPopup->currentText());
    showButton();
    showPanel();
}

iOSIntegrationPanel::~iOSIntegrationPanel()
{
    owned->bonjourServerController().setAlertPresenter(nullptr);
    // The controls show the controller until they go: they go first.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void iOSIntegrationPanel::buildLayout()
{
    QGroupBox* deviceBox = buildDeviceBox();
    QGroupBox* diagramBox = buildDiagramBox();
    QGroupBox* configurationsBox = buildConfigurationsBox();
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
    fields->addRow(QStringLiteral("Model:"), model);
    fields->addRow(QStringLiteral("Name:"), name);
    fields->addRow(QStringLiteral("Resolution:"), resolution);
    auto* brightnessRow = new QHBoxLayout;
    brightness->setFixedWidth(kNumberFieldWidth);
    brightnessRow->addWidget(brightness);
    brightnessRow->addWidget(new QLabel(QStringLiteral("%")));
    brightnessRow->addStretch(1);
    fields->addRow(QStringLiteral("Brightness:"), brightnessRow);
    auto* startRow = new QHBoxLayout;
    start->setMinimumWidth(140);
    startRow->addWidget(start);
    startRow->addStretch(1);
    auto* deviceColumn = new QVBoxLayout(deviceBox);
    deviceColumn->addLayout(startRow);
    deviceColumn->addLayout(fields);
    deviceColumn->addStretch(1);
    return deviceBox;
}

QGroupBox* iOSIntegrationPanel::buildDiagramBox()
{
    auto* diagramBox = new QGroupBox(QStringLiteral("Chromaticity Diagram"));
    for (const char* title : kDiagramTitles)
        diagramPopup->addItem(QLatin1String(title));
    diagramView->setFixedSize(kDiagramViewSide, kDiagramViewSide);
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
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    table->setDragDropMode(QAbstractItemView::InternalMove);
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
    dialogService().runAlert(alert.messageText, alert.informativeText, {alert.buttonTitle});
}

void iOSIntegrationPanel::showButton()
{
    const BonjourServerController& link = owned->bonjourServerController();
    start->setText(link.buttonTitle());
    start->setEnabled(link.isButtonEnabled());
}

void iOSIntegrationPanel::showPanel()
{
    const iOSDeviceInformation& device = owned->deviceInformation();
    model->setText(device.model);
    name->setText(device.name);
    resolution->setText(device.resolution);
    // Fields keep what the device sent after it has gone; before any device they are empty.
    const bool described = device.enabled || !device.model.isEmpty();
    brightness->setText(described ? QString::number(device.brightness) : QString());
    for (QLabel* field : {model, name, resolution, brightness})
        field->setEnabled(device.enabled);

    devicePreview->showPicture(owned->devicePicture());
    const QRect frame = owned->controlsFrame();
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
    showingSelection = true;
    if (row == iOSIntegrationController::kNoRow)
        selection->clear();
    else
        selection->setCurrentIndex(configurations->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    showingSelection = false;
}

void iOSIntegrationPanel::selectionChanged()
{
    if (showingSelection)
        return;
    QItemSelectionModel* selection = table->selectionModel();
    const QModelIndex current = selection->currentIndex();
    int row = iOSIntegrationController::kNoRow;
    if (current.isValid() && selection->isRowSelected(current.row())) {
        row = current.row();
    } else if (selection->hasSelection()) {
        const QModelIndexList rows = selection->selectedRows();
        for (const QModelIndex& index : rows)
            row = std::max(row, index.row());
    }
    if (row != owned->selectedRow())
        owned->selectRow(row);
}

void iOSIntegrationPanel::removeSelectedConfigurations()
{
    QList<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows.append(index.row());
    if (!rows.isEmpty())
        owned->removeConfiguration(rows);
}

void iOSIntegrationPanel::chooseDiagram(const QString& title)
{
    owned->setDiagramTitle(title);
    owned->updateCIEChromaticityDiagram();
}

QSize iOSIntegrationPanel::sizeHint() const { return content->sizeHint(); }

QString iOSIntegrationPanel::devicePicture() const { return devicePreview->shownPicture(); }

const QImage& iOSIntegrationPanel::devicePictureImage() const { return devicePreview->shownImage(); }

QRect iOSIntegrationPanel::controlsFrame() const
{
    const QRect g = layoutView->geometry();
    return QRect(g.x(), devicePreview->height() - g.y() - g.height(), g.width(), g.height());
}

}  // namespace tp
