/*
 * Builds the display preferences' three tabs and keeps their controls in step with
 * DisplayPreferences, which holds the values. Controls are declared through FormRows under a name,
 * and the same name later reads or writes them through form. User changes go to the preferences by
 * the rows' callbacks and the text field handlers; the preferences' changed signal runs refresh,
 * which writes the values back into the controls.
 */
#include "app/display/DisplayPane_p.h"

#include "app/display/DisplayPreferences_p.h"
#include "widgets/forms/FormRows.h"

#include <QComboBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tp {

namespace {

using Field = DisplayPreferences::Field;

// These names are the only link between a declared row and the code that reads it, so both sides
// must use the constant.
constexpr const char* kDisplays = "displayComboBox";
constexpr const char* kResolutions = "resolutionComboBox";
constexpr const char* kBuffers = "nbBuffersFSAA";
constexpr const char* kSamples = "nbSamplesFSAA";
constexpr const char* kTechnique = "techniqueHintFSAA";
constexpr const char* kQuality = "qualityHintFSAA";

// Ties a field to its label and to the preferences' method that runs when it changes. The loops in
// makeGeometry, refresh and textFieldDidChange all walk geometryRows, so a new entry gets its
// control, its display and its storing together.
struct GeometryRow {
    Field field;
    const char* label;
    void (DisplayPreferences::*action)();
};
constexpr GeometryRow geometryRows[] = {
    {Field::Width, "Screen width (mm)", &DisplayPreferences::setWidthCal},
    {Field::Height, "Screen height (mm)", &DisplayPreferences::setHeightCal},
    {Field::ViewingDistance, "Viewing distance (mm)", &DisplayPreferences::setViewingDist},
    {Field::WidthFOV, "Horizontal field of view (deg)", &DisplayPreferences::setWidthFOVCal},
    {Field::HeightFOV, "Vertical field of view (deg)", &DisplayPreferences::setHeightFOVCal},
    {Field::Nyquist, "Nyquist frequency (cycles/deg)", &DisplayPreferences::setNyquistSF},
};

// Builds the control's name from the enum's number: a field with value 2 becomes field2. Changing
// the order of the enum changes names on both sides alike, so they still match.
QString fieldName(Field field)
{
    return QStringLiteral("field%1").arg(int(field));
}

// The pop-up's items, replaced only when the preferences list others, and its selected item.
void showDisplayChoices(SheetForm& form, const char* popUp, const QStringList& items, int selected)
{
    const QString name = QLatin1String(popUp);
    if (form.items(name) != items) {
        form.removeAllItems(name);
        for (const QString& item : items)
            form.addItem(name, item);
    }
    // Runs even when the items are unchanged, since the selection can change by itself.
    form.selectItemAtIndex(name, selected);
}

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
    // Fills the controls without waiting for a first changed signal. It uses the text browsers and
    // rows of all three tabs, so it must come after they are built.
    refresh();
    // Comes last, when both make functions have declared their rows.
    form.refuseUndeclaredNames();
}

QComboBox* DisplayPane::displayComboBox() const
{
    return binder.bound<QComboBox>(QLatin1String(kDisplays));
}

QComboBox* DisplayPane::resolutionComboBox() const
{
    return binder.bound<QComboBox>(QLatin1String(kResolutions));
}

// The argument is the number of a Field, the same number that fieldName puts into the control's
// name.
QLineEdit* DisplayPane::field(int which) const
{
    return binder.bound<QLineEdit>(fieldName(Field(which)));
}

QWidget* DisplayPane::makeGeometry()
{
    auto* page = new QWidget(this);
    auto* layout = new QFormLayout(page);
    FormRows rows(binder);
    rows.add(layout, {{.label = "Stimulus display",
                       .name = kDisplays,
                       .kind = FieldKind::PopUp,
                       .changed =
                           [this] {
                               // The choice is handed over first because selectStimulusDisplay is
                               // given no item of its own. The resolution row below follows the
                               // same order.
                               display.chooseDisplayItem(form.indexOfSelectedItem(QLatin1String(kDisplays)));
                               display.selectStimulusDisplay(true);
                           }},
                      {.label = "Resolution",
                       .name = kResolutions,
                       .kind = FieldKind::PopUp,
                       .changed = [this] {
                           display.chooseResolutionItem(form.indexOfSelectedItem(QLatin1String(kResolutions)));
                           display.selectResolution(true);
                       }}});
    // The callback runs an action that takes no argument, so the typed text has to reach the
    // preferences separately, through textFieldDidChange.
    for (const GeometryRow& row : geometryRows) {
        // The preferences, not this: GCC's vptr check misreads a captured this beside a pointer to member.
        rows.add(layout, {{.label = row.label,
                           .name = fieldName(row.field),
                           .kind = FieldKind::Number,
                           .changed = [&preferences = display, action = row.action] { (preferences.*action)(); }}});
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
    // Within this function the local layout hides the member of the same name. store is not
    // affected, as storeAntiAliasing works on the member.
    auto* form = new QFormLayout();
    layout->addWidget(glRendererInfo, 1);
    layout->addWidget(edidInfo);
    layout->addLayout(form);
    // All four controls share one callback, which stores the whole group and not just the control
    // that changed.
    const auto store = [this] { storeAntiAliasing(); };
    // The counts are typed as whole numbers the renderer takes, nothing else.
    const auto count = [store](const char* label, const char* name) {
        return FormRow{.label = label, .name = name, .changed = store, .validator = [](QObject* parent) {
                           return new QIntValidator(0, 64, parent);
                       }};
    };
    // The slider's range of -1 to 1 gives three positions: -1 for the fastest, 0 between, and 1
    // for the nicest.
    FormRows(binder).add(form, {count("Multisample buffers", kBuffers),
                                count("Samples per pixel", kSamples),
                                {.label = "Technique", .name = kTechnique, .kind = FieldKind::PopUp, .changed = store},
                                {.label = "Quality (fastest to nicest)",
                                 .name = kQuality,
                                 .kind = FieldKind::Slider,
                                 .changed = store,
                                 .range = NumberRange{-1, 1}}});
    // The slider exists only once its row has been added, so this can't move above the add call.
    binder.bound<QSlider>(QLatin1String(kQuality))->setTickPosition(QSlider::TicksBelow);
    return page;
}

void DisplayPane::storeAntiAliasing()
{
    // Starts from a copy of the current settings so that the parts no control edits, such as the
    // list of techniques and countsEnabled, are passed back as they were.
    DisplayPreferences::AntiAliasingControls controls = display.antiAliasing();
    controls.buffers = form.text(QLatin1String(kBuffers));
    controls.samples = form.text(QLatin1String(kSamples));
    controls.technique = form.indexOfSelectedItem(QLatin1String(kTechnique));
    // The slider is read as text like the counts, but stored as a number; text that is no number
    // would give 0, the middle position.
    controls.quality = form.text(QLatin1String(kQuality)).toInt();
    display.setAntiAliasing(controls);
}

void DisplayPane::showAntiAliasing()
{
    const DisplayPreferences::AntiAliasingControls& fsaa = display.antiAliasing();
    // Both counts follow the one countsEnabled flag, so they are enabled or disabled together.
    for (const auto& [count, text] : {std::pair{kBuffers, fsaa.buffers}, std::pair{kSamples, fsaa.samples}}) {
        form.setText(QLatin1String(count), text);
        form.setEnabled(QLatin1String(count), fsaa.countsEnabled);
    }
    showDisplayChoices(form, kTechnique, fsaa.techniques, fsaa.technique);
    form.setText(QLatin1String(kQuality), QString::number(fsaa.quality));
}

// Shows every value again whatever changed, because the changed signal is handled without any
// detail of what it was about.
void DisplayPane::refresh()
{
    showDisplayChoices(form, kDisplays, display.displayItems(), display.displaySelection());
    showDisplayChoices(form, kResolutions, display.resolutionItems(), display.resolutionSelection());
    for (const GeometryRow& row : geometryRows)
        form.setText(fieldName(row.field), display.fieldText(row.field));
    if (modesInfo->toHtml() != display.modesInfo())
        modesInfo->setHtml(display.modesInfo());
    glRendererInfo->setHtml(display.glRendererInfo());
    edidInfo->setHtml(display.edidInfo());
    showAntiAliasing();
}

// Finds the geometry row whose control has this name and stores its text. Other names match no row
// and are ignored, so the anti-aliasing counts reach the preferences only through
// storeAntiAliasing.
void DisplayPane::textFieldDidChange(SheetForm&, const QString& control)
{
    for (const GeometryRow& row : geometryRows)
        if (control == fieldName(row.field))
            display.setFieldText(row.field, form.text(control));
}

// The end of an edit takes the same path as typing, so the text left in the field is what the
// preferences hold.
void DisplayPane::textFieldDidEndEditing(SheetForm& changed, const QString& control)
{
    textFieldDidChange(changed, control);
}

}  // namespace tp
