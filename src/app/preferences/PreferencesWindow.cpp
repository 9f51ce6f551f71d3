#include "app/preferences/PreferencesWindow_p.h"

#include "app/preferences/PreferenceKeys_p.h"
#include "app/preferences/PreferenceLock_p.h"
#include "app/preferences/Preferences_p.h"
#include "model/files/Paths.h"
#include "model/files/UserDefaults.h"
#include "widgets/controls/ControlSync.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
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
    pages[QStringLiteral("Admin")]->addRow(QStringLiteral("Data folder"), makeDataFolderRow());
    for (const Placement& placement : placements) {
        const PreferenceKey* row = findPreferenceKey(QLatin1String(placement.key));
        QWidget* widget = makeControl(*row, placement.label);
        controls[QLatin1String(placement.key)] = widget;
        QFormLayout* form = pages[QLatin1String(placement.page)];
        if (row->control == PreferenceControl::CheckBox)
            form->addRow(widget);
        else
            form->addRow(QLatin1String(placement.label), widget);
    }
    if (lock)
        addLockRows(pages[QStringLiteral("Admin")]);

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
}

PreferencesWindow::~PreferencesWindow() = default;

// ---- Controls ----

QWidget* PreferencesWindow::makeControl(const PreferenceKey& row, const char* label)
{
    const QString key = QLatin1String(row.key);
    switch (row.control) {
    case PreferenceControl::CheckBox: return makeCheckBox(key, label);
    case PreferenceControl::TextField: return makeTextField(key);
    case PreferenceControl::PopUp: return makePopUp(key);
    case PreferenceControl::ColourWell: return makeColourWell(key);
    case PreferenceControl::Slider: return makeSlider(key);
    case PreferenceControl::Matrix: return makeMatrix(key);
    case PreferenceControl::ComboBox: return makeItemList(key);
    case PreferenceControl::External:
    case PreferenceControl::None: break;
    }
    return new QWidget(this);
}

QWidget* PreferencesWindow::makeCheckBox(const QString& key, const char* label)
{
    auto* box = new QCheckBox(QLatin1String(label), this);
    connect(box, &QCheckBox::toggled, &lambdaScope,
            [this, key](bool on) { preferences.setControlValue(key, on); });
    refreshers.push_back([this, box, key] {
        const QSignalBlocker block(box);
        box->setChecked(preferences.controlValue(key).toBool());
        if (key == QLatin1String("doUseGPU"))
            box->setVisible(preferences.isUseGPUShown());
    });
    return box;
}

QWidget* PreferencesWindow::makeTextField(const QString& key)
{
    if (const NumberField* number = findNumberField(key)) {
        auto* field = new QDoubleSpinBox(this);
        field->setRange(0, number->maximum);
        field->setDecimals(number->decimals);
        connect(field, &QDoubleSpinBox::valueChanged, &lambdaScope,
                [this, key](double value) { preferences.setControlValue(key, value); });
        refreshers.push_back([this, field, key, number] {
            // A whole-number field shows the whole part, the value its readers take.
            const double value = preferences.controlValue(key).toDouble();
            const QSignalBlocker block(field);
            field->setValue(number->decimals == 0 ? std::trunc(value) : value);
        });
        return field;
    }
    auto* field = new QLineEdit(this);
    connect(field, &QLineEdit::textEdited, &lambdaScope,
            [this, key](const QString& text) { preferences.setControlValue(key, text); });
    refreshers.push_back([this, field, key] {
        const QString text = preferences.controlValue(key).toString();
        if (field->text() != text)
            field->setText(text);
    });
    if (key == QLatin1String("DefaultFont")) {
        refreshers.push_back([this, field] {
            const QString family = preferences.drawnDefaultFontFamily();
            field->setToolTip(family.isEmpty() ? QStringLiteral("No installed font has this name")
                                               : QStringLiteral("Drawn in %1").arg(family));
        });
        return withButton(field, QStringLiteral("Font…"), [this] { chooseFont(); });
    }
    if (key == QLatin1String("PreviewSize")) {
        auto* stepper = new QSpinBox(this);
        stepper->setRange(1, maximumPreviewMultiplier);
        stepper->setSuffix(QStringLiteral(" × 128"));
        stepper->setObjectName(QStringLiteral("PreviewSizeStepper"));
        connect(stepper, &QSpinBox::valueChanged, &lambdaScope,
                [this](int value) { preferences.changePreviewSizePrefs(value); });
        refreshers.push_back([this, stepper] {
            const QSignalBlocker block(stepper);
            stepper->setValue(std::max(1, preferences.getDefaultPreviewSize() / 128));
        });
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(field);
        layout->addWidget(stepper);
        return row;
    }
    return field;
}

QWidget* PreferencesWindow::makePopUp(const QString& key)
{
    auto* popUp = new QComboBox(this);
    popUp->addItems(preferences.popUpItems(key));
    // The Bits# modes join the list; every item then looks alike.
    if (key == QLatin1String("ChromaticMode") && popUp->findText(getChromaticModeForCode(10)) >= 0)
        setSameAttributesForPopupMenu(popUp);
    connect(popUp, &QComboBox::currentTextChanged, &lambdaScope, [this, key](const QString& title) {
        preferences.setControlValue(key, title);
        if (key == QLatin1String("ChromaticMode"))
            preferences.changeChromaticPrefs();
    });
    refreshers.push_back([this, popUp, key] {
        const QSignalBlocker block(popUp);
        popUp->setCurrentIndex(popUp->findText(preferences.controlValue(key).toString()));
    });
    return popUp;
}

QWidget* PreferencesWindow::makeColourWell(const QString& key)
{
    auto* well = new QPushButton(this);
    well->setFixedWidth(64);
    connect(well, &QPushButton::clicked, &lambdaScope, [this, well, key] {
        auto* chooser = new QColorDialog(getRGBAfromString(well->property("colourText").toString()).toQColor(), this);
        chooser->setOption(QColorDialog::ShowAlphaChannel);
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        connect(chooser, &QColorDialog::colorSelected, &lambdaScope, [this, key](const QColor& colour) {
            preferences.setControlValue(key, setStringfromColor(RGBAColor::fromQColor(colour)));
        });
        chooser->open();
    });
    refreshers.push_back(
        [this, well, key] { showColour(well, preferences.controlValue(key).toString()); });
    return well;
}

QWidget* PreferencesWindow::makeSlider(const QString& key)
{
    const SliderRange* range = findSliderRange(key);
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(0, sliderSteps);
    auto* value = new QLabel(this);
    value->setMinimumWidth(48);
    const double span = range->maximum - range->minimum;
    connect(slider, &QSlider::valueChanged, &lambdaScope, [this, key, range, span](int position) {
        preferences.setControlValue(key, range->minimum + span * position / sliderSteps);
    });
    refreshers.push_back([this, slider, value, key, range, span] {
        const double number = preferences.controlValue(key).toDouble();
        const QSignalBlocker block(slider);
        slider->setValue(int(std::lround((number - range->minimum) / span * sliderSteps)));
        value->setText(QString::number(number, 'g', 4));
    });
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider);
    layout->addWidget(value);
    controls[key + QStringLiteral("Slider")] = slider;
    return row;
}

QWidget* PreferencesWindow::makeMatrix(const QString& key)
{
    auto* box = new QGroupBox(this);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    int id = 0;
    for (const char* title : eventsReportRows) {
        auto* button = new QRadioButton(QLatin1String(title), box);
        group->addButton(button, id++);
        layout->addWidget(button);
    }
    connect(group, &QButtonGroup::idClicked, &lambdaScope,
            [this, key](int row) { preferences.setControlValue(key, row); });
    refreshers.push_back([this, group, key] {
        const int row = preferences.controlValue(key).toInt();
        // Nothing selected needs the group open for a moment: an exclusive group keeps one checked.
        group->setExclusive(false);
        for (QAbstractButton* button : group->buttons())
            button->setChecked(group->id(button) == row);
        group->setExclusive(true);
    });
    return box;
}

QWidget* PreferencesWindow::makeItemList(const QString& key)
{
    auto* list = new QComboBox(this);
    refreshers.push_back([this, list, key] {
        const QStringList items = preferences.controlValue(key).toArray().toStringList();
        QStringList shownItems;
        for (int i = 0; i < list->count(); ++i)
            shownItems << list->itemText(i);
        if (shownItems == items)
            return;
        list->clear();
        list->addItems(items);
    });
    return list;
}

QWidget* PreferencesWindow::withButton(QWidget* field, const QString& title, std::function<void()> action)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new QPushButton(title, row);
    connect(button, &QPushButton::clicked, &lambdaScope, std::move(action));
    layout->addWidget(field);
    layout->addWidget(button);
    return row;
}

QWidget* PreferencesWindow::makeDataFolderRow()
{
    sessionDataFolder = new QLineEdit(this);
    sessionDataFolder->setReadOnly(true);
    controls[QStringLiteral("defaultdirectory")] = sessionDataFolder;
    refreshers.push_back([this] { sessionDataFolder->setText(preferences.getSessionDataFolder()); });
    return withButton(sessionDataFolder, QStringLiteral("Choose…"), [this] { selectDataFolder(); });
}

// The lock's switch and password field. The field's text reaches the lock as it is typed, so the
// switch, which stores it, never misses a change; Return sets or changes the password.
void PreferencesWindow::addLockRows(QFormLayout* form)
{
    auto* authorizationLocking = new QCheckBox(QStringLiteral("Lock the preferences"), this);
    authorizationLocking->setObjectName(QStringLiteral("authorizationLocking"));
    auto* customPasswdTextField = new QLineEdit(this);
    customPasswdTextField->setObjectName(QStringLiteral("customPasswdTextField"));
    customPasswdTextField->setEchoMode(QLineEdit::Password);
    connect(authorizationLocking, &QCheckBox::clicked, &lambdaScope,
            [this](bool on) { lock->changeLockingAuthorization(on); });
    connect(customPasswdTextField, &QLineEdit::textEdited, &lambdaScope,
            [this](const QString& text) { lock->setCustomPasswdText(text); });
    connect(customPasswdTextField, &QLineEdit::returnPressed, &lambdaScope,
            [this, customPasswdTextField] { lock->setPassword(customPasswdTextField->text()); });
    refreshers.push_back([this, authorizationLocking, customPasswdTextField] {
        const QSignalBlocker blockSwitch(authorizationLocking);
        authorizationLocking->setChecked(lock->authorizationLocking());
        authorizationLocking->setEnabled(lock->authorizationLockingEnabled());
        customPasswdTextField->setEnabled(lock->customPasswdEnabled());
        customPasswdTextField->setPlaceholderText(
            lock->customPasswdEnabled() ? QStringLiteral("Type it, then press Return") : QString());
        if (customPasswdTextField->text() != lock->customPasswdText())
            customPasswdTextField->setText(lock->customPasswdText());
    });
    controls[QStringLiteral("authorizationLocking")] = authorizationLocking;
    controls[QStringLiteral("customPasswdTextField")] = customPasswdTextField;
    form->addRow(QStringLiteral("Lock password"), customPasswdTextField);
    form->addRow(authorizationLocking);
}

void PreferencesWindow::refresh()
{
    for (const auto& refreshControl : refreshers)
        refreshControl();
}

QWidget* PreferencesWindow::control(const QString& key) const
{
    const auto found = controls.find(key);
    return found == controls.end() ? nullptr : found->second;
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
    if (QWidget* page = tabs->findChild<QWidget*>(identifier))
        tabs->setCurrentWidget(page);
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
    auto* chooser = new QFileDialog(this, QString(), paths::resolve(sessionDataFolder->text()));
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
