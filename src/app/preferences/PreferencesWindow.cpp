#include "app/preferences/PreferencesWindow_p.h"

#include "app/preferences/PreferenceKeys_p.h"
#include "app/preferences/PreferenceLock_p.h"
#include "app/preferences/Preferences_p.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"
#include "widgets/controls/ControlSync.h"
#include "widgets/forms/FormRows.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace tp {

namespace {

// The pages that hold controls of these preferences, in order; the response, I/O and sound pages
// come with their device and audio panes.
constexpr const char* pageIdentifiers[] = {"Admin", "Display", "Reports", "Timing", "Misc"};

struct Placement {
    const char* page;
    const char* key;
    const char* label;
};
// "checkUpdates" has no control: updates come from the distribution's packages and no update
// can be checked from here, so no window speaks of them.
constexpr Placement placements[] = {
    {"Admin", "NbDaysCalibrationWarning", "Calibrations expire after (days)"},
    {"Display", "doBlankMainDisplay", "Blank the main display during runs"},
    {"Display", "BlankMainDisplayColor", "Blanking colour"},
    {"Reports", "keepLogFiles", "Keep a log file of each recorded session"},
    {"Reports", "saveTextDataFile", "Also write the session data as text"},
    {"Reports", "createEventsReport", "Events report"},
    {"Timing", "VBLSyncing", "Synchronise buffer swaps with the vertical blank"},
    {"Timing", "RealtimePriority", "Real-time priority during runs"},
    {"Timing", "KeepTexturesResident", "Keep textures resident"},
    {"Timing", "PrecisionFrameDuration", "Late-frame tolerance (% of a frame)"},
    {"Timing", "RelativeIOTiming", "I/O timing (fraction of a frame)"},
    {"Timing", "doCheckVideoTiming", "Check the video timing when a run opens the display"},
    {"Timing", "CheckVideoTiming", "Video timing check (s)"},
    {"Timing", "SuspendApps", "Suspend other applications during runs"},
    {"Timing", "SuspendPercentResources", "Above processor or memory use (%)"},
    {"Timing", "SuspendedAppsList", "Suspended applications"},
    {"Misc", "Rendering", "Rendering"},
    {"Misc", "ChromaticMode", "Chromatic mode"},
    {"Misc", "ColorSpace", "Colour space"},
    {"Misc", "BackgroundColor", "Background colour"},
    {"Misc", "DefaultFont", "Font"},
    {"Misc", "PreviewSize", "Preview size (pixels)"},
    {"Misc", "doUseGPU", "Render shader stimuli on the graphics processor"},
    {"Misc", "autoChecking", "Check the structure of selected experiments"},
};

// Number fields shown with a stepper.
struct NumberField {
    const char* key;
    int maximum;
    int decimals;
};
constexpr NumberField numberFields[] = {
    {"NbDaysCalibrationWarning", 3650, 0},
    {"CheckVideoTiming", 60, 0},
    {"SuspendPercentResources", 100, 1},
};

constexpr const char* eventsReportRows[] = {"No events report", "Written when the session ends",
                                            "Written as the session runs"};
constexpr int sliderSteps = 1000;
constexpr int maximumPreviewMultiplier = 16;

const NumberField* findNumberField(const QString& key)
{
    for (const NumberField& field : numberFields)
        if (key == QLatin1String(field.key))
            return &field;
    return nullptr;
}

void showColour(QPushButton* well, const QString& colourText)
{
    const QColor colour = getRGBAfromString(colourText).toQColor();
    well->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour.name(QColor::HexRgb)));
    well->setProperty("colourText", colourText);
}

}  // namespace

PreferencesWindow::PreferencesWindow(Preferences& preferences, QWidget* parent, PreferenceLock* lock)
    : QDialog(parent), preferences(preferences), lock(lock)
{
    setWindowTitle(QStringLiteral("Preferences"));
    tabs = new QTabWidget(this);
    std::map<QString, QFormLayout*> pages;
    for (const char* identifier : pageIdentifiers) {
        auto* page = new QWidget(tabs);
        page->setObjectName(QLatin1String(identifier));
        pages[QLatin1String(identifier)] = new QFormLayout(page);
        tabs->addTab(page, QLatin1String(identifier));
    }
    FormRows rows(binder);
    rows.add(pages[QStringLiteral("Admin")],
             {{.label = "Data folder",
               .name = "defaultdirectory",
               .beside = button(QStringLiteral("Choose…"), &PreferencesWindow::selectDataFolder)}});
    qobject_cast<QLineEdit*>(control(QStringLiteral("defaultdirectory")))->setReadOnly(true);
    for (const Placement& placement : placements)
        rows.add(pages[QLatin1String(placement.page)],
                 {preferenceRow(*findPreferenceKey(QLatin1String(placement.key)), placement.label)});
    if (lock)
        addLockRows(pages[QStringLiteral("Admin")]);
    // The Bits# modes join the list; every item then looks alike.
    if (auto* modes = qobject_cast<QComboBox*>(control(QStringLiteral("ChromaticMode")));
        modes->findText(getChromaticModeForCode(10)) >= 0)
        setSameAttributesForPopupMenu(modes);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &PreferencesWindow::closePrefs);
    connect(buttons, &QDialogButtonBox::helpRequested, &lambdaScope, [this] { Q_EMIT helpRequested(0); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);

    // The selected page is remembered as the window's own preference.
    UserDefaults& prefs = preferences.userDefaults();
    const Value storedTab = prefs.objectForKey(QStringLiteral("PreferencesTab"));
    if (storedTab.isNumber())
        tabs->setCurrentIndex(storedTab.toInt());
    connect(tabs, &QTabWidget::currentChanged, &lambdaScope,
            [&prefs](int index) { prefs.setObject(index, QStringLiteral("PreferencesTab")); });

    connect(&preferences, &Preferences::controlsChanged, this, &PreferencesWindow::refresh);
    if (lock)
        connect(lock, &PreferenceLock::controlsChanged, this, &PreferencesWindow::refresh);
    refresh();
    form.refuseUndeclaredNames();
}

void PreferencesWindow::showEvent(QShowEvent* event)
{
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button->window() == this)
            button->setAutoDefault(false);
    QDialog::showEvent(event);
}

PreferencesWindow::~PreferencesWindow() = default;

// ---- Controls ----

FormRow PreferencesWindow::preferenceRow(const PreferenceKey& row, const char* label)
{
    const QString key = QLatin1String(row.key);
    switch (row.control) {
    case PreferenceControl::CheckBox:
        return {.label = label, .name = key, .kind = FieldKind::Check, .changed = [this, key] {
                    preferences.setControlValue(key, form.isChecked(key));
                }};
    case PreferenceControl::TextField: return textFieldRow(key, label);
    case PreferenceControl::PopUp:
        for (const QString& item : preferences.popUpItems(key))
            form.addItem(key, item);
        return {.label = label, .name = key, .kind = FieldKind::PopUp, .changed = [this, key] {
                    preferences.setControlValue(key, form.titleOfSelectedItem(key));
                    if (key == QLatin1String("ChromaticMode"))
                        preferences.changeChromaticPrefs();
                }};
    case PreferenceControl::ColourWell: return colourWellRow(key, label);
    case PreferenceControl::Slider: return sliderRow(key, label);
    case PreferenceControl::Matrix: return matrixRow(key, label);
    // A list the preferences keep: shown, not edited.
    case PreferenceControl::ComboBox: return {.label = label, .name = key, .kind = FieldKind::PopUp};
    case PreferenceControl::External:
    case PreferenceControl::None: break;
    }
    return {.label = label, .kind = FieldKind::Custom, .custom = [](QWidget* parent) { return new QWidget(parent); }};
}

// A field whose typing reaches its preference at once; a number field is a spin box.
FormRow PreferencesWindow::textFieldRow(const QString& key, const char* label)
{
    if (const NumberField* number = findNumberField(key))
        return {.label = label,
                .name = key,
                .kind = FieldKind::SpinBox,
                .changed = [this, key] { preferences.setControlValue(key, form.text(key).toDouble()); },
                .range = NumberRange{0.0, double(number->maximum)},
                .decimals = number->decimals};
    if (key == QLatin1String("DefaultFont"))
        return {.label = label, .name = key, .beside = button(QStringLiteral("Font…"), &PreferencesWindow::chooseFont)};
    if (key == QLatin1String("PreviewSize"))
        return {.label = label, .name = key, .beside = [this](QWidget* parent) {
                    return FormRows(binder).make(
                        parent, {.name = "PreviewSizeStepper",
                                 .kind = FieldKind::IntegerSpinBox,
                                 .changed =
                                     [this] {
                                         preferences.changePreviewSizePrefs(
                                             form.text(QStringLiteral("PreviewSizeStepper")).toInt());
                                     },
                                 .range = NumberRange{1, maximumPreviewMultiplier},
                                 .unit = "× 128"});
                }};
    return {.label = label, .name = key};
}

// A button filled with the preference's colour; a click opens the colour chooser beside the window.
FormRow PreferencesWindow::colourWellRow(const QString& key, const char* label)
{
    return {.label = label, .kind = FieldKind::Custom, .custom = [this, key](QWidget* parent) {
                auto* well = new QPushButton(parent);
                well->setFixedWidth(64);
                binder.custom(well, key, [well](const FormControl& control) { showColour(well, control.text); });
                connect(well, &QPushButton::clicked, &lambdaScope, [this, well, key] {
                    auto* chooser =
                        new QColorDialog(getRGBAfromString(well->property("colourText").toString()).toQColor(), this);
                    chooser->setOption(QColorDialog::ShowAlphaChannel);
                    chooser->setAttribute(Qt::WA_DeleteOnClose);
                    connect(chooser, &QColorDialog::colorSelected, &lambdaScope, [this, key](const QColor& colour) {
                        preferences.setControlValue(key, setStringfromColor(RGBAColor::fromQColor(colour)));
                    });
                    chooser->open();
                });
                return well;
            }};
}

// The report's choices as a column of radio buttons in a box; a value of no button checks none.
FormRow PreferencesWindow::matrixRow(const QString& key, const char* label)
{
    for (const char* title : eventsReportRows)
        form.addItem(key, QLatin1String(title));
    return {.label = label, .kind = FieldKind::Custom, .custom = [this, key](QWidget* parent) {
                auto* box = new QGroupBox(parent);
                auto* layout = new QVBoxLayout(box);
                layout->addWidget(binder.radioMatrix(box, key, [this, key] {
                    preferences.setControlValue(key, form.indexOfSelectedItem(key));
                }));
                return box;
            }};
}

// A slider over the preference's range, with its value shown beside.
FormRow PreferencesWindow::sliderRow(const QString& key, const char* label)
{
    return {.label = label,
            .name = key + QStringLiteral("Slider"),
            .kind = FieldKind::Slider,
            .changed =
                [this, key] {
                    const SliderRange* range = findSliderRange(key);
                    const int position = form.text(key + QStringLiteral("Slider")).toInt();
                    preferences.setControlValue(
                        key, range->minimum + (range->maximum - range->minimum) * position / sliderSteps);
                },
            .range = NumberRange{0, sliderSteps},
            .beside = [this, key](QWidget* parent) {
                auto* value = new QLabel(parent);
                value->setMinimumWidth(48);
                binder.label(value, key);
                return value;
            }};
}

std::function<QWidget*(QWidget*)> PreferencesWindow::button(const QString& title, void (PreferencesWindow::*action)())
{
    return [this, title, action](QWidget* parent) {
        auto* button = new QPushButton(title, parent);
        connect(button, &QPushButton::clicked, &lambdaScope, [this, action] { (this->*action)(); });
        return button;
    };
}

// The lock's switch and password field. The field's text reaches the lock as it is typed, so the
// switch, which stores it, never misses a change; Return sets or changes the password.
void PreferencesWindow::addLockRows(QFormLayout* page)
{
    FormRows(binder).add(page, {{.label = "Lock password", .name = "customPasswdTextField"},
                                {.label = "Lock the preferences",
                                 .name = "authorizationLocking",
                                 .kind = FieldKind::Check,
                                 .changed = [this] {
                                     lock->changeLockingAuthorization(form.isChecked(QStringLiteral("authorizationLocking")));
                                 }}});
    auto* password = qobject_cast<QLineEdit*>(control(QStringLiteral("customPasswdTextField")));
    password->setEchoMode(QLineEdit::Password);
    connect(password, &QLineEdit::returnPressed, &lambdaScope,
            [this] { lock->setPassword(form.text(QStringLiteral("customPasswdTextField"))); });
}

void PreferencesWindow::textFieldDidChange(SheetForm&, const QString& control)
{
    if (control == QLatin1String("customPasswdTextField"))
        lock->setCustomPasswdText(form.text(control));
    else
        preferences.setControlValue(control, form.text(control));
}

void PreferencesWindow::refresh()
{
    for (const Placement& placement : placements)
        showPreference(*findPreferenceKey(QLatin1String(placement.key)));
    form.setText(QStringLiteral("defaultdirectory"), preferences.getSessionDataFolder());
    const QString family = preferences.drawnDefaultFontFamily();
    control(QStringLiteral("DefaultFont"))
        ->setToolTip(family.isEmpty() ? QStringLiteral("No installed font has this name")
                                      : QStringLiteral("Drawn in %1").arg(family));
    form.setText(QStringLiteral("PreviewSizeStepper"), QString::number(std::max(1, preferences.getDefaultPreviewSize() / 128)));
    form.setVisible(QStringLiteral("doUseGPU"), preferences.isUseGPUShown());
    if (lock)
        showLock();
}

void PreferencesWindow::showPreference(const PreferenceKey& row)
{
    const QString key = QLatin1String(row.key);
    const Value value = preferences.controlValue(key);
    switch (row.control) {
    case PreferenceControl::CheckBox: form.setChecked(key, value.toBool()); return;
    case PreferenceControl::TextField:
        if (const NumberField* number = findNumberField(key)) {
            // A whole-number field shows the whole part, the value its readers take.
            const double shown = number->decimals == 0 ? std::trunc(value.toDouble()) : value.toDouble();
            form.setText(key, QString::number(shown, 'g', 10));
        } else {
            form.setText(key, value.toString());
        }
        return;
    case PreferenceControl::PopUp: form.selectItemWithTitle(key, value.toString()); return;
    case PreferenceControl::ColourWell: form.setText(key, value.toString()); return;
    case PreferenceControl::Matrix: form.selectItemAtIndex(key, value.toString().toInt()); return;
    case PreferenceControl::Slider: {
        const SliderRange* range = findSliderRange(key);
        const double number = value.toDouble();
        const double position = (number - range->minimum) / (range->maximum - range->minimum) * sliderSteps;
        form.setText(key + QStringLiteral("Slider"), QString::number(std::lround(position)));
        form.setText(key, QString::number(number, 'g', 4));
        return;
    }
    case PreferenceControl::ComboBox: {
        const QStringList items = value.toArray().toStringList();
        if (form.items(key) == items)
            return;
        form.removeAllItems(key);
        for (const QString& item : items)
            form.addItem(key, item);
        form.selectItemAtIndex(key, 0);
        return;
    }
    case PreferenceControl::External:
    case PreferenceControl::None: return;
    }
}

void PreferencesWindow::showLock()
{
    const QString password = QStringLiteral("customPasswdTextField");
    const QString locking = QStringLiteral("authorizationLocking");
    form.setChecked(locking, lock->authorizationLocking());
    form.setEnabled(locking, lock->authorizationLockingEnabled());
    form.control(password).placeholder =
        lock->customPasswdEnabled() ? QStringLiteral("Type it, then press Return") : QString();
    form.setEnabled(password, lock->customPasswdEnabled());
    form.setText(password, lock->customPasswdText());
}

QWidget* PreferencesWindow::control(const QString& key) const
{
    for (const char* identifier : pageIdentifiers)
        if (auto* found = page(QLatin1String(identifier))->findChild<QWidget*>(key))
            return found;
    return nullptr;
}

// ---- Pages ----

QString PreferencesWindow::selectedPageIdentifier() const
{
    const QWidget* page = tabs->currentWidget();
    return page ? page->objectName() : QString();
}

QWidget* PreferencesWindow::page(const QString& identifier) const
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->objectName() == identifier)
            return tabs->widget(i);
    return nullptr;
}

void PreferencesWindow::insertPage(const QString& identifier, QWidget* content, const QString& before)
{
    content->setObjectName(identifier);
    QWidget* next = page(before);
    const QSignalBlocker block(tabs);
    const int current = tabs->currentIndex();
    const int at = next ? tabs->indexOf(next) : tabs->count();
    tabs->insertTab(at, content, identifier);
    tabs->setCurrentIndex(current >= at ? current + 1 : current);
    const Value storedTab = preferences.userDefaults().objectForKey(QStringLiteral("PreferencesTab"));
    if (storedTab.isNumber() && storedTab.toInt() < tabs->count())
        tabs->setCurrentIndex(storedTab.toInt());
}

void PreferencesWindow::selectPage(const QString& identifier)
{
    if (QWidget* shown = page(identifier))
        tabs->setCurrentWidget(shown);
}

// ---- The modal run ----

void PreferencesWindow::setupPreferences()
{
    exec();
}

void PreferencesWindow::closePrefs()
{
    close();
}

void PreferencesWindow::windowWillClose(QWidget* window)
{
    if (window == this)
        done(QDialog::Rejected);
}

// ---- Choosers ----

void PreferencesWindow::chooseFont()
{
    const QFont font = preferences.chooseFont();
    if (!fontPanel) {
        fontPanel = new QFontDialog(this);
        fontPanel->setObjectName(QStringLiteral("FontPanel"));
        connect(fontPanel, &QFontDialog::currentFontChanged, &lambdaScope,
                [this](const QFont& chosen) { preferences.changeFont(chosen); });
    }
    const QSignalBlocker block(fontPanel);
    fontPanel->setCurrentFont(font);
    fontPanel->show();
    fontPanel->raise();
}

void PreferencesWindow::selectDataFolder()
{
    openPanelPath();
}

void PreferencesWindow::openPanelPath()
{
    auto* chooser = new QFileDialog(this, QString(), paths::resolve(form.text(QStringLiteral("defaultdirectory"))));
    chooser->setObjectName(QStringLiteral("DataFolderChooser"));
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOption(QFileDialog::ShowDirsOnly);
    chooser->setLabelText(QFileDialog::Accept, QStringLiteral("Choose folder"));
    chooser->setWindowModality(Qt::WindowModal);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QFileDialog::finished, &lambdaScope, [this, chooser](int result) {
        const QStringList chosen = chooser->selectedFiles();
        preferences.pathChosenInPanel(chosen.value(0), result == QDialog::Accepted ? 1 : 0);
    });
    chooser->open();
}

}  // namespace tp
