#pragma once

// What one camera draws, gathered from renderers and immediate draws, for the .cpp files of this folder.

#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

#include <deque>
#include <memory>
#include <vector>

namespace engine {
class Camera;
class Mesh;
} // namespace engine

namespace engine::detail {

/// The fallback when an item has no material.
enum class DefaultMaterial { Lit, Particle, Line };

struct DrawItem {
    Mesh* mesh = nullptr;
    int submesh = 0;
    Material* material = nullptr;
    DefaultMaterial fallback = DefaultMaterial::Lit;
    Matrix4 matrix{1};
    const ShaderProperties* properties = nullptr;
    ShadowCasting shadowCasting = ShadowCasting::On;
    bool receiveShadows = true;
    int order = 0;
    Vector3 center{0}; ///< In the world, for sorting and choosing lights.
    /// For instanced items: a range of `DrawList::instances`.
    int firstInstance = 0;
    int instanceCount = 0;
    /// Where copies were left out: the start of a range of `DrawList::instanceSources`, as long as the instances,
    /// that gives each copy drawn its place among those asked for, so that its per-copy values are its own. -1 when
    /// every copy is drawn in its place.
    int firstSource = -1;
};

/// The camera that things are gathered for.
struct View {
    const Camera* camera = nullptr;
    Vector3 position{0};
    Vector3 forward{0, 0, 1};
    Vector3 right{1, 0, 0};
    Vector3 up{0, 1, 0};
    Matrix4 view{1};
    Matrix4 projection{1};
    Matrix4 viewProjection{1};
    float now = 0;
};

class DrawList {
public:
    std::vector<DrawItem> items;
    std::vector<Matrix4> instances;
    std::vector<int> instanceSources;

    /// A block that lives until the list is cleared.
    ShaderProperties& NewProperties() { return ownedProperties.emplace_back(); }

    void Clear() {
        items.clear();
        instances.clear();
        instanceSources.clear();
        ownedProperties.clear();
    }

private:
    std::deque<ShaderProperties> ownedProperties;
};

} // namespace engine::detail
