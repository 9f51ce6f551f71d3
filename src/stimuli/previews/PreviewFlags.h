#pragma once
// The warnings a stimulus preview ORs into its caller's flags. Bits 1 (a contrast was limited to
// the displayable maximum) and 8 (a colour could not be converted) come from createColorPreview.

namespace tp {

enum PreviewFlag : long {
    PreviewAliased = 2,       // a spatial period is below 2 display pixels
    PreviewNotGenerated = 4,  // the image could not be made
};

}  // namespace tp
