/*
 * Checks the lookup from a stimulus's visual name to the editor that opens for it. The match is
 * exact and case-sensitive: "advanced" and the empty name give no editor rather than a default
 * one.
 */
#include "editors/stimuli/StimulusEditor.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(StimulusEditorKind, TheVisualNameChoosesTheEditor)
{
    const std::pair<const char*, std::optional<StimulusEditorKind>> cases[] = {
        {"Basic", StimulusEditorKind::Shape},
        {"Advanced", StimulusEditorKind::Grating},
        {"Checkerboard", StimulusEditorKind::Checkerboard},
        {"Custom", StimulusEditorKind::Custom},
        {"Ishihara", StimulusEditorKind::Plate},
        {"advanced", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(editorKindForVisualName(QString::fromLatin1(name)), kind) << name;
}

}  // namespace
}  // namespace tp
