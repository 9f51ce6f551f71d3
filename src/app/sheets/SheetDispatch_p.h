#pragma once
// The dispatch table of the property sheets: one row per event category, naming its sheet, its tab
// view and the property key under which the selected tab's identifier (the sub-kind) is stored. A
// category's sheet plugs in by registering its operations for its row (PropertySheets::
// registerSheet); a category without them opens no sheet.

#include <QString>

#include <array>

namespace tp {

struct SheetDispatchRow {
    const char* kind;
    const char* sheet;
    const char* tabView;
    const char* subKindKey;
};

inline constexpr std::array<SheetDispatchRow, 8> sheetDispatchTable{{
    {"Experiment", "experimentSheet", "experimentTabView", "SettingsName"},
    {"Method", "methodSheet", "methodTabView", "MethodName"},
    {"Procedure", "procedureSheet", "procedureTabView", "ProcedureName"},
    {"Visual Stimulus", "visualStimulusSheet", "visualstimulusTabView", "VisualName"},
    {"Multimedia", "multimediaSheet", "multimediaTabView", "MultimediaName"},
    {"Composed Stimuli", "complexStimuliSheet", "complexstimuliTabView", "ComposeName"},
    {"Multi-Elements", "meStimuliSheet", "meStimuliTabView", "MEName"},
    {"Misc Stimulus", "miscStimuliSheet", "miscStimuliTabView", "MiscName"},
}};

// The row of a kind; null for a kind outside the table.
const SheetDispatchRow* sheetDispatchRow(const QString& kind);

}  // namespace tp
