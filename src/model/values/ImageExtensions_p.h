#pragma once
// Image helpers of the previews.

class QImage;

namespace tp {

// A new 8-bit grey image of the same pixel size, without alpha: the image drawn over black, then
// reduced to grey. It keeps the image's logical size (device pixel ratio).
QImage grayRepresentation(const QImage& image);

}  // namespace tp
