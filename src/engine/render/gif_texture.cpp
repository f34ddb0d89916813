// A decoded GIF picture made into a texture: the decoder itself stays free of the renderer, so that it can run on a
// worker and be fuzzed alone.
#include "engine/io/gif_decoder.h"
#include "engine/render/texture.h"

namespace engine {

std::shared_ptr<Texture2D> GifImage::CreateTexture() const {
    auto texture = std::make_shared<Texture2D>(width, height);
    texture->filterMode = FilterMode::Point;
    texture->wrapMode = WrapMode::Clamp;
    if (rawImage && rawImage->size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        texture->SetPixels32(*rawImage);
    texture->Apply();
    return texture;
}

} // namespace engine
