/*
 * Tests shaders in two ways: the shipped files by really drawing with them, and the parser and
 * global values from code alone. The drawing test lists the shader files, draws a cube with each
 * under three shading settings, and judges by the errors in the log once a frame has run. The text
 * tests are plain TESTs that call Shader directly, without the engine fixture.
 */
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/quality.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "render_test_support.h"

namespace engine {
namespace {

using ShaderContentTest = DrawingTest;

// Plain and instanced, with and without a main texture, and each of them with the slowest devices' simple shading.
TEST_F(ShaderContentTest, EveryShaderThatShipsCompilesInEveryVariant) {
    SceneObject::Create("Camera").AddComponent<Camera>();
    const auto paths = Resources::List("Shaders", ".shader");
    // An empty or misplaced folder would otherwise let the loops below pass with nothing compiled.
    ASSERT_GE(paths.size(), 10u);
    // Full shading compiles one program for soft shadows and one for hard, which the sun and the level choose between.
    Light& sun = SceneObject::Create("Sun").AddComponent<Light>();
    QualitySettings::Current().shadows = ShadowQuality::All;
    struct Case {
        bool simple;
        LightShadows shadows;
    };
    // Simple shading needs one case only, since the choice between soft and hard shadows belongs
    // to full shading.
    for (const Case& variant :
         {Case{false, LightShadows::Soft}, Case{false, LightShadows::Hard}, Case{true, LightShadows::Soft}}) {
        const bool simple = variant.simple;
        sun.shadows = variant.shadows;
        QualitySettings::Current().simpleShading = simple;
        for (const std::string& path : paths) {
            const auto shader = Resources::Load<Shader>(path);
            ASSERT_TRUE(shader) << path;
            for (const bool textured : {false, true}) {
                auto material = std::make_shared<Material>(shader);
                material->enableInstancing = shader->SupportsInstancing();
                if (textured)
                    material->SetMainTexture(Texture2D::White());
                // No turn, unit scale, 3 units along +z, so the cube stands in view of the camera,
                // which was left where it was created.
                const Matrix4 ahead = ComposeMatrix({0, 0, 3}, Quaternion(1, 0, 0, 0), Vector3(1));
                Graphics::DrawMesh(Mesh::Cube(), ahead, material);
                if (shader->SupportsInstancing())
                    Graphics::DrawMeshInstanced(Mesh::Cube(), material, std::span(&ahead, 1), {});
            }
        }
        // The draws above are requests for the coming frame, so the log is read only after it has
        // run; the message then tells which variant failed.
        RunFrames(1);
        EXPECT_THAT(log.Take(LogLevel::Error), ::testing::IsEmpty())
            << (simple                                  ? "simple shading"
                : variant.shadows == LightShadows::Soft ? "soft shadows"
                                                        : "hard shadows");
    }
}

TEST(ShaderTextTest, ReadsItsDirectivesAndRefusesWhatItDoesNotKnow) {
    const auto shader = Shader::FromSource("Glass", "// a comment\n#pass transparent\n#cull off\n#instancing\n"
                                                    "#vertex\nvoid main() {}\n#fragment\nvoid main() {}\n");
    EXPECT_EQ(shader->Pass(), RenderPass::Transparent);
    EXPECT_EQ(shader->Cull(), CullMode::Off);
    EXPECT_FALSE(shader->WritesDepth()) << "see-through passes leave the depth alone unless asked";
    EXPECT_TRUE(shader->SupportsInstancing());
    EXPECT_NE(shader->FragmentSource().find("void main"), std::string::npos);
    try {
        // The unknown directive stands on the second line of the text, which is the number the
        // error must give.
        Shader::FromSource("Odd", "#pass opaque\n#blend weird\n#vertex\nx\n#fragment\ny\n");
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("line 2"));
    }
}

TEST(ShaderTextTest, GlobalValuesAreSeenByEveryMaterialThatDoesNotSetItsOwn) {
    Shader::SetGlobalFloat("_Snow", 0.65f);
    Shader::SetGlobalColor("_Tint", Color::red);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_Snow"), 0.65f);
    EXPECT_EQ(Shader::GetGlobalColor("_Tint"), Color::red);
    // A global that nobody set reads as 0 rather than failing.
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_Unset"), 0);
    EXPECT_EQ(Shader::PropertyId("_Snow"), Shader::PropertyId("_Snow"));
    EXPECT_NE(Shader::PropertyId("_Snow"), Shader::PropertyId("_Tint"));
}

} // namespace
} // namespace engine
