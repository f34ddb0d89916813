/*
 * Drives material animations and the registry behind them on real engine materials. A data object
 * with an id and a value range yields a setter, and calling that setter with a progress writes the
 * blended value into the listed materials, where the tests read it back. Separate cases check how
 * materials registered alike end up in a single shared list, and how a shader name changes between
 * its plain and instanced form.
 */
#include "engine/render/material.h"
#include "game_types.h"
#include "level/scripting/custom_ease.h"
#include "support/engine_test.h"
#include "voxel/objects/materials/material_animation.h"
#include "voxel/objects/materials/material_manager.h"

namespace holdvane {
namespace {

class MaterialAnimationTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }
};

TEST_F(MaterialAnimationTest, AColourFadesWithItsHdrBoostOnEveryListedMaterial) {
    ColorAnimationData fade;
    fade.ID = "_Color";
    fade.minValue = {1, 0, 0, 1};
    fade.maxValue = {0, 0, 1, 1};
    fade.minHDR = 1;
    fade.maxHDR = 2;
    auto materials = std::make_shared<MaterialList>(
        MaterialList{std::make_shared<engine::Material>(), std::make_shared<engine::Material>()});
    const auto set = fade.SetValueFunc(materials);
    // Halfway, the colour blends to (0.5, 0, 0.5, 1) and the boost to 1.5. Their product is
    // written, alpha included, so alpha ends at 1.5. The setter returns the progress it was given.
    EXPECT_FLOAT_EQ(set(0.5f), 0.5f);
    for (const auto& material : *materials) {
        const engine::Color c = material->GetColor("_Color");
        EXPECT_FLOAT_EQ(c.r, 0.75f);
        EXPECT_FLOAT_EQ(c.g, 0.f);
        EXPECT_FLOAT_EQ(c.b, 0.75f);
        EXPECT_FLOAT_EQ(c.a, 1.5f);
    }

    FloatAnimationData pulse;
    pulse.ID = "_Glow";
    pulse.maxValue = 4;
    pulse.ease->SetType(CustomEaseType::QuadIn);
    pulse.SetValueFunc(materials)(0.5f);
    EXPECT_FLOAT_EQ(materials->front()->GetFloat("_Glow"), 1.f) << "eased: 0.5 squared";
}

TEST_F(MaterialAnimationTest, NamelessMaterialsShareOneControllerAndEachIsListedOnce) {
    MaterialControllerConfig config;
    const auto a = std::make_shared<engine::Material>();
    const auto b = std::make_shared<engine::Material>();
    config.Initialize(a, "");
    config.Initialize(b, "");
    // Registering a second time must not add a second entry, and the single Deinitialize below is
    // then enough to remove this material.
    config.Initialize(a, "");
    const MaterialList* list = MaterialControllerConfig::MaterialsOf("Material");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 2u);
    config.Deinitialize(a, "");
    config.Deinitialize(b, "");
    EXPECT_FALSE(MaterialControllerConfig::MaterialsOf("Material")) << "the id is free again";
}

// Both directions must be idempotent: a name already in the wanted form comes back unchanged.
TEST(MaterialManagerNames, InstancedShaderVariantsGainAndLoseTheirFolderOnce) {
    EXPECT_EQ(MaterialManager::ShaderVariantName("Mobile/Diffuse", true), "Mobile/Instanced/Diffuse");
    EXPECT_EQ(MaterialManager::ShaderVariantName("Mobile/Instanced/Diffuse", true), "Mobile/Instanced/Diffuse");
    EXPECT_EQ(MaterialManager::ShaderVariantName("Mobile/Instanced/Diffuse", false), "Mobile/Diffuse");
    EXPECT_EQ(MaterialManager::ShaderVariantName("Mobile/Diffuse", false), "Mobile/Diffuse");
}

} // namespace
} // namespace holdvane
