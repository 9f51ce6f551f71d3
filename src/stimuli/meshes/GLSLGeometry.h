#pragma once
// The models of the 3-D shader preview that live in an OpenGL display list: four closed parametric
// surfaces sampled into a grid of vertices with normals and texture coordinates, the GLUT solids, and
// the GLU cylinder and cone. The built-in triangle meshes are in PreviewMeshes.h.
//
// The surfaces and solids are made in units of about 500 (the sphere's radius); the preview view
// scales them down when it draws them.

#include "stimuli/meshes/Vector_p.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace tp {

// Shape codes of a model; the names in brackets are those of the preview's menu.
enum GLSLShape : int {
    GLSLSphereSurface = 0,    // ("Sphere")
    GLSLTrefoilSurface = 1,   // ("Trefoil")
    GLSLBowCurveSurface = 2,  // ("Bow Curve")
    GLSLAppleSurface = 3,     // ("Apple")
    GLSLCube = 4,             // GLUT cube, size 500
    GLSLTorus = 5,            // GLUT torus, tube radius 250, ring radius 500 ("Torus")
    GLSLCone = 6,             // GLUT cone, base radius 250, height 500 ("Cone")
    GLSLOctahedron = 7,       // GLUT regular solids of unit size, 7 to 10
    GLSLTetrahedron = 8,
    GLSLDodecahedron = 9,
    GLSLIcosahedron = 10,
    GLSLTeapot = 11,          // GLUT teapot, size 500 ("Teapot")
    GLSLCylinder = 12,        // GLU cylinder, radius 100, height 500 ("Cylinder")
    GLSLPointedCone = 13,     // GLU cone, base radius 100, height 500: this and every higher code
};

struct Vertex {
    std::array<double, 3> position;
    std::array<double, 3> normal;
    std::array<double, 2> texCoord;  // s, t
};

// A sampled surface: rows x columns vertices, row-major (index = row * columns + column). It lives
// only while a display list is built.
struct Geometry {
    int rows = 0;
    int columns = 0;
    std::vector<Vertex> vertices;
};

// One model compiled into a display list. Needs the OpenGL context in which it was made to be
// current, the destructor included (it deletes the list).
class GLSLGeometry {
public:
    // Builds the model of the shape into a new display list (compiled, not executed); surfaces are
    // sampled into resolution x ratio rows of resolution columns. Null when no list can be made
    // (no current context). The GLUT solids need an X display (initGlut); without one their list
    // stays empty.
    static std::unique_ptr<GLSLGeometry> initGeometryWithAttribbutes(unsigned long resolution, unsigned long ratio,
                                                                     int shape);
    ~GLSLGeometry();
    GLSLGeometry(const GLSLGeometry&) = delete;
    GLSLGeometry& operator=(const GLSLGeometry&) = delete;

    unsigned int displayList() const { return list; }

private:
    explicit GLSLGeometry(unsigned int displayList) : list(displayList) {}

    unsigned int list = 0;
};

// The point at (u, v), in radians, of the parametric surface of shape 0 to 3; the zero vector for
// any other shape.
Vector DefaultGeometry(double u, double v, int shape);

// The unit normal of the surface at (u, v) from the points a small step along u and along v; the
// zero vector where the surface is degenerate (the two steps are parallel or vanish).
Vector SurfaceNormal(double u, double v, int shape);

// The sampled grid of a parametric surface: rows resolution x ratio and columns resolution, u and v
// over [-pi, pi), texture coordinates s = 5 row / rows and t = column / columns. The trefoil, bow
// curve and apple are scaled so that their largest coordinate is the sphere's radius: by their own
// formulas they measure a few units and would be specks beside the other models.
Geometry SurfaceGeometry(unsigned long resolution, unsigned long ratio, int shape);

// The vertex indices of the triangle strip of a grid row: for each column, and once more for the
// first, the vertex of the row and that of the next row, the last row's next being the first, so
// the strips close the surface both ways.
std::vector<int> SurfaceStrip(const Geometry& geometry, int row);

// Emits the indexed vertex of the grid: its normal, its texture coordinates, then its position.
void BuildVertex(std::size_t index, const Geometry& geometry);

// Draws a sphere from client arrays in n/2 latitude bands, each a triangle strip of 2(n + 1)
// vertices with normals and texture coordinates, blue, after loading the identity model view; the
// absolute values of radius and n are used.
void renderSphere(float x, float y, float z, float radius, int n);

}  // namespace tp
