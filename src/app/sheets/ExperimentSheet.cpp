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

#include <QDateTime>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLocale>

#include <span>

namespace tp {

using namespace experimenttab;

namespace {

// The keys the sheet reads and writes by hand, beside its tables.
namespace experimentkey {
constexpr const char* devices = "Devices";
constexpr const char* parameters = "Parameters";
constexpr const char* expID = "ExpID";
constexpr const char* expDescription = "ExpDescription";
constexpr const char* expLastModified = "ExpLastModified";
constexpr const char* nextTrialTrigger = "NextTrialTrigger";
constexpr const char* nextTrialInput = "NextTrialInput";
constexpr const char* nextTrialDevice = "NextTrialDevice";
constexpr const char* fixationFont = "FixationFont";
constexpr const char* expVersion = "ExpVersion";
constexpr const char* displayBackgroundColor = "DisplayBackgroundColor";
}  // namespace experimentkey

const QString keySettingsName = QStringLiteral("SettingsName");
const QString automaticTrigger = QStringLiteral("Automatic");
const QString noSound = QStringLiteral("None");

// The Control Settings tab: each key with its default and the control that shows it, in the tab's
// order. A field shows the key's text, a colour well its colour, a pop-up the key's value as its
// selected title (a pop-up with nothing selected stores nothing).
enum class SettingControl { Field, ColourWell, PopUp };
struct ControlSetting {
    const char* key;
    const char* value;
    const char* control;
    SettingControl kind = SettingControl::Field;
};
constexpr ControlSetting markSettings[] = {
    {"FixationXPos", "0.0", fixationXPos},
    {"FixationYPos", "0.0", fixationYPos},
    {"FixationMark", "+", fixationMark},
    {"PreFixationMark", "o", preFixationMark},
    {"PostFixationMark", "x", postFixationMark},
    {experimentkey::fixationFont, "Default Font & Size", fixationFontButton},
    {"FixationColor", "1.0;1.0;1.0;1.0", fixationColor, SettingControl::ColourWell},
    {"PreFixationColor", "1.0;1.0;1.0;1.0", preFixationColor, SettingControl::ColourWell},
    {"PostFixationColor", "1.0;1.0;1.0;1.0", postFixationColor, SettingControl::ColourWell},
};
// Their items are the sounds the program knows.
constexpr ControlSetting soundSettings[] = {
    {"SndCorrect", "right", sndCorrect, SettingControl::PopUp},
    {"SndIncorrect", "wrong", sndIncorrect, SettingControl::PopUp},
    {"SndIndicator", "auditory", sndIndicator, SettingControl::PopUp},
};
// Shown by hand once the device pop-up is rebuilt: the device decides what the input field means.
constexpr ControlSetting nextTrialSettings[] = {
    {experimentkey::nextTrialTrigger, "Automatic", nextTrialTrigger, SettingControl::PopUp},
    {experimentkey::nextTrialDevice, "Keyboard", nextTrialDevice, SettingControl::PopUp},
    {experimentkey::nextTrialInput, "SB", nextTrialInput},
};

void addSettingDefaults(Dictionary& properties, std::span<const ControlSetting> settings)
{
    for (const ControlSetting& setting : settings)
        if (!properties.contains(QLatin1String(setting.key)))
            properties.setValue(QLatin1String(setting.key), QString::fromLatin1(setting.value));
}

// Text fields and the keys they show.
struct FieldKey {
    const char* field;
    const char* key;
};
constexpr FieldKey authorshipFields[] = {
    {authorName, "AuthorName"},   {authorContact, "AuthorContact"}, {authorAffiliation, "AuthorAffiliation"},
    {expTitle, "ExpTitle"},       {expVersion, experimentkey::expVersion},
};

QString colourText(const QString& stored)
{
    return setStringfromColor(getRGBAfromString(stored));
}

void showSettings(SheetForm& form, const Dictionary& properties, std::span<const ControlSetting> settings)
{
    for (const ControlSetting& setting : settings) {
        const QString control = QLatin1String(setting.control);
        const QString value = properties.stringValue(QLatin1String(setting.key));
        switch (setting.kind) {
        case SettingControl::Field:
            form.setText(control, value);
            break;
        case SettingControl::ColourWell:
            form.setText(control, colourText(value));
            break;
        case SettingControl::PopUp:
            form.selectItemWithTitle(control, value);
            break;
        }
    }
}

void storeSettings(const SheetForm& form, Dictionary& properties, std::span<const ControlSetting> settings)
{
    for (const ControlSetting& setting : settings) {
        const QString control = QLatin1String(setting.control);
        const QString key = QLatin1String(setting.key);
        switch (setting.kind) {
        case SettingControl::Field:
            properties.setValue(key, form.text(control));
            break;
        case SettingControl::ColourWell:
            properties.setValue(key, colourText(form.text(control)));
            break;
        case SettingControl::PopUp:
            if (form.indexOfSelectedItem(control) >= 0)
                properties.setValue(key, form.titleOfSelectedItem(control));
            break;
        }
    }
}

}  // namespace

const QStringList& ExperimentSheet::tabIdentifiers()
{
    static const QStringList tabs{QStringLiteral("Authorship"), QStringLiteral("Display"),
                                  QStringLiteral("Control Settings"), QStringLiteral("Input/Output")};
    return tabs;
}

ExperimentSheet::ExperimentSheet(Services services, QObject* parent)
    : QObject(parent),
      services(std::move(services)),
      display(sheetForm, *this->services.display, [this](const QString& line) {
          if (this->services.logWarning)
              this->services.logWarning(line);
      })
{
    for (const char* trigger : {"Automatic", "Self-Paced", "Pause"})
        sheetForm.addItem(QLatin1String(nextTrialTrigger), QLatin1String(trigger));
    sheetForm.control(QLatin1String(expID)).placeholder = QString();
    sheetForm.setText(QLatin1String(fixationFontButton), QStringLiteral("Default Font & Size"));
    display.initModePopUps(appServices().isBitsSharpEnabled());
}

ExperimentSheet::~ExperimentSheet()
{
    stopSound();
}

QString ExperimentSheet::storedExpID(const QString& typed)
{
    return typed.size() > expIDLength ? typed.left(expIDLength) : typed;
}

void ExperimentSheet::registerWith(PropertySheets& sheets)
{
    SheetOperations operations;
    operations.form = &sheetForm;
    operations.fill = [this, &sheets](const TreeNode::Ptr& node) {
        populateExperimentProperties(node);
        sheets.clearResetOpenedSheet();
    };
    operations.writeBack = [this](const TreeNode::Ptr& node) { setExperimentProperties(node); };
    operations.lockChanged = [this](bool locked) {
        sheetForm.setEnabled(QLatin1String(displaytab::useGPU), !locked && !services.display->useGPUPreference());
    };
    operations.stopMedia = [this] { stopSound(); };
    operations.tabsAreSections = true;
    sheets.registerSheet(QStringLiteral("Experiment"), std::move(operations));
}

// ---- Default setters ----

std::optional<QString> ExperimentSheet::setDefaultExperimentDisplaySettings(Dictionary properties)
{
    return display.setDefaultExperimentDisplaySettings(properties);
}

void ExperimentSheet::setDefaultExperimentControlSettings(Dictionary properties)
{
    const QStringList sounds = services.vocabularies ? services.vocabularies->SoundArray : QStringList();
    for (const ControlSetting& popUp : soundSettings) {
        const QString control = QLatin1String(popUp.control);
        sheetForm.removeAllItems(control);
        sheetForm.addItem(control, noSound);
        sheetForm.addItem(control, QString());  // the separator
        for (const QString& sound : sounds)
            sheetForm.addItem(control, sound);
        sheetForm.selectItemWithTitle(control, QLatin1String(popUp.value));
    }
    addSettingDefaults(properties, soundSettings);
    addSettingDefaults(properties, markSettings);

    sheetForm.removeAllItems(QLatin1String(nextTrialDevice));
    const QStringList devices = services.validInputDevices ? services.validInputDevices() : QStringList();
    for (const QString& device : devices)
        if (!sheetForm.items(QLatin1String(nextTrialDevice)).contains(device))
            sheetForm.addItem(QLatin1String(nextTrialDevice), device);
    addSettingDefaults(properties, nextTrialSettings);
    if (!properties.contains(QLatin1String(experimentkey::parameters)))
        properties.setValue(QLatin1String(experimentkey::parameters), Array());
}

void ExperimentSheet::setDefaultExperimentAuthorshipSettings(Dictionary properties, const QString& expName)
{
    for (const char* key : {"AuthorName", "AuthorContact", "AuthorAffiliation"})
        if (!properties.contains(QLatin1String(key)))
            properties.setValue(QLatin1String(key), QString());
    properties.setValue(QStringLiteral("ExpTitle"), expName);
    if (!properties.contains(QLatin1String(experimentkey::expVersion)))
        properties.setValue(QLatin1String(experimentkey::expVersion), QStringLiteral("1.0"));
    if (!properties.contains(QLatin1String(experimentkey::expID)) && services.parameters) {
        const QStringList inUse = services.experimentIDList ? services.experimentIDList() : QStringList();
        properties.setValue(QLatin1String(experimentkey::expID), services.parameters->getNewExpID(inUse, QString()));
    }
    if (!properties.contains(QLatin1String(experimentkey::expDescription)))
        properties.setValue(QLatin1String(experimentkey::expDescription), defaultExperimentDescription);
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
    const SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    if (properties.contains(QStringLiteral("selectCategorySubtype")) && !properties.contains(keySettingsName)) {
        properties.setValue(keySettingsName, properties.value(QStringLiteral("selectCategorySubtype")));
        properties.remove(QStringLiteral("selectCategorySubtype"));
    }
    setDefaultExperimentAuthorshipSettings(properties, data->name());

    sheetForm.setVisible(QLatin1String(displaytab::calibrationError), false);
    sheetForm.setEnabled(QLatin1String(displaytab::calibrationReset), false);
    sheetForm.setVisible(QLatin1String(displaytab::displaysError), false);
    sheetForm.setVisible(QLatin1String(displaytab::resolutionError), false);
    if (const std::optional<QString> message = setDefaultExperimentDisplaySettings(properties))
        if (services.logWarning)
            services.logWarning(*message);
    setDefaultExperimentControlSettings(properties);
    setDefaultExperimentIOSettings(properties);
    if (!tabIdentifiers().contains(properties.stringValue(keySettingsName)))
        properties.setValue(keySettingsName, QStringLiteral("Authorship"));

    for (const FieldKey& field : authorshipFields)
        sheetForm.setText(QLatin1String(field.field), properties.stringValue(QLatin1String(field.key)));
    sheetForm.setText(QLatin1String(expID), properties.stringValue(QLatin1String(experimentkey::expID)));
    const Value modified = properties.value(QLatin1String(experimentkey::expLastModified));
    sheetForm.setText(QLatin1String(expLastModified),
                      modified.isDate() ? QLocale().toString(modified.toDateTime(), QLocale::ShortFormat)
                                        : modified.toString());
    sheetForm.setText(QLatin1String(expDescription), QString());
    sheetForm.setText(QLatin1String(expDescription),
                      properties.stringValue(QLatin1String(experimentkey::expDescription)));

    display.loadDisplayTab(properties);

    showSettings(sheetForm, properties, markSettings);
    showSettings(sheetForm, properties, soundSettings);

    if (services.parameters)
        services.parameters->setExperimentControlParameters(properties.value(QLatin1String(experimentkey::parameters)));

    sheetForm.selectItemWithTitle(QLatin1String(nextTrialTrigger),
                                  properties.stringValue(QLatin1String(experimentkey::nextTrialTrigger)));
    sheetForm.selectItemWithTitle(QLatin1String(nextTrialDevice),
                                  properties.stringValue(QLatin1String(experimentkey::nextTrialDevice)));
    changeExperimentControlSettings(QLatin1String(nextTrialDevice));
    sheetForm.setText(QLatin1String(nextTrialInput),
                      properties.stringValue(QLatin1String(experimentkey::nextTrialInput)));
    showNextTrialControls(properties.stringValue(QLatin1String(experimentkey::nextTrialTrigger)) == automaticTrigger);

    if (services.devices)
        services.devices->setExpResponseList(properties.arrayValue(QLatin1String(experimentkey::devices)));
    sheetForm.selectTab(properties.stringValue(keySettingsName));
}

void ExperimentSheet::writeSheetDefaults(const TreeNode::Ptr& node)
{
    populateExperimentProperties(node);
    setExperimentProperties(node);
}

void ExperimentSheet::writeSheetDefaultsWithDisplayPreferences(const TreeNode::Ptr& node)
{
    populateExperimentProperties(node);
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
    const SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    Dictionary properties = data->properties();
    for (const FieldKey& field : authorshipFields)
        properties.setValue(QLatin1String(field.key), sheetForm.text(QLatin1String(field.field)));
    properties.setValue(QLatin1String(experimentkey::expID), storedExpID(sheetForm.text(QLatin1String(expID))));
    properties.setValue(QLatin1String(experimentkey::expDescription),
                        QString(sheetForm.text(QLatin1String(expDescription))));

    display.writeDisplayTab(properties);
    properties.setValue(QLatin1String(experimentkey::displayBackgroundColor),
                        colourText(properties.stringValue(QLatin1String(experimentkey::displayBackgroundColor))));

    storeSettings(sheetForm, properties, markSettings);
    storeSettings(sheetForm, properties, soundSettings);
    storeSettings(sheetForm, properties, nextTrialSettings);
    if (services.parameters)
        properties.setValue(QLatin1String(experimentkey::parameters),
                            services.parameters->getExperimentControlParameters());
    if (services.devices)
        properties.setValue(QLatin1String(experimentkey::devices), services.devices->getExpResponseList());
}

// ---- Actions ----

void ExperimentSheet::showNextTrialControls(bool automatic)
{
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
    sheetForm.removeAllItems(QLatin1String(nextTrialInput));
    for (const DefaultInput& entry : table) {
        if (device != QLatin1String(entry.device))
            continue;
        if (services.vocabularies)
            for (const QString& input : services.vocabularies->inputsOfDevice(device))
                sheetForm.addItem(QLatin1String(nextTrialInput), input);
        sheetForm.setText(QLatin1String(nextTrialInput), QLatin1String(entry.input));
        break;
    }
}

void ExperimentSheet::changeExperimentControlSettings(const QString& sender)
{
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
    if (!QFontDatabase::families().contains(name))
        name = getFontNamefromString(appServices().getDefaultFont());
    QFont font(name);
    if (size > 0)
        font.setPointSize(size);
    changeFont(font);
    return font;
}

void ExperimentSheet::changeFont(const QFont& font)
{
    sheetForm.setText(QLatin1String(fixationFontButton),
                      fontString(QFontInfo(font).family(), QFontInfo(font).pointSizeF()));
}

std::unique_ptr<SoundPlayer> ExperimentSheet::selectedSound(const QString& name) const
{
    if (!services.vocabularies)
        return nullptr;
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
    const QString title = sheetForm.titleOfSelectedItem(popUp);
    if (title.isEmpty() || title == noSound)
        return;
    stopSound();
    player = selectedSound(title);
    appLog(QStringLiteral("previewSound: %1").arg(player ? title : QStringLiteral("(null)")));
    if (!player || !player->start())
        appLog(QStringLiteral("Could not play Sound '%1'").arg(title));
}

void ExperimentSheet::stopSound()
{
    if (player)
        player->stop();
    player.reset();
}

}  // namespace tp
