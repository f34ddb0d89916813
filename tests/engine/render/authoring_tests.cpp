/*
 * Writes a template and an asset as JSON text, loads them through Resources and checks what comes
 * out. The first test instantiates the loaded template and compares the components of the instance
 * and its children with the text. The second loads a material that must fail and looks for the
 * reason in the log.
 */
#include "engine/render/camera.h"
#include "engine/render/flare.h"
#include "engine/render/image_effect.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/trail_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace engine {
namespace {

class AuthoringTest : public EngineTest {};

TEST_F(AuthoringTest, EveryDrawingComponentCanBeWrittenInATemplate) {
    // Enumerators and layers are written by name, colours as hex strings and vectors as arrays.
    // Entries of the effects list carry $type because the list mixes different settings classes,
    // and each setting pairs its value with an overridden flag. The numbers here are repeated in
    // the checks below, so the two must change together.
    WriteContent("Prefabs/Stage.template", R"({
      "components": {
        "Camera": {"depth": 2, "orthographic": true, "orthographicSize": 7, "clearMode": "Color",
                   "backgroundColor": "#102030", "viewport": [0, 0, 0.5, 1], "cullingMask": ["Default"]},
        "Light": {"type": "Spot", "spotAngle": 50, "range": 12, "shadows": "Soft", "color": "#ff8000"},
        "Flare": {"brightness": 2, "directional": true},
        "PostProcessVolume": {"profile": {"effects": [
            {"$type": "BloomSettings", "threshold": {"overridden": true, "value": 0.9}},
            {"$type": "DepthOfFieldSettings", "enabled": {"overridden": true, "value": false}}]}},
        "RenderEnvironment": {"settings": {"fog": true, "fogDensity": 0.02, "fogMode": "Exponential"}}
      },
      "children": [
        {"name": "Block", "components": {"MeshRenderer": {"mesh": "Builtin/Sphere", "shadowCasting": "ShadowsOnly",
            "materials": [{"colors": {"_Color": "#00ff00"}, "floats": {"_EdgeShade": 0.4}, "enableInstancing": true}]}}},
        {"name": "Smoke", "components": {"ParticleSystem": {"looping": false, "shape": "Sphere", "maxParticles": 7,
            "bursts": [{"time": 0.5, "count": 3, "cycles": 2}], "startSize": {"min": 1, "max": 2},
            "sizeOverLifetime": {"keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]}}}},
        {"name": "Rope", "components": {"LineRenderer": {"positions": [[0, 0, 0], [0, 1, 0], [1, 1, 0]], "loop": true}}},
        {"name": "Streak", "components": {"TrailRenderer": {"time": 2, "startColor": "#ffffff", "emitting": false}}}
      ]
    })");
    const Ref<SceneObject> source = Resources::LoadTemplate("Prefabs/Stage");
    // The source is dereferenced on the next line, so a failed load has to end the test here.
    ASSERT_TRUE(source);
    SceneObject& stage = Instantiate(*source);

    const auto& camera = *stage.GetComponent<Camera>();
    EXPECT_EQ(camera.depth, 2);
    EXPECT_TRUE(camera.orthographic);
    EXPECT_EQ(camera.clearMode, ClearMode::Color);
    EXPECT_EQ(camera.viewport, Vector4(0, 0, 0.5f, 1));
    // The mask was written as the layer name Default, which stands for layer 0.
    EXPECT_EQ(camera.cullingMask, LayerMask::Only(0));
    const auto& light = *stage.GetComponent<Light>();
    EXPECT_EQ(light.type, LightType::Spot);
    EXPECT_EQ(light.shadows, LightShadows::Soft);
    EXPECT_EQ(light.range, 12);
    EXPECT_TRUE(stage.GetComponent<Flare>()->directional);
    const auto& profile = *stage.GetComponent<PostProcessVolume>()->profile;
    // Zero is the fallback passed to Or, so getting 0.9 shows that the flag was read along with
    // the value.
    EXPECT_FLOAT_EQ(profile.Get<BloomSettings>()->threshold.Or(0), 0.9f);
    EXPECT_FALSE(profile.Get<DepthOfFieldSettings>()->IsActive());
    EXPECT_TRUE(RenderSettings::Current().fog) << "the environment applies itself when enabled";
    EXPECT_EQ(RenderSettings::Current().fogMode, FogMode::Exponential);

    const auto& block = *stage.GetTransform().Find("Block")->GetComponent<MeshRenderer>();
    // The built-in path must yield the very mesh that Mesh::Sphere returns, not merely a similar
    // one.
    EXPECT_EQ(block.GetMesh(), Mesh::Sphere());
    EXPECT_EQ(block.shadowCasting, ShadowCasting::ShadowsOnly);
    // Checked with ASSERT because the lines below dereference the material.
    ASSERT_EQ(block.SharedMaterials().size(), 1u);
    // The material was written inline in the template, and #00ff00 becomes full green in the 0 to
    // 1 range.
    EXPECT_EQ(block.SharedMaterial()->GetColor(), Color(0, 1, 0));
    EXPECT_FLOAT_EQ(block.SharedMaterial()->GetFloat("_EdgeShade"), 0.4f);
    EXPECT_TRUE(block.SharedMaterial()->enableInstancing);
    const auto& smoke = *stage.GetTransform().Find("Smoke")->GetComponent<ParticleSystem>();
    EXPECT_FALSE(smoke.looping);
    EXPECT_EQ(smoke.shape, ParticleShape::Sphere);
    ASSERT_EQ(smoke.bursts.size(), 1u);
    EXPECT_EQ(smoke.bursts[0].cycles, 2);
    EXPECT_EQ(smoke.startSize.max, 2);
    // The curve's keys fall from 1 at time 0 to 0 at time 1, so evaluating at 1 lands on the last
    // key.
    EXPECT_FLOAT_EQ(smoke.sizeOverLifetime.Evaluate(1), 0);
    const auto& rope = *stage.GetTransform().Find("Rope")->GetComponent<LineRenderer>();
    // Closing the loop adds no point: the count stays at the three positions written.
    EXPECT_EQ(rope.PositionCount(), 3);
    EXPECT_TRUE(rope.loop);
    EXPECT_FALSE(stage.GetTransform().Find("Streak")->GetComponent<TrailRenderer>()->emitting);
}

TEST_F(AuthoringTest, AMaterialNamingNoShaderIsRefusedWithItsName) {
    WriteContent("Materials/Lost.asset", R"({"$type": "Material", "shader": "No/Such Shader"})");
    // A bad asset gives an empty result rather than an exception, so the cause is found only in
    // the log.
    EXPECT_FALSE(Resources::Load<Material>("Materials/Lost"));
    const auto errors = log.Take(LogLevel::Error);
    // Calling back() on an empty list is undefined, so the test must stop here if nothing was
    // logged.
    ASSERT_FALSE(errors.empty());
    // Only the shader's name is required, which leaves the rest of the message free to change.
    EXPECT_THAT(errors.back(), ::testing::HasSubstr("No/Such Shader"));
}

} // namespace
} // namespace engine
