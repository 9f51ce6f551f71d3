#pragma once
// The experiment sheet: the property sheet of an "Experiment" node, with the tabs "Authorship",
// "Display" (ExperimentDisplaySettings), "Control Settings" and "Input/Output". Its default setters
// complete an experiment's dictionary before the sheet or a run uses it; the fill shows the
// dictionary in the sheet's form model and the write-back stores the form into the node. The
// experiment's parameter rows live in the session sheet's controller and its devices in the
// input/output device table, which the sheet's tables show. Main thread only.

#include "app/sheets/ExperimentDisplaySettings_p.h"
#include "app/structure/ResponseVocabularies_p.h"
#include "model/tree/SimpleTreeNode.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetForm.h"

#include <QFont>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tp {

class ExperimentDisplayEnvironment;
class InputOutputDataSource;
class PropertySheets;
class SessionInformationDataSource;
class SoundPlayer;

// The names of the sheet's controls in the form model, beside the display tab's.
namespace experimenttab {
inline constexpr const char* authorName = "experimentAuthorName";
inline constexpr const char* authorContact = "experimentAuthorContact";
inline constexpr const char* authorAffiliation = "experimentAuthorAffiliation";
inline constexpr const char* expTitle = "experimentExpTitle";
inline constexpr const char* expVersion = "experimentExpVersion";
inline constexpr const char* expID = "experimentExpID";
inline constexpr const char* expDescription = "experimentExpDescription";
inline constexpr const char* expLastModified = "experimentExpLastModified";
inline constexpr const char* fixationXPos = "experimentFixationXPos";
inline constexpr const char* fixationYPos = "experimentFixationYPos";
inline constexpr const char* fixationMark = "experimentFixationMark";
inline constexpr const char* fixationColor = "experimentFixationColor";
inline constexpr const char* preFixationMark = "experimentPreFixationMark";
inline constexpr const char* preFixationColor = "experimentPreFixationColor";
inline constexpr const char* postFixationMark = "experimentPostFixationMark";
inline constexpr const char* postFixationColor = "experimentPostFixationColor";
inline constexpr const char* fixationFontButton = "experimentFixationFontButton";
inline constexpr const char* sndCorrect = "experimentSndCorrect";
inline constexpr const char* sndIncorrect = "experimentSndIncorrect";
inline constexpr const char* sndIndicator = "experimentSndIndicator";
inline constexpr const char* nextTrialTrigger = "experimentNextTrialTrigger";
inline constexpr const char* nextTrialDevice = "experimentNextTrialDevice";
inline constexpr const char* nextTrialInput = "experimentNextTrialInput";
}  // namespace experimenttab

// Where the sheet's window lays out a row of the sheet's table: the Authorship tab, and the Control
// Settings tab's fixation position and font, its marks (each mark's colour well beside it), its
// feedback sounds and the next trial's choices.
enum class ExperimentPlace { None, Authorship, FixationPosition, FixationMarks, Sounds, NextTrial };

class ExperimentSheet : public QObject {
    Q_OBJECT

public:
    // The four tabs' identifiers, in their order.
    static const QStringList& tabIdentifiers();
    // The longest identifier the sheet stores.
    static constexpr int expIDLength = 5;
    // The rows the window lays out at the place, in the table's order: each is one key of the
    // experiment (its control, label, key and default) or a control the sheet shows by hand.
    static std::vector<FormRow> rows(ExperimentPlace place);

    struct Services {
        const ExperimentDisplayEnvironment* display = nullptr;
        const ResponseVocabularies* vocabularies = nullptr;
        SessionInformationDataSource* parameters = nullptr;
        InputOutputDataSource* devices = nullptr;  // none: "Devices" is left as it is
        std::function<QStringList()> experimentIDList;
        std::function<QStringList()> validInputDevices;
        std::function<void(const QString&)> logWarning;
    };

    explicit ExperimentSheet(Services services, QObject* parent = nullptr);
    ~ExperimentSheet() override;

    SheetForm& form() { return sheetForm; }
    ExperimentDisplaySettings& displaySettings() { return display; }
    // Plugs the sheet into the framework's row "Experiment".
    void registerWith(PropertySheets& sheets);

    // ---- Default setters (also run before every run and preview) ----
    std::optional<QString> setDefaultExperimentDisplaySettings(Dictionary properties);
    void setDefaultExperimentControlSettings(Dictionary properties);
    void setDefaultExperimentAuthorshipSettings(Dictionary properties, const QString& expName);
    void setDefaultExperimentIOSettings(Dictionary properties);

    // Completes a run's or a preview's experiment properties with the four default setters, display
    // first; answers the display settings' problem.
    std::optional<QString> completeExperimentSettings(const Dictionary& properties, const QString& expName);
    // The control, authorship and device defaults, for a run that completed its display settings.
    void completeSettingsBesideDisplay(const Dictionary& properties, const QString& expName);

    // ---- Fill and write-back ----
    void populateExperimentProperties(const TreeNode::Ptr& node);
    void setExperimentProperties(const TreeNode::Ptr& node);
    // The node filled into the sheet and written back: its properties then hold every default.
    void writeSheetDefaults(const TreeNode::Ptr& node);
    // The same with the display section reset to the Display preferences: their display, mode and
    // viewing distance, the first calibration of that display and mode, and the geometry that
    // calibration measured. A new experiment gets what a run gives an experiment without settings.
    void writeSheetDefaultsWithDisplayPreferences(const TreeNode::Ptr& node);
    // The display preferences' settings instead of the experiment's own, which a run falls back to
    // when those do not fit this workstation; the sheet then opens on its display tab.
    void writeDisplayPreferences(const TreeNode::Ptr& node);

    // ---- Actions ----
    // The sending control: the next-trial trigger or device pop-up (the font button: fontButton).
    void changeExperimentControlSettings(const QString& sender);
    // The font button: its title becomes an installed font ("%@ %.0f"), which the font panel
    // starts from.
    QFont fontButtonClicked();
    // The font panel's choice.
    void changeFont(const QFont& font);

    // The sound of that name ready to play, or none when no sound has the name or it cannot be read.
    std::unique_ptr<SoundPlayer> selectedSound(const QString& name) const;
    // Plays the sound chosen in a sound pop-up; "None" or no choice plays nothing.
    void previewSound(const QString& popUp);
    void stopSound();

    // The text to store for an identifier typed into the ID field.
    static QString storedExpID(const QString& typed);

private:
    void fillInputs(const QString& device);
    void showNextTrialControls(bool automatic);

    Services services;
    SheetForm sheetForm;
    ExperimentDisplaySettings display;
    std::unique_ptr<SoundPlayer> player;
};

}  // namespace tp
