/*
 * Checks where the minimap puts its markers, how it reuses them and which picture it shows. The
 * main fixture builds a match, a local car at the arena's middle and a small minimap whose
 * placement runs as a routine, so the tests move a target, run a few frames and read the marker's
 * spot. A derived fixture adds two side areas that can take the minimap over. The last fixture
 * leaves the match out and works on the level's map box. Much of the state is static, such as the
 * side maps, the local car's marker and the box, so the order of set-up and the resets at the end
 * matter.
 */
#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/sprite.h"
#include "engine/physics/collider.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "hud/minimap/minimap.h"
#include "hud/minimap/minimap_ecs.h"
#include "hud/minimap/minimap_side_texture.h"
#include "level/voxel_level_element.h"
#include "level/voxel_level_element_container.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "support/engine_test.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/reset/reset_platform_manager.h"

#include <memory>

namespace holdvane {
namespace {

/// A minimap of 100 x 100 over a 512 x 512 arena, scrolling with the player's car at (256, 0, 256).
class MinimapTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        host.AddComponent<CollectionsManager>();
        host.AddComponent<ResetPlatformManager>();
        host.AddComponent<CarDamageManager>();
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        auto& car = engine::SceneObject::Create("Car").AddComponent<MultiplayerCarControllerVoxel>();
        car.myID = 10;
        car.entityID = 0;
        car.IsLocalPlayersCar = true;
        car.GetTransform().SetPosition({256, 0, 256});
        RunFrames(2);

        auto& root = engine::SceneObject::Create("Minimap");
        // The root stays inactive until its rect, its map child and the minimap's fields are set,
        // so the minimap does not start half wired.
        root.SetActive(false);
        root.AddComponent<engine::RectTransform>().SetSizeDelta({100, 100});
        auto& map = engine::SceneObject::Create("Map", root.GetTransform());
        map.AddComponent<engine::RectTransform>();
        inside = std::make_shared<engine::Sprite>();
        outside = std::make_shared<engine::Sprite>();
        minimap = root.AddComponent<Minimap>([&](Minimap& m) {
            m.minimapObject = engine::Resources::LoadTemplate("Match/HUD/Minimap/Marker");
            m.map = map.GetComponent<engine::RectTransform>();
            // At scale 1 one world unit is one map unit, which lets the tests work out spots by
            // plain subtraction.
            m.scale = 1;
            m.stackCapacity = 0; // so that a recycled marker is the next one handed out
            // One sprite fills each list, so comparing the image's sprite with inside or outside
            // tells the state whichever entry the marker type picks.
            m.icons.assign(3, inside);
            m.iconsOutside.assign(3, outside);
        });
        root.SetActive(true);
        RunFrames(1);
        // With createOnStart off the component makes no marker by itself, and the one made by
        // CreateLocalCarMarker below is the car's first.
        localMarker = car.Object().AddComponent<MinimapMarker>([](MinimapMarker& m) { m.createOnStart = false; });
        ASSERT_TRUE(localMarker->CreateLocalCarMarker(&car.GetTransform(), MinimapObjectType::Car, {0, 0, 1, 1}));
        // Placement happens in this routine, which is why the tests run frames before reading a
        // spot. The batch test stops it to take placement over.
        minimap->StartRoutine(minimap->MinimapUpdate());
    }

    // Returns the marker, not the object it stands for. The object's transform stays the marker's
    // target, so a test moves a marker through Target()->SetPosition.
    engine::Ref<MinimapObject> AddAt(engine::Vector3 at, MinimapObjectType type) {
        auto& thing = engine::SceneObject::Create("Thing");
        thing.GetTransform().SetPosition(at);
        return Minimap::AddObject(&thing.GetTransform(), type, false, {1, 1, 1, 1}, false, nullptr);
    }
    // Spots count from the arena's middle, with world z as the map's y: an object at (300, 0, 200)
    // has the spot (300 - 256, 200 - 256) = (44, -56).
    static engine::Vector2 Spot(const MinimapObject& marker) {
        return marker.GetComponent<engine::RectTransform>()->AnchoredPosition();
    }

    engine::Ref<GameManager> match;
    engine::Ref<Minimap> minimap;
    engine::Ref<MinimapMarker> localMarker;
    std::shared_ptr<engine::Sprite> inside, outside;
};

TEST_F(MinimapTest, PointersOutsideTheSquareSitOnItsEdgeWhilePickupsAreNeverPinned) {
    // Both objects stand 400 - 256 = 144 ahead of the car, far past the reach of 50, so only the
    // marker type can make their spots differ.
    const auto pointer = AddAt({256, 0, 400}, MinimapObjectType::Marker);
    const auto pickup = AddAt({256, 0, 400}, MinimapObjectType::PowerUp);
    RunFrames(3);
    // The car's spot in map space is (0, 0); the square reaches 50 either way.
    EXPECT_EQ(Spot(*pointer), engine::Vector2(0, 50));
    EXPECT_FALSE(pointer->IsInside());
    EXPECT_EQ(pointer->image->Sprite(), outside);
    EXPECT_EQ(Spot(*pickup), engine::Vector2(0, 144));
    EXPECT_TRUE(pickup->Absolute());

    // Exactly on the edge counts as inside.
    pointer->Target()->SetPosition({306, 0, 256});
    RunFrames(3);
    // 306 - 256 = 50 is exactly the reach, so the spot is the same with or without pinning. The
    // flag and the icon are what tell the two apart.
    EXPECT_EQ(Spot(*pointer), engine::Vector2(50, 0));
    EXPECT_TRUE(pointer->IsInside());
    EXPECT_EQ(pointer->image->Sprite(), inside);
}

// The markers' own placement supplies the expected values: their spots are noted first, then
// spoiled, and the batch placer has to bring them back.
TEST_F(MinimapTest, TheBatchPlacerPutsMarkersWhereTheirOwnPlacementDoes) {
    const auto pointer = AddAt({256, 0, 400}, MinimapObjectType::Marker);
    const auto near = AddAt({270, 0, 240}, MinimapObjectType::Marker);
    const auto pickup = AddAt({256, 0, 400}, MinimapObjectType::PowerUp);
    RunFrames(3);
    const std::vector<engine::Ref<MinimapObject>> markers{pointer, near, pickup};
    std::vector<engine::Vector2> own;
    for (const auto& marker : markers)
        own.push_back(Spot(*marker));
    minimap->StopAllRoutines();
    // The routine had to stop before this, or it could restore the spots itself. Neither placer
    // yields (-999, -999) here, so a marker that the batch skips is noticed.
    for (const auto& marker : markers)
        marker->rect->SetAnchoredPosition({-999, -999});

    MinimapECS batch;
    batch.Initialize(64);
    batch.Update({50, 50}, false); // nothing registered: nothing to do
    for (const auto& marker : markers)
        batch.RegisterObject(*marker);
    // A marker's slot is its ID, and the pickup, made last, has the highest of the three.
    EXPECT_EQ(batch.HighestActive(), pickup->ID());
    EXPECT_EQ(pickup->ecsIndex, pickup->ID());
    // {50, 50} is half of the 100 x 100 square, the same reach that the markers' own placement
    // works with.
    batch.Update({50, 50}, false);
    for (std::size_t i = 0; i < markers.size(); ++i)
        EXPECT_EQ(Spot(*markers[i]), own[i]) << "marker " << i;
    EXPECT_FALSE(pointer->IsInside());
    EXPECT_TRUE(near->IsInside());

    // Back within the square the pinned marker shows its inside icon again; a released slot is left alone.
    pointer->Target()->SetPosition({300, 0, 256});
    batch.UnregisterObject(*near);
    EXPECT_EQ(near->ecsIndex, -1);
    near->rect->SetAnchoredPosition({-999, -999});
    batch.Update({50, 50}, false);
    // 300 - 256 = 44 lies within the reach of 50, so the spot is the true one and no longer the
    // edge.
    EXPECT_EQ(Spot(*pointer), engine::Vector2(44, 0));
    EXPECT_TRUE(pointer->IsInside());
    EXPECT_EQ(pointer->image->Sprite(), inside);
    EXPECT_EQ(Spot(*near), engine::Vector2(-999, -999));
    EXPECT_EQ(batch.FirstEmpty(), 0);
}

TEST_F(MinimapTest, OrdinaryMarkersArePlacedInBatchesOfFifty) {
    // Fills the list up to 120 whatever it holds already. As 120 is no multiple of 50, the last
    // batch is a short one.
    while (minimap->Objects().size() < 120)
        AddAt({256, 0, 256}, MinimapObjectType::Coin);
    ASSERT_EQ(minimap->Objects().size(), 120u);
    std::vector<std::size_t> resumes;
    for (int cycle = 0; cycle < 4; ++cycle) {
        RunFrames(2);
        resumes.push_back(minimap->ResumeIndex());
    }
    // The batches take 50, 50 and 20 markers. The third reaches the end and puts the index back to
    // 0, so the fourth stops at 50 again.
    EXPECT_EQ(resumes, (std::vector<std::size_t>{50, 100, 0, 50}));
}

TEST_F(MinimapTest, AMarkerComponentHandsBackOnlyItsOwnMarkerAndNeverMakesASecond) {
    auto& pickup = engine::SceneObject::Create("Pickup");
    pickup.GetTransform().SetPosition({260, 0, 260});
    auto& marker = pickup.AddComponent<MinimapMarker>([](MinimapMarker& m) { m.type = MinimapObjectType::PowerUp; });
    RunFrames(1);
    const auto first = marker.Marker();
    ASSERT_TRUE(first);
    // Counted while the component still has its marker; the counts below are measured against
    // this.
    const std::size_t shown = minimap->Objects().size();

    // Disabled, its marker goes back to the pool and is taken by the next object.
    marker.SetEnabled(false);
    EXPECT_EQ(minimap->Objects().size(), shown - 1);
    const auto other = AddAt({200, 0, 200}, MinimapObjectType::Coin);
    // With stackCapacity at 0 the released marker is handed out at once. This is the case the test
    // needs: the component's former marker now serves another object.
    EXPECT_EQ(other, first);
    // Destroying the component leaves the other object's marker alone.
    engine::DestroyImmediately(engine::Ref<engine::Component>(&marker));
    EXPECT_TRUE(other->InUse());
    // One marker left and one came, so the count is shown - 1 + 1. Had the destroyed component
    // released the reused marker, it would be shown - 1.
    EXPECT_EQ(minimap->Objects().size(), shown);

    // Enabled again, a component that holds its marker adds none.
    auto& crate = engine::SceneObject::Create("Crate");
    auto& kept = crate.AddComponent<MinimapMarker>([](MinimapMarker& m) {
        m.type = MinimapObjectType::Coin;
        m.createOnStart = true;
    });
    // The marker has to exist before createOnStart is cleared, or the disable below would have
    // nothing to keep.
    RunFrames(1);
    const std::size_t before = minimap->Objects().size();
    kept.createOnStart = false; // a disable then keeps the marker
    kept.SetEnabled(false);
    kept.SetEnabled(true);
    EXPECT_EQ(minimap->Objects().size(), before);
}

TEST_F(MinimapTest, ThePlayersCarStaysAtTheCentreAsItDrives) {
    const auto car = MultiplayerInitVoxel::GetLocalCar();
    car->GetTransform().SetPosition({300, 0, 200});
    RunFrames(3);
    // The marker moves within the map by (300 - 256, 200 - 256) = (44, -56). The map's own offset
    // is the exact opposite, so the two add up to (0, 0).
    EXPECT_EQ(Minimap::localCarMarker->GetComponent<engine::RectTransform>()->AnchoredPosition(),
              engine::Vector2(44, -56));
    // The map moves the other way, so that the car's spot lands on the minimap's centre.
    EXPECT_EQ(minimap->map->AnchoredPosition(), engine::Vector2(-44, 56));
}

/// Two side areas beside the arena's middle, pictured at the minimap's set-up, with the minimap's arena picture.
class SideMapTest : public MinimapTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the arena picture hangs under the map that it
        // creates.
        MinimapTest::SetUp();
        auto& picture = engine::SceneObject::Create("Picture", &minimap->map->GetTransform());
        picture.AddComponent<engine::RectTransform>();
        minimap->mapImage = picture.AddComponent<engine::RawImage>();
        first = MakeArea("Cellar", {200, 0, 200}, 30, false);
        second = MakeArea("Tunnel", {300, 0, 300}, 90, false);
        RunFrames(1);
        // The set-up signals are raised by hand, in this order, once both areas exist and can be
        // pictured. The frame afterwards runs before any test looks at the result.
        Minimap::Initialize.Raise();
        Minimap::RenderSideMinimaps.Raise();
        Minimap::Created.Raise();
        RunFrames(1);
    }
    // The turn is in degrees about the y axis and shows up later as the minimap's rotation. Both
    // areas of the fixture pass false for revert.
    engine::Ref<MinimapSideTexture> MakeArea(const char* name, engine::Vector3 at, float turn, bool revert) {
        auto& area = engine::SceneObject::Create(name);
        area.GetTransform().SetPosition(at);
        area.GetTransform().SetRotation(engine::FromEuler(0, turn, 0));
        area.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) {
            // The width is deliberately not whole, so that the cut from 40.7 to 40 can be seen in
            // the picture's size.
            box.SetSize({40.7f, 10, 20});
            box.SetTrigger(true);
        });
        return area.AddComponent<MinimapSideTexture>(
            [&](MinimapSideTexture& side) { side.revertValuesOnTriggerExtit = revert; });
    }
    // Reads through the side marker, so it can be used only once the set-up signals have given the
    // area one.
    static float Alpha(const MinimapSideTexture& side) { return side.SideMarker()->image->GetColor().a; }

    engine::Ref<MinimapSideTexture> first, second;
};

TEST_F(SideMapTest, EachAreaIsPicturedInWholeUnitsUnderAnAbsoluteMarker) {
    ASSERT_TRUE(first->Picture());
    // The picture takes the box's x and z, 40.7 and 20, and drops the fraction. The box's height
    // of 10 plays no part.
    EXPECT_EQ(first->Picture()->Size(), engine::Vector2Int(40, 20));
    EXPECT_EQ(first->MapSize(), engine::Vector2(40, 20));
    // The ratio is the picture's size over the arena's 512, here 0.078125 by 0.0390625.
    EXPECT_EQ(first->Ratio(), engine::Vector2(40.f / 512, 20.f / 512));
    ASSERT_TRUE(first->SideMarker());
    EXPECT_TRUE(first->SideMarker()->Absolute());
    // The marker exists from the set-up on but stays switched off until its area is entered.
    EXPECT_FALSE(first->SideMarker()->Object().ActiveSelf());
    EXPECT_EQ(first->SideMarker()->Target().Get(), &first->GetTransform());
    EXPECT_EQ(Minimap::SideMaps().size(), 2u);
    // The picture's camera is gone once it has rendered.
    EXPECT_EQ(first->GetTransform().ChildCount(), 1); // the collecting box alone
}

TEST_F(SideMapTest, TheLocalCarEnteringSwitchesTheMinimapToTheAreaAndASecondAreaTakesOver) {
    // The car stays at (256, 0, 256), outside both boxes. This call makes the switch directly,
    // without a physics contact.
    first->AssignTriggerOnStart();
    EXPECT_TRUE(first->Active());
    EXPECT_EQ(minimap->SideMap(), first);
    EXPECT_FALSE(minimap->mapImage->Enabled());
    EXPECT_EQ(minimap->RelativePosition(), engine::Vector3(200, 0, 200));
    EXPECT_NEAR(engine::Angle(minimap->Rotation(), engine::FromEuler(0, 30, 0)), 0, 0.01);
    EXPECT_TRUE(first->SideMarker()->Object().ActiveSelf());
    RunFrames(21);
    EXPECT_FLOAT_EQ(Alpha(*first), 1);

    // Without its flag the second area fades the first out as it fades in.
    second->AssignTriggerOnStart();
    // The hand-over is complete before another frame runs. Just the fade needs time, so the alphas
    // are read 21 frames later.
    EXPECT_EQ(minimap->SideMap(), second);
    EXPECT_FALSE(first->Active());
    RunFrames(21);
    EXPECT_FLOAT_EQ(Alpha(*first), 0);
    EXPECT_FALSE(first->SideMarker()->Object().ActiveSelf());
    EXPECT_FLOAT_EQ(Alpha(*second), 1);

    // The minimap's reset forgets both areas.
    Minimap::Reset.Raise();
    EXPECT_TRUE(Minimap::SideMaps().empty());
    EXPECT_FALSE(minimap->SideMap());
}

TEST_F(SideMapTest, TheAreasSettingsGoIntoTheLevelFileAndComeBack) {
    first->cameraOffset = 22;
    first->revertValuesOnTriggerExtit = true;
    first->backgroundColor = {0.1f, 0.2f, 0.3f, 1};
    first->cullingLayer = engine::LayerMask::Only(11);
    const LevelElementSerializable saved = first->ElementSerializable();
    ASSERT_TRUE(saved.ElementParameters);
    EXPECT_EQ(saved.ElementParameters->size(), 6u + 1u); // and the element's performance class

    // A record that names only the offset changes nothing else.
    auto record = std::make_shared<LevelElementSerializable>(saved);
    record->ElementParameters->erase(engine::Boxed::Of(std::string("_revertValuesOnTriggerExtit")));
    record->ElementParameters->insert_or_assign(engine::Boxed::Of(std::string("_cameraOffset")),
                                                engine::Boxed::Of(40.f));
    // The record still carries the first area's background color and culling layer, so the second
    // area takes those along with the offset of 40. The revert entry was erased, and that field
    // keeps the false it got from MakeArea.
    second->SetElementSerializable(record);
    EXPECT_FLOAT_EQ(second->cameraOffset, 40);
    EXPECT_FALSE(second->revertValuesOnTriggerExtit);
    EXPECT_EQ(second->backgroundColor, engine::Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(second->cullingLayer, engine::LayerMask::Only(11));
}

// Builds no match and no minimap of its own. The level's box is static, so a test that sets it has
// to put it back to zero at its end, or the next test would start with it.
class MapBoxTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }
};

TEST_F(MapBoxTest, TheMapBoxIsTheLevelsOnlyWhileTheLevelHasAContainer) {
    VoxelLevelElementContainer::MapMinPosition = engine::Vector3(8, 0, 8);
    VoxelLevelElementContainer::MapMaxPosition = engine::Vector3(72, 20, 40);
    GetMapTexture& map = engine::SceneObject::Create("Map").AddComponent<GetMapTexture>();
    map.RenderMinimap();
    // The box set above is ignored as long as no container is registered.
    EXPECT_EQ(map.MapMinPosition(), engine::Vector3(0)) << "no container: the default box";
    EXPECT_EQ(map.MapSize(), engine::Vector2(512, 512));

    engine::SceneObject::Create("Container").AddComponent<VoxelLevelElementContainer>();
    // The container registers itself during this frame; without that the second render would use
    // the default box again.
    RunFrames(1);
    ASSERT_TRUE(VoxelLevelElement::container);
    map.RenderMinimap();
    EXPECT_EQ(map.MapMinPosition(), engine::Vector3(8, 0, 8));
    // The size comes from x and z: 72 - 8 = 64 and 40 - 8 = 32. The height of 20 is left out.
    EXPECT_EQ(map.MapSize(), engine::Vector2(64, 32));
    VoxelLevelElementContainer::MapMinPosition = VoxelLevelElementContainer::MapMaxPosition = engine::Vector3(0);
}

TEST_F(MapBoxTest, TheEnlargedMapPutsTheWholeArenaAtTheCanvassCentre) {
    // An arena whose lower corner is far from the world's origin, pictured 64 x 64.
    VoxelLevelElementContainer::MapMinPosition = engine::Vector3(100, 0, 60);
    VoxelLevelElementContainer::MapMaxPosition = engine::Vector3(164, 20, 124);
    engine::SceneObject::Create("Container").AddComponent<VoxelLevelElementContainer>();
    auto& screen = engine::SceneObject::Create("Screen");
    screen.AddComponent<engine::Canvas>();
    auto& root = engine::SceneObject::Create("Minimap", &screen.GetTransform());
    root.SetActive(false);
    // The HUD enlarges the minimap's square; the enlarged map still fits the screen.
    root.GetTransform().SetLocalScale({2.2f, 2.2f, 1});
    root.AddComponent<engine::RectTransform>().SetSizeDelta({100, 100});
    auto& map = engine::SceneObject::Create("Map", &root.GetTransform());
    map.AddComponent<engine::RectTransform>();
    auto& picture = engine::SceneObject::Create("Picture", &map.GetTransform());
    picture.AddComponent<engine::RectTransform>();
    const engine::Ref<Minimap> minimap = root.AddComponent<Minimap>([&](Minimap& m) {
        m.map = map.GetComponent<engine::RectTransform>();
        m.mapImage = picture.AddComponent<engine::RawImage>();
        m.scale = 1;
        m.stackCapacity = 0;
    });
    GetMapTexture& renderer = root.AddComponent<GetMapTexture>();
    root.SetActive(true);
    RunFrames(2);
    renderer.RenderMinimap();
    RunFrames(1);
    // The scrolled place is kept from before the zoom, because HideMap has to bring back exactly
    // these two values.
    const engine::Vector2 scrolled = minimap->map->AnchoredPosition();
    const engine::Vector3 standing = minimap->map->GetTransform().LocalPosition();

    minimap->Resize();
    ASSERT_TRUE(minimap->Zoom());
    // The scale is the canvas's own, so the root's enlargement of 2.2 does not make the zoomed map
    // larger than the screen.
    EXPECT_FLOAT_EQ(minimap->CoreScale(), screen.GetTransform().WorldScale().x);
    // The canvas lays itself over the whole screen: its centre is where the arena's picture goes.
    const engine::Vector3 centre = screen.GetTransform().Position();
    EXPECT_NEAR(picture.GetTransform().Position().x, centre.x, 0.01f);
    EXPECT_NEAR(picture.GetTransform().Position().y, centre.y, 0.01f);
    // A square arena fills the canvas's height, and no more.
    const float canvasHeight = screen.GetComponent<engine::RectTransform>()->Size().y * minimap->CoreScale();
    // The arena is 164 - 100 = 64 wide and 124 - 60 = 64 deep, so 64 units at the picture's world
    // scale have to equal the canvas's height.
    EXPECT_NEAR(64 * picture.GetTransform().WorldScale().y, canvasHeight, 0.01f);
    minimap->HideMap();
    EXPECT_FALSE(minimap->Zoom());
    EXPECT_EQ(minimap->map->AnchoredPosition(), scrolled);
    EXPECT_EQ(minimap->map->GetTransform().LocalPosition(), standing);
    VoxelLevelElementContainer::MapMinPosition = VoxelLevelElementContainer::MapMaxPosition = engine::Vector3(0);
}

} // namespace
} // namespace holdvane
