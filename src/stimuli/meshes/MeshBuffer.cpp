/*
 * Packs a mesh's arrays one after another into a single static buffer and draws them through the
 * fixed-function client arrays. The buffer name doubles as the state: while it is zero, draw does
 * nothing and upload may fill it. Of the mesh itself only the vertex count and a textured flag are
 * kept, from which draw works out where each section starts.
 */
#include "stimuli/meshes/MeshBuffer.h"

#include "stimuli/meshes/PreviewMeshes.h"

#include <epoxy/gl.h>

#include <cstdint>

namespace tp {

namespace {

// The buffer holds the positions, then the normals, then the texture coordinates.
const void* offset(std::size_t bytes)
{
    // The gl*Pointer calls read their pointer argument as a byte offset only while a buffer is
    // bound to GL_ARRAY_BUFFER.
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes));
}

std::size_t bytesOf(const std::vector<float>& values)
{
    return values.size() * sizeof(float);
}

}  // namespace

MeshBuffer::~MeshBuffer()
{
    release();
}

void MeshBuffer::upload(const BuiltInMesh& mesh)
{
    if (buffer != 0)
        return;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const std::size_t positions = bytesOf(mesh.verts);
    const std::size_t normals = bytesOf(mesh.normals);
    const std::size_t texCoords = bytesOf(mesh.texCoords);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions + normals + texCoords), nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(positions), mesh.verts.data());
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(positions), static_cast<GLsizeiptr>(normals),
                    mesh.normals.data());
    if (texCoords > 0)
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(positions + normals),
                        static_cast<GLsizeiptr>(texCoords), mesh.texCoords.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    count = mesh.numVerts();
    textured = texCoords > 0;
}

void MeshBuffer::draw() const
{
    if (buffer == 0)
        return;
    // Normals take as many bytes as positions, so texture coordinates start at twice this size: 36
    // vertices give 36 * 3 * 4 = 432, normals at 432.
    const std::size_t positions = static_cast<std::size_t>(count) * 3 * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, offset(0));
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, offset(positions));
    if (textured) {
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, offset(2 * positions));
    }
    glDrawArrays(GL_TRIANGLES, 0, count);
    if (textured)
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // Arrays left enabled would also be read by later draws in this context.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MeshBuffer::release()
{
    if (buffer != 0)
        glDeleteBuffers(1, &buffer);
    // Back to the empty state, so a second release deletes nothing and upload can fill a new
    // buffer.
    buffer = 0;
    count = 0;
    textured = false;
}

}  // namespace tp
