#pragma once
// The small vector arithmetic of the 3-D preview models: points of a parametric surface and the
// differences and cross products from which their normals come.

namespace tp {

struct Position {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

class Vector {
public:
    Vector() = default;
    explicit Vector(const Position& position) : p(position) {}

    const Position& position() const { return p; }

    // Component-wise sum and difference, and the product with a number.
    Vector operator+(const Vector& other) const;
    Vector operator-(const Vector& other) const;
    Vector operator*(double factor) const;
    // Cross product: (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x).
    Vector operator^(const Vector& other) const;
    // A unit vector in the same direction; the zero vector stays zero.
    Vector normalize() const;

private:
    Position p;
};

}  // namespace tp
