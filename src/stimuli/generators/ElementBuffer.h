#pragma once
// The image an element generator returns: planes of width x height floats, each row by row with
// the column index fastest. Plane 0 is the stimulus (carrier times envelope, in [-1, 1]); plane 1
// the envelope or transparency (in [0, 1]). An expression whose colour is given directly has four
// planes: red, green, blue and transparency.

#include <cstddef>
#include <memory>

namespace tp {

class ElementBuffer {
public:
    ElementBuffer() = default;

    // planes x width x height floats, all zero; a null buffer when the memory cannot be had or a
    // dimension is not positive.
    static ElementBuffer allocate(int width, int height, int planes = 2);

    explicit operator bool() const { return values != nullptr; }
    int width() const { return w; }
    int height() const { return h; }
    int planeCount() const { return planes; }
    // Floats in one plane, and in the whole buffer.
    std::size_t planeSize() const { return std::size_t(w) * std::size_t(h); }
    std::size_t size() const { return planeSize() * std::size_t(planes); }

    float* data() { return values.get(); }
    const float* data() const { return values.get(); }
    float* plane(int index) { return values.get() + planeSize() * std::size_t(index); }
    const float* plane(int index) const { return values.get() + planeSize() * std::size_t(index); }
    // Value of pixel (column, row) of a plane.
    float at(int index, int column, int row) const
    {
        return plane(index)[std::size_t(row) * std::size_t(w) + std::size_t(column)];
    }

    // Hands the floats to a new owner (texture making, the expression store); the buffer is null
    // afterwards.
    std::unique_ptr<float[]> release();

private:
    std::unique_ptr<float[]> values;
    int w = 0;
    int h = 0;
    int planes = 0;
};

}  // namespace tp
