/*
 * Allocates an element's zeroed planes as one block and hands that block over on request.
 */
#include "stimuli/generators/ElementBuffer.h"

#include "model/numerics/VectorState.h"

#include <new>

namespace tp {

ElementBuffer ElementBuffer::allocate(int width, int height, int planes)
{
    clearUpperVectorState();  // the element's planes are computed next
    ElementBuffer buffer;
    if (width <= 0 || height <= 0 || planes <= 0)
        return buffer;
    const std::size_t count = std::size_t(width) * std::size_t(height) * std::size_t(planes);
    buffer.values.reset(new (std::nothrow) float[count]());
    // Sizes are set only once the memory is there, so a null buffer stays 0 x 0 and planeSize()
    // answers 0.
    if (buffer.values) {
        buffer.w = width;
        buffer.h = height;
        buffer.planes = planes;
    }
    return buffer;
}

std::unique_ptr<float[]> ElementBuffer::release()
{
    w = h = planes = 0;
    return std::move(values);
}

}  // namespace tp
