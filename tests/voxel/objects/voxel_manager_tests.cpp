/*
 * Checks how a configuration of mods gives meaning to the bits of a voxel's brick byte and its
 * additional layers. Mods are first tested alone on single bytes, then packed by a configuration
 * loaded from content and attached to a chunk through a VoxelManager. BuildMeaning turns that
 * setup into an object which answers questions about material, durability or collapse from the
 * bytes passed in. Other tests cover the manager's material slots, its stored form and its
 * attachments, for which the order of setting fields and adding the component matters.
 */
#include "engine/render/material.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "voxel/objects/attachments/attachment_data.h"
#include "voxel/objects/debris/voxel_debris_entities.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/objects/materials/material_manager.h"
#include "voxel/scheduling/volume_cache.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/voxel_properties.h"

namespace holdvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// A few voxels' bytes, with no additional layers.
VoxelArrays At(Bytes& bricks) {
    // The result refers to the caller's bytes and doesn't own them: the durability test sees its
    // own array change through it. The bytes must therefore outlive the use of the result.
    return {bricks, {}};
}

TEST(VoxelMods, ReadAndStampTheirBitsOnly) {
    CustomVoxelMod mod;
    mod.Range = 3;
    mod.Offset = 2;
    mod.Value = 2;
    // The field covers bits 2 to 4. 0b0011'0100 shifted right by 2 is 0b1101, and its low three
    // bits are 0b101, which is 5.
    EXPECT_EQ(mod.GetByte(0b0011'0100), 5);
    // Clearing bits 2 to 4 of 0xFF leaves 0b1110'0011, and the value 2 shifted by 2 adds
    // 0b0000'1000. Bits outside the field pass through.
    EXPECT_EQ(mod.SetValue(0xFF), 0b1110'1011);
    EXPECT_TRUE(mod.GetActive(0b0000'0100));
    // Bits around the field are set but the field itself is zero, so the mod is inactive.
    EXPECT_FALSE(mod.GetActive(0b1110'0011));

    CustomVoxelMod twoBits;
    twoBits.Range = 2;
    // The raw value is divided by the field's largest value, 3 for two bits, so a full field gives
    // 1.
    EXPECT_FLOAT_EQ(twoBits.GetFloat(3), 1.f);
    EXPECT_FLOAT_EQ(twoBits.GetFloat(1), 1.f / 3.f);

    CustomVoxelMod none;
    none.Range = 0;
    none.Value = 1;
    // A field without bits reads as 0 and stamps nothing, even though its Value is 1.
    EXPECT_EQ(none.GetByte(0xFF), 0);
    EXPECT_EQ(none.SetValue(0x5A), 0x5A);
}

TEST(VoxelMods, MaterialTilesAreNumberedRowByRow) {
    engine::LogRecorder log;
    MaterialMod mod;
    mod.divisionsX = 4;
    mod.divisionsY = 2;
    mod.Initialize();
    // Tiles count from 1. Tile 6 is index 5, which in rows of 4 is column 1, row 1. Its corner is
    // (0.25, 0.5), and that happens to equal the size of one tile, 1/4 by 1/2, so both halves of
    // the vector look alike.
    EXPECT_EQ(mod.GetUVValues(6), engine::Vector4(0.25f, 0.5f, 0.25f, 0.5f));
    // Tile 9 is index 8, one past the eight tiles, which is why the message says 8 vs. 8. The
    // answer repeats the one given just before, not the tile in the atlas's last corner, whose
    // column would start at 0.75.
    EXPECT_EQ(mod.GetUVValues(9), engine::Vector4(0.25f, 0.5f, 0.25f, 0.5f)) << "past the atlas: the last good tile";
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                testing::ElementsAre(testing::HasSubstr("Requested UV values out of bounds: 8 vs. 8")));

    mod.OverrideDivision = true;
    mod.divisionOverrideX = mod.divisionOverrideY = 2;
    mod.Initialize();
    // The override is stored as it is, 2, and not as a fraction of the atlas.
    EXPECT_EQ(mod.returnValue.z, 2.f);
    EXPECT_EQ(mod.returnValue.w, 2.f);
}

TEST(VoxelMods, KindsMakeTheirClassUnderTheirDefaultName) {
    auto durability = VoxelModsData::GetInstance(VoxelModTypes::Durability);
    ASSERT_TRUE(dynamic_cast<DurabilityMod*>(durability.get()));
    EXPECT_EQ(durability->id, "Durability");
    EXPECT_EQ(VoxelModsData::KindOf(*durability), VoxelModTypes::Durability);
    // The kind called Destructible makes a mod whose default id is Indestructible, so the id can't
    // be derived from the enumerator's name.
    EXPECT_EQ(VoxelModsData::GetInstance(VoxelModTypes::Destructible)->id, "Indestructible");
    // A number outside the known kinds gives null, and a class without a kind of its own gives no
    // kind, so callers have to handle both.
    EXPECT_EQ(VoxelModsData::GetInstance(static_cast<VoxelModTypes>(9)), nullptr);
    EXPECT_EQ(VoxelModsData::KindOf(IndestructibleTransparentMod{}), std::nullopt);
}

TEST(SideAnchors, TestTheVoxelsVolumeCoordinateAndWarnTheNeighbourNearTheSide) {
    const ChunkPlacement high{{0, 16, 0}, {16, 16, 16}};
    const SideAnchorData top{SideAnchorTypes::HigherThanY, 1};
    // Local y = 0 plus the placement's offset of 16 is volume y = 16, which is high enough to be
    // anchored.
    EXPECT_TRUE(top.Anchored(high, 3, 0, 3)) << "the offset alone reaches past the chunk's extent";
    const SideAnchorData floor{SideAnchorTypes::LowerThanY, 2};
    EXPECT_TRUE(floor.Anchored({}, 0, 1, 0));
    EXPECT_FALSE(floor.Anchored({}, 0, 2, 0));
    // Local y = 0 would pass the limit of 2, but volume y = 16 doesn't.
    EXPECT_FALSE(floor.Anchored(high, 0, 0, 0));
    // A warning goes by the local coordinate, unlike the anchoring: y = 1 is below the margin of 2
    // although the same voxel isn't anchored here, and y = 2 is not.
    EXPECT_EQ(floor.Warned(high, 0, 1, 0), BOTTOM);
    EXPECT_EQ(floor.Warned(high, 0, 2, 0), std::nullopt);
    EXPECT_EQ((SideAnchorData{SideAnchorTypes::HigherThanZ, 1}.Warned(high, 0, 0, 15)), NORTH);
}

/// A voxel manager on an object of its own, with a configuration read from content.
class VoxelManagerTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        // The configurations below refer to these two materials by path, so they have to exist
        // before a configuration is loaded.
        WriteContent("Materials/Stone.asset", R"({"$type": "Material"})");
        WriteContent("Materials/Glass.asset", R"({"$type": "Material"})");
    }

    std::shared_ptr<VoxelManagerConfig> Config(std::string_view name, std::string_view json) {
        WriteContent(fmt::format("VoxelManagerData/{}.asset", name), json);
        auto config = engine::Resources::Load<VoxelManagerConfig>(fmt::format("VoxelManagerData/{}", name));
        // The function returns a value, so a fatal assertion can't be used in it. After a failure
        // here the null goes on to the caller.
        EXPECT_TRUE(config);
        return config;
    }

    /// A manager on the one chunk of a new 16-voxel volume.
    VoxelManager& Manager(std::shared_ptr<VoxelManagerConfig> config, std::vector<Bytes> layers = {}) {
        VolumeConfig volumeConfig;
        // At 16 voxels a side the volume is a single chunk, so the front chunk covers all of it.
        volumeConfig.xSize = volumeConfig.ySize = volumeConfig.zSize = 16;
        Chunk& chunk = *Volume::Setup(volumeConfig, {}, {}, false, false).Chunks().front();
        // The callback fills the fields while the component is being added. Config and layers are
        // moved out of the parameters, so it can do its work only once.
        return chunk.Object().AddComponent<VoxelManager>([&](VoxelManager& manager) {
            manager.config = std::move(config);
            manager.additionalData = std::move(layers);
        });
    }
};

TEST_F(VoxelManagerTest, WithoutConfigurationOnlyTheSolidBitMeansAnything) {
    VoxelManager& manager = Manager(nullptr);
    const auto properties = manager.BuildMeaning();
    // A missing configuration yields the shared default meaning, not a null that callers would
    // have to test for.
    EXPECT_EQ(properties, VoxelMeaning::Defaults());
    // The first byte has all its bits set and must still mean nothing beyond being solid.
    Bytes bricks{0xFF, 0x01};
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(properties->Indestructible(At(bricks), i));
        EXPECT_FALSE(properties->IsCollapsable(At(bricks), i));
        EXPECT_FALSE(properties->IsTransparent(At(bricks), i));
        EXPECT_EQ(properties->MaterialIndex(At(bricks), i), 0);
        EXPECT_EQ(properties->UVSettings(At(bricks), i), VoxelMeaning::DefaultUV);
    }
    // Enabling and disabling touch bit 0 alone, and the upper bits 0xF0 survive both ways.
    EXPECT_EQ(properties->SetEnabled(0xF0, true), 0xF1);
    EXPECT_EQ(properties->SetEnabled(0xF1, false), 0xF0);
    EXPECT_EQ(manager.MaterialCount(), 1);
}

TEST_F(VoxelManagerTest, PacksTheModsOfTheBrickByteAndAnswersFromTheirBits) {
    auto config = Config("Packed", R"({"$type": "VoxelManagerConfig", "defaultData": {"mods": [
        {"$type": "VoxelEnabledMod", "Range": 1},
        {"$type": "IndestructibleMod", "Range": 1},
        {"$type": "MaterialMod", "Range": 3, "MaterialActive": true, "material": "Materials/Stone",
         "divisionsX": 4, "divisionsY": 2}]}})");
    const auto& mods = config->defaultData.mods;
    ASSERT_EQ(mods.size(), 3u);
    // Offsets follow the order in the list, each starting where the previous range ends: 0, then 0
    // + 1 = 1, then 1 + 1 = 2. The ranges add up to 5 bits, which leaves 3 of the byte free.
    // Reordering mods in a configuration would thus change what existing bytes mean.
    EXPECT_EQ(mods[0]->Offset, 0);
    EXPECT_EQ(mods[1]->Offset, 1);
    EXPECT_EQ(mods[2]->Offset, 2);
    EXPECT_EQ(config->defaultData.FreeSpaceLeft(), 3);

    VoxelManager& manager = Manager(config);
    const auto properties = manager.BuildMeaning();
    // Slot 0 is the shared material and Stone takes slot 1. A slot outside the range falls back to
    // slot 0.
    EXPECT_EQ(manager.MaterialCount(), 2);
    EXPECT_EQ(manager.GetMaterial(1)->Name(), "Stone");
    EXPECT_EQ(manager.GetMaterial(-1), manager.GetMaterial(0));
    EXPECT_EQ(manager.GetMaterial(2), manager.GetMaterial(0));

    // Read from bit 0 up: enabled, indestructible, then three bits of tile number. The first voxel
    // is indestructible with tile 0, the second has tile 1, the third 0b110 = 6, and the fourth is
    // only enabled. Tile 0 means the material mod doesn't apply, so the voxel keeps slot 0 and the
    // default UVs.
    Bytes bricks{0b0000'0011, 0b0000'0101, 0b0001'1001, 0b0000'0001};
    EXPECT_TRUE(properties->Indestructible(At(bricks), 0));
    EXPECT_FALSE(properties->Indestructible(At(bricks), 1));
    EXPECT_EQ(properties->MaterialIndex(At(bricks), 0), 0);
    EXPECT_EQ(properties->MaterialIndex(At(bricks), 1), 1);
    EXPECT_EQ(properties->MaterialIndex(At(bricks), 2), 1);
    EXPECT_EQ(properties->MaterialUVIndex(At(bricks), 2), 6);
    EXPECT_EQ(properties->UVSettings(At(bricks), 2), engine::Vector4(0.25f, 0.5f, 0.25f, 0.5f)) << "tile 6 of 4 x 2";
    EXPECT_EQ(properties->UVSettings(At(bricks), 3), VoxelMeaning::DefaultUV);
    EXPECT_FALSE(properties->Indestructible(At(bricks), 99)) << "past the array: an empty voxel";

    // The chunk asks its data the same questions.
    ChunkData& data = *manager.GetChunk()->Data();
    // The chunk's storage is set up before bricks are written into it, and the lock is taken
    // afterwards for the reads.
    data.Initiate();
    data.SetBrickClean(0, 0b0000'0011);
    data.SetBrickClean(1, 0b0001'1001);
    const auto lock = data.Lock();
    const auto chunkAnswers = data.Properties();
    EXPECT_TRUE(chunkAnswers->Indestructible(data, 0));
    EXPECT_FALSE(chunkAnswers->Indestructible(data, 1));
    EXPECT_EQ(chunkAnswers->MaterialIndex(data, 1), 1);
    EXPECT_EQ(chunkAnswers->UVSettings(data, 1), engine::Vector4(0.25f, 0.5f, 0.25f, 0.5f));
}

TEST_F(VoxelManagerTest, DurabilityAbsorbsHitsWhileTheLevelStaysAboveOne) {
    const auto properties = [&](std::string_view name, int damage) {
        // Doubled braces are literal braces to fmt. The damage goes into both minDamage and
        // maxDamage, so the hits below have a fixed strength.
        return Manager(Config(name, fmt::format(R"({{"$type": "VoxelManagerConfig", "defaultData": {{"mods": [
            {{"$type": "VoxelEnabledMod"}},
            {{"$type": "DurabilityMod", "Range": 2, "minDamage": {0}, "maxDamage": {0}}}]}}}})",
                                                damage)))
            .BuildMeaning();
    };
    const auto durable = properties("Durable", 1);
    // Bit 0 is the enabled bit and bits 1 and 2 hold the level, so these voxels start at levels 3,
    // 1 and 0.
    Bytes bricks{0b111, 0b011, 0b001};
    VoxelArrays voxels = At(bricks);
    // Asking is itself the hit: IsDurable lowers the level in the byte, here from 3 to 2, so 0b111
    // becomes 0b101. Each further call on the same voxel counts as another hit.
    EXPECT_TRUE(durable->IsDurable(voxels, 0)) << "level 3 absorbs the first hit";
    EXPECT_EQ(bricks[0], 0b101);
    EXPECT_FALSE(durable->IsDurable(voxels, 0)) << "and is destroyed by the second";
    EXPECT_EQ(bricks[0], 0b011) << "a destroyed voxel keeps level 1";
    EXPECT_FALSE(durable->IsDurable(voxels, 1)) << "level 1 goes at the first hit";
    EXPECT_FALSE(durable->IsDurable(voxels, 2)) << "level 0 has no durability";

    const auto harmless = properties("Harmless", 0);
    Bytes strong{0b111};
    VoxelArrays strongVoxels = At(strong);
    // Without damage the hit isn't absorbed and the byte stays as it was, even at the highest
    // level.
    EXPECT_FALSE(harmless->IsDurable(strongVoxels, 0));
    EXPECT_EQ(strong[0], 0b111);
}

TEST_F(VoxelManagerTest, TheBrickByteDecidesBeforeAdditionalLayers) {
    auto config = Config("Layered", R"({"$type": "VoxelManagerConfig",
        "defaultData": {"mods": [{"$type": "VoxelEnabledMod"}, {"$type": "IndestructibleMod"}]},
        "additionalData": [{"mods": [{"$type": "IndestructibleMod"}, {"$type": "CollapsableMod"}]}]})");
    // Voxel 0 is enabled only and voxel 1 is also indestructible. The layer holds the opposite:
    // both its bits are set for voxel 0 and none for voxel 1.
    Bytes bricks{0b01, 0b11};
    std::vector<Bytes> layers{{0b11, 0b00}};
    const VoxelArrays layered{bricks, layers};
    const auto withLayer = Manager(config, layers).BuildMeaning();
    // The layer's bit says indestructible, but the brick byte has a mod of that kind too, and its
    // cleared bit settles the answer.
    EXPECT_FALSE(withLayer->Indestructible(layered, 0));
    EXPECT_TRUE(withLayer->Indestructible(layered, 1));
    EXPECT_TRUE(withLayer->IsCollapsable(layered, 0)) << "only the layer has a collapsable mod";
    EXPECT_FALSE(withLayer->IsCollapsable(layered, 1));

    // The arrays passed in still contain the layer. What counts is whether the manager had one
    // when its meaning was built.
    const auto withoutLayer = Manager(config).BuildMeaning();
    EXPECT_FALSE(withoutLayer->IsCollapsable(layered, 0)) << "a manager without the layer ignores its mods";

    auto collapseAll = std::make_shared<CollapseData>();
    collapseAll->allCollapse = true;
    VoxelManager& all = Manager(config);
    // Set after the component was added but before BuildMeaning, which is early enough. With
    // allCollapse the answer is true although no mod of the brick byte speaks of collapse.
    all.collapseData = collapseAll;
    EXPECT_TRUE(all.BuildMeaning()->IsCollapsable(At(bricks), 1));
}

TEST_F(VoxelManagerTest, ModsSharingAMaterialShareASlotAndItsOwnerSaysHowItsFacesLook) {
    auto config = Config("Shared", R"({"$type": "VoxelManagerConfig", "defaultData": {"mods": [
        {"$type": "VoxelEnabledMod"},
        {"$type": "TransparencyMod", "MaterialActive": true, "material": "Materials/Glass", "IsTransparent": true},
        {"$type": "MaterialMod", "MaterialActive": true, "material": "Materials/Stone", "SimpleUVs": true},
        {"$type": "MaterialMod", "MaterialActive": true, "material": "Materials/Glass"}]}})");
    VoxelManager& manager = Manager(config);
    const auto properties = manager.BuildMeaning();
    EXPECT_EQ(manager.MaterialCount(), 3) << "each material once";
    // Bit 1 is the transparent glass mod, bit 2 stone and bit 3 the second glass mod. The last
    // voxel has all of them set, and the fourth mod, being later than the stone mod, decides for
    // the glass slot.
    Bytes bricks{0b0011, 0b0101, 0b1001, 0b1111};
    EXPECT_EQ(properties->MaterialIndex(At(bricks), 0), 1);
    EXPECT_EQ(properties->MaterialIndex(At(bricks), 1), 2);
    EXPECT_EQ(properties->MaterialIndex(At(bricks), 2), 1) << "the fourth mod shares the glass slot";
    EXPECT_EQ(properties->MaterialIndex(At(bricks), 3), 1) << "the later mod wins";
    EXPECT_TRUE(properties->IsTransparent(At(bricks), 0));
    EXPECT_FALSE(properties->IsTransparent(At(bricks), 1));
    EXPECT_TRUE(properties->IsSimpleUVs(At(bricks), 1));
    // The stone mod's bit is set here and it asks for simple UVs, but the voxel resolves to slot
    // 1, so the setting of slot 2's mod doesn't apply.
    EXPECT_FALSE(properties->IsSimpleUVs(At(bricks), 3)) << "slot 1 belongs to the glass mod, not to the third mod";

    std::string id;
    // Part of a name is enough to find a material, and the full name comes back through id.
    EXPECT_EQ(manager.GetMaterialContains("las", id), manager.GetMaterial(1));
    EXPECT_EQ(id, "Glass");
    EXPECT_EQ(manager.GetMaterialContains("Wood", id), nullptr);
    EXPECT_EQ(id, "");
}

TEST_F(VoxelManagerTest, SlotZeroComesFromTheMaterialManagerAndTheSharedDebrisIsReadyUpFront) {
    auto& effects = engine::SceneObject::Create("VoxelEffects");
    effects.AddComponent<MaterialManager>([](MaterialManager& materials) {
        // The shared material is given in the callback, and the effects object is complete before
        // any manager below asks for slot 0.
        materials.sharedMaterial = engine::Resources::Load<engine::Material>("Materials/Stone");
    });
    VoxelDebrisManager& debris = effects.AddComponent<VoxelDebrisManager>();

    VoxelManager& bare = Manager(nullptr);
    ASSERT_TRUE(bare.GetMaterial(0));
    EXPECT_EQ(bare.GetMaterial(0)->Name(), "Stone") << "no configuration: the material manager's shared material";

    VoxelManager& configured = Manager(Config("PlainShared", R"({"$type": "VoxelManagerConfig"})"));
    const auto instancing = configured.GetInstancingMaterial(0);
    ASSERT_TRUE(instancing);
    // The sets already exist for a material that no brick has used yet, which shows that adding
    // the manager prepared them.
    EXPECT_TRUE(debris.GetDebrisEntities(instancing, 1, false)) << "its sets are made before the first brick flies";

    // A material named by the configuration itself takes slot 0, and its instanced form has to be
    // derived from it.
    VoxelManager& stone =
        Manager(Config("StoneShared", R"({"$type": "VoxelManagerConfig", "sharedMaterialRef": "Materials/Stone"})"));
    ASSERT_TRUE(stone.GetInstancingMaterial(0));
    EXPECT_THAT(stone.GetInstancingMaterial(0)->Name(), testing::StartsWith("Stone"))
        << "the instanced form of slot 0's own material";
    EXPECT_TRUE(stone.GetInstancingMaterial(0)->enableInstancing);
}

TEST_F(VoxelManagerTest, ReadsItsDataOnce) {
    auto config = Config("Once", R"({"$type": "VoxelManagerConfig"})");
    VoxelManager& manager = Manager(config);
    // The manager was set up when it was added, so this second attempt with another configuration
    // path must leave its config and layers alone.
    manager.DeserializeDataAndInit({"VoxelManagerData/Else", {1, 2}, {}, {}});
    EXPECT_EQ(manager.config, config);
    EXPECT_TRUE(manager.additionalData.empty());
}

TEST_F(VoxelManagerTest, ItsStoredFormCarriesItsAttachmentsAndAnotherManagerReadsThemBack) {
    VoxelManager& manager = Manager(nullptr);
    EXPECT_TRUE(manager.SerializeData().attachmentData.empty()) << "no attachments, no form";
    auto area = std::make_shared<AreaAttachmentData>();
    // The fields get values that differ from one another, so that one lost or swapped on the way
    // through the stored form would be noticed.
    area->index = 37;
    area->size = {3, 2, 1};
    area->attachedCount = 6;
    auto lamp = std::make_shared<VoxelAttachment>();
    lamp->state = false;
    lamp->position = {0.5f, 0, 0};
    area->attachments.push_back(lamp);
    auto simple = std::make_shared<AttachmentData>();
    simple->index = 5;
    // An area and a plain attachment are mixed so that the stored form has to keep both their
    // order and their kinds.
    manager.attachmentsData = {area, simple};

    const StoredVoxelManager stored = manager.SerializeData();
    ASSERT_FALSE(stored.attachmentData.empty());
    VolumeConfig volumeConfig;
    volumeConfig.xSize = volumeConfig.ySize = volumeConfig.zSize = 16;
    Chunk& chunk = *Volume::Setup(volumeConfig, {}, {}, false, false).Chunks().front();
    // Only the stored form is handed over. The attachments found right after AddComponent must
    // have been read from it while the component was being added.
    VoxelManager& copy = chunk.Object().AddComponent<VoxelManager>([&](VoxelManager& m) { m.stored = stored; });
    ASSERT_EQ(copy.attachmentsData.size(), 2u);
    const auto* read = dynamic_cast<const AreaAttachmentData*>(copy.attachmentsData[0].get());
    ASSERT_TRUE(read) << "an area stays an area";
    EXPECT_EQ(read->index, 37);
    EXPECT_EQ(read->size, engine::Vector3(3, 2, 1));
    EXPECT_EQ(read->attachedCount, 6);
    ASSERT_EQ(read->attachments.size(), 1u);
    EXPECT_FALSE(read->attachments[0]->state);
    EXPECT_EQ(read->attachments[0]->position, engine::Vector3(0.5f, 0, 0));
    EXPECT_EQ(copy.attachmentsData[1]->index, 5);
    // The reverse of the check above: a plain attachment must not come back as an area.
    EXPECT_FALSE(dynamic_cast<const AreaAttachmentData*>(copy.attachmentsData[1].get()));
}

TEST_F(VoxelManagerTest, RestoringAPropFromItsCacheRestartsTheAttachmentsOfItsUntouchedChunks) {
    auto record = std::make_shared<AttachmentData>();
    VolumeConfig volumeConfig;
    volumeConfig.xSize = volumeConfig.ySize = volumeConfig.zSize = 16;
    Volume& volume = Volume::Setup(volumeConfig, {}, {}, false, false);
    VoxelManager& manager = volume.Chunks().front()->Object().AddComponent<VoxelManager>(
        [&](VoxelManager& m) { m.attachmentsData = {record}; });
    ASSERT_EQ(manager.Attachments().size(), 1u);
    // The chunk must start out unmodified, as the test is about what a restore does to chunks
    // nobody has touched.
    ASSERT_FALSE(volume.Chunks().front()->Data()->WasModified());
    // The handler is a probe. Restarting an attachment drops the handlers on its state change, so
    // a handler that is gone tells that a restart took place.
    const auto listen = [&] { record->StateChanged.Add(&manager, [] {}); };

    auto other = std::make_shared<VolumeCacheData>();
    other->config = volume.Config();
    // Twice the width of the volume makes the cache a mismatch, and the untouched chunk is then
    // passed over.
    other->config.xSize = 32;
    listen();
    volume.ResetModifications(other);
    EXPECT_TRUE(record->StateChanged.HasHandlers()) << "a cache of another size restores modified chunks only";

    auto same = std::make_shared<VolumeCacheData>();
    same->config = volume.Config();
    // The handler added earlier is still in place, so its absence after this call is due to this
    // restore and not to the previous one.
    volume.ResetModifications(same);
    EXPECT_FALSE(record->StateChanged.HasHandlers());
}

TEST_F(VoxelManagerTest, StampsTheValuesOfItsActiveMods) {
    auto config = Config("Stamp", R"({"$type": "VoxelManagerConfig", "defaultData": {"mods": [
        {"$type": "VoxelEnabledMod", "Value": 1, "Active": true},
        {"$type": "IndestructibleMod", "Value": 1},
        {"$type": "DurabilityMod", "Range": 2, "Value": 3, "Active": true}]}})");
    VoxelManager& manager = Manager(config);
    Bytes bricks{0, 0b10};
    manager.SetValues(bricks);
    // Enabled sets bit 0 and durability writes 3 into bits 2 and 3, so 0 becomes 0b1101. The
    // second brick keeps its bit 1, since an inactive mod neither sets nor clears its field, and
    // becomes 0b1111.
    EXPECT_EQ(bricks, (Bytes{0b1101, 0b1111})) << "the inactive indestructible mod stamps nothing";
    Bytes durableOnly{0};
    // Restricted to one kind, the stamp leaves the enabled bit at 0 although that mod is active.
    manager.SetValuesOfKind<DurabilityMod>(durableOnly);
    EXPECT_EQ(durableOnly, Bytes{0b1100});
    EXPECT_EQ(manager.GetEnabledModValue(), 1);
    EXPECT_TRUE(manager.GetEnabledModActive());
    // Changed on the configuration, not on the manager: the manager holds the same object and
    // reads the value when asked, so the change is seen at once.
    config->SetEnabled(false);
    EXPECT_EQ(manager.GetEnabledModValue(), 0);
}

} // namespace
} // namespace holdvane
