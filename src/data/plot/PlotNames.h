#pragma once
// The names every caller of the plot view uses: positions of titles, legends and fit boxes, the
// line and symbol styles, and the legend record. In plot data sets a colour ("Color", "TextColor")
// is a colour text as setStringfromColor writes it; an absent colour is no colour.

#include "model/values/PropertyList.h"
#include "model/values/ValueStrings.h"

#include <optional>

namespace tp {

// Where a title, legend or fit box stands in its cell.
enum PlotPosition : long {
    PlotPositionNone = 0,
    TopLeft = 1,
    TopCenter = 2,
    TopRight = 3,
    MiddleLeft = 4,
    MiddleCenter = 5,
    MiddleRight = 6,
    BottomLeft = 7,
    BottomCenter = 8,
    BottomRight = 9,
};

// How a data set's points are joined or marked: 1 to 3 are line styles, 4 to 7 symbol styles.
enum PlotStyle : long {
    PlotStyleNone = 0,
    PlainLine = 1,
    DashedLine = 2,
    DottedLine = 3,
    FilledSquare = 4,
    FilledCircle = 5,
    EmptySquare = 6,
    EmptyCircle = 7,
};

// The code of a position name ("Top Left" ... "Bottom Right", exact). An absent (null) name gives
// 0 silently; an unknown one logs "Invalid Position: <name>" and gives 0.
long positionTag(const QString& name);
// The code of a style name ("Plain Line" ... "Empty Circle"); "Invalid Style: <name>" otherwise.
long styleTag(const QString& name);

// The columns and rows that positions fall into; codes outside 1-9 belong to none.
inline bool isLeftColumn(long p) { return p == TopLeft || p == MiddleLeft || p == BottomLeft; }
inline bool isCentreColumn(long p) { return p == TopCenter || p == MiddleCenter || p == BottomCenter; }
inline bool isRightColumn(long p) { return p == TopRight || p == MiddleRight || p == BottomRight; }
inline bool isTopRow(long p) { return p >= TopLeft && p <= TopRight; }
inline bool isMiddleRow(long p) { return p >= MiddleLeft && p <= MiddleRight; }
inline bool isBottomRow(long p) { return p >= BottomLeft && p <= BottomRight; }

// A legend: {"Text": the lines of text (split at each "\n"), "Position": the name as given,
// "TextColor": the colour text when a colour is given}.
Dictionary createDataGraphViewLegend(const QString& text, const QString& position,
                                     const std::optional<RGBAColor>& colour = std::nullopt);

// The colour of a data set's colour value: none when absent or not a colour text.
std::optional<RGBAColor> plotColour(const Value& value);

}  // namespace tp
