/*
 * Checks the geometry behind the previews: the vector arithmetic, points and normals of four
 * parametric surfaces, the grids sampled from them, and three meshes stored as flat arrays. The
 * surface tests go from single points, taken with DefaultGeometry, to whole grids from
 * SurfaceGeometry, where the vertex of row i and column j lies at index i * columns + j.
 * SurfaceStrip then joins two neighbouring rows by index. The mesh tests run one set of checks
 * over the kMeshes table and read the arrays through vertexAt.
 */
#include "stimuli/meshes/GLSLGeometry.h"
#include "stimuli/meshes/PreviewMeshes.h"
#include "stimuli/meshes/Vector_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tp {
namespace {

constexpr double kPi = std::numbers::pi;

// The label is printed on failure because the reported line is in this helper, not in the test
// that called it.
void expectPosition(const Vector& v, const Position& expected, const char* what)
{
    EXPECT_NEAR(v.position().x, expected.x, 1e-12) << what;
    EXPECT_NEAR(v.position().y, expected.y, 1e-12) << what;
    EXPECT_NEAR(v.position().z, expected.z, 1e-12) << what;
}

TEST(PreviewVector, CrossProductDifferenceAndNormalize)
{
    struct Case {
        Position a, b, cross;
    };
    // The first two cases are one pair swapped, which must flip the sign. The third by hand: x = 2
    // * 6 - 3 * 5 = -3, y = 3 * 4 - 1 * 6 = 6, z = 1 * 5 - 2 * 4 = -3.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
        {{2, 4, 6}, {1, 2, 3}, {0, 0, 0}},  // parallel
    };
    for (const Case& c : cases)
        expectPosition(Vector(c.a) ^ Vector(c.b), c.cross, "cross");
    expectPosition(Vector({4, 5, 6}) - Vector({1, 2, 3}), {3, 3, 3}, "difference");

    // (3, 0, 4) has length 5, hence 0.6 and 0.8. The zero vector needs its own rule: dividing by
    // its length would give NaN, which fails every comparison.
    const std::pair<Position, Position> units[] = {
        {{3, 0, 4}, {0.6, 0, 0.8}},
        {{0, -2, 0}, {0, -1, 0}},
        {{0, 0, 0}, {0, 0, 0}},  // zero stays zero
    };
    for (const auto& [v, unit] : units)
        expectPosition(Vector(v).normalize(), unit, "normalize");
    expectPosition(Vector(), {0, 0, 0}, "default");
}

TEST(PreviewSurfaces, PointsOfTheSurfaces)
{
    expectPosition(DefaultGeometry(0.0, 0.0, GLSLSphereSurface), {500, 0, 0}, "sphere u 0 v 0");
    // The double nearest pi / 2 has a cosine of about 6e-17, so x comes out near 3e-14 and not
    // exactly 0.
    expectPosition(DefaultGeometry(kPi / 2, 0.0, GLSLSphereSurface), {500 * std::cos(kPi / 2), 500, 0}, "sphere pole");
    // Trefoil at u = 0, v = 0: (0, 0, (1 - 2) * 3 * (2 + cos(2 pi / 3)) / 4).
    expectPosition(DefaultGeometry(0.0, 0.0, GLSLTrefoilSurface), {0, 0, -3.0 * 1.5 / 4.0}, "trefoil");
    // Bow curve at u = 0, v = 0: k = 4, (0, 4, 0.5 + 3).
    expectPosition(DefaultGeometry(0.0, 0.0, GLSLBowCurveSurface), {0, 4, 3.5}, "bow curve");
    for (const int other : {-1, 4, 11, 13})
        expectPosition(DefaultGeometry(0.3, 0.7, other), {0, 0, 0}, "no surface");
}

TEST(PreviewSurfaces, TheAppleIsDefinedOverTheWholeGrid)
{
    const Geometry apple = SurfaceGeometry(128, 1, GLSLAppleSurface);
    for (const Vertex& vertex : apple.vertices)
        for (const double value : vertex.position)
            ASSERT_TRUE(std::isfinite(value));
    // v runs over [-pi, pi): the logarithm's argument 1 - pi v / 10 stays within (0.013, 1.987).
    EXPECT_GT(1.0 - kPi * (kPi - 2 * kPi / 128) / 10.0, 0.013);
    // The two ends of the v range: the last sample, about 3.0925, leaves an argument of about
    // 0.028, and the first, -pi, one of about 1.987. The logarithm is finite only while the
    // argument is positive.
    EXPECT_TRUE(std::isfinite(DefaultGeometry(0.0, kPi - 2 * kPi / 128, GLSLAppleSurface).position().z));
    EXPECT_TRUE(std::isfinite(DefaultGeometry(0.0, -kPi, GLSLAppleSurface).position().z));
}

TEST(PreviewSurfaces, GridOfResolution128ClosesInBothDirections)
{
    for (const int shape : {GLSLSphereSurface, GLSLTrefoilSurface, GLSLBowCurveSurface, GLSLAppleSurface}) {
        const Geometry grid = SurfaceGeometry(128, 1, shape);
        // 128 * 128 vertices: the seam is not stored twice, so closing the surface is left to the
        // strip indices.
        ASSERT_EQ(grid.vertices.size(), 16384u) << shape;
        EXPECT_EQ(grid.rows, 128);
        EXPECT_EQ(grid.columns, 128);

        const std::vector<int> first = SurfaceStrip(grid, 0);
        const std::vector<int> last = SurfaceStrip(grid, 127);
        // A strip alternates between two rows and visits 129 columns, the first one again at the
        // end: 2 * 129 = 258.
        ASSERT_EQ(first.size(), 258u);
        ASSERT_EQ(last.size(), 258u);
        // j = 128 wraps to column 0, so first[256] is 0 and first[257] is 128, which closes the
        // band.
        for (int j = 0; j <= 128; ++j) {
            EXPECT_EQ(first[2 * j], j % 128);               // row 0
            EXPECT_EQ(first[2 * j + 1], 128 + j % 128);     // row 1
            EXPECT_EQ(last[2 * j], 127 * 128 + j % 128);    // row 127
            EXPECT_EQ(last[2 * j + 1], j % 128);            // back to row 0
        }
        // Texture coordinates: s = 5 i / N, t = j / M.
        const Vertex& corner = grid.vertices[64 * 128 + 32];
        // Row 64, column 32: s = 5 * 64 / 128 = 2.5 and t = 32 / 128 = 0.25.
        EXPECT_DOUBLE_EQ(corner.texCoord[0], 2.5);
        EXPECT_DOUBLE_EQ(corner.texCoord[1], 0.25);
    }
}

TEST(PreviewSurfaces, EverySurfaceIsTheSphereSize)
{
    for (const int shape : {GLSLSphereSurface, GLSLTrefoilSurface, GLSLBowCurveSurface, GLSLAppleSurface}) {
        double largest = 0.0;
        for (const Vertex& vertex : SurfaceGeometry(64, 1, shape).vertices)
            for (const double value : vertex.position)
                largest = std::max(largest, std::fabs(value));
        EXPECT_NEAR(largest, 500.0, 1e-9) << shape;
    }
    // Scaling leaves the sphere's own points as its formula gives them.
    const Geometry sphere = SurfaceGeometry(128, 1, GLSLSphereSurface);
    // Row i and column j stand for u = -pi + 2 pi i / 128 and v = -pi + 2 pi j / 128; this is row
    // 3, column 5.
    const Position p = DefaultGeometry(-kPi + 2 * kPi * 3 / 128, -kPi + 2 * kPi * 5 / 128, GLSLSphereSurface).position();
    EXPECT_DOUBLE_EQ(sphere.vertices[3 * 128 + 5].position[0], p.x);
}

TEST(PreviewSurfaces, NormalsAreUnitOrZeroWhereTheSurfaceIsDegenerate)
{
    const Geometry sphere = SurfaceGeometry(128, 1, GLSLSphereSurface);
    // Row 96 is the pole at u = pi / 2, so the unit length is required there too.
    for (const Vertex& vertex : sphere.vertices) {
        const double length = std::hypot(vertex.normal[0], vertex.normal[1], vertex.normal[2]);
        ASSERT_NEAR(length, 1.0, 1e-9);
    }
    // On the equator at v = 0 the sphere's normal points outwards along x.
    const Vertex& equator = sphere.vertices[64 * 128 + 64];
    EXPECT_NEAR(equator.normal[0], 1.0, 1e-3);

    // A shape without a surface is one point: no direction to take.
    expectPosition(SurfaceNormal(0.2, 0.4, 7), {0, 0, 0}, "degenerate");
    const Geometry none = SurfaceGeometry(4, 1, 7);
    // Compared exactly: a NaN from normalising a zero vector would fail here.
    for (const Vertex& vertex : none.vertices)
        EXPECT_EQ(vertex.normal, (std::array<double, 3>{0, 0, 0}));
}

// ---- Built-in meshes ----

struct MeshCase {
    const char* name;
    // A function and not a reference, so a mesh is fetched when a test runs and not while kMeshes
    // is initialised.
    const BuiltInMesh& (*mesh)();
    int count;
    bool textured;
};

const MeshCase kMeshes[] = {
    {"cube", cubeMesh, cubeNumVerts, false},
    {"banana", bananaMesh, bananaNumVerts, true},
    {"cortex", cortexMesh, cortexNumVerts, false},
};

// k counts vertices, not floats, and must stay below values.size() / 3, as nothing checks it.
// Serves positions and normals alike.
Vector vertexAt(const std::vector<float>& values, int k)
{
    return Vector({values[3 * k], values[3 * k + 1], values[3 * k + 2]});
}

TEST(PreviewMeshes, CountsNormalsAndTextureCoordinates)
{
    EXPECT_EQ(cubeNumVerts, 36);
    EXPECT_EQ(bananaNumVerts, 24168);
    EXPECT_EQ(cortexNumVerts, 124416);
    for (const MeshCase& c : kMeshes) {
        const BuiltInMesh& mesh = c.mesh();
        EXPECT_EQ(mesh.numVerts(), c.count) << c.name;
        // Must stop the test on failure, since the loop below indexes the normals by the vertex
        // count.
        ASSERT_EQ(mesh.normals.size(), mesh.verts.size()) << c.name;
        EXPECT_EQ(mesh.texCoords.size(), c.textured ? 2u * c.count : 0u) << c.name;
        for (int k = 0; k < mesh.numVerts(); ++k) {
            const Position n = vertexAt(mesh.normals, k).position();
            ASSERT_NEAR(std::hypot(n.x, n.y, n.z), 1.0, 1e-5) << c.name << " vertex " << k;
        }
        for (const float value : mesh.verts)
            ASSERT_LT(std::fabs(value), 0.51f) << c.name;
    }
}

// Back faces are culled: every triangle must turn counter-clockwise seen from where its normals
// point, or the model shows its inside.
TEST(PreviewMeshes, TrianglesFaceWhereTheirNormalsPoint)
{
    for (const MeshCase& c : kMeshes) {
        const BuiltInMesh& mesh = c.mesh();
        int facing = 0;
        int degenerate = 0;
        for (int k = 0; k < mesh.numVerts(); k += 3) {
            const Vector a = vertexAt(mesh.verts, k);
            // The cross product of two edges points to the side from which the corners run
            // counter-clockwise, and its length is twice the triangle's area. A triangle without
            // area has no such side and is counted apart.
            const Vector face = (vertexAt(mesh.verts, k + 1) - a) ^ (vertexAt(mesh.verts, k + 2) - a);
            const Position f = face.position();
            if (std::hypot(f.x, f.y, f.z) < 1e-12) {
                ++degenerate;
                continue;
            }
            // Only the sign of the dot product matters, so the summed normals need no normalising.
            const Position n =
                (vertexAt(mesh.normals, k) + vertexAt(mesh.normals, k + 1) + vertexAt(mesh.normals, k + 2)).position();
            facing += f.x * n.x + f.y * n.y + f.z * n.z > 0.0;
        }
        EXPECT_EQ(facing + degenerate, mesh.numVerts() / 3) << c.name;
        // Fewer than a tenth of the triangles may be degenerate; for the cube 36 / 30 = 1, so none
        // may be.
        EXPECT_LT(degenerate, mesh.numVerts() / 30) << c.name;
    }
}

TEST(PreviewMeshes, CubeOfEdgeOneAndCortexLeftOfTheFissure)
{
    const BuiltInMesh& cube = cubeMesh();
    for (const float value : cube.verts)
        EXPECT_EQ(std::fabs(value), 0.5f);

    // The view shifts the hemisphere right by 0.22 and mirrors it about x = 0: the two halves
    // must not cross.
    float right = -1.0f;
    // Both start values lie outside the meshes' range of 0.51, so the first vertex replaces them.
    float left = 1.0f;
    for (int k = 0; k < cortexNumVerts; ++k) {
        right = std::max(right, cortexMesh().verts[3 * k]);
        left = std::min(left, cortexMesh().verts[3 * k]);
    }
    // Shifted right by 0.22 the largest x stays below 0, so the mirrored half cannot reach across.
    EXPECT_LT(right, -0.22f);
    EXPECT_LT(left, -0.3f);
}

}  // namespace
}  // namespace tp
