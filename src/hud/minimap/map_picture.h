#pragma once

#include <memory>
#include <string>

namespace engine {
class Camera;
class Texture2D;
enum class WrapMode;
} // namespace engine

namespace holdvane {

/// Renders `camera` once into a `width` x `depth` picture and turns it into the minimap's dark grey, so that the
/// coloured markers stand out on it. The camera's target is cleared afterwards and the render target released.
std::shared_ptr<engine::Texture2D> RenderMapPicture(engine::Camera& camera, int width, int depth, engine::WrapMode wrap,
                                                    const std::string& targetName = {},
                                                    const std::string& pictureName = {});

} // namespace holdvane
