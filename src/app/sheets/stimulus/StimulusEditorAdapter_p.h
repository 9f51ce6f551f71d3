#pragma once
// A stimulus editor of the editors' subsystem as the stimulus sheets drive it. The editor's pane is
// owned by the sheet page that shows it; when the pane goes, the adapter does nothing more.

#include "app/sheets/stimulus/SheetEditors.h"
#include "editors/sounds/AudioStimulus.h"
#include "editors/stimuli/CustomStimulus.h"
#include "editors/stimuli/ShaderStimulus.h"
#include "editors/stimuli/StimulusEditor.h"

#include <QPointer>

#include <type_traits>

namespace tp {

template <class Editor>
class StimulusEditorAdapter : public SheetStimulusEditor {
    static_assert(std::is_base_of_v<StimulusEditor, Editor>);

public:
    explicit StimulusEditorAdapter(Editor* editor) : editor(editor) {}

    void setDefaultGUI(bool all) override
    {
        if (editor)
            editor->setDefaultGUI(all);
    }
    void setDefault(Dictionary& event) override
    {
        if (editor)
            editor->setDefault(event);
    }
    void setProperties(Dictionary& event) override
    {
        if (editor)
            editor->setProperties(event);
    }
    void getProperties(Dictionary& event) override
    {
        if (editor)
            editor->getProperties(event);
    }
    void resetParamList() override
    {
        if constexpr (std::is_base_of_v<CustomStimulus, Editor>)
            if (editor)
                editor->resetParamList();
    }
    void cleanUp() override
    {
        if constexpr (std::is_base_of_v<ShaderStimulus, Editor>)
            if (editor)
                editor->cleanUp();
    }
    void copyPreview() override
    {
        if (editor)
            editor->copyPreview();
    }
    QWidget* widget() override { return editor; }

    Editor* stimulusEditor() const { return editor; }

private:
    QPointer<Editor> editor;
};

// The synthesised-sound pane is no shader editor: it always resets all its controls and has no
// preview to copy.
class AudioEditorAdapter : public SheetStimulusEditor {
public:
    explicit AudioEditorAdapter(AudioStimulus* pane) : pane(pane) {}

    void setDefaultGUI(bool) override
    {
        if (pane)
            pane->setDefaultGUI();
    }
    void setDefault(Dictionary& event) override { AudioStimulus::setDefault(event); }
    void setProperties(Dictionary& event) override
    {
        if (pane)
            pane->setProperties(event);
    }
    void getProperties(Dictionary& event) override
    {
        if (pane)
            pane->getProperties(event);
    }
    QWidget* widget() override { return pane; }

private:
    QPointer<AudioStimulus> pane;
};

}  // namespace tp
