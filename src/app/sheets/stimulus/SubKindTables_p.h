#pragma once
// The sub-kinds of the stimulus sheets and what each tab shows, as data: the stimulus editor of each
// visual and miscellaneous sub-kind (none for "Examples"), and the list editor, list key and
// disclosure button of each multimedia sub-kind. Sub-kind names are also the tabs' identifiers.

#include "app/sheets/stimulus/SheetEditors.h"

#include <QString>

#include <array>

namespace tp {

inline constexpr const char* kExamplesSubKind = "Examples";
// Where the outline's category pop-up leaves the chosen sub-kind of a new node.
inline constexpr const char* kChosenSubKindKey = "selectCategorySubtype";

struct EditorSubKind {
    const char* subKind;
    bool hasEditor;
    SheetEditorRole role;
};

inline constexpr std::array<EditorSubKind, 6> kVisualSubKinds{{
    {"Basic", true, SheetEditorRole::Shape},
    {"Advanced", true, SheetEditorRole::Grating},
    {"Checkerboard", true, SheetEditorRole::Checkerboard},
    {"Custom", true, SheetEditorRole::Custom},
    {"Ishihara", true, SheetEditorRole::Plate},
    {"Examples", false, SheetEditorRole::Shape},
}};

inline constexpr std::array<EditorSubKind, 3> kMiscSubKinds{{
    {"Audio", true, SheetEditorRole::Audio},
    {"Ishihara", true, SheetEditorRole::Plate},
    {"Examples", false, SheetEditorRole::Shape},
}};

struct MediaSubKind {
    const char* subKind;
    MediaListKind list;
    const char* listKey;
    const char* disclosure;
};

inline constexpr std::array<MediaSubKind, 4> kMediaSubKinds{{
    {"Text", MediaListKind::Text, "TextList", "multimediaTextDisclosure"},
    {"Image", MediaListKind::Image, "ImageList", "multimediaImageDisclosure"},
    {"Movie", MediaListKind::Movie, "MovieList", "multimediaMovieDisclosure"},
    {"Sound", MediaListKind::Sound, "SoundList", "multimediaSoundDisclosure"},
}};

// The row of a sub-kind, or null.
template <std::size_t N>
const EditorSubKind* editorSubKind(const std::array<EditorSubKind, N>& table, const QString& subKind)
{
    for (const EditorSubKind& row : table)
        if (subKind == QLatin1String(row.subKind))
            return &row;
    return nullptr;
}
const MediaSubKind* mediaSubKind(const QString& subKind);

// A node without a sub-kind under key takes the one the category pop-up chose, which then goes;
// answers whether it moved.
bool takeChosenSubKind(Dictionary& properties, const QString& key);

}  // namespace tp
