/*
 * Gives effects one interface for colour, alpha, material and visibility over three kinds of
 * target: canvas groups, UI graphics and scene renderers. Resolve picks the implementation from
 * the components on an object, and callers then work through the base type. Operations a target
 * can't perform log a message and answer with an empty or fresh value instead of throwing. Most
 * accessors test their component reference first and fall back to a neutral result.
 */
#include "framework/effects/render_info.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/graphic.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/scene/scene_object.h"
#include "framework/logging/log.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Velmoran::Effects::Internal {

// The order decides when an object has several of these: with both a canvas group and a graphic,
// the group is driven. Null means none was found, and the caller has to handle it.
std::unique_ptr<RenderInfo> RenderInfo::Resolve(const engine::SceneObject& object) {
    if (auto group = object.GetComponent<engine::CanvasGroup>())
        return std::make_unique<CanvasGroupRenderInfo>(group);
    if (auto graphic = object.GetComponent<engine::Graphic>())
        return std::make_unique<GraphicRenderInfo>(graphic);
    // Tested here first because the constructor repeats the lookup and throws when there is no
    // renderer.
    if (object.GetComponent<engine::Renderer>())
        return std::make_unique<RendererRenderInfo>(object);
    return nullptr;
}

void CanvasGroupRenderInfo::SetColor(const engine::Color& color) {
    Log::Error(fmt::format("Can't set color RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f}) for Canvas Group", color.r, color.g,
                           color.b, color.a));
}

float CanvasGroupRenderInfo::GetAlpha() const {
    return renderer ? renderer->Alpha() : 0.0f;
}

void CanvasGroupRenderInfo::SetAlpha(float alpha) {
    if (renderer)
        renderer->SetAlpha(alpha);
}

void CanvasGroupRenderInfo::SetMaterialPropertyBlock(const engine::MaterialPropertyBlock&) {
    Log::Error("CanvasGroup does not support batched rendering with property blocks");
}

engine::MaterialPropertyBlock CanvasGroupRenderInfo::GetMaterialPropertyBlock() const {
    Log::Error("CanvasGroup does not support batched rendering with property blocks");
    return {};
}

std::shared_ptr<engine::Material> CanvasGroupRenderInfo::GetRenderingMaterial() {
    Log::Error("Canvas Group does not support material sharing!");
    // A new material on each call rather than null: the caller can use it, but changes to it do
    // not reach the group.
    return std::make_shared<engine::Material>();
}

void CanvasGroupRenderInfo::Disable() {
    Log::Warning("Could not disable renderer of CanvasGroup");
}

void CanvasGroupRenderInfo::Enable() {
    Log::Warning("Could not enable renderer of CanvasGroup");
}

engine::Color GraphicRenderInfo::GetColor() const {
    return renderer ? renderer->GetColor() : engine::Color::white;
}

void GraphicRenderInfo::SetColor(const engine::Color& color) {
    if (renderer)
        renderer->SetColor(color);
}

float GraphicRenderInfo::GetAlpha() const {
    // Without a graphic this is the alpha of white, while a missing canvas group reads as 0.
    return GetColor().a;
}

void GraphicRenderInfo::SetAlpha(float alpha) {
    if (!renderer)
        return;
    // Alpha is part of the graphic's colour, so the colour is read, changed and written back to
    // keep red, green and blue.
    engine::Color color = renderer->GetColor();
    color.a = alpha;
    renderer->SetColor(color);
}

// These two go to the engine's own log, as the engine reports misuse of its renderers.
void GraphicRenderInfo::SetMaterialPropertyBlock(const engine::MaterialPropertyBlock&) {
    engine::LogError("Ui renderers does not support batched rendering with property blocks");
}

engine::MaterialPropertyBlock GraphicRenderInfo::GetMaterialPropertyBlock() const {
    engine::LogError("Ui renderers does not support batched rendering with property blocks");
    return {};
}

std::shared_ptr<engine::Material> GraphicRenderInfo::GetRenderingMaterial() {
    return renderer ? renderer->material : nullptr;
}

void GraphicRenderInfo::Disable() {
    if (renderer)
        renderer->SetEnabled(false);
}

void GraphicRenderInfo::Enable() {
    if (renderer)
        renderer->SetEnabled(true);
}

RendererRenderInfo::RendererRenderInfo(const engine::SceneObject& go) : renderer(go.GetComponent<engine::Renderer>()) {
    if (!renderer)
        throw std::invalid_argument("Given game object does not contain a valid Renderer! (go)");
    // Starts from the properties the renderer already has. The setters hand over this whole block,
    // so without the copy the first alpha write would lose the others.
    PropertyBlock.CopyFrom(renderer->PropertyBlock());
    AlphaPropertyId = engine::Shader::PropertyId("_Alpha");
    ColorPropertyId = engine::Shader::PropertyId("_Color");
}

engine::Color RendererRenderInfo::GetColor() const {
    if (!renderer)
        return engine::Color::white;
    return renderer->GetMaterial().GetColor();
}

void RendererRenderInfo::SetColor(const engine::Color& color) {
    PropertyBlock.SetColor("_Color", color);
    if (renderer)
        renderer->SetPropertyBlock(PropertyBlock);
}

float RendererRenderInfo::GetAlpha() const {
    // Read from the kept block, not the renderer, so it answers the last SetAlpha even when the
    // renderer is gone.
    return PropertyBlock.GetFloat("_Alpha");
}

void RendererRenderInfo::SetAlpha(float alpha) {
    PropertyBlock.SetFloat("_Alpha", alpha);
    if (renderer)
        renderer->SetPropertyBlock(PropertyBlock);
}

void RendererRenderInfo::SetMaterialPropertyBlock(const engine::MaterialPropertyBlock& block) {
    if (renderer)
        renderer->SetPropertyBlock(block);
}

std::shared_ptr<engine::Material> RendererRenderInfo::GetRenderingMaterial() {
    if (!renderer)
        return nullptr;
    // The result is dropped: the call stands here only for its effect on the renderer, so it has
    // to stay ahead of SharedMaterial.
    renderer->GetMaterial();
    return renderer->SharedMaterial();
}

void RendererRenderInfo::Disable() {
    if (renderer)
        renderer->SetEnabled(false);
}

void RendererRenderInfo::Enable() {
    if (renderer)
        renderer->SetEnabled(true);
}

} // namespace Velmoran::Effects::Internal
