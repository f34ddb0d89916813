/*
 * Stores shader values by property id and builds materials on top of them: a shader, an optional
 * pass of their own and a block of values. Setters replace whatever a name held, and getters fall
 * back to a default when the name is missing or holds another type. Materials read from content
 * arrive as plain maps and a shader name, which `AfterRead` turns into the live shader and values.
 */
#include "engine/render/material.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"

#include <string>

namespace engine {

void ShaderProperties::Set(std::string_view name, Value value) {
    // The new value may be of another type: a vector set over a float leaves `GetFloat` returning
    // 0 for that name.
    values.insert_or_assign(Shader::PropertyId(name), std::move(value));
}

const ShaderProperties::Value* ShaderProperties::Find(std::string_view name) const {
    const auto found = values.find(Shader::PropertyId(name));
    // Points into the map: it survives the setting of other names, but not `Clear`.
    return found == values.end() ? nullptr : &found->second;
}

float ShaderProperties::GetFloat(std::string_view name) const {
    const Value* value = Find(name);
    // The type must match exactly; nothing is converted, so a one-element float array also reads
    // as 0.
    if (const auto* number = value ? std::get_if<float>(value) : nullptr)
        return *number;
    return 0;
}

Vector4 ShaderProperties::GetVector(std::string_view name) const {
    const Value* value = Find(name);
    if (const auto* vector = value ? std::get_if<Vector4>(value) : nullptr)
        return *vector;
    return Vector4(0);
}

Color ShaderProperties::GetColor(std::string_view name) const {
    const Value* value = Find(name);
    // Colours are stored as plain vectors, so `GetVector` reads the same value; only the fallback
    // differs, white here and zero there.
    if (const auto* vector = value ? std::get_if<Vector4>(value) : nullptr)
        return {vector->x, vector->y, vector->z, vector->w};
    return Color::white;
}

std::shared_ptr<Texture> ShaderProperties::GetTexture(std::string_view name) const {
    const Value* value = Find(name);
    if (const auto* texture = value ? std::get_if<std::shared_ptr<Texture>>(value) : nullptr)
        return *texture;
    return nullptr;
}

void ShaderProperties::CopyFrom(const ShaderProperties& other) {
    for (const auto& [id, value] : other.values)
        values.insert_or_assign(id, value);
}

Material::Material(std::string_view shaderName) : shader(Shader::Find(shaderName)) {
    SetColor(Color::white);
}

std::shared_ptr<Material> Material::Clone() const {
    // The copy has its own value map, but the shader and the textures in it are shared with the
    // original.
    auto copy = std::make_shared<Material>(*this);
    copy->SetName(Name() + " (Instance)");
    return copy;
}

RenderPass Material::Pass() const {
    // The override wins even without a shader; with neither, the pass is opaque.
    if (passOverride)
        return *passOverride;
    return shader ? shader->Pass() : RenderPass::Opaque;
}

namespace {

std::string TilingName(std::string_view texture) {
    // "_MainTex" becomes "_MainTex_ST".
    return std::string(texture) + "_ST";
}

// Scale in x and y, offset in z and w; a texture nobody tiled is drawn once, unmoved.
Vector4 Tiling(const ShaderProperties& properties, const std::string& name) {
    // The test is needed because `GetVector` gives zero for a missing name, which would scale the
    // texture to nothing.
    return properties.Has(name) ? properties.GetVector(name) : Vector4(1, 1, 0, 0);
}

} // namespace

Vector2 Material::GetTextureOffset(std::string_view texture) const {
    const Vector4 st = Tiling(properties, TilingName(texture));
    return {st.z, st.w};
}

void Material::SetTextureOffset(std::string_view texture, const Vector2& offset) {
    const std::string name = TilingName(texture);
    // Scale and offset share one vector, so the scale is read first and written back. An offset of
    // (0.5, 0) on an untiled texture stores (1, 1, 0.5, 0).
    const Vector4 st = Tiling(properties, name);
    properties.SetVector(name, {st.x, st.y, offset.x, offset.y});
}

Vector2 Material::GetTextureScale(std::string_view texture) const {
    const Vector4 st = Tiling(properties, TilingName(texture));
    return {st.x, st.y};
}

void Material::SetTextureScale(std::string_view texture, const Vector2& scale) {
    const std::string name = TilingName(texture);
    const Vector4 st = Tiling(properties, name);
    properties.SetVector(name, {scale.x, scale.y, st.z, st.w});
}

void Material::CopySettingsFrom(const Material& source) {
    shader = source.shader;
    // An empty override is copied too, and clears the one set here.
    passOverride = source.passOverride;
    // Merges: values that the source does not set stay. The name and `enableInstancing` are not
    // touched.
    properties.CopyFrom(source.properties);
}

void Material::AfterRead() {
    // Without a name the shader stays as it was. An unknown one throws before any value is folded
    // in.
    if (!shaderName.empty()) {
        shader = Resources::Load<Shader>("Shaders/" + shaderName);
        if (!shader)
            throw std::runtime_error(fmt::format("shader: there is no shader \"{}\"", shaderName));
    }
    // Later loops win when a name stands in several maps: a vector replaces a colour, and a
    // texture replaces both. The white "_Color" from the constructor stays unless content sets it.
    for (const auto& [name, value] : floats)
        properties.SetFloat(name, value);
    for (const auto& [name, value] : colorValues)
        properties.SetColor(name, value);
    for (const auto& [name, value] : vectors)
        properties.SetVector(name, value);
    for (const auto& [name, value] : textures)
        properties.SetTexture(name, value);
}

void Material::Describe(TypeBuilder<Material>& type) {
    type.Base<Asset>();
    // Content holds the shader's name; the pointer is filled by `AfterRead`, registered below.
    type.Field("shader", &Material::shaderName);
    type.Field("pass", &Material::passOverride);
    type.Field("enableInstancing", &Material::enableInstancing);
    type.Field("floats", &Material::floats);
    type.Field("colors", &Material::colorValues);
    type.Field("vectors", &Material::vectors);
    type.Field("textures", &Material::textures);
    type.AfterRead(&Material::AfterRead);
}

} // namespace engine
