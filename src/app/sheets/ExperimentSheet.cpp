/*
 * Moves an experiment's settings between its node's property dictionary and a form model that
 * knows controls by name, without touching a widget. Tables of rows tie a control to its key and
 * default, and the same tables serve to declare, complete, show and store the settings. A fill
 * completes the dictionary first and then shows it; write-back reads the form into the same
 * dictionary, so it has to follow a fill of the same node. The parameter list and the device list
 * stay in their own services between the two. The display tab is delegated to its own settings
 * object, which shares this form.
 */
#include "app/sheets/ExperimentSheet_p.h"

#include "app/devices/InputOutputDataSource_p.h"
#include "app/sheets/ExperimentDisplayEnvironment.h"
#include "app/sheets/PropertySheets.h"
#include "data/database/SessionInformationDataSource.h"
#include "model/files/Log.h"
#include "model/parameters/ExperimentDescription.h"
#include "model/services/AppServices.h"
#include "model/values/ValueStrings.h"
#include "presentation/media/SoundFile.h"
#include "presentation/media/SoundPlayer.h"
#include "widgets/forms/FormKeys.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLocale>


namespace tp {

using namespace experimenttab;

namespace {

// The keys the sheet reads and writes by hand, beside its tables.
namespace experimentkey {
constexpr const char* devices = "Devices";
constexpr const char* parameters = "Parameters";
// The key in the dictionary; the control that shows it is expID from experimenttab. Inside this
// file the qualified name is the key and the bare name is the control.
constexpr const char* expID = "ExpID";
constexpr const char* expTitle = "ExpTitle";
constexpr const char* expDescription = "ExpDescription";
constexpr const char* expLastModified = "ExpLastModified";
constexpr const char* nextTrialTrigger = "NextTrialTrigger";
constexpr const char* displayBackgroundColor = "DisplayBackgroundColor";
}  // namespace experimentkey

// Holds the identifier of the tab the sheet opens on, one of tabIdentifiers().
const QString keySettingsName = QStringLiteral("SettingsName");
// Has to stay equal to the trigger item added in the constructor and to the trigger row's default:
// comparing with this text decides whether the device and input controls are shown.
const QString automaticTrigger = QStringLiteral("Automatic");
// The first item of the sound pop-ups. It stands for silence, so previewSound() returns on it
// before looking for a file.
const QString noSound = QStringLiteral("None");

// Each key of the Authorship and Control Settings tabs is one row of the sheet's table: its key, its
// default, and the control that shows it with its label and the place the window lays it out. A
// field shows the key's text, a colour well its colour, a pop-up the key's value as its selected
// title (a pop-up with nothing selected stores nothing). A row without a key is a control the sheet
// shows and stores by hand; the title takes the node's name, not a default.
FormRow experimentRow(const char* label, const char* name, const char* key, const char* initial, ExperimentPlace place,
                      FieldKind kind = FieldKind::Text)
{
    // The place is kept as a plain int because the row type is shared with other sheets' places;
    // rows() converts its argument the same way before comparing.
    return {.label = label, .name = QLatin1String(name), .key = key, .initial = initial, .place = int(place),
            .kind = kind};
}

// The identifier has no key here because it needs more than a plain copy:
// populateExperimentProperties() shows it and setExperimentProperties() cuts it to length before
// storing it.
const FormRow authorshipRows[] = {
    experimentRow("Author:", authorName, "AuthorName", "", ExperimentPlace::Authorship),
    experimentRow("Contact:", authorContact, "AuthorContact", "", ExperimentPlace::Authorship),
    experimentRow("Affiliation:", authorAffiliation, "AuthorAffiliation", "", ExperimentPlace::Authorship),
    experimentRow("Title:", expTitle, experimentkey::expTitle, nullptr, ExperimentPlace::Authorship),
    experimentRow("Version:", expVersion, "ExpVersion", "1.0", ExperimentPlace::Authorship),
    experimentRow("Identifier:", expID, nullptr, nullptr, ExperimentPlace::Authorship, FieldKind::Custom),
    experimentRow("Description:", expDescription, experimentkey::expDescription, defaultExperimentDescriptionText,
                  ExperimentPlace::Authorship, FieldKind::Lines),
};
// The order matters to the window: a colour row has to come directly after the mark it belongs to,
// since makeFixationMarks() pairs neighbours. FixationColor after FixationMark becomes one cell
// with the text and its colour well.
const FormRow markRows[] = {
    experimentRow("Position (deg) x:", fixationXPos, "FixationXPos", "0.0", ExperimentPlace::FixationPosition),
    experimentRow("y:", fixationYPos, "FixationYPos", "0.0", ExperimentPlace::FixationPosition),
    experimentRow("Font:", fixationFontButton, "FixationFont", "Default Font & Size", ExperimentPlace::FixationPosition,
                  FieldKind::Custom),
    experimentRow("Fixation:", fixationMark, "FixationMark", "+", ExperimentPlace::FixationMarks),
    experimentRow(nullptr, fixationColor, "FixationColor", "1.0;1.0;1.0;1.0", ExperimentPlace::FixationMarks,
                  FieldKind::Colour),
    experimentRow("Pre-fixation:", preFixationMark, "PreFixationMark", "o", ExperimentPlace::FixationMarks),
    experimentRow(nullptr, preFixationColor, "PreFixationColor", "1.0;1.0;1.0;1.0", ExperimentPlace::FixationMarks,
                  FieldKind::Colour),
    experimentRow("Post-fixation:", postFixationMark, "PostFixationMark", "x", ExperimentPlace::FixationMarks),
    experimentRow(nullptr, postFixationColor, "PostFixationColor", "1.0;1.0;1.0;1.0", ExperimentPlace::FixationMarks,
                  FieldKind::Colour),
};
// Their items are the sounds the program knows.
const FormRow soundRows[] = {
    experimentRow("Correct:", sndCorrect, "SndCorrect", "right", ExperimentPlace::Sounds, FieldKind::PopUp),
    experimentRow("Incorrect:", sndIncorrect, "SndIncorrect", "wrong", ExperimentPlace::Sounds, FieldKind::PopUp),
    experimentRow("Indicator:", sndIndicator, "SndIndicator", "auditory", ExperimentPlace::Sounds, FieldKind::PopUp),
};
// The device decides what the input means: its inputs are offered before the stored input is shown.
const FormRow nextTrialChoiceRows[] = {
    experimentRow("Trigger:", nextTrialTrigger, experimentkey::nextTrialTrigger, "Automatic",
                  ExperimentPlace::NextTrial, FieldKind::PopUp),
    experimentRow(nullptr, nextTrialDevice, "NextTrialDevice", "Keyboard", ExperimentPlace::NextTrial,
                  FieldKind::PopUp),
};
// A table of its own so that a fill can offer the device's inputs after the choice rows are shown
// and before this row is.
const FormRow nextTrialInputRows[] = {
    experimentRow(nullptr, nextTrialInput, "NextTrialInput", "SB", ExperimentPlace::NextTrial, FieldKind::Custom),
};
// What the control settings complete and store in one pass. A new table belongs in both lists: the
// one below is what the constructor declares and what rows() searches.
const FormRowList controlTables[] = {markRows, soundRows, nextTrialChoiceRows, nextTrialInputRows};
const FormRowList experimentTables[] = {authorshipRows, markRows, soundRows, nextTrialChoiceRows, nextTrialInputRows};

// The controls that no row declares.
constexpr const char* experimentOtherControls[] = {expLastModified};

}  // namespace

// The window's tabs carry the same titles. A stored tab name that is not in this list is replaced
// by "Authorship" during a fill.
const QStringList& ExperimentSheet::tabIdentifiers()
{
    static const QStringList tabs{QStringLiteral("Authorship"), QStringLiteral("Display"),
                                  QStringLiteral("Control Settings"), QStringLiteral("Input/Output")};
    return tabs;
}

std::vector<FormRow> ExperimentSheet::rows(ExperimentPlace place)
{
    // Rows come out in table order, also across tables: the next-trial place gives trigger and
    // device from one table, then the input from the next. The result is a copy that the window
    // changes freely without affecting the tables.
    std::vector<FormRow> placed;
    for (const FormRowList table : experimentTables)
        for (FormRow& row : placedRows(table, int(place)))
            placed.push_back(std::move(row));
    return placed;
}

ExperimentSheet::ExperimentSheet(Services services, QObject* parent)
    : QObject(parent),
      services(std::move(services)),
      display(sheetForm, *this->services.display, [this](const QString& line) {
          // Reached through this because the constructor's parameter of the same name has already
          // been moved from; the display reference above is taken from the member for the same
          // reason. The logger is looked up when a line is logged and may be unset.
          if (this->services.logWarning)
              this->services.logWarning(line);
      })
{
    // The rows and the remaining controls are declared before undeclared names are refused, so a
    // control added to the sheet needs a row or an entry in experimentOtherControls.
    for (const FormRowList table : experimentTables)
        declareRows(sheetForm, nullptr, table);
    for (const char* control : experimentOtherControls)
        sheetForm.declare(QLatin1String(control));
    sheetForm.refuseUndeclaredNames();
    // The triggers are fixed, so they are filled once here. The sounds and devices depend on the
    // services and are refilled by setDefaultExperimentControlSettings().
    for (const char* trigger : {"Automatic", "Self-Paced", "Pause"})
        sheetForm.addItem(QLatin1String(nextTrialTrigger), QLatin1String(trigger));
    sheetForm.setText(QLatin1String(fixationFontButton), QStringLiteral("Default Font & Size"));
    display.initModePopUps(appServices().isBitsSharpEnabled());
}

ExperimentSheet::~ExperimentSheet()
{
    stopSound();
}

QString ExperimentSheet::storedExpID(const QString& typed)
{
    // Text up to the limit passes unchanged; longer text keeps its beginning. With two characters
    // too many, the last two are dropped. The window's field has the same limit, but text put into
    // the form by a fill has not passed through that field's typing.
    return typed.size() > expIDLength ? typed.left(expIDLength) : typed;
}

void ExperimentSheet::registerWith(PropertySheets& sheets)
{
    // The operations keep this sheet, and the fill also keeps the sheets object, by reference:
    // both have to outlive the registration.
    SheetOperations operations;
    operations.form = &sheetForm;
    operations.fill = [this, &sheets](const TreeNode::Ptr& node) {
        populateExperimentProperties(node);
        sheets.clearResetOpenedSheet();
    };
    operations.writeBack = [this](const TreeNode::Ptr& node) { setExperimentProperties(node); };
    operations.lockChanged = [this](bool locked) {
        // The GPU box can be changed when the sheet is unlocked and the GPU preference is off.
        // Unlocking with the preference on therefore still leaves it disabled.
        sheetForm.setEnabled(QLatin1String(displaytab::useGPU), !locked && !services.display->useGPUPreference());
    };
    operations.stopMedia = [this] { stopSound(); };
    operations.tabsAreSections = true;
    sheets.registerSheet(QStringLiteral("Experiment"), std::move(operations));
}

// ---- Default setters ----

std::optional<QString> ExperimentSheet::setDefaultExperimentDisplaySettings(Dictionary properties)
{
    // A text in the result is a problem to report and an empty optional means none. The dictionary
    // is taken by value here and in the setters below, yet callers rely on the keys they add, so
    // copies have to refer to the same content.
    return display.setDefaultExperimentDisplaySettings(properties);
}

void ExperimentSheet::setDefaultExperimentControlSettings(Dictionary properties)
{
    // Besides completing the keys, this rebuilds the form's sound and device lists, and thereby
    // loses their selection; a fill has to show the stored values afterwards. Without vocabularies
    // the sound lists hold just "None" and the separator.
    const QStringList sounds = services.vocabularies ? services.vocabularies->SoundArray : QStringList();
    for (const FormRow& popUp : soundRows) {
        sheetForm.removeAllItems(popUp.name);
        sheetForm.addItem(popUp.name, noSound);
        sheetForm.addItem(popUp.name, QString());  // the separator
        for (const QString& sound : sounds)
            sheetForm.addItem(popUp.name, sound);
        // Selects the row's default as a starting point, for example "right" for the correct
        // answer; in a fill, showRows() then puts the dictionary's value in its place.
        sheetForm.selectItemWithTitle(popUp.name, QLatin1String(popUp.initial));
    }

    sheetForm.removeAllItems(QLatin1String(nextTrialDevice));
    const QStringList devices = services.validInputDevices ? services.validInputDevices() : QStringList();
    // Several devices of one type give one entry: Keyboard, Mouse, Keyboard is offered as
    // Keyboard, Mouse, in order of first appearance.
    for (const QString& device : devices)
        if (!sheetForm.items(QLatin1String(nextTrialDevice)).contains(device))
            sheetForm.addItem(QLatin1String(nextTrialDevice), device);
    for (const FormRowList table : controlTables)
        addRowDefaults(properties, table);
    // An existing list is kept as it is; a missing one becomes an empty array, so the key is
    // present for whoever reads it next.
    if (!properties.contains(QLatin1String(experimentkey::parameters)))
        properties.setValue(QLatin1String(experimentkey::parameters), Array());
}

void ExperimentSheet::setDefaultExperimentAuthorshipSettings(Dictionary properties, const QString& expName)
{
    addRowDefaults(properties, authorshipRows);
    // The title follows the node's name at every call and replaces what was stored, unlike the
    // other keys here, which are filled in when missing.
    properties.setValue(QLatin1String(experimentkey::expTitle), expName);
    // An identifier, once given, is kept, so repeated fills do not renumber the experiment. A new
    // one is requested with the identifiers in use, and none is set without the parameter service.
    if (!properties.contains(QLatin1String(experimentkey::expID)) && services.parameters) {
        const QStringList inUse = services.experimentIDList ? services.experimentIDList() : QStringList();
        properties.setValue(QLatin1String(experimentkey::expID), services.parameters->getNewExpID(inUse, QString()));
    }
    // Stamped when missing and otherwise left alone: opening the sheet does not make an experiment
    // look modified.
    if (!properties.contains(QLatin1String(experimentkey::expLastModified)))
        properties.setValue(QLatin1String(experimentkey::expLastModified), QDateTime::currentDateTime());
}

void ExperimentSheet::setDefaultExperimentIOSettings(Dictionary properties)
{
    // An empty list answers nothing: it is completed like a missing one, and left out while this
    // computer offers no device, so that the next run completes it once one is there.
    if (!properties.arrayValue(QLatin1String(experimentkey::devices)).isEmpty() || !services.devices)
        return;
    const Array devices = services.devices->getDefaultExpResponseList();
    if (devices.isEmpty()) {
        properties.remove(QLatin1String(experimentkey::devices));
        return;
    }
    properties.setValue(QLatin1String(experimentkey::devices), devices);
    QStringList named;
    for (const Value& value : devices) {
        const Dictionary device = value.toDictionary();
        // The three texts are put in with one call, so a percent sign in a device's name is not
        // taken for a place marker. A default keyboard named Main reads: Keyboard 'Main'
        // (default).
        named << QStringLiteral("%1 '%2'%3")
                     .arg(device.stringValue(QStringLiteral("Type")), device.stringValue(QStringLiteral("Name")),
                          device.boolValue(QStringLiteral("IsDefault")) ? QStringLiteral(" (default)") : QString());
    }
    appLog(QStringLiteral("The experiment's devices are this computer's defaults: %1")
               .arg(named.join(QStringLiteral(", "))));
}

std::optional<QString> ExperimentSheet::completeExperimentSettings(const Dictionary& properties,
                                                                  const QString& expName)
{
    // The remaining settings are completed even when the display reports a problem, which is
    // handed to the caller rather than logged. No node is shown, though the form's sound and
    // device lists are rebuilt on the way.
    std::optional<QString> problem = setDefaultExperimentDisplaySettings(properties);
    completeSettingsBesideDisplay(properties, expName);
    return problem;
}

void ExperimentSheet::completeSettingsBesideDisplay(const Dictionary& properties, const QString& expName)
{
    setDefaultExperimentControlSettings(properties);
    setDefaultExperimentAuthorshipSettings(properties, expName);
    setDefaultExperimentIOSettings(properties);
}

// ---- Fill ----

void ExperimentSheet::populateExperimentProperties(const TreeNode::Ptr& node)
{
    // A node without simple data leaves the form showing what it showed before.
    const SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    // The tab name may lie under another key; it is moved to SettingsName when that one is
    // missing. When both are present, SettingsName counts and the other key stays.
    if (properties.contains(QStringLiteral("selectCategorySubtype")) && !properties.contains(keySettingsName)) {
        properties.setValue(keySettingsName, properties.value(QStringLiteral("selectCategorySubtype")));
        properties.remove(QStringLiteral("selectCategorySubtype"));
    }
    setDefaultExperimentAuthorshipSettings(properties, data->name());

    // Cleared before the display settings are examined, so that warnings from the experiment shown
    // before do not linger on this one.
    sheetForm.setVisible(QLatin1String(displaytab::calibrationError), false);
    sheetForm.setEnabled(QLatin1String(displaytab::calibrationReset), false);
    sheetForm.setVisible(QLatin1String(displaytab::displaysError), false);
    sheetForm.setVisible(QLatin1String(displaytab::resolutionError), false);
    // A display problem is logged and the fill goes on, so the other tabs still show this node.
    if (const std::optional<QString> message = setDefaultExperimentDisplaySettings(properties))
        if (services.logWarning)
            services.logWarning(*message);
    setDefaultExperimentControlSettings(properties);
    setDefaultExperimentIOSettings(properties);
    // Covers a missing name as well as an unknown one, so selectTab() at the end receives a tab
    // that exists.
    if (!tabIdentifiers().contains(properties.stringValue(keySettingsName)))
        properties.setValue(keySettingsName, QStringLiteral("Authorship"));

    showRows(sheetForm, nullptr, properties, authorshipRows);
    sheetForm.setText(QLatin1String(expID), properties.stringValue(QLatin1String(experimentkey::expID)));
    // The stamp set by the defaults is a date and is shown in the user's short format; a value of
    // another type is shown as its text.
    const Value modified = properties.value(QLatin1String(experimentkey::expLastModified));
    sheetForm.setText(QLatin1String(expLastModified),
                      modified.isDate() ? QLocale().toString(modified.toDateTime(), QLocale::ShortFormat)
                                        : modified.toString());

    display.loadDisplayTab(properties);

    showRows(sheetForm, nullptr, properties, markRows);
    showRows(sheetForm, nullptr, properties, soundRows);

    if (services.parameters)
        services.parameters->setExperimentControlParameters(properties.value(QLatin1String(experimentkey::parameters)));

    showRows(sheetForm, nullptr, properties, nextTrialChoiceRows);
    // Has to come between the two tables: the device just selected fills the input list and
    // proposes its first input, and the stored input then replaces the proposal. The other way
    // round, a stored mouse button would be lost to "Left Button".
    changeExperimentControlSettings(QLatin1String(nextTrialDevice));
    showRows(sheetForm, nullptr, properties, nextTrialInputRows);
    // Taken from the stored trigger, because filling the form does not go through the trigger
    // pop-up's own action.
    showNextTrialControls(properties.stringValue(QLatin1String(experimentkey::nextTrialTrigger)) == automaticTrigger);

    if (services.devices)
        services.devices->setExpResponseList(properties.arrayValue(QLatin1String(experimentkey::devices)));
    sheetForm.selectTab(properties.stringValue(keySettingsName));
}

void ExperimentSheet::writeSheetDefaults(const TreeNode::Ptr& node)
{
    // The round trip through the form stores the completed defaults in the node. Afterwards the
    // form shows this node, whichever was shown before.
    populateExperimentProperties(node);
    setExperimentProperties(node);
}

void ExperimentSheet::writeSheetDefaultsWithDisplayPreferences(const TreeNode::Ptr& node)
{
    populateExperimentProperties(node);
    // Between fill and write-back: earlier, the fill would show the stored display settings over
    // it; later, it would not reach the node.
    display.resetExperimentDisplaySettings();
    setExperimentProperties(node);
}

void ExperimentSheet::writeDisplayPreferences(const TreeNode::Ptr& node)
{
    const SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    writeSheetDefaultsWithDisplayPreferences(node);
    // The experiment's sheet opens on its display tab the next time it is shown.
    data->properties().setValue(keySettingsName, QStringLiteral("Display"));
}

// ---- Write-back ----

void ExperimentSheet::setExperimentProperties(const TreeNode::Ptr& node)
{
    // Stores whatever the form holds, without checking that it was filled from this node. The
    // last-modified text is not read back, and the tab name is not stored here.
    const SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    storeRows(sheetForm, properties, authorshipRows);
    properties.setValue(QLatin1String(experimentkey::expID), storedExpID(sheetForm.text(QLatin1String(expID))));

    display.writeDisplayTab(properties);
    // Follows the display tab because it reads the colour from the dictionary again and rewrites
    // it through the parser, giving the stored text one form.
    properties.setValue(QLatin1String(experimentkey::displayBackgroundColor),
                        setStringfromColor(getRGBAfromString(
                            properties.stringValue(QLatin1String(experimentkey::displayBackgroundColor)))));

    for (const FormRowList table : controlTables)
        storeRows(sheetForm, properties, table);
    // Without the service the stored list stays untouched instead of being emptied; the same holds
    // for the devices below.
    if (services.parameters)
        properties.setValue(QLatin1String(experimentkey::parameters),
                            services.parameters->getExperimentControlParameters());
    if (services.devices)
        properties.setValue(QLatin1String(experimentkey::devices), services.devices->getExpResponseList());
}

// ---- Actions ----

void ExperimentSheet::showNextTrialControls(bool automatic)
{
    // An automatic trigger waits for no input, so the device and its input are both hidden and
    // disabled; their values stay in the form and are still stored.
    for (const char* control : {nextTrialDevice, nextTrialInput}) {
        sheetForm.setEnabled(QLatin1String(control), !automatic);
        sheetForm.setVisible(QLatin1String(control), !automatic);
    }
}

void ExperimentSheet::fillInputs(const QString& device)
{
    // The input each device proposes first.
    struct DefaultInput {
        const char* device;
        const char* input;
    };
    static constexpr DefaultInput table[] = {
        {"Keyboard", "SB"},           {"Keypad", "Enter_Keypad"}, {"Mouse", "Left Button"},
        {"Button Box", "Middle Button"}, {"Gamepad", "Button 1"},   {"Joystick", "Button 1"},
    };
    // Cleared before the search, so a device that is not in the table, or an empty title, ends
    // with an empty list and no proposal.
    sheetForm.removeAllItems(QLatin1String(nextTrialInput));
    for (const DefaultInput& entry : table) {
        if (device != QLatin1String(entry.device))
            continue;
        // The choices need the vocabularies, the proposal does not: without them "Mouse" still
        // gives the text "Left Button" over an empty list.
        if (services.vocabularies)
            for (const QString& input : services.vocabularies->inputsOfDevice(device))
                sheetForm.addItem(QLatin1String(nextTrialInput), input);
        sheetForm.setText(QLatin1String(nextTrialInput), QLatin1String(entry.input));
        break;
    }
}

void ExperimentSheet::changeExperimentControlSettings(const QString& sender)
{
    // The window passes the name of the control that changed. The new choice is already in the
    // form by then, so it is read from there; other names do nothing.
    if (sender == QLatin1String(nextTrialTrigger)) {
        const bool automatic = sheetForm.titleOfSelectedItem(QLatin1String(nextTrialTrigger)) == automaticTrigger;
        showNextTrialControls(automatic);
    } else if (sender == QLatin1String(nextTrialDevice)) {
        fillInputs(sheetForm.titleOfSelectedItem(QLatin1String(nextTrialDevice)));
    } else if (sender == QLatin1String(fixationFontButton)) {
        fontButtonClicked();
    }
}

QFont ExperimentSheet::fontButtonClicked()
{
    const QString title = sheetForm.text(QLatin1String(fixationFontButton));
    QString name = getFontNamefromString(title);
    const int size = getFontSizefromString(title);
    // A family that is not installed, which includes a title that names none, is replaced by the
    // default font's family. The size from the title is still used when it is above zero;
    // otherwise the font keeps Qt's default size.
    if (!QFontDatabase::families().contains(name))
        name = getFontNamefromString(appServices().getDefaultFont());
    QFont font(name);
    if (size > 0)
        font.setPointSize(size);
    // The button then names the font really in use, even before another one is picked.
    changeFont(font);
    return font;
}

void ExperimentSheet::changeFont(const QFont& font)
{
    // QFontInfo reports the font the system matched, which can differ from the one requested, so
    // the title names what will be drawn.
    sheetForm.setText(QLatin1String(fixationFontButton),
                      fontString(QFontInfo(font).family(), QFontInfo(font).pointSizeF()));
}

std::unique_ptr<SoundPlayer> ExperimentSheet::selectedSound(const QString& name) const
{
    if (!services.vocabularies)
        return nullptr;
    // The names and the files are two lists joined by position: the third name belongs to the
    // third file. An unknown name gives -1, and a name beyond the end of the file list is turned
    // away too.
    const qsizetype index = services.vocabularies->SoundArray.indexOf(name);
    if (index < 0 || index >= services.vocabularies->theSoundsList.size())
        return nullptr;
    SoundSamples samples;
    QString error;
    if (!readSoundFile(services.vocabularies->theSoundsList[index], samples, &error))
        return nullptr;
    return SoundPlayer::open(std::move(samples), &error);
}

void ExperimentSheet::previewSound(const QString& popUp)
{
    // The separator's empty title and "None" return before the stop below, so a sound already
    // playing goes on.
    const QString title = sheetForm.titleOfSelectedItem(popUp);
    if (title.isEmpty() || title == noSound)
        return;
    // One player serves all the pop-ups, so the previous sound ends before the next one is loaded.
    // It is a member so that stopSound() can reach it after this method returns.
    stopSound();
    player = selectedSound(title);
    appLog(QStringLiteral("previewSound: %1").arg(player ? title : QStringLiteral("(null)")));
    if (!player || !player->start())
        appLog(QStringLiteral("Could not play Sound '%1'").arg(title));
}

void ExperimentSheet::stopSound()
{
    // Does nothing without a player, so the destructor and the sheet's stopMedia can call it at
    // any time.
    if (player)
        player->stop();
    player.reset();
}

}  // namespace tp
