/*
 * Compiles a shape into an OpenGL display list held by an object that deletes it when destroyed,
 * so a GL context must be current at both ends. Parametric surfaces are sampled on a grid by
 * SurfaceGeometry, then sent row by row as triangle strips through SurfaceStrip and BuildVertex;
 * other solids are left to GLU and freeglut. renderSphere stands apart: it draws from vertex
 * arrays and makes no list.
 */
#include "stimuli/meshes/GLSLGeometry.h"

#include "presentation/gl/GlutInit.h"

#include <epoxy/gl.h>

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tp {

namespace {

constexpr double kTwoThirdsPi = 2.0943951023931953;
// The step along u and v from which a surface's normal is taken.
constexpr double kNormalStep = 0.0005;
// DefaultGeometry writes the sphere's radius as a literal 500 and the sphere skips the scaling, so
// the two values must change together.
constexpr double kSphereRadius = 500.0;

bool isSurface(int shape)
{
    return shape >= GLSLSphereSurface && shape <= GLSLAppleSurface;
}

Vector point(double x, double y, double z)
{
    return Vector({x, y, z});
}

// Brings a surface to the sphere's size: its largest coordinate becomes the sphere's radius.
void scaleToSphere(Geometry& geometry)
{
    double largest = 0.0;
    for (const Vertex& vertex : geometry.vertices)
        for (const double coordinate : vertex.position)
            largest = std::max(largest, std::fabs(coordinate));
    if (largest == 0.0)
        return;
    // One factor for the three axes keeps the proportions, and with them the normals computed
    // before scaling: a largest coordinate of 4 gives 125.
    const double factor = kSphereRadius / largest;
    for (Vertex& vertex : geometry.vertices)
        for (double& coordinate : vertex.position)
            coordinate *= factor;
}

void compileSurface(const Geometry& geometry)
{
    for (int row = 0; row < geometry.rows; ++row) {
        glBegin(GL_TRIANGLE_STRIP);
        for (const int index : SurfaceStrip(geometry, row))
            BuildVertex(static_cast<std::size_t>(index), geometry);
        glEnd();
    }
}

void compileQuadric(double topRadius)
{
    GLUquadric* quadric = gluNewQuadric();
    if (!quadric)
        return;
    gluQuadricDrawStyle(quadric, GLU_FILL);
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluQuadricTexture(quadric, GL_TRUE);
    // gluCylinder makes the side wall without end caps, from z = 0 to 500; a top radius of 0 draws
    // it to a point.
    gluCylinder(quadric, 100.0, topRadius, 500.0, 128, 128);
    gluDeleteQuadric(quadric);
}

void compileGlutSolid(int shape)
{
    // freeglut ends the process when a solid is asked for before it is initialised.
    if (!initGlut())
        return;
    switch (shape) {
    case GLSLCube: glutSolidCube(500.0); break;
    case GLSLTorus: glutSolidTorus(250.0, 500.0, 128, 64); break;
    case GLSLCone: glutSolidCone(250.0, 500.0, 64, 128); break;
    case GLSLOctahedron: glutSolidOctahedron(); break;
    case GLSLTetrahedron: glutSolidTetrahedron(); break;
    case GLSLDodecahedron: glutSolidDodecahedron(); break;
    case GLSLIcosahedron: glutSolidIcosahedron(); break;
    case GLSLTeapot:
        // The teapot's triangles turn the other way round.
        glFrontFace(GL_CW);
        glutSolidTeapot(500.0);
        // Both glFrontFace calls are recorded in the list, so playing it leaves GL_CCW set
        // whatever the caller had before.
        glFrontFace(GL_CCW);
        break;
    default: break;
    }
}

void compileSolid(int shape)
{
    if (shape == GLSLCylinder)
        compileQuadric(100.0);
    else if (shape >= GLSLPointedCone)
        compileQuadric(0.0);
    else
        compileGlutSolid(shape);
}

}  // namespace

std::unique_ptr<GLSLGeometry> GLSLGeometry::initGeometryWithAttribbutes(unsigned long resolution,
                                                                        unsigned long ratio, int shape)
{
    const GLuint list = glGenLists(1);
    if (list == 0)
        return nullptr;
    std::unique_ptr<GLSLGeometry> geometry(new GLSLGeometry(list));
    // The solids are drawn from client arrays, which a bound buffer would redirect.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Vertex values are copied as they are recorded, so the temporary geometry need not outlive
    // the compile. A code below the surfaces' range records nothing and still yields an object,
    // with an empty list.
    glNewList(list, GL_COMPILE);
    if (isSurface(shape))
        compileSurface(SurfaceGeometry(resolution, ratio, shape));
    else if (shape > GLSLAppleSurface)
        compileSolid(shape);
    glEndList();
    return geometry;
}

GLSLGeometry::~GLSLGeometry()
{
    if (list != 0)
        glDeleteLists(list, 1);
}

Vector DefaultGeometry(double u, double v, int shape)
{
    switch (shape) {
    case GLSLSphereSurface:
        return point(500.0 * std::cos(u) * std::cos(v), 500.0 * std::sin(u), 500.0 * std::cos(u) * std::sin(v));
    case GLSLTrefoilSurface: {
        const double a = 2.0 + std::cos(v);
        const double b = 2.0 + std::cos(v + kTwoThirdsPi);
        return point(2.0 * std::sin(3.0 * u) / a, 2.0 * (std::sin(u) + 2.0 * std::sin(2.0 * u)) / b,
                     (std::cos(u) - 2.0 * std::cos(2.0 * u)) * a * b / 4.0);
    }
    case GLSLBowCurveSurface: {
        const double k = 2.0 * (2.0 + 0.25 * std::sin(u));
        return point(k * std::sin(2.0 * v), k * std::cos(2.0 * v), 0.5 * std::cos(u) + 3.0 * std::cos(v));
    }
    case GLSLAppleSurface: {
        const double w = 4.0 + 3.8 * std::cos(v);
        // The logarithm needs v below 10/pi, about 3.183. The grid keeps v under pi, where the
        // argument is still about 0.013, and the normal's small step does not reach the limit.
        const double z = 7.0 * std::sin(v) + (std::sin(v) + 1.0) * (std::cos(v) + std::sin(v) - 1.0) *
                                                 std::log(1.0 - std::numbers::pi * v / 10.0);
        return point(2.0 * w * std::cos(u + kTwoThirdsPi), 2.0 * w * std::sin(u + kTwoThirdsPi), 2.0 * z);
    }
    default: return Vector();
    }
}

Vector SurfaceNormal(double u, double v, int shape)
{
    const Vector p = DefaultGeometry(u, v, shape);
    const Vector pu = DefaultGeometry(u + kNormalStep, v, shape);
    const Vector pv = DefaultGeometry(u, v + kNormalStep, shape);
    // The order of the two differences sets the side the normal points to. On the sphere at u = v
    // = 0 they are about (0, 0.25, 0) and (0, 0, 0.25), whose cross product points along +x,
    // outwards.
    return ((pu - p) ^ (pv - p)).normalize();
}

Geometry SurfaceGeometry(unsigned long resolution, unsigned long ratio, int shape)
{
    Geometry geometry;
    geometry.rows = static_cast<int>(resolution * ratio);
    geometry.columns = static_cast<int>(resolution);
    const int rows = geometry.rows;
    const int columns = geometry.columns;
    geometry.vertices.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    for (int i = 0; i < rows; ++i) {
        // The end value pi is not sampled, since the strips wrap round to the first row and
        // column. Resolution 4 and ratio 2 give 8 rows, u in steps of pi/4 from -pi, and 4
        // columns, v in steps of pi/2.
        const double u = (i % rows) * 2.0 * std::numbers::pi / rows - std::numbers::pi;
        for (int j = 0; j < columns; ++j) {
            const double v = (j % columns) * 2.0 * std::numbers::pi / columns - std::numbers::pi;
            const Position p = DefaultGeometry(u, v, shape).position();
            const Position n = SurfaceNormal(u, v, shape).position();
            geometry.vertices.push_back(
                {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {5.0 * i / rows, static_cast<double>(j) / columns}});
        }
    }
    if (shape != GLSLSphereSurface)
        scaleToSphere(geometry);
    return geometry;
}

std::vector<int> SurfaceStrip(const Geometry& geometry, int row)
{
    const int columns = geometry.columns;
    const int next = geometry.rows > 0 ? (row + 1) % geometry.rows : 0;
    std::vector<int> indices;
    indices.reserve(2 * static_cast<std::size_t>(columns + 1));
    // The first column is repeated at the end to close the ring, and the last row pairs with row
    // 0. With 3 rows and 4 columns, row 2 gives 8, 0, 9, 1, 10, 2, 11, 3, 8, 0. The test on
    // columns avoids a modulo by zero.
    for (int j = 0; j <= columns && columns > 0; ++j) {
        indices.push_back(j % columns + row * columns);
        indices.push_back(j % columns + next * columns);
    }
    return indices;
}

void BuildVertex(std::size_t index, const Geometry& geometry)
{
    const Vertex& vertex = geometry.vertices[index];
    glNormal3dv(vertex.normal.data());
    glTexCoord2dv(vertex.texCoord.data());
    // Comes last because it emits the vertex with the normal and texture coordinates current at
    // that moment.
    glVertex3dv(vertex.position.data());
}

void renderSphere(float x, float y, float z, float radius, int n)
{
    radius = std::fabs(radius);
    n = std::abs(n);
    const int bands = n / 2;
    // Fewer than two segments make no band; returning here also keeps n = 0 from the divisions
    // below.
    if (bands == 0)
        return;
    const auto stripLength = static_cast<std::size_t>(2 * (n + 1));
    std::vector<GLfloat> positions(3 * stripLength);
    std::vector<GLfloat> normals(3 * stripLength);
    std::vector<GLfloat> texCoords(2 * stripLength);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // GL keeps the addresses and reads the data at glDrawArrays, so the vectors can be refilled
    // for each band but must not be resized from here on.
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    const double step = 2.0 * std::numbers::pi / n;
    for (int band = 0; band < bands; ++band) {
        // Each column gives the band's upper point, then its lower one.
        const double latitudes[2] = {(band + 1) * step - std::numbers::pi / 2.0, band * step - std::numbers::pi / 2.0};
        const double tRows[2] = {2.0 * (band + 1) / n, 2.0 * band / n};
        std::size_t k = 0;
        // Column n repeats the place of column 0 with s = 1 instead of 0, so that the texture
        // closes at the seam. For n = 8 a strip holds 2 x 9 = 18 vertices over a band of 45
        // degrees.
        for (int column = 0; column <= n; ++column) {
            const double longitude = column * step;
            for (int edge = 0; edge < 2; ++edge, ++k) {
                const double e[3] = {std::cos(latitudes[edge]) * std::cos(longitude), std::sin(latitudes[edge]),
                                     std::cos(latitudes[edge]) * std::sin(longitude)};
                const float centre[3] = {x, y, z};
                for (int c = 0; c < 3; ++c) {
                    normals[3 * k + c] = static_cast<GLfloat>(e[c]);
                    positions[3 * k + c] = static_cast<GLfloat>(centre[c] + radius * e[c]);
                }
                texCoords[2 * k] = static_cast<GLfloat>(static_cast<double>(column) / n);
                texCoords[2 * k + 1] = static_cast<GLfloat>(tRows[edge]);
            }
        }
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(stripLength));
    }
    // Left enabled, the arrays would make later draws read vectors that are freed on return.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace tp
