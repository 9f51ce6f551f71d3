#include "app/display/DisplayPane_p.h"

#include "app/display/DisplayPreferences_p.h"

#include <QComboBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tp {

namespace {

using Field = DisplayPreferences::Field;

struct FieldRow {
    Field field;
    const char* label;
    void (DisplayPreferences::*action)();
};
constexpr FieldRow fieldRows[] = {
    {Field::Width, "Screen width (mm)", &DisplayPreferences::setWidthCal},
    {Field::Height, "Screen height (mm)", &DisplayPreferences::setHeightCal},
    {Field::ViewingDistance, "Viewing distance (mm)", &DisplayPreferences::setViewingDist},
    {Field::WidthFOV, "Horizontal field of view (deg)", &DisplayPreferences::setWidthFOVCal},
    {Field::HeightFOV, "Vertical field of view (deg)", &DisplayPreferences::setHeightFOVCal},
    {Field::Nyquist, "Nyquist frequency (cycles/deg)", &DisplayPreferences::setNyquistSF},
};

}  // namespace

DisplayPane::DisplayPane(DisplayPreferences& display, QWidget* parent) : QWidget(parent), display(display)
{
    setObjectName(QStringLiteral("DisplayPane"));
    auto* tabs = new QTabWidget(this);
    tabs->addTab(makeGeometry(), QStringLiteral("Stimulus display"));
    modesInfo = new QTextBrowser(this);
    modesInfo->setObjectName(QStringLiteral("modesInfo"));
    tabs->addTab(modesInfo, QStringLiteral("Modes"));
    tabs->addTab(makeOpenGL(), QStringLiteral("OpenGL"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);
    connect(&display, &DisplayPreferences::changed, this, &DisplayPane::refresh);
    refresh();
}

QWidget* DisplayPane::makeGeometry()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    displays = new QComboBox(page);
    displays->setObjectName(QStringLiteral("displayComboBox"));
    resolutions = new QComboBox(page);
    resolutions->setObjectName(QStringLiteral("resolutionComboBox"));
    connect(displays, &QComboBox::activated, &lambdaScope, [this](int item) {
        display.chooseDisplayItem(item);
        display.selectStimulusDisplay(true);
    });
    connect(resolutions, &QComboBox::activated, &lambdaScope, [this](int item) {
        display.chooseResolutionItem(item);
        display.selectResolution(true);
    });
    form->addRow(QStringLiteral("Stimulus display"), displays);
    form->addRow(QStringLiteral("Resolution"), resolutions);
    for (const FieldRow& row : fieldRows) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QStringLiteral("field%1").arg(int(row.field)));
        const Field field = row.field;
        const auto action = row.action;
        connect(edit, &QLineEdit::textEdited, &lambdaScope,
                [this, field](const QString& text) { display.setFieldText(field, text); });
        // The preferences, not this: GCC's vptr check misreads a captured this beside a pointer to member.
        connect(edit, &QLineEdit::editingFinished, &lambdaScope,
                [&preferences = display, action] { (preferences.*action)(); });
        fields[int(field)] = edit;
        form->addRow(QLatin1String(row.label), edit);
    }
    return page;
}

QWidget* DisplayPane::makeOpenGL()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    glRendererInfo = new QTextBrowser(page);
    glRendererInfo->setObjectName(QStringLiteral("glRendererInfo"));
    edidInfo = new QTextBrowser(page);
    edidInfo->setObjectName(QStringLiteral("edidInfo"));
    edidInfo->setMaximumHeight(120);
    auto* form = new QFormLayout();
    nbBuffersFSAA = new QLineEdit(page);
    nbSamplesFSAA = new QLineEdit(page);
    for (QLineEdit* edit : {nbBuffersFSAA, nbSamplesFSAA}) {
        edit->setValidator(new QIntValidator(0, 64, edit));
        connect(edit, &QLineEdit::editingFinished, this, &DisplayPane::storeAntiAliasing);
    }
    techniqueHintFSAA = new QComboBox(page);
    connect(techniqueHintFSAA, &QComboBox::activated, this, &DisplayPane::storeAntiAliasing);
    qualityHintFSAA = new QSlider(Qt::Horizontal, page);
    qualityHintFSAA->setRange(-1, 1);
    qualityHintFSAA->setTickPosition(QSlider::TicksBelow);
    connect(qualityHintFSAA, &QSlider::valueChanged, this, &DisplayPane::storeAntiAliasing);
    form->addRow(QStringLiteral("Multisample buffers"), nbBuffersFSAA);
    form->addRow(QStringLiteral("Samples per pixel"), nbSamplesFSAA);
    form->addRow(QStringLiteral("Technique"), techniqueHintFSAA);
    form->addRow(QStringLiteral("Quality (fastest to nicest)"), qualityHintFSAA);
    layout->addWidget(glRendererInfo, 1);
    layout->addWidget(edidInfo);
    layout->addLayout(form);
    return page;
}

void DisplayPane::storeAntiAliasing()
{
    DisplayPreferences::AntiAliasingControls controls = display.antiAliasing();
    controls.buffers = nbBuffersFSAA->text();
    controls.samples = nbSamplesFSAA->text();
    controls.technique = techniqueHintFSAA->currentIndex();
    controls.quality = qualityHintFSAA->value();
    display.setAntiAliasing(controls);
}

void DisplayPane::refresh()
{
    const auto fill = [](QComboBox* box, const QStringList& items, int selected) {
        const QSignalBlocker block(box);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        if (shown != items) {
            box->clear();
            box->addItems(items);
        }
        box->setCurrentIndex(selected);
    };
    fill(displays, display.displayItems(), display.displaySelection());
    fill(resolutions, display.resolutionItems(), display.resolutionSelection());
    for (int i = 0; i < 6; ++i)
        if (!fields[i]->hasFocus() || !fields[i]->isModified())
            fields[i]->setText(display.fieldText(Field(i)));
    if (modesInfo->toHtml() != display.modesInfo())
        modesInfo->setHtml(display.modesInfo());
    glRendererInfo->setHtml(display.glRendererInfo());
    edidInfo->setHtml(display.edidInfo());
    const DisplayPreferences::AntiAliasingControls& fsaa = display.antiAliasing();
    nbBuffersFSAA->setText(fsaa.buffers);
    nbSamplesFSAA->setText(fsaa.samples);
    nbBuffersFSAA->setEnabled(fsaa.countsEnabled);
    nbSamplesFSAA->setEnabled(fsaa.countsEnabled);
    fill(techniqueHintFSAA, fsaa.techniques, fsaa.technique);
    const QSignalBlocker block(qualityHintFSAA);
    qualityHintFSAA->setValue(fsaa.quality);
}

}  // namespace tp
