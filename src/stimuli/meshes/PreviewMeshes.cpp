#include "stimuli/meshes/PreviewMeshes.h"

#include "stimuli/meshes/Vector_p.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace tp {

namespace {

struct MeshPoint {
    Vector position;
    Vector normal;
    double s = 0.0;
    double t = 0.0;
};

class MeshBuilder {
public:
    MeshBuilder(int count, bool textured) : textured(textured)
    {
        mesh.verts.reserve(3 * static_cast<std::size_t>(count));
        mesh.normals.reserve(3 * static_cast<std::size_t>(count));
        if (textured)
            mesh.texCoords.reserve(2 * static_cast<std::size_t>(count));
    }

    void add(const MeshPoint& point)
    {
        append(mesh.verts, point.position);
        append(mesh.normals, point.normal);
        if (textured) {
            mesh.texCoords.push_back(static_cast<float>(point.s));
            mesh.texCoords.push_back(static_cast<float>(point.t));
        }
    }
    void addTriangle(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c)
    {
        add(a);
        add(b);
        add(c);
    }

    BuiltInMesh take() { return std::move(mesh); }

private:
    static void append(std::vector<float>& values, const Vector& v)
    {
        const Position& p = v.position();
        values.insert(values.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    }

    bool textured;
    BuiltInMesh mesh;
};

// A surface sampled at (columns + 1) x (rows + 1) grid points, point(column, row), and emitted as
// two triangles per cell. The surface's normals must point along d/dcolumn x d/drow, so that the
// triangles turn counter-clockwise seen from where they point.
template <typename Surface>
void appendGrid(MeshBuilder& builder, int columns, int rows, Surface&& point)
{
    std::vector<MeshPoint> samples;
    samples.reserve(static_cast<std::size_t>(columns + 1) * static_cast<std::size_t>(rows + 1));
    for (int row = 0; row <= rows; ++row)
        for (int column = 0; column <= columns; ++column)
            samples.push_back(point(column, row));
    const auto at = [&](int column, int row) -> const MeshPoint& {
        return samples[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns + 1) +
                       static_cast<std::size_t>(column)];
    };
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const MeshPoint& a = at(column, row);
            const MeshPoint& b = at(column + 1, row);
            const MeshPoint& c = at(column + 1, row + 1);
            const MeshPoint& d = at(column, row + 1);
            builder.addTriangle(a, b, c);
            builder.addTriangle(a, c, d);
        }
}

// The unit normal of a surface f(first, second) by central differences, along
// d/dfirst x d/dsecond.
template <typename Surface>
Vector differenceNormal(Surface&& f, double first, double second)
{
    constexpr double h = 1e-4;
    const Vector alongFirst = f(first + h, second) - f(first - h, second);
    const Vector alongSecond = f(first, second + h) - f(first, second - h);
    return (alongFirst ^ alongSecond).normalize();
}

// ---- Cube ----

struct CubeFace {
    std::array<double, 3> normal;
    std::array<double, 3> u;  // u x v = normal
    std::array<double, 3> v;
};

constexpr std::array<CubeFace, 6> kCubeFaces = {{
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
}};

Vector vectorOf(const std::array<double, 3>& a)
{
    return Vector({a[0], a[1], a[2]});
}

BuiltInMesh makeCube()
{
    MeshBuilder builder(cubeNumVerts, false);
    for (const CubeFace& face : kCubeFaces) {
        const Vector n = vectorOf(face.normal);
        const Vector centre = n * 0.5;
        const Vector u = vectorOf(face.u) * 0.5;
        const Vector v = vectorOf(face.v) * 0.5;
        const MeshPoint corners[4] = {{centre - u - v, n}, {centre + u - v, n}, {centre + u + v, n},
                                      {centre - u + v, n}};
        builder.addTriangle(corners[0], corners[1], corners[2]);
        builder.addTriangle(corners[0], corners[2], corners[3]);
    }
    return builder.take();
}

// ---- Banana: a tube around an arc in the xy plane, bent upwards, five faint ridges around ----

constexpr int kBananaAround = 76;
constexpr int kBananaAlong = 52;
constexpr double kBananaBend = 0.7;     // half the arc's angle, radians
constexpr double kBananaArc = 0.45;     // radius of the arc
constexpr double kBananaRadius = 0.065;  // the tube's radius at its middle

struct ArcFrame {
    Vector centre;
    Vector tangent;
    Vector normal;  // towards the arc's centre
};

ArcFrame bananaFrame(double t)
{
    const double phi = kBananaBend * (2.0 * t - 1.0);
    const double sagitta = kBananaArc * (1.0 - std::cos(kBananaBend));
    return {Vector({kBananaArc * std::sin(phi), kBananaArc * (1.0 - std::cos(phi)) - sagitta / 2.0, 0.0}),
            Vector({std::cos(phi), std::sin(phi), 0.0}), Vector({-std::sin(phi), std::cos(phi), 0.0})};
}

Vector bananaPoint(double theta, double t)
{
    const ArcFrame frame = bananaFrame(t);
    const double taper = 0.2 + 0.8 * std::pow(std::fabs(std::sin(std::numbers::pi * t)), 0.6);
    const double radius = kBananaRadius * taper * (1.0 + 0.05 * std::cos(5.0 * theta));
    const Vector binormal({0.0, 0.0, 1.0});
    return frame.centre + (frame.normal * std::cos(theta) + binormal * std::sin(theta)) * radius;
}

double bananaAngle(int column)
{
    return 2.0 * std::numbers::pi * column / kBananaAround;
}

// The cap closing the tube at t: a fan around the end of the centre line, facing along the tube
// (outwards at the end, t = 1) or against it (at the start, t = 0).
void appendBananaCap(MeshBuilder& builder, double t)
{
    const ArcFrame frame = bananaFrame(t);
    const bool atEnd = t > 0.5;
    const Vector n = atEnd ? frame.tangent : frame.tangent * -1.0;
    const MeshPoint centre{frame.centre, n, 0.5, t};
    for (int column = 0; column < kBananaAround; ++column) {
        const MeshPoint a{bananaPoint(bananaAngle(column), t), n, static_cast<double>(column) / kBananaAround, t};
        const MeshPoint b{bananaPoint(bananaAngle(column + 1), t), n, static_cast<double>(column + 1) / kBananaAround,
                          t};
        if (atEnd)
            builder.addTriangle(centre, a, b);
        else
            builder.addTriangle(centre, b, a);
    }
}

BuiltInMesh makeBanana()
{
    MeshBuilder builder(bananaNumVerts, true);
    appendGrid(builder, kBananaAround, kBananaAlong, [](int column, int row) {
        const double theta = bananaAngle(column);
        const double t = static_cast<double>(row) / kBananaAlong;
        return MeshPoint{bananaPoint(theta, t), differenceNormal(bananaPoint, theta, t),
                         static_cast<double>(column) / kBananaAround, t};
    });
    appendBananaCap(builder, 0.0);
    appendBananaCap(builder, 1.0);
    return builder.take();
}

// ---- Cortex: a half-ellipsoid about the z (front to back) axis, folded into gyri on its lateral
// side, with a flattened medial wall facing +x and a flatter base ----

constexpr int kCortexGrid = 144;
constexpr double kCortexLateral = 0.17;
constexpr double kCortexHeight = 0.14;
constexpr double kCortexLength = 0.25;
constexpr double kMedialFlattening = 0.12;
constexpr double kFoldDepth = 0.05;
// The medial wall stays just left of x = -0.22, so the mirrored pair leaves a fissure.
constexpr double kCortexCentreX = -(0.22 + kMedialFlattening * kCortexLateral * (1.0 + kFoldDepth) + 0.004);

Vector cortexPoint(double theta, double phi)
{
    const double dx = std::sin(theta) * std::cos(phi);
    const double dy = std::sin(theta) * std::sin(phi);
    const double dz = std::cos(theta);
    const double x = dx < 0.0 ? dx : kMedialFlattening * dx;
    const double y = dy < 0.0 ? 0.75 * dy : dy;
    // Gyri: crossed waves, fading towards the poles and on the medial wall.
    const double folds = std::sin(15.0 * theta + 2.5 * std::sin(3.0 * phi)) * std::sin(11.0 * phi + 2.0 * std::cos(4.0 * theta));
    const double lateral = 0.25 + 0.75 * std::clamp((0.15 - dx) / 0.3, 0.0, 1.0);
    const double swell = 1.0 + kFoldDepth * folds * std::sin(theta) * lateral;
    return Vector({kCortexCentreX + kCortexLateral * x * swell, kCortexHeight * y * swell, kCortexLength * dz * swell});
}

BuiltInMesh makeCortex()
{
    MeshBuilder builder(cortexNumVerts, false);
    appendGrid(builder, kCortexGrid, kCortexGrid, [](int column, int row) {
        const double theta = std::numbers::pi * column / kCortexGrid;
        const double phi = 2.0 * std::numbers::pi * row / kCortexGrid;
        // At the poles every phi gives the same point; the normal is taken just beside it.
        const double nearTheta = std::clamp(theta, 1e-3, std::numbers::pi - 1e-3);
        return MeshPoint{cortexPoint(theta, phi), differenceNormal(cortexPoint, nearTheta, phi)};
    });
    return builder.take();
}

}  // namespace

const BuiltInMesh& cubeMesh()
{
    static const BuiltInMesh mesh = makeCube();
    return mesh;
}

const BuiltInMesh& bananaMesh()
{
    static const BuiltInMesh mesh = makeBanana();
    return mesh;
}

const BuiltInMesh& cortexMesh()
{
    static const BuiltInMesh mesh = makeCortex();
    return mesh;
}

}  // namespace tp
