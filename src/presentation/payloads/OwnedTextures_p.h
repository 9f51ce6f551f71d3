#pragma once
// Textures that a payload owns, held together by one handle. The handle is shared by every payload
// copy that draws them; the last holder to let go deletes them with the context they were made in
// current (made current for the deletion when another context, or none, is current). Textures of a
// context that is already gone went with it and are not touched.

#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>

class QOpenGLContext;

namespace tp {

class OwnedTextures {
public:
    // Takes the named textures of the current context (0 names none and is skipped). Null when there
    // is nothing to take.
    static std::shared_ptr<const OwnedTextures> adopt(std::vector<std::uint32_t> names);

    ~OwnedTextures();
    OwnedTextures(const OwnedTextures&) = delete;
    OwnedTextures& operator=(const OwnedTextures&) = delete;

    const std::vector<unsigned>& names() const { return textureNames; }

private:
    OwnedTextures(std::vector<std::uint32_t> names, QOpenGLContext* context);

    std::vector<unsigned> textureNames;
    QPointer<QOpenGLContext> context;
};

}  // namespace tp
