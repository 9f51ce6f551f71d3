#pragma once
// The multimedia sheet: the property sheet of a "Multimedia" node. Its tabs "Text", "Image", "Movie"
// and "Sound" each show a list editor (the list under "TextList", "ImageList", "MovieList" or
// "SoundList" with the editor's settings), and "Examples" the examples. The sheet resets the list
// editor of a chosen sub-kind, fills it from the node, and reads the list and settings back with
// the stimulus-control palette's keys. Its form holds the four disclosure buttons that open the
// palette. Main thread only.

#include "model/tree/SimpleTreeNode.h"
#include "widgets/forms/SheetForm.h"

#include <QObject>

#include <functional>

namespace tp {

class PropertySheets;
class SheetEditors;
class SheetListEditor;
class StimulusControl;
enum class MediaListKind;

class MultimediaSheet : public QObject {
    Q_OBJECT

public:
    // experimentNode: the experiment above the edited node, whose background the text list shows.
    MultimediaSheet(PropertySheets& sheets, StimulusControl& control, SheetEditors& editors,
                    std::function<TreeNode::Ptr()> experimentNode, QObject* parent = nullptr);

    SheetForm& form() { return sheetForm; }
    void registerWith(PropertySheets& sheets);

    // Each empties its sub-kind's list and resets its editor's controls.
    void setDefaultMultimediaTextGUI();
    void setDefaultMultimediaImageGUI();
    void setDefaultMultimediaMovieGUI();
    void setDefaultMultimediaSoundGUI();
    // The reset of the sub-kind; other names do nothing.
    void setMultimediaGUI(const QString& subKind);
    void populateMultimediaProperties(const TreeNode::Ptr& node);
    void setMultimediaProperties(const TreeNode::Ptr& node);
    // Stops the movie and the sound the lists play.
    void stopMedia();

    // The colour text the text list is shown on: the node's "ClearColor", else its experiment's
    // "DisplayBackgroundColor", else none (null).
    QString textBackgroundColour(const Dictionary& properties) const;

private:
    void resetList(MediaListKind kind);
    void setAllDisclosures(bool on);

    PropertySheets& sheets;
    StimulusControl& control;
    SheetEditors& editors;
    std::function<TreeNode::Ptr()> experimentNode;
    SheetForm sheetForm;
};

}  // namespace tp
