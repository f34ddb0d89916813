#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/render/material.h"

#include <memory>

namespace engine {
class CanvasGroup;
class Graphic;
class Renderer;
class SceneObject;
} // namespace engine

namespace Velmoran::Effects::Internal {

/// One way of reading and writing the look of a visual, so that alpha-type effectors need not know which kind of
/// visual their object carries. What a kind cannot do is logged and answers a harmless default.
class RenderInfo {
public:
    virtual ~RenderInfo() = default;

    virtual engine::Color GetColor() const = 0;
    virtual void SetColor(const engine::Color& color) = 0;
    virtual float GetAlpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
    virtual bool SupportsPropertyBlock() const = 0;
    virtual void SetMaterialPropertyBlock(const engine::MaterialPropertyBlock& block) = 0;
    virtual engine::MaterialPropertyBlock GetMaterialPropertyBlock() const = 0;
    virtual std::shared_ptr<engine::Material> GetRenderingMaterial() = 0;
    virtual void Disable() = 0;
    virtual void Enable() = 0;

    /// A canvas group on the object first, else a UI graphic, else a renderer; null when it has none of them.
    static std::unique_ptr<RenderInfo> Resolve(const engine::SceneObject& object);
};

/// Alpha only: a canvas group has no colour of its own and reads as opaque white.
class CanvasGroupRenderInfo final : public RenderInfo {
public:
    explicit CanvasGroupRenderInfo(engine::Ref<engine::CanvasGroup> group) : renderer(group) {}

    engine::Color GetColor() const override { return engine::Color::white; }
    void SetColor(const engine::Color& color) override;
    float GetAlpha() const override;
    void SetAlpha(float alpha) override;
    bool SupportsPropertyBlock() const override { return false; }
    void SetMaterialPropertyBlock(const engine::MaterialPropertyBlock& block) override;
    engine::MaterialPropertyBlock GetMaterialPropertyBlock() const override;
    std::shared_ptr<engine::Material> GetRenderingMaterial() override;
    void Disable() override;
    void Enable() override;

private:
    engine::Ref<engine::CanvasGroup> renderer;
};

class GraphicRenderInfo final : public RenderInfo {
public:
    explicit GraphicRenderInfo(engine::Ref<engine::Graphic> graphic) : renderer(graphic) {}

    engine::Color GetColor() const override;
    void SetColor(const engine::Color& color) override;
    float GetAlpha() const override;
    void SetAlpha(float alpha) override;
    bool SupportsPropertyBlock() const override { return false; }
    void SetMaterialPropertyBlock(const engine::MaterialPropertyBlock& block) override;
    engine::MaterialPropertyBlock GetMaterialPropertyBlock() const override;
    /// Null for a graphic drawn with the plain canvas shader.
    std::shared_ptr<engine::Material> GetRenderingMaterial() override;
    void Disable() override;
    void Enable() override;

private:
    engine::Ref<engine::Graphic> renderer;
};

/// Writes "_Color" and "_Alpha" through its own property block, so that the shared material stays untouched.
class RendererRenderInfo final : public RenderInfo {
public:
    /// Throws `std::invalid_argument` when `go` carries no renderer.
    explicit RendererRenderInfo(const engine::SceneObject& go);

    engine::Color GetColor() const override;
    void SetColor(const engine::Color& color) override;
    float GetAlpha() const override;
    void SetAlpha(float alpha) override;
    bool SupportsPropertyBlock() const override { return true; }
    void SetMaterialPropertyBlock(const engine::MaterialPropertyBlock& block) override;
    engine::MaterialPropertyBlock GetMaterialPropertyBlock() const override { return PropertyBlock; }
    /// The renderer's own copy of its material.
    std::shared_ptr<engine::Material> GetRenderingMaterial() override;
    void Disable() override;
    void Enable() override;

    int AlphaPropertyId = 0;
    int ColorPropertyId = 0;
    engine::MaterialPropertyBlock PropertyBlock;

private:
    engine::Ref<engine::Renderer> renderer;
};

} // namespace Velmoran::Effects::Internal
