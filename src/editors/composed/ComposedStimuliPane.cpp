#include "editors/composed/ComposedStimuliPane.h"

#include "editors/base/FileChooser.h"
#include "editors/base/SavePreviewPanel.h"
#include "editors/composed/ComposedTableModel.h"
#include "editors/composed/DynamicModes_p.h"
#include "editors/composed/PopUpDelegate_p.h"
#include "editors/composed/PreviewPictureView_p.h"
#include "widgets/controls/ValueStepper.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace tp {

namespace {

// The scale sliders hold log10 of the preview's scale factor, in hundredths.
constexpr int kSliderSteps = 100;

QSlider* scaleSlider(QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(-kSliderSteps, kSliderSteps);
    slider->setValue(0);
    slider->setToolTip(QObject::tr("Preview scale (log10 of the factor)"));
    return slider;
}

float sliderValue(const QSlider* slider)
{
    return float(slider->value()) / float(kSliderSteps);
}

QToolButton* arrow(Qt::ArrowType type, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(type);
    button->setAutoRaise(true);
    button->setFixedSize(18, 12);
    return button;
}

QWidget* stepperOf(QToolButton* up, QToolButton* down, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up);
    layout->addWidget(down);
    return box;
}

// The first column takes the room left by the others, which keep the given widths in order.
void fitColumns(QTableView* view, std::initializer_list<int> widths)
{
    QHeaderView* header = view->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    int column = 1;
    for (const int width : widths)
        header->resizeSection(column++, width);
    if (widths.size() == 0)
        header->setSectionResizeMode(1, QHeaderView::Stretch);
}

QLabel* cautionIcon(QWidget* parent, const QString& tip)
{
    auto* icon = new QLabel(parent);
    icon->setPixmap(QPixmap::fromImage(composed::cautionImage().scaled(18, 18, Qt::KeepAspectRatio,
                                                                       Qt::SmoothTransformation)));
    icon->setToolTip(tip);
    return icon;
}

}  // namespace

ComposedStimuliPane::ComposedStimuliPane(DesignerServices& designer, QWidget* parent)
    : QWidget(parent), logic(designer)
{
    logic.endEditing = [this] { commitTyping(); };
    savePanel = new SavePreviewPanel(this);
    pages = new QStackedWidget(this);
    pages->addWidget(buildStaticPage());
    pages->addWidget(buildDynamicPage());
    pages->addWidget(buildTablePage(ComposedTable::Conditional, {{"ConditionName", "Condition"}, {"StimulusName", "Stimulus"}}));
    pages->addWidget(buildTablePage(ComposedTable::Association, {{"StimulusName", "Stimulus"}, {"ValueName", "Value"}}));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);

    connect(&logic, &EventsDataSource::staticViewChanged, &lambdaScope,
            [this] { staticPreview->showPicture(&logic.staticViewImage()); });
    connect(&logic, &EventsDataSource::dynamicViewChanged, &lambdaScope,
            [this] { dynamicPreview->showPicture(logic.dynamicViewImage()); });
    connect(&logic, &EventsDataSource::controlsChanged, this, &ComposedStimuliPane::showControls);
    connect(&logic, &EventsDataSource::rowSelected, &lambdaScope, [this](ComposedTable table, int row) {
        QTableView* view = tableView(table);
        if (!view || showing)
            return;
        showing = true;
        if (row >= 0)
            view->selectRow(row);
        else
            view->clearSelection();
        showing = false;
    });
    resize(560, 340);
    showControls();
}

ComposedStimuliPane::~ComposedStimuliPane()
{
    logic.stopDynamicAnimation();
}

void ComposedStimuliPane::showTable(ComposedTable table)
{
    pages->setCurrentIndex(int(table));
}

QTableView* ComposedStimuliPane::tableView(ComposedTable table) const
{
    return tables[int(table)];
}

ComposedTableModel* ComposedStimuliPane::tableModel(ComposedTable table) const
{
    return models[int(table)];
}

QTableView* ComposedStimuliPane::makeTable(ComposedTable table, std::vector<std::pair<const char*, const char*>> shown)
{
    std::vector<ComposedTableModel::Column> columns;
    for (const auto& [identifier, title] : shown)
        columns.push_back({identifier, title});
    auto* model = new ComposedTableModel(logic, table, columns, this);
    auto* view = new QTableView(this);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, &lambdaScope,
            [this, table](const QModelIndex& current) {
                if (showing)
                    return;
                showing = true;
                logic.selectRow(table, current.row());
                showing = false;
                logic.tableViewAction(table);
            });
    // A model reset forgets the view's selection: the logic's is shown again.
    connect(model, &QAbstractItemModel::modelReset, &lambdaScope, [this, table, view] {
        showing = true;
        if (logic.selectedRow(table) >= 0)
            view->selectRow(logic.selectedRow(table));
        showing = false;
    });
    tables[int(table)] = view;
    models[int(table)] = model;
    return view;
}

QWidget* ComposedStimuliPane::buildTablePage(ComposedTable table, std::vector<std::pair<const char*, const char*>> columns)
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    QTableView* view = makeTable(table, std::move(columns));
    if (table == ComposedTable::Conditional)
        view->setItemDelegateForColumn(1, new PopUpDelegate([this] { return logic.conditionalChoices(); }, view));
    fitColumns(view, {});
    layout->addWidget(view);
    return page;
}

QMenu* ComposedStimuliPane::previewMenu(const char* title, bool withImageItems)
{
    auto* menu = new QMenu(QString::fromLatin1(title), this);
    const QString menuTitle = QString::fromLatin1(title);
    QStringList items;
    if (withImageItems)
        items << QString::fromLatin1(EventsDataSource::kCopy) << QString::fromLatin1(EventsDataSource::kSaveImage);
    items << QString::fromLatin1(EventsDataSource::kOpenGLPreview) << QString::fromLatin1(EventsDataSource::kSaveMovie);
    for (const QString& item : items)
        menu->addAction(item, this, [this, menuTitle, item] { menuItemChosen({menuTitle, item}); });
    return menu;
}

void ComposedStimuliPane::menuItemChosen(const PreviewMenuItem& item)
{
    if (item.title == QLatin1String(EventsDataSource::kCopy))
        doCopyPreviewToPasteBoard();
    else if (item.title == QLatin1String(EventsDataSource::kSaveImage))
        doSaveImageAs(item);
    else if (item.title == QLatin1String(EventsDataSource::kOpenGLPreview))
        logic.doOpenGLPreview(item);
    else if (item.title == QLatin1String(EventsDataSource::kSaveMovie))
        doSaveOpenGLMovieAs(item);
}

QWidget* ComposedStimuliPane::buildStaticPage()
{
    auto* page = new QWidget(this);
    QTableView* view = makeTable(ComposedTable::Static, {{"StimulusName", "Stimulus"},
                                                         {"OperationName", "Operation"},
                                                         {"StrengthName", "Strength (%)"}});
    view->setItemDelegateForColumn(1, new PopUpDelegate([] { return composed::operationTitles(); }, view));
    fitColumns(view, {92, 90});

    staticPreview = new PreviewPictureView(page);
    staticPreview->setContextMenu(previewMenu(EventsDataSource::kStaticMenu, true));
    staticComposition = new QCheckBox(tr("Composition"), page);
    staticComposition->setChecked(logic.staticControls.composition);
    staticScale = scaleSlider(page);
    staticDuration = new QLineEdit(page);
    staticDuration->setMaximumWidth(80);
    staticDurationStepper = new ValueStepper(page);
    staticDurationStepper->setStepper(0.0, 1.0e6, 0.1, 0.0);
    staticWarning = cautionIcon(page, tr("The children's durations differ"));

    connect(staticComposition, &QCheckBox::toggled, &lambdaScope, [this](bool on) {
        logic.staticControls.composition = on;
        logic.previewStaticComposing();
    });
    connect(staticScale, &QSlider::valueChanged, &lambdaScope,
            [this] { logic.scaleUpdateStaticComposing(sliderValue(staticScale)); });
    connect(staticDuration, &QLineEdit::editingFinished, &lambdaScope, [this] {
        logic.staticControls.durationText = staticDuration->text();
        staticDuration->setModified(false);
        logic.updateStaticDuration(true);
    });
    connect(staticDurationStepper, &QDoubleSpinBox::valueChanged, &lambdaScope, [this](double value) {
        if (showing)
            return;
        logic.staticControls.durationStepper = value;
        logic.updateStaticDuration(false);
    });

    auto* durationRow = new QHBoxLayout;
    durationRow->addWidget(new QLabel(tr("Duration (s):"), page));
    durationRow->addWidget(staticDuration);
    durationRow->addWidget(staticDurationStepper);
    durationRow->addWidget(staticWarning);
    durationRow->addStretch();

    auto* side = new QVBoxLayout;
    side->addWidget(staticPreview, 1);
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(new QLabel(tr("Scale"), page));
    scaleRow->addWidget(staticScale);
    side->addLayout(scaleRow);
    side->addWidget(staticComposition);

    auto* layout = new QGridLayout(page);
    layout->addWidget(view, 0, 0);
    layout->addLayout(side, 0, 1);
    layout->addLayout(durationRow, 1, 0, 1, 2);
    layout->setColumnStretch(0, 5);
    layout->setColumnStretch(1, 3);
    return page;
}

QWidget* ComposedStimuliPane::buildDynamicPage()
{
    auto* page = new QWidget(this);
    QTableView* view = makeTable(ComposedTable::Dynamic, {{"StimulusName", "Stimulus"},
                                                          {"NbFrameName", "Frames"},
                                                          {"DurationName", "Duration (s)"}});
    fitColumns(view, {52, 88});

    dynamicPreview = new PreviewPictureView(page);
    dynamicPreview->setContextMenu(previewMenu(EventsDataSource::kDynamicMenu, false));
    dynamicComposition = new QCheckBox(tr("Animate"), page);
    dynamicScale = scaleSlider(page);
    flickerMode = new QComboBox(page);
    flickerMode->addItems(dynamicmodes::titles());
    temporalFrequency = new QLineEdit(page);
    temporalFrequency->setMaximumWidth(70);
    frequencyUp = arrow(Qt::UpArrow, page);
    frequencyDown = arrow(Qt::DownArrow, page);
    frequencyLabel = new QLabel(tr("Hz"), page);
    frequencyUnreliable = cautionIcon(page, tr("A child's duration is not one number: the frequency is unreliable"));
    dynamicDuration = new QLineEdit(page);
    dynamicDuration->setMaximumWidth(70);
    durationUp = arrow(Qt::UpArrow, page);
    durationDown = arrow(Qt::DownArrow, page);
    adjustDuration = new QPushButton(tr("Adjust Durations"), page);

    connectDynamicControls();

    auto* side = new QVBoxLayout;
    side->addWidget(dynamicPreview, 1);
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(new QLabel(tr("Scale"), page));
    scaleRow->addWidget(dynamicScale);
    side->addLayout(scaleRow);
    side->addWidget(dynamicComposition);

    auto* layout = new QGridLayout(page);
    layout->addWidget(view, 0, 0);
    layout->addLayout(side, 0, 1);
    layout->addLayout(layOutDynamicControls(page), 1, 0, 1, 2);
    layout->setColumnStretch(0, 5);
    layout->setColumnStretch(1, 3);
    return page;
}

void ComposedStimuliPane::connectDynamicControls()
{
    using Sender = EventsDataSource::DynamicSender;
    connect(flickerMode, &QComboBox::activated, &lambdaScope, [this] {
        logic.dynamicControls.mode = flickerMode->currentText();
        logic.updateTemporalFrequency(Sender::FlickerMode);
    });
    connect(temporalFrequency, &QLineEdit::editingFinished, &lambdaScope, [this] {
        logic.dynamicControls.frequencyText = temporalFrequency->text();
        temporalFrequency->setModified(false);
        logic.updateTemporalFrequency(Sender::Frequency);
    });
    connect(dynamicDuration, &QLineEdit::editingFinished, &lambdaScope, [this] {
        logic.dynamicControls.durationText = dynamicDuration->text();
        dynamicDuration->setModified(false);
        logic.updateTemporalFrequency(Sender::Duration);
    });
    const auto step = [this](int& stepper, int value, Sender sender) {
        stepper = value;
        logic.updateTemporalFrequency(sender);
        stepper = 0;
    };
    connect(frequencyUp, &QToolButton::clicked, &lambdaScope,
            [this, step] { step(logic.dynamicControls.frequencyStepper, 1, Sender::FrequencyStepper); });
    connect(frequencyDown, &QToolButton::clicked, &lambdaScope,
            [this, step] { step(logic.dynamicControls.frequencyStepper, -1, Sender::FrequencyStepper); });
    connect(durationUp, &QToolButton::clicked, &lambdaScope,
            [this, step] { step(logic.dynamicControls.durationStepper, 1, Sender::DurationStepper); });
    connect(durationDown, &QToolButton::clicked, &lambdaScope,
            [this, step] { step(logic.dynamicControls.durationStepper, -1, Sender::DurationStepper); });
    connect(adjustDuration, &QPushButton::clicked, &lambdaScope,
            [this] { logic.updateTemporalFrequency(Sender::AdjustDuration); });
    connect(dynamicComposition, &QCheckBox::toggled, &lambdaScope, [this](bool on) {
        if (showing)
            return;
        logic.dynamicControls.composition = on;
        logic.previewDynamicComposing();
    });
    connect(dynamicScale, &QSlider::valueChanged, &lambdaScope,
            [this] { logic.scaleUpdateDynamicComposing(sliderValue(dynamicScale)); });
}

QGridLayout* ComposedStimuliPane::layOutDynamicControls(QWidget* page)
{
    auto* controls = new QGridLayout;
    controls->addWidget(new QLabel(tr("Mode:"), page), 0, 0);
    controls->addWidget(flickerMode, 0, 1, 1, 4);
    auto* frequencyRow = new QHBoxLayout;
    frequencyRow->addWidget(temporalFrequency);
    frequencyRow->addWidget(stepperOf(frequencyUp, frequencyDown, page));
    frequencyRow->addWidget(frequencyLabel);
    frequencyRow->addWidget(frequencyUnreliable);
    frequencyRow->addStretch();
    controls->addWidget(new QLabel(tr("Frequency:"), page), 1, 0);
    controls->addLayout(frequencyRow, 1, 1, 1, 4);
    auto* durationRow = new QHBoxLayout;
    durationRow->addWidget(dynamicDuration);
    durationRow->addWidget(stepperOf(durationUp, durationDown, page));
    durationRow->addWidget(new QLabel(tr("s"), page));
    durationRow->addWidget(adjustDuration);
    durationRow->addStretch();
    controls->addWidget(new QLabel(tr("Duration:"), page), 2, 0);
    controls->addLayout(durationRow, 2, 1, 1, 4);
    return controls;
}

void ComposedStimuliPane::commitTyping()
{
    // Only what the user typed and has not yet handed over: the fields show the logic's values
    // otherwise.
    const auto take = [](QLineEdit* field, QString& text) {
        if (!field->isModified())
            return;
        text = field->text();
        field->setModified(false);
    };
    take(staticDuration, logic.staticControls.durationText);
    take(temporalFrequency, logic.dynamicControls.frequencyText);
    take(dynamicDuration, logic.dynamicControls.durationText);
}

void ComposedStimuliPane::showControls()
{
    showing = true;
    const auto& s = logic.staticControls;
    staticDuration->setText(s.durationText);
    staticDurationStepper->setValue(s.durationStepper);
    staticWarning->setVisible(s.durationWarningShown);
    staticComposition->setChecked(s.composition);
    const auto& d = logic.dynamicControls;
    flickerMode->setCurrentText(d.mode);
    temporalFrequency->setText(d.frequencyText);
    temporalFrequency->setEnabled(d.frequencyEnabled);
    frequencyUp->setEnabled(d.frequencyStepperEnabled);
    frequencyDown->setEnabled(d.frequencyStepperEnabled);
    for (QWidget* shown : {static_cast<QWidget*>(temporalFrequency), static_cast<QWidget*>(frequencyUp),
                           static_cast<QWidget*>(frequencyDown), static_cast<QWidget*>(frequencyLabel)})
        shown->setVisible(d.frequencyShown);
    frequencyUnreliable->setVisible(d.frequencyUnreliableShown);
    dynamicDuration->setText(d.durationText);
    durationUp->setEnabled(d.durationStepperEnabled);
    durationDown->setEnabled(d.durationStepperEnabled);
    adjustDuration->setVisible(d.adjustDurationShown);
    dynamicComposition->setChecked(d.composition);
    showing = false;
}

void ComposedStimuliPane::doCopyPreviewToPasteBoard()
{
    const QImage* picture = staticPreview->picture();
    if (!picture || picture->isNull())
        return;
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    if (!picture->save(&buffer, "TIFF"))
        return;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/tiff"), tiff);
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setMimeData(data);
}

void ComposedStimuliPane::doSaveImageAs(const PreviewMenuItem& item)
{
    savePanel->setImageMode();
    openSavePreviewPanel(item);
}

void ComposedStimuliPane::doSaveOpenGLMovieAs(const PreviewMenuItem& item)
{
    commitTyping();
    savePanel->setMovieMode();
    openSavePreviewPanel(item);
}

void ComposedStimuliPane::openSavePreviewPanel(const PreviewMenuItem& item)
{
    beginSheet(savePanel, window(), [this, item](int code) {
        savePanel->hide();
        logic.savepreviewSheetDidEnd(savePanel->choices(), code, item);
    });
}

}  // namespace tp
