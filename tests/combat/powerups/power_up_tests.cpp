/*
 * Follows power-ups from their configuration records to what they do to a car. The main fixture
 * loads a written configuration, PowerUpDataHandler makes an instance from a record, and
 * BroadcastPowerUp offers it to a car, with PowerUpSync keeping what is held by car and group. The
 * tests then look at the effect, the broadcasts heard and what a clear puts back. A second fixture
 * loads the shipped configuration and compares it with the fields of the types that read it. The
 * configuration is global, so it is set in SetUp before use and dropped in TearDown.
 */
#include "combat/bots/ai_config.h"
#include "combat/collectibles/gameplay_collectibles_config.h"
#include "combat/powerups/boost_power_ups.h"
#include "combat/powerups/coin_power_ups.h"
#include "combat/powerups/health_power_ups.h"
#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_data.h"
#include "combat/powerups/power_up_particles.h"
#include "combat/powerups/power_up_sync.h"
#include "combat/powerups/power_ups_container.h"
#include "combat/powerups/simple_power_ups.h"
#include "combat/weapons/weapons_config_node.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/offline_config.h"
#include "framework/serialization/json.h"
#include "framework/util/reflection_utility.h"
#include "game_types.h"
#include "hud/powerups/button_broadcast.h"
#include "hud/powerups/power_up_button.h"
#include "hud/powerups/power_up_gui_panel.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/gameplay_global_settings.h"
#include "match/gameplay_settings.h"
#include "match/rules/collection_object.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/networking.h"
#include "presentation/effects/power_up_processor.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "progression/items/player_gameplay_properties.h"
#include "support/engine_test.h"
#include "vehicle/abilities/base_car_abilities.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/reset/reset_platform_manager.h"

#include <gmock/gmock.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace holdvane {
namespace {

using ::testing::ElementsAre;

// "Single" holds one power-up per car; "Stack" keeps a list. Records are ordered so that the lookups that take the
// last match ("Single" is named twice in the base types) differ from those that take the first.
constexpr std::string_view configText = R"({
    "holdvane_powerUpDataConfig": {
        "DefaultNitro": "Tank",
        "BaseTypes": [
            {"type": "Jumping", "group": "Wrong"},
            {"type": "Jumping", "group": "Single"},
            {"type": "Nitro", "group": "Stack"},
            {"type": "LifeSteal", "group": "Leech"},
            {"type": "Invulnerability", "group": "Shield"},
            {"type": "ForceImmunity", "group": "Immune"},
            {"type": "Damage", "group": "Rage"},
            {"type": "Heal", "group": "Heal"},
            {"type": "Shockwave", "group": "Wave"},
            {"type": "NitroBoost", "group": "Boost"},
            {"type": "Bouncing", "group": "Bounce"},
            {"type": "Physics", "group": "World"},
            {"type": "CoinMagnet", "group": "Magnet"},
            {"type": "CoinTrail", "group": "Trail"}
        ],
        "powerUps": [
            {"core_InstanceType": "JumpPowerUpData", "id": "Low", "baseType": "Jumping", "Priority": 2, "maxCharges": 3,
             "useAmount": 1},
            {"core_InstanceType": "JumpPowerUpData", "id": "High", "baseType": "Jumping", "Priority": 3, "maxCharges": 3,
             "useAmount": 1, "clearOnReset": true},
            {"core_InstanceType": "JumpPowerUpData", "id": "HighToo", "baseType": "Jumping", "Priority": 3, "maxCharges": 3},
            {"core_InstanceType": "JumpPowerUpData", "id": "Brief", "baseType": "Jumping", "Priority": 9, "duration": 1,
             "maxCharges": 1, "useAmount": 1, "useCooldown": 0.5, "removeOnDepleted": true},
            {"core_InstanceType": "DrivetrainPowerUpData", "id": "StackA", "baseType": "Nitro", "stackingAllowed": true,
             "maxCharges": -1},
            {"core_InstanceType": "DrivetrainPowerUpData", "id": "StackB", "baseType": "Nitro", "maxCharges": -1},
            {"core_InstanceType": "JumpPowerUpData", "id": "Odd", "baseType": "jumping"},
            {"core_InstanceType": "CollectionPowerUpData", "id": "CoinBox", "baseType": "Collection"},
            {"core_InstanceType": "TimeBonusPowerUpData", "id": "Bonus", "baseType": "TimeBonus"},
            {"core_InstanceType": "GravityPowerUpData", "id": "Floaty", "baseType": "Gravity",
             "powerUpScope": "Global"},
            {"core_InstanceType": "InverseSteeringPowerUpData", "id": "Mirror", "baseType": "InverseSteering"},
            {"core_InstanceType": "LifeStealPowerUpData", "id": "Leech", "baseType": "LifeSteal",
             "stackingAllowed": true},
            {"core_InstanceType": "ReplenishPowerUpData", "id": "Refill", "baseType": "Replenish",
             "targetType": true, "powerUpID": "StackB", "_replenishAmount": 0.5},
            {"core_InstanceType": "InvulnerabilityPowerUpData", "id": "Shield", "baseType": "Invulnerability",
             "stackingAllowed": true, "useButton": true},
            {"core_InstanceType": "ForceImmunityPowerUpData", "id": "Anchor", "baseType": "ForceImmunity"},
            {"core_InstanceType": "DamagePowerUpData", "id": "Rage", "baseType": "Damage", "stackingAllowed": true,
             "damageDone": 2, "damageTaken": 1},
            {"core_InstanceType": "HealPowerUpData", "id": "Heal", "baseType": "Heal", "healAmount": 100,
             "healTimes": 5, "healInterval": 1},
            {"core_InstanceType": "ShockwavePowerUpData", "id": "Wave", "baseType": "Shockwave", "useButton": true,
             "useSeparator": true, "maxCharges": 2,
             "useAmount": 1, "distance": 30, "force": 50,
             "curve": {"keys": [{"time": 0, "value": 1, "outTangent": -1}, {"time": 1, "value": 0, "inTangent": -1}]}},
            {"core_InstanceType": "DrivetrainPowerUpData", "id": "Tank", "baseType": "Nitro", "maxCharges": 10,
             "replenishInterval": 0.5, "fumesReference": "", "carTrail": "Sparks"},
            {"core_InstanceType": "NitroBoostPowerUpData", "id": "Boost", "baseType": "NitroBoost", "duration": 2,
             "_replenishAmount": 0.5},
            {"core_InstanceType": "BouncingPowerUpData", "id": "Bounce", "baseType": "Bouncing", "bounceInterval": 2},
            {"core_InstanceType": "PhysicMaterialPowerUpData", "id": "Slippery", "baseType": "Physics",
             "reference": "Materials/Physics/Slippery"},
            {"core_InstanceType": "CoinMagnetPowerUpData", "id": "Magnet", "baseType": "CoinMagnet",
             "reference": "Prefabs/PowerUps/CoinMagnet"},
            {"core_InstanceType": "CoinTrailPowerUpData", "id": "Trail", "baseType": "CoinTrail", "coins": 20,
             "reference": "Prefabs/PowerUps/TrailCoin",
             "anchors": [{"id": "Drop", "position": {"x": 0, "y": 0, "z": -3}}]}
        ]
    }
})";

// Sets up a match whose level is loaded, with the managers that power-ups report to, and records
// the broadcasts in the order they are heard. Tests create their cars with Car first and then hand
// them power-ups with Give.
class PowerUpTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        Velmoran::Core::Config = Velmoran::Config::ConfigTools::LoadConfig(
            std::optional<std::string>(Velmoran::WithoutOutsideTimeServers(configText)));
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        host.AddComponent<CollectionsManager>();
        host.AddComponent<ResetPlatformManager>();
        engine::SceneObject::Create("PowerUpSync").AddComponent<PowerUpSync>();
        // The level gets up to five seconds to load. A fatal failure in SetUp makes GoogleTest
        // skip the test body, so no test runs on a half-loaded match.
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        // An application is noted as "+High@7" and its end as "-High@7", where the number is the
        // key the broadcast was sent with. Tests compare the whole list, so order and repeats
        // count too.
        PowerUpSync::OnPowerUpBroadcast.Add(&listener, [&](int key, std::shared_ptr<PowerUp> powerUp, bool on) {
            heard.push_back((on ? "+" : "-") + powerUp->data->id + "@" + std::to_string(key));
        });
    }
    void TearDown() override {
        // The configuration is let go before the engine is torn down, so the next test cannot read
        // this one's records.
        Velmoran::Core::Config = nullptr;
        EngineTest::TearDown();
    }

    /// A registered car with the collision component that power-ups act on.
    MultiplayerCarControllerVoxel& Car(int id) {
        auto& object = engine::SceneObject::Create("Car " + std::to_string(id));
        object.AddComponent<engine::Rigidbody>();
        auto& car = object.AddComponent<MultiplayerCarControllerVoxel>();
        // The collision component, the controller and the entity carry the same id. Later lookups
        // by car id, such as those for active power-ups and car properties, depend on the number
        // being the same throughout.
        object.AddComponent<CarVoxelCollision>().viewID = id;
        car.myID = id;
        car.SetEntityID(id);
        RunFrames(1);
        return car;
    }

    /// The id's power-up, offered to the car as a pickup would.
    std::shared_ptr<PowerUp> Give(MultiplayerCarControllerVoxel& car, std::string_view id) {
        // An id that cannot be turned into a power-up gives null and nothing is broadcast. A
        // result that is not null does not mean the power-up was accepted: a held one of higher
        // priority can refuse it, so callers check IsApplied.
        auto powerUp = PowerUpDataHandler::GetPowerUpInstance(id, car.myID);
        if (powerUp)
            powerUp->BroadcastPowerUp(car.Object(), true, car.myID);
        return powerUp;
    }

    static int Collected(int car, std::string_view key) {
        return CollectionsManager::Instance()->GetCarCollectionCount(car, key);
    }

    engine::Ref<GameManager> match;
    engine::Tracked listener;
    std::vector<std::string> heard;
};

TEST_F(PowerUpTest, RecordsAreTypedAndLookupsFollowTheirTieRules) {
    const auto config = PowerUpDataHandler::Config();
    // The count covers the whole list in the configuration text, so a record added there has to be
    // counted here as well. It also shows that no record was dropped while reading, not even
    // "Odd", which can be read but not made into a power-up.
    ASSERT_EQ(config->powerUps.size(), 24u);
    // The class of a record comes from its core_InstanceType, which is why the cast is checked and
    // not only the id.
    EXPECT_NE(dynamic_cast<const JumpPowerUpData*>(config->GetPowerUpData("Low").get()), nullptr);
    EXPECT_EQ(PowerUpDataHandler::GetGroup("Jumping"), "Single") << "the later base type entry wins";
    EXPECT_EQ(PowerUpDataHandler::GetGroup("Cannons"), "") << "unlisted types share the empty group";
    EXPECT_EQ(PowerUpDataHandler::GetPowerUpInstance("Odd", 1), nullptr) << "base types match case";
    EXPECT_EQ(PowerUpDataHandler::GetPowerUpInstance("Missing", 1), nullptr);

    const auto made = PowerUpDataHandler::GetPowerUpInstance("StackA", 4);
    ASSERT_NE(dynamic_cast<DrivetrainPowerUp*>(made.get()), nullptr);
    EXPECT_EQ(made->viewID, 4);
    // A maxCharges of -1 marks a power-up that does not run out, and the instance carries that as
    // its limitless flag.
    EXPECT_TRUE(made->limitless);
    EXPECT_EQ(made->data, config->GetPowerUpData("StackA")) << "the record is shared, not copied";

    JumpPowerUpData copy;
    copy.useButton = false;
    // The source is a copy by value, so switching its button on does not alter the shared record.
    PowerUpData source = *config->GetPowerUpData("Brief");
    source.useButton = true;
    copy.CloneData(source);
    EXPECT_EQ(copy.id, "Brief");
    EXPECT_FLOAT_EQ(copy.duration, 1);
    // CloneData leaves these two flags alone. The source has both set, yet the copy still has them
    // false, so code that needs them carried over must copy them itself.
    EXPECT_FALSE(copy.useButton);
    EXPECT_FALSE(copy.removeOnDepleted);
}

TEST_F(PowerUpTest, ANitroRecordReadsItsOwnFumesAndTrail) {
    // The trail has a default that names the shipped one, so a record that is not read would look right.
    const auto* tank = dynamic_cast<const DrivetrainPowerUpData*>(PowerUpDataHandler::GetItem("Tank").get());
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->fumesReference, "");
    EXPECT_EQ(tank->carTrail, "Sparks");
}

TEST_F(PowerUpTest, APowerUpsTextGoesToTheFirstPlaceAgainOnceNoTextShows) {
    const auto made = PowerUpDataHandler::GetPowerUpInstance("StackA", 4);
    ASSERT_TRUE(made);
    // Records are shared with the configuration, so the test gives the instance a record of its
    // own before changing the text.
    auto record = std::make_shared<PowerUpData>(*made->data);
    record->displayTextLocale.clear();
    made->data = record;
    // The next place is static and may have been moved by earlier texts, so the check compares
    // with the value found here and does not assume a number.
    const int before = PowerUp::NextTextPlace();
    made->ApplyText();
    EXPECT_EQ(PowerUp::NextTextPlace(), before) << "a record without a text shows none";
    record->displayTextLocale = "pwr_Nitro";
    // The match shows no power-up texts, so none is ever on screen and each text starts from the first place.
    for (int i = 0; i < 3; ++i) {
        // Taking the first place moves the next one to 1. If the count did not start over, the
        // three rounds would give 1, 2 and 3.
        made->ApplyText();
        EXPECT_EQ(PowerUp::NextTextPlace(), 1);
    }
}

TEST_F(PowerUpTest, ACarsTestHookGivesItsPowerUpAndNothingWithoutOne) {
    MultiplayerCarControllerVoxel& car = Car(3);
    auto collision = car.GetComponent<CarVoxelCollision>();
    // No id has been set on the component yet, so the first call must grant nothing. The second
    // call, with the id filled in, shows that the same hook works.
    collision->GrantTestPowerUp();
    EXPECT_FALSE(PowerUpSync::IsPowerUpActive(3, "StackA", true));
    collision->testPowerUp = "StackA";
    collision->GrantTestPowerUp();
    EXPECT_TRUE(PowerUpSync::IsPowerUpActive(3, "StackA", true));
}

TEST_F(PowerUpTest, ASingleSlotGroupTakesOnlyEqualOrHigherPriority) {
    auto& car = Car(7);
    match->SetState(GameState::Playing);
    // The three share the group "Single", which has one slot. High holds it with priority 3, Low
    // is turned away with 2, and HighToo takes it over because an equal 3 is enough.
    const auto high = Give(car, "High");
    const auto low = Give(car, "Low");
    EXPECT_TRUE(high->IsApplied());
    EXPECT_FALSE(low->IsApplied()) << "priority 2 is refused while 3 is held";
    const auto again = Give(car, "HighToo");
    EXPECT_FALSE(high->IsApplied());
    EXPECT_TRUE(again->IsApplied());
    // Low was refused and is never announced. The old holder is announced as gone before the new
    // one as applied, so a listener does not see two holders of the slot at once.
    EXPECT_THAT(heard, ElementsAre("+High@7", "-High@7", "+HighToo@7"));
    // With false as the last argument the id serves to find the group, and whatever holds its
    // single slot is returned. With true the slot must also have been opened under that very id.
    EXPECT_EQ(PowerUpSync::IsPowerUpActive(7, "HighToo", false), again);
    EXPECT_EQ(PowerUpSync::IsPowerUpActive(7, "HighToo", true), nullptr) << "the group was opened by another id";

    // A displaced power-up that clears again later must leave its successor held.
    high->ClearPowerUp();
    EXPECT_EQ(PowerUpSync::IsPowerUpActive(7, "High", false), again);
    // Applications are counted under a common key and under the power-up's own id. High and
    // HighToo make 2; the refused Low adds nothing, and the repeated clear takes nothing away.
    EXPECT_EQ(Collected(7, "PowerUp"), 2);
    EXPECT_EQ(Collected(7, "High"), 1);
}

TEST_F(PowerUpTest, AStackingGroupKeepsEveryApplicationInOrder) {
    auto& car = Car(3);
    const auto first = Give(car, "StackA");
    // StackB's record does not ask for stacking itself. It still joins the list, because StackA
    // has already opened the group as one that stacks.
    const auto second = Give(car, "StackB");
    const auto third = Give(car, "StackA");
    const auto& tracker = PowerUpSync::CarPowerUps().at(3).at("Stack");
    ASSERT_TRUE(tracker.canStack);
    ASSERT_EQ(tracker.stackablePowerUps.size(), 3u);
    second->ClearPowerUp();
    // The tracker is looked up again after the clear instead of through the earlier reference, so
    // the check does not rely on that entry having stayed in place.
    EXPECT_THAT(PowerUpSync::CarPowerUps().at(3).at("Stack").stackablePowerUps, ElementsAre(first, third));
    EXPECT_EQ(PowerUpSync::IsPowerUpActive(3, "StackA", false), first);

    // A message naming one member of a stack reaches that member, not the first.
    const auto fourth = Give(car, "StackB");
    EXPECT_EQ(PowerUpSync::IsPowerUpActive(3, "StackB", false), fourth);
    // The group now holds first, third and fourth in that order. Clearing by group alone would end
    // first, so the id has to pick the member.
    PowerUpSync::PowerUpApply(3, "StackB", false);
    EXPECT_TRUE(first->IsApplied());
    EXPECT_FALSE(fourth->IsApplied());
}

TEST_F(PowerUpTest, ACarResetClearsOnlyTheGroupsMarkedForIt) {
    auto& car = Car(5);
    auto& other = Car(6);
    const auto high = Give(car, "High");
    const auto stacked = Give(car, "StackA");
    const auto othersHigh = Give(other, "High");
    // Of the two power-ups on car 5 only High has clearOnReset in its record. The same High on car
    // 6 stays, because the reset names one car.
    PowerUpSync::ClearActivePowerUpsOnCarReset(5);
    EXPECT_FALSE(high->IsApplied());
    EXPECT_TRUE(stacked->IsApplied());
    EXPECT_TRUE(othersHigh->IsApplied());
    EXPECT_EQ(PowerUpSync::IsPowerUpActive(5, "High", false), nullptr);

    // This clear ignores both the reset mark and the car, so it ends what the reset left behind
    // and empties the whole table.
    PowerUpSync::ClearAllActivePowerUps();
    EXPECT_FALSE(stacked->IsApplied());
    EXPECT_FALSE(othersHigh->IsApplied());
    EXPECT_TRUE(PowerUpSync::CarPowerUps().empty());
}

TEST_F(PowerUpTest, AnotherPeersClearOfItsGlobalPowerUpEndsItHereAndLeavesAnotherCarsOne) {
    Car(3);
    Car(5);
    match->SetState(GameState::Playing);
    // Gravity is read before the power-up arrives, so the last check compares with what this match
    // started from.
    const float normal = engine::Physics::Instance().Gravity().y;
    // Car 3's peer announces low gravity: held here for the whole match, not under the car.
    PowerUpSync::PowerUpApply(3, "Floaty", true);
    const auto floaty = PowerUpSync::IsPowerUpActive(PowerUpSync::GlobalKey, "Floaty", false);
    ASSERT_NE(floaty, nullptr);
    EXPECT_FLOAT_EQ(engine::Physics::Instance().Gravity().y, -5);
    // Another car's clear, or one of a power-up that car 3 does not hold, leaves it.
    PowerUpSync::PowerUpApply(5, "Floaty", false);
    // Car 3 is the right car here but does not hold Mirror, so the car and the power-up must both
    // match before the global one ends.
    PowerUpSync::PowerUpApply(3, "Mirror", false);
    EXPECT_EQ(PowerUpSync::IsPowerUpActive(PowerUpSync::GlobalKey, "Floaty", false), floaty);
    PowerUpSync::PowerUpApply(3, "Floaty", false);
    EXPECT_EQ(PowerUpSync::IsPowerUpActive(PowerUpSync::GlobalKey, "Floaty", false), nullptr);
    EXPECT_FALSE(floaty->IsApplied());
    EXPECT_FLOAT_EQ(engine::Physics::Instance().Gravity().y, normal);
    // The start carries the id of the car that brought it, 3, and the end carries -2. A listener
    // cannot pair the two by their key.
    EXPECT_THAT(heard, ElementsAre("+Floaty@3", "-Floaty@-2"));
}

TEST_F(PowerUpTest, TimeOutCooldownAndDepletionEachEndOrBlockAPowerUp) {
    auto& car = Car(2);
    match->SetState(GameState::Playing);
    // Times out by itself after its duration, even when nothing else holds it.
    Give(car, "Brief");
    EXPECT_NE(PowerUpSync::IsPowerUpActive(2, "Brief", false), nullptr);
    // The record's duration is 1 second, and the extra 0.2 leaves room for the frame in which the
    // timer runs out.
    RunSeconds(1.2f);
    EXPECT_EQ(PowerUpSync::IsPowerUpActive(2, "Brief", false), nullptr);
    EXPECT_THAT(heard, ElementsAre("+Brief@2", "-Brief@2"));

    // A depleting use clears it at once.
    const auto brief = Give(car, "Brief");
    // Brief has one charge and a use costs one, so the first use leaves 0. With removeOnDepleted
    // set, that ends it on the spot, long before its duration is over.
    brief->BroadcastPowerUpUse();
    EXPECT_FALSE(brief->IsApplied());
    // Uses are counted separately from pickups, under the power-up's id with "Used" added.
    EXPECT_EQ(Collected(2, "BriefUsed"), 1);

    // The cooldown drops a second press until it has run out.
    const auto high = Give(car, "High");
    // High has no cooldown in the configuration text, so one is written into its record. The
    // record is shared and the change would reach any other High made in this test; the next SetUp
    // loads a new configuration.
    const auto cooling = std::const_pointer_cast<PowerUpData>(high->data);
    cooling->useCooldown = 0.5f;
    high->BroadcastPowerUpUse();
    high->BroadcastPowerUpUse();
    // High starts with 3 charges and a use costs 1. The second press falls inside the half second
    // and is dropped, so 2 are left instead of 1.
    EXPECT_FLOAT_EQ(high->amount, 2);
    RunSeconds(0.6f);
    high->BroadcastPowerUpUse();
    // The press after 0.6 seconds counts again, taking the amount from 2 to 1. The dropped press
    // was not kept for later, or the amount would be 0.
    EXPECT_FLOAT_EQ(high->amount, 1);
}

TEST_F(PowerUpTest, APickupGrantsItsPowerUpOnceToTheCarThatTakesIt) {
    auto& car = Car(9);
    match->SetState(GameState::Playing);
    auto& pickup = engine::SceneObject::Create("Pickup");
    pickup.AddComponent<engine::SphereCollider>().SetTrigger(true);
    auto& container = pickup.AddComponent<PowerUpsContainer>();
    container.powerUpIDs = {"High"};
    auto& collectible = pickup.AddComponent<CollectionObject>();
    RunFrames(1);
    // The collectible is reported as taken twice in a row for the same car, as two contacts in one
    // frame could do. The power-up must be heard only once.
    collectible.WasCollected(9);
    collectible.WasCollected(9);
    EXPECT_THAT(heard, ElementsAre("+High@9"));
    EXPECT_NE(PowerUpSync::IsPowerUpActive(9, "High", true), nullptr);

    // Every candidate at once, skipping ids without a record.
    container.applyType = PowerUpsApplyType::All;
    container.powerUpIDs = {"StackA", "Missing", "StackB"};
    // The pickup has already been taken, so the container is called directly. The list heard still
    // begins with the earlier High, followed by the two known ids in the order they were listed.
    container.BroadcastPowerUps(car.Object(), true, 9);
    EXPECT_THAT(heard, ElementsAre("+High@9", "+StackA@9", "+StackB@9"));
}

TEST_F(PowerUpTest, TheDrawerTakesOverAPickupsMeshesPartsIncludedUnlessItsPowerUpHasNoRecord) {
    // The drawer is created before the pickups, so it is there when they are switched on and can
    // take over their meshes.
    engine::SceneObject::Create("Drawer").AddComponent<PowerUpProcessor>();
    using Meshes = std::pair<engine::Ref<engine::MeshRenderer>, engine::Ref<engine::MeshRenderer>>;
    const auto pickup = [](const std::string& id) {
        auto& object = engine::SceneObject::Create("Pickup " + id);
        auto& part = engine::SceneObject::Create("Part", engine::Ref<engine::Transform>(&object.GetTransform()));
        const Meshes meshes{engine::Ref<engine::MeshRenderer>(&object.AddComponent<engine::MeshRenderer>()),
                            engine::Ref<engine::MeshRenderer>(&part.AddComponent<engine::MeshRenderer>())};
        object.AddComponent<PowerUpsContainer>().powerUpIDs = {id};
        // The ids are filled in after the component was added to an active object. Switching the
        // object off and on makes the container go through its activation again, this time with an
        // id to look up.
        object.SetActive(false);
        object.SetActive(true);
        return meshes;
    };
    const auto [drawn, drawnPart] = pickup("High");
    // Disabled renderers on the pickup and on its child part mean the drawer now draws it. An id
    // without a record leaves both enabled, so the pickup still shows its own meshes.
    EXPECT_FALSE(drawn->Enabled());
    EXPECT_FALSE(drawnPart->Enabled());
    const auto [unknown, unknownPart] = pickup("Missing");
    EXPECT_TRUE(unknown->Enabled());
    EXPECT_TRUE(unknownPart->Enabled());
}

TEST_F(PowerUpTest, APowerUpWithoutAnIconOfItsOwnIsDrawnAsTheMysteryPickupWhateverItsColour) {
    const auto& drawer = engine::SceneObject::Create("Drawer").AddComponent<PowerUpProcessor>();
    // This is a reference into the loaded configuration. The mystery colours are changed before
    // any pickup is switched on, because the drawer's slots are checked right afterwards.
    auto& settings = PowerUpDataHandler::Config()->visualSettings;
    settings.randomColor = engine::Color(0.25f, 0.5f, 0.75f, 1);
    settings.randomUV = engine::Vector4(0.5f, 0.5f, 0.25f, 0.25f);
    const auto noIcon = PowerUpDataHandler::GetItem("High");
    // The red border is there to be ignored: without an icon the pickup must take the mystery
    // colour, even though its record names a colour of its own.
    noIcon->borderColor = engine::Color(1, 0, 0, 1);
    const auto withIcon = PowerUpDataHandler::GetItem("Low");
    withIcon->borderColor = engine::Color(0, 1, 0, 1);
    // A region of the atlas is what gives Low its own icon here, so its slot shows the green
    // border and this region instead of the mystery ones.
    withIcon->uv = engine::Vector4(0, 0, 0.125f, 0.125f);
    const auto pickup = [](const std::string& id) -> PowerUpsContainer& {
        auto& object = engine::SceneObject::Create("Pickup " + id);
        object.AddComponent<engine::MeshRenderer>();
        auto& container = object.AddComponent<PowerUpsContainer>();
        container.powerUpIDs = {id};
        object.SetActive(false);
        object.SetActive(true);
        return container;
    };
    const auto& mystery = pickup("High");
    EXPECT_EQ(drawer.SlotColor(0), engine::Vector4(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(drawer.SlotUV(0), settings.randomUV);
    EXPECT_EQ(mystery.GetSprite().spriteID, settings.randomIcon.spriteID);
    pickup("Low");
    // Pickups take drawer slots in the order they were switched on, so the second one is read from
    // slot 1.
    EXPECT_EQ(drawer.SlotColor(1), engine::Vector4(0, 1, 0, 1));
    EXPECT_EQ(drawer.SlotUV(1), withIcon->uv);
}

TEST_F(PowerUpTest, OnlineEveryPickupOffersCannonsForAWreckingBallAlsoToALonePlayer) {
    // The gameplay type and session mode are static. A destructor puts them back even when the
    // ASSERT below leaves the test early, which lines at the end of the body would not.
    struct Restore {
        GameplayType type = GameplaySettings::GameplayType.Value();
        engine::SessionMode mode = Networking::GameMode();
        ~Restore() {
            GameplaySettings::GameplayType.SetValue(type);
            Networking::SetGameMode(mode);
        }
    } restore;
    // Activation rewrites the container's own list, so a pickup that has been through it cannot
    // show the next case. A new one is built for every call.
    const auto offered = [] {
        auto& object = engine::SceneObject::Create("Pickup");
        auto& container = object.AddComponent<PowerUpsContainer>();
        container.applyType = PowerUpsApplyType::All;
        container.powerUpIDs = {"WreckingBall", "Nitro"};
        object.SetActive(false);
        object.SetActive(true);
        return container.powerUpIDs;
    };
    EXPECT_THAT(offered(), ElementsAre("WreckingBall", "Nitro")) << "offline";
    // The multiplayer type on its own changes nothing. Only together with a shared session is
    // WreckingBall replaced by Cannons, and Nitro keeps its place beside it.
    GameplaySettings::GameplayType.SetValue(GameplayType::Multiplayer);
    Networking::SetGameMode(engine::SessionMode::Single);
    EXPECT_THAT(offered(), ElementsAre("WreckingBall", "Nitro")) << "a session of one's own";
    Networking::SetGameMode(engine::SessionMode::Shared);
    // Being alone is asserted so that the last case proves what it says: the replacement depends
    // on the kind of session, not on how many players are in it.
    ASSERT_TRUE(MultiplayerInitVoxel::PlayerIsAlone());
    EXPECT_THAT(offered(), ElementsAre("Cannons", "Nitro")) << "online, even before anyone else has come";
}

TEST_F(PowerUpTest, ARepairOfRecordTypesGivesEachItsClassAndKeepsEveryCommonField) {
    PowerUpDataConfig node;
    // The three records cover the ways a repair can go: a plain record whose base type has a
    // class, one that already has its class, and one whose base type has none.
    const auto plain = std::make_shared<PowerUpData>();
    plain->id = "Hop";
    plain->baseType = "Jumping";
    plain->borderColorID = "Gold";
    plain->useButton = true;
    plain->removeOnDepleted = true;
    plain->Priority = 4;
    plain->maxCharges = 2;
    const auto typed = std::make_shared<JumpPowerUpData>();
    typed->baseType = "Jumping";
    // The strength differs from the class default of 2, so replacing this record with a new one
    // would show.
    typed->jumpStrength = 7;
    const auto unknown = std::make_shared<PowerUpData>();
    unknown->baseType = "Teleport";
    node.powerUps = {plain, typed, unknown};
    node.FixDataTypes();
    const auto* hop = dynamic_cast<const JumpPowerUpData*>(node.powerUps[0].get());
    ASSERT_NE(hop, nullptr);
    EXPECT_EQ(hop->id, "Hop");
    EXPECT_EQ(hop->borderColorID, "Gold");
    // CloneData does not copy the button and depletion flags, so these two checks fail if the
    // repair relies on it alone.
    EXPECT_TRUE(hop->useButton);
    EXPECT_TRUE(hop->removeOnDepleted);
    EXPECT_EQ(hop->Priority, 4);
    EXPECT_FLOAT_EQ(hop->maxCharges, 2);
    EXPECT_FLOAT_EQ(hop->jumpStrength, 2) << "its own numbers start from their defaults";
    // These compare pointers, not contents: a record that needs no repair, or that has no class to
    // go to, must stay the same object.
    EXPECT_EQ(node.powerUps[1], typed) << "a record of the right class keeps its own numbers";
    EXPECT_EQ(node.powerUps[2], unknown);
}

/// The game's own configuration, as the content ships it.
class ShippedPowerUpsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        Velmoran::Core::Config = Velmoran::Config::ConfigTools::LoadConfig(true);
    }
    void TearDown() override {
        Velmoran::Core::Config = nullptr;
        // The loaded configuration is cached apart from the global pointer, so both are dropped
        // and a later test starts from its own.
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
};

TEST_F(ShippedPowerUpsTest, EveryPowerUpWithAnIconFindsItInThePowerUpAtlas) {
    // A pickup draws its power-up's icon from the one atlas; an icon named elsewhere turns it into the mystery pickup.
    PowerUpDataHandler::CacheSpriteUVs();
    const auto node = PowerUpDataHandler::Config();
    ASSERT_FALSE(node->powerUps.empty());
    for (const auto& record : node->powerUps) {
        // A record that names no sprite is drawn as the mystery pickup by intent, so there is
        // nothing to find in the atlas.
        if (record->spriteRef.spriteID.empty())
            continue;
        // A region that was not found stays at zero, and its product with itself is 0. Even a
        // region at the origin passes if it has a size: 0.125 by 0.125 gives 0.03125.
        EXPECT_GT(engine::Dot(record->uv, record->uv), 1e-10f) << record->id;
        EXPECT_GT(record->borderColor.a, 0) << record->id << " has no border colour";
    }
}

TEST_F(ShippedPowerUpsTest, EveryAnchorIsReadAsItIsWritten) {
    // The configuration reader takes a vector only as an object of x, y and z; any other form is skipped without a
    // word and leaves the field at its default, which put the nitro's flames, the guns and the coin drops elsewhere.
    const auto config = PowerUpDataHandler::Config();
    ASSERT_FALSE(config->powerUps.empty());
    int checked = 0;
    for (std::size_t i = 0; i < config->powerUps.size(); ++i) {
        const auto& record = config->powerUps[i];
        ASSERT_NE(record, nullptr);
        for (std::size_t j = 0; j < record->anchors.size(); ++j) {
            const PowerUpAnchor& anchor = record->anchors[j];
            // The path names records and anchors by their index, so it works only while the loaded
            // lists keep the order in which they are written.
            const std::string at =
                "holdvane_powerUpDataConfig/powerUps/" + std::to_string(i) + "/anchors/" + std::to_string(j) + "/";
            const std::pair<std::string_view, const engine::Vector3*> fields[] = {
                {"position", &anchor.position},
                {"rotationEuler", &anchor.rotationEuler},
                {"scale", &anchor.scale},
                {"bounds", &anchor.bounds}};
            for (const auto& [name, value] : fields) {
                SCOPED_TRACE(record->id + " " + anchor.id + " " + std::string(name));
                // A vector is written as a subtree. A leaf found at this path means a single value
                // stands where x, y and z belong, and the reader would pass over it.
                EXPECT_EQ(Velmoran::Core::Config->GetProperty(at + std::string(name)), nullptr) << "a plain number";
                const auto written = Velmoran::Core::Config->GetPropertyTree(at + std::string(name));
                // Anchors may leave fields out. Those keep their defaults and are not counted, as
                // there is no written value to compare them with.
                if (!written)
                    continue;
                const float axes[] = {value->x, value->y, value->z};
                for (int axis = 0; axis < 3; ++axis) {
                    // Indexing the literal picks one letter by axis, and the string built from it
                    // is the key: axis 1 looks up "y".
                    const auto text = written->GetProperty(std::string(1, "xyz"[axis]));
                    ASSERT_NE(text, nullptr) << "not written as x, y and z";
                    EXPECT_FLOAT_EQ(axes[axis], std::stof(text->Value()));
                }
                ++checked;
            }
        }
    }
    // Fields that are missing from the file are skipped, so the loops would also pass if no path
    // matched anything. The lower limit on the count rules that out.
    EXPECT_GT(checked, 20) << "the nitro, the trail, the ball, the guns and the mines are placed by their anchors";
}

/// Fails for every key of `tree`, at any depth, that names no field of the type that reads it. Types that read
/// themselves are taken on trust.
void ExpectEveryKeyRead(const Velmoran::PropertyTree& tree, const engine::TypeInfo& type, const std::string& path) {
    if (type.Is(engine::TypeOf<Velmoran::ICustomJsonSerialization>()))
        return;
    switch (type.kind) {
    case engine::TypeKind::Optional:
    // An optional or a reference adds no level of its own to the tree, so the same subtree is
    // checked against the type inside it under the same path.
    case engine::TypeKind::Reference: ExpectEveryKeyRead(tree, type.element(), path); return;
    case engine::TypeKind::Shared: {
        // A shared item may be of a derived class and says so under the type key. Its keys are
        // checked against that class, or fields that only the derived class has would be reported.
        // Without a name, or with an unknown one, the declared type is used.
        const auto named = tree.GetProperty(Velmoran::Json::EncodedTypeKey);
        const engine::TypeInfo* actual =
            named ? Velmoran::ReflectionUtility::GetTypeIncludingFormerNames(named->Value()) : nullptr;
        ExpectEveryKeyRead(tree, actual ? *actual : type.element(), path);
        return;
    }
    case engine::TypeKind::List:
    case engine::TypeKind::Map:
        // Keys of a list or map are indexes or entry names, not fields, so they are not checked
        // themselves. They only extend the path, as in "holdvane_powerUpDataConfig/powerUps/0".
        for (const auto& [key, item] : tree.GetPropertyTrees())
            ExpectEveryKeyRead(*item, type.element(), path + "/" + key);
        return;
    case engine::TypeKind::Record: break;
    default: return;
    }
    std::map<std::string, const engine::FieldInfo*> fields;
    // Walks the type and its bases, however deep, using a list of types still to visit. The type
    // itself comes first and emplace keeps an existing entry, so a field that hides a base's field
    // of the same name wins.
    std::vector<const engine::TypeInfo*> pending = {&type};
    while (!pending.empty()) {
        const engine::TypeInfo* next = pending.back();
        pending.pop_back();
        for (const engine::FieldInfo& field : next->fields)
            fields.emplace(field.name, &field);
        for (const auto& base : next->bases)
            pending.push_back(base.type);
    }
    // An unknown key is reported and the walk goes on, so one run lists the wrong keys together.
    // The result tells the caller whether the key has a type to descend into.
    const auto known = [&](const std::string& key) {
        const bool found = key == Velmoran::Json::EncodedTypeKey || fields.contains(key);
        EXPECT_TRUE(found) << path << ": " << type.name << " has no " << key;
        return found;
    };
    // Leaves are checked by name only; whether the value suits the field is not looked at here.
    for (const auto& [key, leaf] : tree.GetProperties())
        known(key);
    for (const auto& [key, sub] : tree.GetPropertyTrees())
        if (known(key))
            ExpectEveryKeyRead(*sub, fields.at(key)->type(), path + "/" + key);
}

TEST_F(ShippedPowerUpsTest, EveryKeyOfTheCombatNodesNamesAFieldThatReadsIt) {
    // A key that names no field is skipped without a word, and so is a vector written as a list: the nitro's fume
    // and trail settings and every anchor of the power-ups were once dropped so.
    const std::pair<std::string_view, const engine::TypeInfo*> nodes[] = {
        {PowerUpDataConfig::ConfigKey, &engine::TypeOf<PowerUpDataConfig>()},
        {WeaponsConfigNode::ConfigKey, &engine::TypeOf<WeaponsConfigNode>()},
        {AIConfig::ConfigKey, &engine::TypeOf<AIConfig>()},
        {AIVehiclesSetConfig::ConfigKey, &engine::TypeOf<AIVehiclesSetConfig>()},
        {GameplayCollectiblesConfig::ConfigKey, &engine::TypeOf<GameplayCollectiblesConfig>()},
        {GameplayGlobalSettingsConfigNode::ConfigKey, &engine::TypeOf<GameplayGlobalSettingsConfigNode>()},
        {GameplayVisualsConfigNode::ConfigKey, &engine::TypeOf<GameplayVisualsConfigNode>()}};
    for (const auto& [key, type] : nodes) {
        const auto node = Velmoran::Core::Config->GetPropertyTree(key);
        // A missing node ends the test, since the line after it reads through the pointer and the
        // later nodes would have nothing to add to that failure.
        ASSERT_NE(node, nullptr) << key;
        ExpectEveryKeyRead(*node, *type, std::string(key));
    }
}

TEST(GameplayCollectiblesConfigTest, KindsAreFoundByFirstIdAndTheGameListsOnlyTheMenuCounters) {
    GameplayCollectiblesConfig config;
    for (const char* id : {"Coins", "Lives", "Coins"}) {
        auto kind = std::make_shared<GameplayCollectibleType>();
        kind->id = id;
        config.items.push_back(kind);
    }
    // Here the first of two equal ids wins, unlike the base type lookup of the power-ups, where
    // the later entry does.
    EXPECT_EQ(config.GetItem("Coins"), config.items[0]);
    EXPECT_EQ(config.GetItem("Missing"), nullptr);
    EXPECT_EQ(config.items[1]->DisplayName(), "") << "no text key, no name";

    // The list is static and needs no loaded configuration, so its size and ends can be checked
    // without a fixture. The local items above have no part in it.
    const auto all = GameplayCollectiblesConfig::GetAllCollectiblesTypes();
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(all.front(), "[Menu]CarBought");
    EXPECT_EQ(all.back(), "[Menu]ChallengesWonPerfect");
}

TEST_F(PowerUpTest, SimplePowerUpsUndoExactlyWhatTheyDid) {
    auto& car = Car(4);
    match->SetState(GameState::Playing);

    // Instant ones: coins are counted and the power-up is gone at once; a time bonus lowers the penalty time.
    const auto coins = Give(car, "CoinBox");
    // The record gives no amount, so the 1000 coins are the default of its class. The same goes
    // for the 10 seconds that the time bonus takes off below.
    EXPECT_EQ(Collected(4, "Coins"), 1000);
    EXPECT_FALSE(coins->IsApplied());
    EXPECT_EQ(PowerUpSync::IsPowerUpActive(4, "CoinBox", false), nullptr);
    const float penalty = match->PenaltyTime;
    Give(car, "Bonus");
    EXPECT_FLOAT_EQ(match->PenaltyTime, penalty - 10);
    EXPECT_EQ(Collected(4, "Bonus"), 1);

    // The end of low gravity brings back the game's normal gravity, even after something else had changed it.
    const auto floaty = Give(car, "Floaty");
    EXPECT_FLOAT_EQ(engine::Physics::Instance().Gravity().y, -5);
    EXPECT_NE(PowerUpSync::IsPowerUpActive(PowerUpSync::GlobalKey, "Floaty", false), nullptr);
    // Gravity is moved to -14 while the power-up is held. The clear must set -20, neither keeping
    // the foreign value nor leaving the -5 of the power-up.
    engine::Physics::Instance().SetGravity({0, -14, 0});
    floaty->ClearPowerUp();
    EXPECT_EQ(engine::Physics::Instance().Gravity(), engine::Vector3(0, -20, 0));

    const auto mirror = Give(car, "Mirror");
    EXPECT_TRUE(car.steeringInverted);
    mirror->ClearPowerUp();
    EXPECT_FALSE(car.steeringInverted);

    // Two life steals at once add two modifiers; each clear takes away its own.
    PlayerGameplayProperties* properties = MultiplayerInitVoxel::GetCarProperties(4);
    ASSERT_NE(properties, nullptr);
    const auto first = Give(car, "Leech");
    const auto second = Give(car, "Leech");
    // One life steal is worth 65 and two add up to 130. The first clear leaves 65, so a modifier
    // belongs to its own power-up and not to the shared id.
    EXPECT_FLOAT_EQ(properties->LifeSteal.GetModifiedValue(), 130);
    first->ClearPowerUp();
    EXPECT_FLOAT_EQ(properties->LifeSteal.GetModifiedValue(), 65);
    second->ClearPowerUp();
    EXPECT_FLOAT_EQ(properties->LifeSteal.GetModifiedValue(), 0);

    // A refill tops up what the car holds in the group, never beyond its maximum.
    const auto nitroRecord = std::make_shared<DrivetrainPowerUpData>();
    nitroRecord->id = "StackB";
    nitroRecord->baseType = "Nitro";
    nitroRecord->maxCharges = 1;
    const auto nitro = std::make_shared<DrivetrainPowerUp>();
    nitro->data = nitroRecord;
    nitro->Initialize();
    // The amount is set after Initialize, so the starting value given there cannot overwrite it.
    nitro->amount = 0.2f;
    nitro->BroadcastPowerUp(car.Object(), true, 4);
    Give(car, "Refill");
    // The refill adds 0.5, so 0.2 becomes 0.7. The second would reach 1.2 and is held at the
    // maximum of 1.
    EXPECT_FLOAT_EQ(nitro->amount, 0.7f);
    Give(car, "Refill");
    EXPECT_FLOAT_EQ(nitro->amount, 1);
}

TEST_F(PowerUpTest, ProtectionsAndModifiersLastUntilTheirOwnClear) {
    auto& car = Car(4);
    const auto collision = car.GetComponent<CarVoxelCollision>();

    // The effects that power-ups put on cars are their own templates.
    EXPECT_NE(PowerUpParticles::Reference("CarAura"), nullptr);
    EXPECT_NE(PowerUpParticles::Reference("JumpParticle2"), nullptr);
    EXPECT_EQ(PowerUpParticles::Reference("NoSuchParticle"), nullptr);

    // Overlapping shields keep the car safe until the last one goes.
    const auto first = Give(car, "Shield");
    const auto second = Give(car, "Shield");
    // The first shield goes while the second is still held, so the car's flag cannot simply be
    // switched off by any clear; it has to last until none is left.
    first->ClearPowerUp();
    EXPECT_TRUE(collision->invulnerable);
    second->ClearPowerUp();
    EXPECT_FALSE(collision->invulnerable);

    const auto anchor = Give(car, "Anchor");
    EXPECT_TRUE(collision->immunity);
    anchor->ClearPowerUp();
    EXPECT_FALSE(collision->immunity);

    // Two damage power-ups stack their modifiers; each clear takes only its own, and a clear of one that never
    // applied takes nothing.
    PlayerGameplayProperties* properties = MultiplayerInitVoxel::GetCarProperties(4);
    // The car may have values of its own, so the starting numbers are read first and the checks
    // below compare with them.
    const float damage = properties->Damage.GetModifiedValue();
    const float armour = properties->Armor.GetModifiedValue();
    const int selfDamage = collision->SelfDamageSize(200);
    const int ramBonus = collision->GetDamageSizeModification();
    const auto rage = Give(car, "Rage");
    const auto more = Give(car, "Rage");
    // A Rage has damageDone 2 and damageTaken 1, which come out as 20 damage and 10 armour. Two of
    // them give 40 and 20.
    EXPECT_FLOAT_EQ(properties->Damage.GetModifiedValue(), damage + 40);
    EXPECT_FLOAT_EQ(properties->Armor.GetModifiedValue(), armour + 20);
    // The car's collisions read them: it takes less from its own hits and deals more with its rams.
    EXPECT_EQ(collision->SelfDamageSize(200), selfDamage - 2);
    EXPECT_EQ(collision->GetDamageSizeModification(), ramBonus + 40);
    rage->ClearPowerUp();
    EXPECT_FLOAT_EQ(properties->Damage.GetModifiedValue(), damage + 20);
    // This instance was made but never given to the car. Its clear must not remove the modifier of
    // the Rage that is still held, although both share an id.
    PowerUpDataHandler::GetPowerUpInstance("Rage", 4)->ClearPowerUp();
    EXPECT_FLOAT_EQ(properties->Damage.GetModifiedValue(), damage + 20);
    more->ClearPowerUp();
    EXPECT_FLOAT_EQ(properties->Damage.GetModifiedValue(), damage);
    EXPECT_FLOAT_EQ(properties->Armor.GetModifiedValue(), armour);
}

TEST_F(PowerUpTest, HealGivesFiveHealsASecondApartAndAClearStopsTheRest) {
    auto& damage = engine::SceneObject::Create("Damage").AddComponent<CarDamageManager>();
    auto& car = Car(4);
    // The car is registered with the damage manager before the heal is given, because a heal
    // counts only for a car that has a damage state there.
    ASSERT_NE(damage.RegisterMultiplayerCar(4, 1000, 1), nullptr);

    const auto heal = std::dynamic_pointer_cast<HealPowerUp>(Give(car, "Heal"));
    ASSERT_NE(heal, nullptr);
    // The first heal comes after a full interval, not on pickup: none at 0.9 seconds and one at
    // 1.1. At 5.1 seconds the fifth has been given, and the two seconds after that add nothing.
    RunSeconds(0.9f);
    EXPECT_EQ(heal->healsGiven, 0);
    RunSeconds(0.2f);
    EXPECT_EQ(heal->healsGiven, 1);
    RunSeconds(4);
    EXPECT_EQ(heal->healsGiven, 5);
    RunSeconds(2);
    EXPECT_EQ(heal->healsGiven, 5) << "five heals and no more";

    const auto cut = std::dynamic_pointer_cast<HealPowerUp>(Give(car, "Heal"));
    // At 2.5 seconds the heals of seconds 1 and 2 have been given. The one due at 3 falls after
    // the clear and must not come.
    RunSeconds(2.5f);
    cut->ClearPowerUp();
    RunSeconds(3);
    EXPECT_EQ(cut->healsGiven, 2);

    // A car without a damage state is not healed at all.
    auto& other = Car(5);
    const auto none = std::dynamic_pointer_cast<HealPowerUp>(Give(other, "Heal"));
    RunSeconds(2);
    EXPECT_EQ(none->healsGiven, 0);
}

TEST_F(PowerUpTest, AShockwaveThrowsNearbyCarsUpAndAwayByTheirResistance) {
    auto& user = Car(1);
    user.IsLocalPlayersCar = true;
    struct Case {
        float x;
        float resistance;
        bool pushed;
    };
    // The default curve fades linearly to nothing at the edge of the wave.
    const std::vector<Case> cases = {{10, 0, true}, {10, 50, true}, {10, 100, false}, {30, 0, false}, {40, 0, false}};
    std::vector<engine::Ref<engine::Rigidbody>> bodies;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto& target = Car(10 + static_cast<int>(i));
        // Three cars share x = 10, and the small step in z keeps them from standing on exactly the
        // same point.
        target.GetTransform().SetPosition({cases[i].x, 0, static_cast<float>(i) * 0.01f});
        target.GetPlayerProperties().ShockwaveResistance.ApplyModifier("test", PropertyModifierApproach::Additive,
                                                                       cases[i].resistance);
        auto body = target.GetComponent<engine::Rigidbody>();
        // Without gravity, the change in velocity measured below comes from the wave and not from
        // falling.
        body->SetUseGravity(false);
        bodies.push_back(body);
    }
    RunFrames(2);
    std::vector<engine::Vector3> before;
    for (const auto& body : bodies)
        before.push_back(body->Velocity());
    const auto wave = std::dynamic_pointer_cast<ShockwavePowerUp>(Give(user, "Wave"));
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(wave->Distance(), 30);
    // Only cars this peer simulates are pushed; entities stand in for the match's participants here.
    ASSERT_TRUE(wave->UsePowerUp());
    // The push shows in a body's velocity only after a frame has run, so the speeds are compared
    // after this one.
    RunFrames(1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const engine::Vector3 velocity = bodies[i]->Velocity() - before[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(engine::Length(velocity) > 0.1f, cases[i].pushed);
        if (cases[i].pushed) {
            EXPECT_GT(velocity.y, 2 * std::abs(velocity.x)) << "mostly upwards at 10 m";
        }
    }
    // The first two cars stand at the same distance and differ only in resistance, 0 against 50,
    // so the second must gain half the speed of the first.
    EXPECT_NEAR(engine::Length(bodies[1]->Velocity() - before[1]),
                engine::Length(bodies[0]->Velocity() - before[0]) / 2, 0.5f);
}

TEST_F(PowerUpTest, BoostsBounceAndMaterialChangeWhatTheyFindAndPutItBack) {
    auto& car = Car(4);
    match->SetState(GameState::Playing);

    // A boost waits for the car's nitro, held but neither shown nor timed; once the nitro comes it refills it past
    // its own refill until it times out, two seconds later.
    car.Object().AddComponent<CarController>();
    // The car may already have a nitro ability, and a second one would leave it unclear which of
    // them the boost works on. One is added only if none is found.
    auto carNitro = car.GetComponent<BaseCarNitro>();
    if (!carNitro)
        carNitro = car.Object().AddComponent<BaseCarNitro>();
    const auto boost = Give(car, "Boost");
    // The boost is not applied, yet the lookup returns it: it takes its slot while waiting, so
    // being held and being applied are two different states.
    EXPECT_FALSE(boost->IsApplied());
    EXPECT_EQ(PowerUpSync::IsPowerUpActive(4, "Boost", true), boost);
    // The wait is longer than the boost's duration of 2 seconds, so a timer that started on pickup
    // would have ended it by now.
    RunSeconds(2.5f);
    EXPECT_THAT(heard, ElementsAre()) << "no time-out runs while it waits";
    carNitro->ApplyNitro();
    const auto nitro = carNitro->Nitro();
    ASSERT_NE(nitro, nullptr);
    EXPECT_TRUE(boost->IsApplied());
    // The nitro is heard first and the boost after it, since it is the arrival of the nitro that
    // lets the waiting boost apply.
    EXPECT_THAT(heard, ElementsAre("+Tank@4", "+Boost@4"));
    // The tank is emptied so that what is found later was added by the boost. In 1.1 seconds that
    // makes three portions of 0.5.
    nitro->amount = 0;
    RunSeconds(1.1f);
    EXPECT_NEAR(nitro->amount, 1.5f, 0.01f) << "0.5 at once and at every half second";
    // This brings the time since the boost applied to 2.1 seconds, just past its duration.
    RunSeconds(1);
    EXPECT_FALSE(boost->IsApplied());
    const float after = nitro->amount;
    RunSeconds(1);
    EXPECT_FLOAT_EQ(nitro->amount, after) << "the refill ends with the boost";

    // A boost cleared while it waits for the nitro never refills it.
    auto& late = Car(5);
    late.Object().AddComponent<CarController>();
    auto lateNitro = late.GetComponent<BaseCarNitro>();
    if (!lateNitro)
        lateNitro = late.Object().AddComponent<BaseCarNitro>();
    Give(late, "Boost")->ClearPowerUp();
    // The nitro arrives after the boost was cleared. If the boost were still waiting for it, it
    // would apply now and the emptied tank would fill again.
    lateNitro->ApplyNitro();
    ASSERT_NE(lateNitro->Nitro(), nullptr);
    lateNitro->Nitro()->amount = 0;
    RunSeconds(1.1f);
    EXPECT_FLOAT_EQ(lateNitro->Nitro()->amount, 0);

    // The bounce waits 3 s, then throws the car every interval without spending anything.
    const auto bounce = std::dynamic_pointer_cast<BouncingPowerUp>(Give(car, "Bounce"));
    RunSeconds(2.9f);
    EXPECT_EQ(bounce->bounces, 0);
    // After 5.1 seconds in all there have been two bounces, at 3 seconds and, one interval of 2
    // later, at 5.
    RunSeconds(2.2f);
    EXPECT_EQ(bounce->bounces, 2);
    bounce->ClearPowerUp();
    RunSeconds(3);
    EXPECT_EQ(bounce->bounces, 2);

    // The slippery surface lends the default material its values; the clear sets the configured ones.
    const auto material = engine::Physics::Instance().DefaultMaterial();
    ASSERT_NE(material, nullptr);
    const auto slippery = Give(car, "Slippery");
    ASSERT_TRUE(slippery->IsApplied());
    EXPECT_FLOAT_EQ(material->bounciness, 0.6f);
    slippery->ClearPowerUp();
    const auto settings = GameplayGlobalSettingsConfigNode::Get();
    // The clear is compared with the configured settings and not with values read before the
    // pickup, because it sets the former and does not remember the latter.
    EXPECT_FLOAT_EQ(material->bounciness, settings->bounciness);
    EXPECT_FLOAT_EQ(material->dynamicFriction, settings->dynamicFriction);
}

TEST_F(PowerUpTest, ACoinTrailDropsACoinEveryTenMetresAndTheMagnetComesAndGoes) {
    auto& car = Car(4);
    match->SetState(GameState::Playing);
    const auto trail = std::dynamic_pointer_cast<CoinTrailPowerUp>(Give(car, "Trail"));
    ASSERT_NE(trail, nullptr);
    ASSERT_TRUE(trail->IsApplied());
    auto& transform = car.GetTransform();
    // A kinematic body is not moved by gravity or contacts, so the car stands exactly where the
    // test puts it and the coin positions can be checked to a millimetre.
    car.GetComponent<engine::Rigidbody>()->SetKinematic(true);
    RunFrames(10);
    EXPECT_TRUE(trail->Coins().empty()) << "a car standing still drops nothing";
    for (int metre = 1; metre <= 25; ++metre) {
        // The car moves one metre a frame, so a drop is seen within a metre of where it falls due.
        // The walk ends at 25 m, well short of a third coin.
        transform.SetPosition({0, 0, static_cast<float>(metre)});
        RunFrames(1);
    }
    ASSERT_EQ(trail->Coins().size(), 2u) << "past 10 m and past 21 m";
    // Coins fall at the drop point, 3 m behind where the car stood when they were dropped (at 10 m and 21 m).
    EXPECT_NEAR(trail->Coins()[0]->GetTransform().Position().z, 7, 1e-3f);
    EXPECT_NEAR(trail->Coins()[1]->GetTransform().Position().z, 18, 1e-3f);
    trail->ClearPowerUp();
    // The jump from 25 m to 60 m is far enough for another coin, so an unchanged count shows that
    // the trail has stopped watching the car.
    transform.SetPosition({0, 0, 60});
    RunFrames(2);
    EXPECT_EQ(trail->Coins().size(), 2u) << "no coins after the clear, and the dropped ones stay";
    // Dropped coins outlive the power-up but not the match: its end is what takes them away.
    match->GameFinished.Raise();
    EXPECT_TRUE(trail->Coins().empty());

    const auto magnet = std::dynamic_pointer_cast<CoinMagnetPowerUp>(Give(car, "Magnet"));
    ASSERT_NE(magnet, nullptr);
    ASSERT_TRUE(magnet->Magnet());
    // While active the magnet hangs under the car and moves with it. The clear detaches it first,
    // and it then shrinks and is hidden, so it is still an object to look at after the power-up
    // has ended.
    EXPECT_EQ(magnet->Magnet()->GetTransform().Parent().Get(), &car.GetTransform());
    EXPECT_TRUE(magnet->Magnet()->ActiveSelf());
    RunSeconds(0.5f);
    magnet->ClearPowerUp();
    EXPECT_FALSE(magnet->Magnet()->GetTransform().Parent());
    RunSeconds(1.5f);
    EXPECT_FALSE(magnet->Magnet()->ActiveSelf()) << "hidden once it has shrunk away";
}

TEST_F(PowerUpTest, TheButtonPanelShowsTheLatestPowerUpOfTheLocalCarOnly) {
    auto& car = Car(4);
    auto& other = Car(5);
    auto& hud = engine::SceneObject::Create("HUD").AddComponent<PowerUpGUIPanel>();
    hud.buttonTemplate = engine::Resources::LoadTemplate("Match/HUD/PowerUpButton");
    ASSERT_TRUE(hud.buttonTemplate);
    RunFrames(3);
    // Only Shield and Wave ask for a button in the configuration text, which gives one for
    // Invulnerability and one for Shockwave. The panel keys its buttons by base type, not by
    // power-up id.
    EXPECT_EQ(hud.ActiveButtons().size(), 2u) << "one button per base type that asks for one";
    // Made ahead, they stay off the screen until a power-up of theirs arrives: they have no icon yet.
    for (const auto& [type, made] : hud.ActiveButtons())
        EXPECT_FALSE(made->Object().ActiveSelf()) << type;
    // The panel follows the car with this id. Until it is set to 4, the panel does not know which
    // car's power-ups it should show.
    hud.viewID = 4;

    Give(other, "Wave");
    EXPECT_EQ(hud.ShownID(), "") << "another car's power-up";
    const auto wave = Give(car, "Wave");
    EXPECT_EQ(hud.ShownID(), "Wave");
    EXPECT_TRUE(hud.ActiveButtons().at("Shockwave")->Object().ActiveSelf());
    const auto shield = Give(car, "Shield");
    EXPECT_EQ(hud.ShownID(), "Shield");
    shield->ClearPowerUp();
    EXPECT_EQ(hud.ShownID(), "") << "clearing the latest does not bring the earlier back";

    // The button hands presses to its power-up, and lets go of it when it is cleared.
    const auto button = hud.ActiveButtons().at("Shockwave");
    // Shockwave's button is still tied to the wave although the panel shows no id any more,
    // because only the shield was cleared.
    ASSERT_TRUE(button && button->buttonBroadcast);
    button->buttonBroadcast->InputDown();
    button->buttonBroadcast->InputUp();
    // The wave starts with 2 charges and a press costs 1. The down and up together count as one
    // press, or the amount would be 0.
    EXPECT_FLOAT_EQ(wave->amount, 1);
    wave->ClearPowerUp();
    button->buttonBroadcast->InputDown();
    // After the clear the button no longer reaches the power-up, so the amount stays at 1 even
    // though a charge is left.
    EXPECT_FLOAT_EQ(wave->amount, 1);
}

} // namespace
} // namespace holdvane
