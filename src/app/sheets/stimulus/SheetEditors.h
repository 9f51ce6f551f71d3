#pragma once
// The editors the stimulus sheets show in their tabs, as the sheets drive them: a stimulus editor
// for each visual and miscellaneous sub-kind, a list editor for each multimedia sub-kind. The
// designer makes each editor once and hands it to the set, which the sheets share (the plate editor
// serves "Ishihara" in both the visual and the miscellaneous sheet). A sub-kind whose editor is not
// in the set shows its tab empty and stores only the stimulus-control keys. Main thread only.

#include "editors/media/MediaListKind.h"
#include "model/values/PropertyList.h"

#include <QString>

#include <array>
#include <cstddef>

class QWidget;

namespace tp {

// The stimulus editors, by what they edit.
enum class SheetEditorRole { Shape, Grating, Checkerboard, Custom, Plate, Audio };
inline constexpr std::size_t kSheetEditorRoles = 6;

class SheetStimulusEditor {
public:
    virtual ~SheetStimulusEditor() = default;
    // Resets the controls (all of them when all is set; the sound editor always resets all).
    virtual void setDefaultGUI(bool all) = 0;
    // Adds the sub-kind's missing keys with their defaults, never replacing a present one.
    virtual void setDefault(Dictionary& event) = 0;
    virtual void setProperties(Dictionary& event) = 0;
    virtual void getProperties(Dictionary& event) = 0;
    // The custom editor's parameter list is emptied before an event is shown, and its shader preview
    // stopped after one is stored.
    virtual void resetParamList() {}
    virtual void cleanUp() {}
    // Redraws the preview and puts it on the clipboard.
    virtual void copyPreview() {}
    // The pane shown in the sub-kind's tab.
    virtual QWidget* widget() = 0;
};

// The multimedia list editors: a list of texts, images, movies or sounds with their settings.
inline constexpr std::size_t kMediaListKinds = 4;

class SheetListEditor {
public:
    virtual ~SheetListEditor() = default;
    // Empties the list.
    virtual void resetList() = 0;
    virtual void setDefaultGUI() = 0;
    // Adds the editor's default keys to the event, never replacing a present one.
    virtual void setDefaultDict(Dictionary& event) = 0;
    virtual void setGUI(const Dictionary& event, bool updatePreview) = 0;
    // Loads the list; the text list shows it on the background colour text (null: none).
    virtual void setList(const Array& list, const QString& backgroundColour) = 0;
    virtual Array getList() = 0;
    virtual void getGUI(Dictionary& event) = 0;
    // Stops a playing movie or sound.
    virtual void stopPlaying() {}
    virtual QWidget* widget() = 0;
};

// The editors the designer has made; not owned.
class SheetEditors {
public:
    void setEditor(SheetEditorRole role, SheetStimulusEditor* editor) { stimulusEditors[std::size_t(role)] = editor; }
    SheetStimulusEditor* editor(SheetEditorRole role) const { return stimulusEditors[std::size_t(role)]; }
    void setListEditor(MediaListKind kind, SheetListEditor* editor) { listEditors[std::size_t(kind)] = editor; }
    SheetListEditor* listEditor(MediaListKind kind) const { return listEditors[std::size_t(kind)]; }

private:
    std::array<SheetStimulusEditor*, kSheetEditorRoles> stimulusEditors{};
    std::array<SheetListEditor*, kMediaListKinds> listEditors{};
};

}  // namespace tp
