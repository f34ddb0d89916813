#pragma once

#include <memory>
#include <string>

namespace engine {
class Mesh;
class Material;
class Sprite;
} // namespace engine

namespace holdvane {

/// Anything that item views show: an id, a model and an icon.
class IVisuals {
public:
    virtual ~IVisuals() = default;
    virtual std::string GetID() const = 0;
    virtual std::shared_ptr<engine::Mesh> GetMesh() = 0;
    virtual std::shared_ptr<engine::Material> GetMaterial() = 0;
    virtual std::shared_ptr<engine::Sprite> GetSprite() = 0;
};

/// The description of what an item is, for views; this base shows nothing.
class ItemData : public IVisuals {
public:
    std::string GetID() const override { return {}; }
    std::shared_ptr<engine::Mesh> GetMesh() override { return nullptr; }
    std::shared_ptr<engine::Sprite> GetSprite() override { return nullptr; }
    std::shared_ptr<engine::Material> GetMaterial() override { return nullptr; }
};

} // namespace holdvane
