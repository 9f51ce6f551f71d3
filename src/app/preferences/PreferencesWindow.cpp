/*
 * Builds the preferences dialog from the rows of the preference table, one tab per page, and keeps
 * it in step with Preferences and the lock. An edit goes from the form to setControlValue,
 * Preferences answers with controlsChanged, and refresh writes the values back into the form. The
 * form thus does not own the values: what Preferences or the lock refuses or corrects is redrawn
 * as it really stands. The constructor's order counts, since its later steps look up controls that
 * the earlier ones built. The font, colour and folder choosers hand their results to Preferences
 * in the same way.
 */
#include "app/preferences/PreferencesWindow_p.h"

#include "app/preferences/PreferenceKeys_p.h"
#include "app/preferences/PreferenceLock_p.h"
#include "app/preferences/Preferences_p.h"
#include "model/files/Paths.h"
#include "model/files/ProgramFaults.h"
#include "model/settings/PreferenceNames.h"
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

// The stepper's top value; 16 * 128 = 2048 is the largest preview size it can set.
constexpr int maximumPreviewMultiplier = 16;

void showColour(QPushButton* well, const QString& colourText)
{
    const QColor colour = getRGBAfromString(colourText).toQColor();
    // HexRgb leaves the alpha out of the button's face, so the full text is kept as a property,
    // from which the colour chooser starts.
    well->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour.name(QColor::HexRgb)));
    well->setProperty("colourText", colourText);
}

}  // namespace

PreferencesWindow::PreferencesWindow(Preferences& preferences, QWidget* parent, PreferenceLock* lock)
    : QDialog(parent), preferences(preferences), lock(lock)
{
    setWindowTitle(QStringLiteral("Preferences"));
    tabs = new QTabWidget(this);
    // Slot i belongs to preferencePageIdentifiers[i], and layoutOf maps the page value 1 to slot
    // 0, so the identifiers have to follow the order of PreferencePage. None has no slot and is
    // filtered out before a lookup.
    QFormLayout* pages[std::size(preferencePageIdentifiers)];
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        const QString identifier = QLatin1String(preferencePageIdentifiers[i]);
        auto* page = new QWidget(tabs);
        page->setObjectName(identifier);
        pages[i] = new QFormLayout(page);
        tabs->addTab(page, identifier);
    }
    const auto layoutOf = [&pages](PreferencePage page) { return pages[int(page) - 1]; };
    FormRows rows(binder);
    rows.add(layoutOf(PreferencePage::Admin),
             {{.label = "Data folder",
               .name = KnownPreference("defaultdirectory").key(),
               .beside = button(QStringLiteral("Choose…"), &PreferencesWindow::selectDataFolder)}});
    if (auto* folder = builtControl<QLineEdit>("defaultdirectory"))
        folder->setReadOnly(true);
    // The rows are kept by reference in the callbacks built here, so the table has to outlive the
    // window.
    for (const PreferenceKey& row : preferences.keyTable())
        if (row.page != PreferencePage::None)
            rows.add(layoutOf(row.page), {preferenceRow(row)});
    if (lock)
        addLockRows(layoutOf(PreferencePage::Admin));
    // The Bits# modes join the list; every item then looks alike.
    auto* modes = builtControl<QComboBox>("ChromaticMode");
    if (modes && modes->findText(getChromaticModeForCode(10)) >= 0)
        setSameAttributesForPopupMenu(modes);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, this);
    // The Close button has the reject role in Qt, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &PreferencesWindow::closePrefs);
    connect(buttons, &QDialogButtonBox::helpRequested, &lambdaScope, [this] { Q_EMIT helpRequested(0); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);

    // The selected page is remembered as the window's own preference.
    UserDefaults& prefs = preferences.userDefaults();
    const Value storedTab = prefs.objectForKey(QLatin1String(preference::preferencesTab));
    // Restored before currentChanged is connected, so that opening the window does not write the
    // index back; anything but a number leaves the first page selected.
    if (storedTab.isNumber())
        tabs->setCurrentIndex(storedTab.toInt());
    connect(tabs, &QTabWidget::currentChanged, &lambdaScope,
            [&prefs](int index) { prefs.setObject(index, QLatin1String(preference::preferencesTab)); });

    connect(&preferences, &Preferences::controlsChanged, this, &PreferencesWindow::refresh);
    if (lock)
        connect(lock, &PreferenceLock::controlsChanged, this, &PreferencesWindow::refresh);
    refresh();
    form.refuseUndeclaredNames();
}

void PreferencesWindow::showEvent(QShowEvent* event)
{
    // A button in a QDialog is auto-default unless told otherwise, and Return in a field would
    // then click one; here Return has to set the lock's password. Done at each showing, this
    // reaches pages put in by insertPage too, while the test of window() leaves the buttons of
    // child dialogs alone.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button->window() == this)
            button->setAutoDefault(false);
    QDialog::showEvent(event);
}

PreferencesWindow::~PreferencesWindow() = default;

// ---- Controls ----

FormRow PreferencesWindow::preferenceRow(const PreferenceKey& row)
{
    const QString key = QLatin1String(row.key);
    const char* label = row.label;
    switch (row.control) {
    case PreferenceControl::CheckBox:
        return {.label = label, .name = key, .kind = FieldKind::Check, .changed = [this, &row, key] {
                    preferences.setControlValue(row, form.isChecked(key));
                }};
    case PreferenceControl::TextField: return textFieldRow(row);
    case PreferenceControl::NumberField:
        return {.label = label,
                .name = key,
                .kind = FieldKind::SpinBox,
                .changed = [this, &row, key] { preferences.setControlValue(row, form.text(key).toDouble()); },
                .range = NumberRange{row.minimum, row.maximum},
                .decimals = row.decimals};
    case PreferenceControl::PopUp:
        for (const QString& item : preferences.popUpItems(row))
            form.addItem(key, item);
        return {.label = label, .name = key, .kind = FieldKind::PopUp, .changed = [this, &row, key] {
                    preferences.setControlValue(row, form.titleOfSelectedItem(key));
                    // The new mode has to be set first, since changeChromaticPrefs reads it back;
                    // a monochrome one then also moves the colour space to Achromatic.
                    if (KnownPreference("ChromaticMode").isKeyOf(row))
                        preferences.changeChromaticPrefs();
                }};
    case PreferenceControl::ColourWell: return colourWellRow(row);
    case PreferenceControl::Slider: return sliderRow(row);
    case PreferenceControl::Matrix: return matrixRow(row);
    // A list the preferences keep: shown, not edited.
    case PreferenceControl::ComboBox: return {.label = label, .name = key, .kind = FieldKind::PopUp};
    case PreferenceControl::External:
    case PreferenceControl::None: break;
    }
    // A row without a control of its own still keeps its place on the page, as a label with an
    // empty widget.
    return {.label = label, .kind = FieldKind::Custom, .custom = [](QWidget* parent) { return new QWidget(parent); }};
}

// A field whose typing reaches its preference at once; the default font has its chooser beside it and
// the preview size its multiplier of 128.
FormRow PreferencesWindow::textFieldRow(const PreferenceKey& row)
{
    // There is no change callback: textFieldDidChange finds the row again by this name, so the
    // name has to remain the key.
    const FormRow field{.label = row.label, .name = QLatin1String(row.key)};
    if (KnownPreference("DefaultFont").isKeyOf(row))
        return {.label = field.label, .name = field.name,
                .beside = button(QStringLiteral("Font…"), &PreferencesWindow::chooseFont)};
    if (KnownPreference("PreviewSize").isKeyOf(row))
        return {.label = field.label, .name = field.name, .beside = [this](QWidget* parent) {
                    return FormRows(binder).make(
                        parent, {.name = "PreviewSizeStepper",
                                 .kind = FieldKind::IntegerSpinBox,
                                 .changed =
                                     [this] {
                                         // The stepper has no stored value of its own: 4 sets the
                                         // preview size to 512, and refresh derives the stepper
                                         // from that size.
                                         preferences.changePreviewSizePrefs(
                                             form.text(QStringLiteral("PreviewSizeStepper")).toInt());
                                     },
                                 .range = NumberRange{1, maximumPreviewMultiplier},
                                 .unit = "× 128"});
                }};
    return field;
}

// A button filled with the preference's colour; a click opens the colour chooser beside the window.
FormRow PreferencesWindow::colourWellRow(const PreferenceKey& row)
{
    const QString key = QLatin1String(row.key);
    return {.label = row.label, .kind = FieldKind::Custom, .custom = [this, &row, key](QWidget* parent) {
                auto* well = new QPushButton(parent);
                well->setFixedWidth(64);
                binder.custom(well, key, [well](const FormControl& control) { showColour(well, control.text); });
                connect(well, &QPushButton::clicked, &lambdaScope, [this, well, &row] {
                    // The property holds the colour last shown, alpha included, so the chooser
                    // opens on the present value.
                    auto* chooser =
                        new QColorDialog(getRGBAfromString(well->property("colourText").toString()).toQColor(), this);
                    chooser->setOption(QColorDialog::ShowAlphaChannel);
                    // open() returns at once, so the chooser has to delete itself when it closes.
                    chooser->setAttribute(Qt::WA_DeleteOnClose);
                    // colorSelected comes only after the dialog was accepted; cancelling leaves
                    // the preference alone.
                    connect(chooser, &QColorDialog::colorSelected, &lambdaScope, [this, &row](const QColor& colour) {
                        preferences.setControlValue(row, setStringfromColor(RGBAColor::fromQColor(colour)));
                    });
                    chooser->open();
                });
                return well;
            }};
}

// The report's choices as a column of radio buttons in a box; a value of no button checks none.
FormRow PreferencesWindow::matrixRow(const PreferenceKey& row)
{
    const QString key = QLatin1String(row.key);
    for (const QString& title : preferences.popUpItems(row))
        form.addItem(key, title);
    return {.label = row.label, .kind = FieldKind::Custom, .custom = [this, &row, key](QWidget* parent) {
                auto* box = new QGroupBox(parent);
                auto* layout = new QVBoxLayout(box);
                layout->addWidget(binder.radioMatrix(box, key, [this, &row, key] {
                    // The choice is passed on as an index, not a title, so the order of the items
                    // carries the meaning.
                    preferences.setControlValue(row, form.indexOfSelectedItem(key));
                }));
                return box;
            }};
}

// A slider over the preference's range, with its value shown beside.
FormRow PreferencesWindow::sliderRow(const PreferenceKey& row)
{
    // Two form names share the row: the key with "Slider" added is the position, the key alone is
    // the label with the value.
    const QString key = QLatin1String(row.key);
    return {.label = row.label,
            .name = key + QStringLiteral("Slider"),
            .kind = FieldKind::Slider,
            .changed =
                [this, &row, key] {
                    const int position = form.text(key + QStringLiteral("Slider")).toInt();
                    // The slider moves in whole steps, turned into a value here: with a range of 0
                    // to 2 and 100 steps, position 25 gives 0 + 2 * 25 / 100 = 0.5. showPreference
                    // does the reverse.
                    preferences.setControlValue(row, row.minimum + (row.maximum - row.minimum) * position / row.steps);
                },
            .range = NumberRange{0, double(row.steps)},
            .beside = [this, key](QWidget* parent) {
                auto* value = new QLabel(parent);
                value->setMinimumWidth(48);
                binder.label(value, key);
                return value;
            }};
}

// Returns a maker, not a button, because the parent is known only when the row is built.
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
                                     // A refused change comes back through the lock's
                                     // controlsChanged, which sets the box again.
                                     lock->changeLockingAuthorization(form.isChecked(QStringLiteral("authorizationLocking")));
                                 }}});
    auto* password = qobject_cast<QLineEdit*>(control(QStringLiteral("customPasswdTextField")));
    if (!password) {
        reportProgramFault(QStringLiteral("PreferencesWindow"), QStringLiteral("no field takes the lock's password"));
        return;
    }
    password->setEchoMode(QLineEdit::Password);
    connect(password, &QLineEdit::returnPressed, &lambdaScope,
            [this] { lock->setPassword(form.text(QStringLiteral("customPasswdTextField"))); });
}

void PreferencesWindow::textFieldDidChange(SheetForm&, const QString& control)
{
    // This field is built only together with a lock, so lock is set here. A name that is neither
    // this one nor a key of the table is ignored.
    if (control == QLatin1String("customPasswdTextField"))
        lock->setCustomPasswdText(form.text(control));
    else if (const PreferenceKey* row = findPreferenceKey(control, preferences.keyTable()))
        preferences.setControlValue(*row, form.text(control));
}

void PreferencesWindow::refresh()
{
    for (const PreferenceKey& row : preferences.keyTable())
        if (row.page != PreferencePage::None) {
            showPreference(row);
            if (row.shownWith)
                form.setVisible(QLatin1String(row.key), preferences.isShown(row));
        }
    form.setText(KnownPreference("defaultdirectory").key(), preferences.getSessionDataFolder());
    const QString family = preferences.drawnDefaultFontFamily();
    if (auto* font = builtControl<QWidget>("DefaultFont"))
        font->setToolTip(family.isEmpty() ? QStringLiteral("No installed font has this name")
                                          : QStringLiteral("Drawn in %1").arg(family));
    // Whole-number division rounds down and 1 is the least: 300 gives 2, 64 gives 0 and so 1.
    form.setText(QStringLiteral("PreviewSizeStepper"), QString::number(std::max(1, preferences.getDefaultPreviewSize() / 128)));
    if (lock)
        showLock();
}

void PreferencesWindow::showPreference(const PreferenceKey& row)
{
    const QString key = QLatin1String(row.key);
    const Value value = preferences.controlValue(row);
    switch (row.control) {
    case PreferenceControl::CheckBox: form.setChecked(key, value.toBool()); return;
    case PreferenceControl::TextField: form.setText(key, value.toString()); return;
    case PreferenceControl::NumberField: {
        // A whole-number field shows the whole part, the value its readers take.
        const double shown = row.decimals == 0 ? std::trunc(value.toDouble()) : value.toDouble();
        // Ten significant digits hide the rounding noise of a binary fraction: 0.1 + 0.2 shows as
        // 0.3.
        form.setText(key, QString::number(shown, 'g', 10));
        return;
    }
    case PreferenceControl::PopUp: form.selectItemWithTitle(key, value.toString()); return;
    case PreferenceControl::ColourWell: form.setText(key, value.toString()); return;
    case PreferenceControl::Matrix: form.selectItemAtIndex(key, value.toString().toInt()); return;
    case PreferenceControl::Slider: {
        const double number = value.toDouble();
        // The reverse of the slider's callback: 0.5 in a range of 0 to 2 with 100 steps gives
        // position 25. The range has to be wider than zero, and rounding takes the nearest step.
        const double position = (number - row.minimum) / (row.maximum - row.minimum) * row.steps;
        form.setText(key + QStringLiteral("Slider"), QString::number(std::lround(position)));
        form.setText(key, QString::number(number, 'g', 4));
        return;
    }
    case PreferenceControl::ComboBox: {
        const QStringList items = value.toArray().toStringList();
        // A refresh follows each controlsChanged, whatever preference it was for; without this
        // test the list would be rebuilt and its selection thrown back to the first item each
        // time.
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
    // The lock's state overrules whatever was clicked, so a refused switch jumps back and the
    // field is emptied once the lock is on.
    form.setChecked(locking, lock->authorizationLocking());
    form.setEnabled(locking, lock->authorizationLockingEnabled());
    form.control(password).placeholder =
        lock->customPasswdEnabled() ? QStringLiteral("Type it, then press Return") : QString();
    form.setEnabled(password, lock->customPasswdEnabled());
    form.setText(password, lock->customPasswdText());
}

QWidget* PreferencesWindow::control(const QString& key) const
{
    // Searches the window's own pages in order; a page put in by insertPage under another
    // identifier is not looked at, so its controls cannot be found by a name that happens to
    // match.
    for (const char* identifier : preferencePageIdentifiers)
        if (const QWidget* shown = page(QLatin1String(identifier)))
            if (auto* found = shown->findChild<QWidget*>(key))
                return found;
    return nullptr;
}

template <typename Widget> Widget* PreferencesWindow::builtControl(KnownPreference preference) const
{
    auto* widget = qobject_cast<Widget*>(control(preference.key()));
    if (!widget)
        reportProgramFault(QStringLiteral("PreferencesWindow"),
                           QStringLiteral("no control of the window shows the preference %1").arg(preference.key()));
    return widget;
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
    // Inserting and selecting below would emit currentChanged, and its handler would overwrite the
    // remembered tab with a passing index.
    const QSignalBlocker block(tabs);
    const int current = tabs->currentIndex();
    const int at = next ? tabs->indexOf(next) : tabs->count();
    tabs->insertTab(at, content, identifier);
    // Keeps the same page in front: with page 2 current, an insertion at 1 moves it to 3, one at 3
    // leaves it at 2.
    tabs->setCurrentIndex(current >= at ? current + 1 : current);
    // The remembered index may belong to a page that did not exist when the constructor tried to
    // select it, so it is tried again after each insertion.
    const Value storedTab = preferences.userDefaults().objectForKey(QLatin1String(preference::preferencesTab));
    if (storedTab.isNumber() && storedTab.toInt() < tabs->count())
        tabs->setCurrentIndex(storedTab.toInt());
}

void PreferencesWindow::selectPage(const QString& identifier)
{
    // An unknown identifier leaves the selection alone; a newly selected page is also remembered,
    // since currentChanged is not blocked here.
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
    // Asked before the panel is filled, because this call may replace a font that cannot be made
    // and change the default.
    const QFont font = preferences.chooseFont();
    if (!fontPanel) {
        fontPanel = new QFontDialog(this);
        fontPanel->setObjectName(QStringLiteral("FontPanel"));
        // currentFontChanged reports each choice as it is made, so the default font follows the
        // panel without an OK.
        connect(fontPanel, &QFontDialog::currentFontChanged, &lambdaScope,
                [this](const QFont& chosen) { preferences.changeFont(chosen); });
    }
    // Setting the present font would otherwise count as a choice and be written back.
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
    const QString folder = paths::resolve(form.text(QLatin1String(preference::defaultDirectory)));
    auto* chooser = new QFileDialog(this, QString(), folder);
    chooser->setObjectName(QStringLiteral("DataFolderChooser"));
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOption(QFileDialog::ShowDirsOnly);
    chooser->setLabelText(QFileDialog::Accept, QStringLiteral("Choose folder"));
    chooser->setWindowModality(Qt::WindowModal);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes for a cancelled chooser too; the result is turned into 1 or 0, as
    // pathChosenInPanel expects.
    connect(chooser, &QFileDialog::finished, &lambdaScope, [this, chooser](int result) {
        const QStringList chosen = chooser->selectedFiles();
        preferences.pathChosenInPanel(chosen.value(0), result == QDialog::Accepted ? 1 : 0);
    });
    chooser->open();
}

}  // namespace tp
