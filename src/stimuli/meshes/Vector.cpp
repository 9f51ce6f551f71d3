/*
 * Component-wise arithmetic on three doubles, each operator returning a new Vector and leaving its
 * operands unchanged.
 */
#include "stimuli/meshes/Vector_p.h"

#include <cmath>

namespace tp {

Vector Vector::operator+(const Vector& other) const
{
    return Vector({p.x + other.p.x, p.y + other.p.y, p.z + other.p.z});
}

Vector Vector::operator*(double factor) const
{
    return Vector({p.x * factor, p.y * factor, p.z * factor});
}

Vector Vector::operator-(const Vector& other) const
{
    return Vector({p.x - other.p.x, p.y - other.p.y, p.z - other.p.z});
}

Vector Vector::operator^(const Vector& other) const
{
    const Position& b = other.p;
    // Operand order sets the sign: (1, 0, 0) ^ (0, 1, 0) is (0, 0, 1), swapped it is (0, 0, -1).
    return Vector({p.y * b.z - p.z * b.y, p.z * b.x - p.x * b.z, p.x * b.y - p.y * b.x});
}

Vector Vector::normalize() const
{
    const double length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // Dividing by a zero length would make the components NaN.
    if (length == 0.0)
        return Vector();
    return Vector({p.x / length, p.y / length, p.z / length});
}

}  // namespace tp
