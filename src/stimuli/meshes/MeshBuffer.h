#pragma once
// A built-in mesh (PreviewMeshes.h) in an OpenGL buffer: uploaded once, then drawn each frame as
// independent triangles from vertex, normal and, when the mesh has them, texture-coordinate arrays.
// Needs the OpenGL context in which it was uploaded to be current, the destructor included.

namespace tp {

struct BuiltInMesh;

class MeshBuffer {
public:
    MeshBuffer() = default;
    ~MeshBuffer();
    MeshBuffer(const MeshBuffer&) = delete;
    MeshBuffer& operator=(const MeshBuffer&) = delete;

    // Copies the mesh into a new buffer, once: a buffer already filled is kept.
    void upload(const BuiltInMesh& mesh);
    bool isUploaded() const { return buffer != 0; }
    // Draws the triangles (nothing before upload); the texture coordinates go to texture unit 0.
    void draw() const;
    // Deletes the buffer.
    void release();

private:
    unsigned int buffer = 0;
    int count = 0;
    bool textured = false;
};

}  // namespace tp
