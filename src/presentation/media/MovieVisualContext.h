#pragma once
// Where a movie's pictures become OpenGL textures: the newest decoded image due at the movie's time is
// uploaded into one of a few textures made once, and handed out as a MovieFrame. A frame goes back to
// the pool when its last holder lets it go. Made, used and destroyed with the stimulus window's OpenGL
// context current.

#include "presentation/media/MovieFrame_p.h"

#include <array>
#include <memory>

namespace tp {

class Movie;

class MovieVisualContext {
public:
    MovieVisualContext();
    ~MovieVisualContext();
    MovieVisualContext(const MovieVisualContext&) = delete;
    MovieVisualContext& operator=(const MovieVisualContext&) = delete;

    // The movie rendering into this context (Movie::setVisualContext attaches it).
    void setMovie(Movie* movie);
    Movie* movie() const { return attached; }

    // An image newer than the last one taken is due at the movie's current time.
    bool isNewImageAvailable();
    // Uploads that image; null when there is none or every texture is still held.
    std::shared_ptr<MovieFrame> copyImageForTime();
    // The OpenGL context the textures were made in is gone, and took them with it: the context
    // forgets their names instead of deleting them.
    void forgetTextures();

private:
    std::shared_ptr<MovieFrame>* freeFrame();

    static constexpr std::size_t kPool = 4;
    std::array<std::shared_ptr<MovieFrame>, kPool> pool;
    Movie* attached = nullptr;
};

}  // namespace tp
