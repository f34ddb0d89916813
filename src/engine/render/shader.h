#pragma once

#include "engine/core/function_ref.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/resources/asset.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Texture;
namespace detail {
struct GpuProgram;
struct ShaderAccess;
} // namespace detail

/// When a material's objects are drawn within a camera: opaque ones first, front to back, then transparent and additive
/// ones back to front.
enum class RenderPass { Opaque, Transparent, Additive };
enum class CullMode { Back, Front, Off };

/// A GLSL ES 3.0 program with its fixed state, read from a ".shader" file under content/shaders: "Voxel/Lit" is
/// content/shaders/Voxel/Lit.shader. The file holds directives, then "#vertex" and "#fragment" sections:
///
///     #pass opaque          // opaque, transparent or additive
///     #cull back            // back, front or off
///     #zwrite on            // on or off; off is the default for transparent and additive
///     #ztest lequal         // lequal or always
///     #instancing           // it reads the per-instance matrix, and "instance_NAME" vectors
///     #include "Lighting.glsl"
///
/// An include is found beside the shader or in content/shaders/Include. Before each section the engine puts the version
/// line, high precision, and: the vertex inputs `in_Position`, `in_Normal`, `in_Color` (as authored, sRGB) and `in_Uv`;
/// `ObjectToWorld()`, the object's matrix or the instance's; `instance_NAME` inputs, element i of the vector array
/// "_NAME" (or "NAME") for instance i; the camera's `hv_WorldToView`, `hv_ViewToClip`, `hv_WorldToClip` and
/// `hv_CameraPosition`; `hv_Time` (seconds, seconds / 20, their sine, the frame's length); `hv_ScreenSize` (pixels of
/// the picture being drawn, and their inverses); `ToLinear` and `ToGamma`, since light is added up in linear colour;
/// and the output `hv_Target`. A material's values reach the uniforms of the same name, vectors and colours as `vec4`.
/// Colours that nobody set are white, other values zero, and textures white.
class Shader : public Asset {
public:
    Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    ~Shader() override;

    /// Loads "Shaders/NAME" once; null, with an error logged, when there is none or it does not compile.
    static std::shared_ptr<Shader> Find(std::string_view name);
    /// Throws `std::runtime_error` that names the line when the text is bad. Without video it is only parsed.
    static std::shared_ptr<Shader> FromSource(std::string name, std::string_view source);
    /// The text with each `#include "NAME"` line replaced by what `read` gives for that name, which throws for a file
    /// that it cannot find. An include line without a quoted name throws `std::runtime_error`.
    static std::string ExpandIncludes(std::string_view source, FunctionRef<std::string(const std::string& name)> read);

    RenderPass Pass() const { return pass; }
    CullMode Cull() const { return cull; }
    bool WritesDepth() const { return zWrite; }
    bool TestsDepth() const { return zTest; }
    bool SupportsInstancing() const { return instancing; }
    const std::string& VertexSource() const { return vertexSource; }
    const std::string& FragmentSource() const { return fragmentSource; }

    /// A small number for a property name, the same for the whole run.
    static int PropertyId(std::string_view name);

    /// Values that every material sees unless it sets its own, such as "_Snow" or "_HDRoffset".
    static void SetGlobalFloat(std::string_view name, float value);
    static void SetGlobalVector(std::string_view name, const Vector4& value);
    static void SetGlobalColor(std::string_view name, const Color& value);
    static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture);
    /// 0 or zero when never set.
    static float GetGlobalFloat(std::string_view name);
    static Vector4 GetGlobalVector(std::string_view name);
    static Color GetGlobalColor(std::string_view name);

    static void Describe(TypeBuilder<Shader>& type);

private:
    friend struct detail::ShaderAccess;

    RenderPass pass = RenderPass::Opaque;
    CullMode cull = CullMode::Back;
    bool zWrite = true;
    bool zTest = true;
    bool instancing = false;
    std::string vertexSource;
    std::string fragmentSource;
    std::unique_ptr<detail::GpuProgram> gpu; ///< Compiled on first draw.
};

} // namespace engine
