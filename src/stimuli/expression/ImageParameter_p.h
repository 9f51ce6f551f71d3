#pragma once
// An image file given as a parameter of an expression stimulus: its pixels become per-pixel
// variables of the program, in the language's store (VectorExpression.h).

#include <QString>

namespace tp {

// The file an image parameter names: a media path of the resources resolved and symbolic links
// followed; empty when there is no such file.
QString resolvedImageParameterPath(const QString& path);

// Loads the image at path (a media path of the resources resolved, symbolic links followed) as
// the per-pixel variables of a w x w element, the image drawn at size x size pixels centred on the
// element (an element smaller than that shows the image's central part). A parameter named v
// gives, as the file holds them, v (grey), va (alpha) and vr, vg, vb (colour), each the 8-bit
// sample divided by 255. False, logged, when the file is missing or cannot be read, or when memory
// runs out.
bool loadImageFileAsParameter(const QString& path, const QString& varName, int w, int size);

}  // namespace tp
