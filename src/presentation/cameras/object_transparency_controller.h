#pragma once

#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {
class Material;
class SceneObject;
class Shader;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

/// Switches the materials of a set of objects to a see-through shader and back, so that what stands between the
/// camera and the car can be faded. It changes nothing until it is given objects.
class ObjectTransparencyController : public engine::Component {
public:
    /// Takes the shared materials of every renderer under the objects, each once, with their shader and colour.
    void Init(std::span<const engine::Ref<engine::SceneObject>> materialObjects);
    void SetTransparency(bool transparencyState);
    /// Back to opaque, and the materials are forgotten.
    void HandleGameRestart();
    bool Transparent() const { return currentTransparencyState; }

    std::string colorPropertyName = "_Color";

    static void Describe(engine::TypeBuilder<ObjectTransparencyController>& type);

private:
    std::vector<std::shared_ptr<engine::Material>> materials;
    std::vector<std::shared_ptr<engine::Shader>> defaultShaders;
    std::vector<engine::Color> defaultColors;
    std::shared_ptr<engine::Shader> defaultTransparentShader;
    engine::Color defaultColorTransparent{0, 0, 0, 0.3f};
    bool currentTransparencyState = false;
};

} // namespace holdvane
