/*
 * Draws a camera's view into a temporary render target, copies it to a texture and darkens that
 * copy pixel by pixel. The caller receives the texture; the target is released here.
 */
#include "hud/minimap/map_picture.h"

#include "engine/math/color.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"

#include <vector>

namespace holdvane {

std::shared_ptr<engine::Texture2D> RenderMapPicture(engine::Camera& camera, int width, int depth, engine::WrapMode wrap,
                                                    const std::string& targetName, const std::string& pictureName) {
    const auto target = std::make_shared<engine::RenderTexture>(width, depth, 16);
    if (!targetName.empty())
        target->SetName(targetName);
    camera.targetTexture = target;
    camera.Render();
    auto picture = target->ToTexture2D(engine::TextureFormat::RgbaHalf);
    if (!pictureName.empty())
        picture->SetName(pictureName);
    // Point filtering keeps the edges of the picture hard when the map is magnified.
    picture->filterMode = engine::FilterMode::Point;
    picture->wrapMode = wrap;
    std::vector<engine::Color> pixels = picture->GetPixels();
    for (engine::Color& pixel : pixels) {
        // The mean of the channels, halved: (0.9, 0.6, 0.3) has a mean of 0.6 and becomes grey
        // 0.3, fully opaque.
        const float m = (pixel.r + pixel.g + pixel.b) / 3;
        pixel = {m / 2, m / 2, m / 2, 1};
    }
    picture->SetPixels(pixels);
    picture->Apply();
    camera.targetTexture = {};
    target->Release();
    return picture;
}

} // namespace holdvane
