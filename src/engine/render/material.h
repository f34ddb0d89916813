#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/shader.h"

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Texture;

/// Values that a shader reads by name: "_Color", "_MainTex", "_Transition". Floats, vectors and colours, matrices,
/// textures, and arrays of floats or vectors. Main thread only, like everything that draws.
class ShaderProperties {
public:
    using Value =
        std::variant<float, Vector4, Matrix4, std::shared_ptr<Texture>, std::vector<float>, std::vector<Vector4>>;

    void SetFloat(std::string_view name, float value) { Set(name, value); }
    void SetVector(std::string_view name, const Vector4& value) { Set(name, value); }
    /// Kept as the artist's colour; the shader converts it.
    void SetColor(std::string_view name, const Color& value) { Set(name, Vector4(value.r, value.g, value.b, value.a)); }
    void SetMatrix(std::string_view name, const Matrix4& value) { Set(name, value); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture) { Set(name, std::move(texture)); }
    void SetFloatArray(std::string_view name, std::span<const float> values) {
        Set(name, std::vector<float>(values.begin(), values.end()));
    }
    /// For an instanced draw, element i goes to instance i.
    void SetVectorArray(std::string_view name, std::span<const Vector4> values) {
        Set(name, std::vector<Vector4>(values.begin(), values.end()));
    }

    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    /// 0, zero, white or null when not set.
    float GetFloat(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    const Value* Find(std::string_view name) const;

    /// Takes over every value of `other`, keeping its own that `other` does not set.
    void CopyFrom(const ShaderProperties& other);
    void Clear() { values.clear(); }
    bool Empty() const { return values.empty(); }
    /// By property id (see `Shader::PropertyId`).
    const std::map<int, Value>& All() const { return values; }

private:
    void Set(std::string_view name, Value value);

    std::map<int, Value> values;
};

/// Per-draw values laid over a shared material's, without copying the material: the debris and pickup colours.
class MaterialPropertyBlock : public ShaderProperties {};

/// A shader with its property values. Renderers share materials; `Renderer::GetMaterial` gives an object its own copy.
///
/// In content (".asset" with "$type": "Material"): "shader" by name, and "floats", "colors", "vectors" and "textures"
/// as objects keyed by property name. An unknown shader fails the bake.
class Material : public Asset {
public:
    Material() { SetColor(Color::white); }
    explicit Material(std::shared_ptr<Shader> shader) : shader(std::move(shader)) { SetColor(Color::white); }
    /// The shader found by name; with an error logged and no shader when there is none.
    explicit Material(std::string_view shaderName);
    /// A copy with the same shader and values, under the name "NAME (Instance)".
    std::shared_ptr<Material> Clone() const;

    const std::shared_ptr<Shader>& GetShader() const { return shader; }
    void SetShader(std::shared_ptr<Shader> newShader) { shader = std::move(newShader); }
    /// The shader's pass, unless overridden here.
    RenderPass Pass() const;
    void SetPass(std::optional<RenderPass> pass) { passOverride = pass; }

    /// "_Color", white at first.
    Color GetColor() const { return properties.Has("_Color") ? properties.GetColor("_Color") : Color::white; }
    void SetColor(const Color& color) { properties.SetColor("_Color", color); }
    /// "_MainTex".
    std::shared_ptr<Texture> MainTexture() const { return properties.GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> texture) { properties.SetTexture("_MainTex", std::move(texture)); }

    ShaderProperties& Properties() { return properties; }
    const ShaderProperties& Properties() const { return properties; }
    void SetFloat(std::string_view name, float value) { properties.SetFloat(name, value); }
    float GetFloat(std::string_view name) const { return properties.GetFloat(name); }
    void SetVector(std::string_view name, const Vector4& value) { properties.SetVector(name, value); }
    Vector4 GetVector(std::string_view name) const { return properties.GetVector(name); }
    void SetColor(std::string_view name, const Color& value) { properties.SetColor(name, value); }
    Color GetColor(std::string_view name) const { return properties.GetColor(name); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
        properties.SetTexture(name, std::move(texture));
    }
    bool HasProperty(std::string_view name) const { return properties.Has(name); }
    /// A texture's tiling and offset live together in "NAME_ST": tiling in x and y, offset in z and w. Shaders
    /// sample at uv * tiling + offset; a texture never set there is tiled once with no offset.
    Vector2 GetTextureOffset(std::string_view texture) const;
    void SetTextureOffset(std::string_view texture, const Vector2& offset);
    Vector2 GetTextureScale(std::string_view texture) const;
    void SetTextureScale(std::string_view texture, const Vector2& scale);
    /// Takes the shader and every value of `source`.
    void CopySettingsFrom(const Material& source);

    /// Lets `Graphics::DrawMeshInstanced` draw it in one call; its shader must support instancing.
    bool enableInstancing = false;

    static void Describe(TypeBuilder<Material>& type);

private:
    void AfterRead();

    std::shared_ptr<Shader> shader;
    std::optional<RenderPass> passOverride;
    ShaderProperties properties;
    // As content writes them; folded into `properties` after reading.
    std::string shaderName;
    std::map<std::string, float> floats;
    std::map<std::string, Color> colorValues;
    std::map<std::string, Vector4> vectors;
    std::map<std::string, std::shared_ptr<Texture>> textures;
};

} // namespace engine
