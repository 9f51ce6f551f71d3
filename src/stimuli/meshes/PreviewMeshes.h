#pragma once
// The three built-in triangle meshes of the 3-D shader preview, drawn as independent triangles:
// - the cube: edge 1, centred on the origin;
// - the banana: a bent tube, tapered towards both ends and closed by caps, with texture
//   coordinates (s around the tube, t along it) for the peel image "banana.jpg";
// - the cortex: one hemisphere, a folded half-ellipsoid with a flat medial wall lying left of
//   x = -0.22; the preview draws it shifted right by 0.22 and once more mirrored about x = 0.
// Every triangle turns counter-clockwise seen from outside, where its normals point.
//
// Each mesh is generated once, on first use, and kept for the process.

#include <vector>

namespace tp {

struct BuiltInMesh {
    std::vector<float> verts;      // x, y, z per vertex
    std::vector<float> normals;    // x, y, z per vertex, unit length
    std::vector<float> texCoords;  // s, t per vertex; empty when the mesh has none
    int numVerts() const { return static_cast<int>(verts.size() / 3); }
};

inline constexpr int cubeNumVerts = 36;
inline constexpr int bananaNumVerts = 24168;
inline constexpr int cortexNumVerts = 124416;

const BuiltInMesh& cubeMesh();
const BuiltInMesh& bananaMesh();
const BuiltInMesh& cortexMesh();

}  // namespace tp
