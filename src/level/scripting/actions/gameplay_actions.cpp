/*
 * Gameplay effects that a custom element can apply to a target object: counting collections,
 * ending the match, invulnerability, power-ups, HUD messages, sounds, bots, respawn points and
 * flights into a collector. An application raises PreApplied, does its work and raises
 * PostApplied, unless a guard returns first. Clearing raises its own pair of events, and undoes
 * the effect only where the action has something to take back. Power-ups, messages and respawn
 * points depend on InitModification having prepared their data. Bots and flights take time, so
 * they run as routines on the spawner's update host and go on after the call has returned.
 */
#include "level/scripting/actions/gameplay_actions.h"

#include "combat/bots/ai_builder.h"
#include "combat/bots/ai_config.h"
#include "combat/bots/ai_spawner.h"
#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_data.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/timing/timing_update.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "hud/windows/popup_hud.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "level/scripting/actions/animation_modification.h"
#include "level/scripting/custom_object.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/rules/collection_object.h"
#include "match/rules/gameplay_monitor.h"
#include "menus/widgets/auto.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "progression/loot/custom_random.h"
#include "ui/service/ui_service.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "voxel/scheduling/voxel_collector.h"

#include <limits>

namespace holdvane {

namespace {

// Reads five arguments without a check, so the caller has to pass at least that many. "{0} of {1}"
// with 3 and 5 gives "3 of 5". A text with a stray brace or a placeholder such as {7} makes fmt
// throw, and is then shown as it was written, so a mistake in level data costs the formatting and
// not the message.
std::string Formatted(const std::string& text, const std::vector<std::string>& arguments) {
    try {
        return fmt::vformat(
            text, fmt::make_format_args(arguments[0], arguments[1], arguments[2], arguments[3], arguments[4]));
    } catch (const fmt::format_error&) {
        return text;
    }
}

} // namespace

// Prefers the car on the target itself. A missing target, or one without a car, falls back to the
// local player's current car, so an action triggered by something other than a car acts on the
// local player. The result can still be empty, and callers check it.
engine::Ref<MultiplayerCarControllerVoxel> CarOfTarget(const TargetObject& target) {
    if (target)
        if (const auto car = target->GetComponent<MultiplayerCarControllerVoxel>())
            return car;
    if (const auto entity = MultiplayerInitVoxel::GetLocalEntity())
        return entity->GetCurrentCar();
    return {};
}

// Collections.

void CollectionModification::Award(const TargetObject& target, int value) const {
    const auto car = CarOfTarget(target);
    const auto ledger = CollectionsManager::Instance();
    // Without a car or a collections manager nothing is counted, though the callers still raise
    // their events.
    if (!car || !ledger)
        return;
    // An element that only counts, as a gate, counts again when a car comes back to it after a rewind, so its count
    // goes back with the rewind.
    ledger->Rewind().Follow(car->myID, id);
    ledger->NewCollect(car->myID, engine::Vector3(0), id, static_cast<float>(value), true, false);
}

void CollectionModification::ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    PreApplied.Raise(target);
    Award(target, amount);
    PostApplied.Raise(target);
}

void CollectionModification::ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    PreCleared.Raise(target);
    if (const auto ledger = CollectionsManager::Instance())
        ledger->Rewind().Leave(id);
    // Hands over the opposite value, -5 for an amount of 5. The car is looked up afresh and not
    // remembered from the application, so with the local fallback it is the car that is current at
    // the time of clearing.
    Award(target, -amount);
    PostCleared.Raise(target);
}

// The end of the match.

void EndGameModification::ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    PreApplied.Raise(target);
    // Without a monitor nothing is ended, but both events are still raised.
    if (GameplayMonitor::Exists())
        GameplayMonitor::Instance()->CallTimeUp();
    PostApplied.Raise(target);
}

// Invulnerability.

void InvulnerabilityModification::ApplyModification(TargetObject target,
                                                    const std::shared_ptr<CustomElementParameters>&) {
    // Sets a plain on state and keeps no count of applications here. The car is found through
    // CarOfTarget, so the local player's car is the one affected when the target has none.
    PreApplied.Raise(target);
    if (const auto car = CarOfTarget(target))
        if (const auto collision = car->GetComponent<CarVoxelCollision>())
            collision->SetInvulnerability(true);
    PostApplied.Raise(target);
}

void InvulnerabilityModification::ClearModification(TargetObject target,
                                                    const std::shared_ptr<CustomElementParameters>&) {
    PreCleared.Raise(target);
    // The car is looked up again, as no record is kept of which one was switched on.
    if (const auto car = CarOfTarget(target))
        if (const auto collision = car->GetComponent<CarVoxelCollision>())
            collision->SetInvulnerability(false);
    PostCleared.Raise(target);
}

// Power-ups.

void PowerUpModification::InitModification() {
    // Drawn once per initialization, so each Random application gives the same power-up until the
    // next one. The product is cut down to a whole number: with three ids, a draw of 0.7 gives 2.1
    // and so index 2. An empty list gives 0, which the range check in ApplyModification turns
    // away.
    selectedPowerUp = static_cast<std::int32_t>(CustomRandom::GameplayFloat() * static_cast<float>(powerUpIds.size()));
    powerUps.clear();
    for (const std::string& id : powerUpIds) {
        auto found = PowerUpDataHandler::GetPowerUpInstance(id, -1);
        if (!found)
            engine::LogError("DIDNT FIND {}", id);
        // A power-up that was not found is logged and still stored as null, so that positions here
        // match those in powerUpIds.
        powerUps.push_back(std::move(found));
    }
}

void PowerUpModification::ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    // No target means no events either.
    if (!target)
        return;
    PreApplied.Raise(target);
    const auto car = target->GetComponent<MultiplayerCarControllerVoxel>();
    // There is no fallback to the local player's car here: a target without a car is passed on
    // with the id -2.
    const int targetID = car ? car->myID : -2;
    // Records what this target was given, so that clearing can withdraw those very instances.
    // Repeated applications add to the same list, and one clear takes them all back.
    auto& given = appliedPowerUps[target.Get()];
    // Fetches an instance for this target's id, announces it and keeps it for the clear. An
    // unknown id is skipped.
    const auto give = [&](const std::string& id) {
        if (auto power = PowerUpDataHandler::GetPowerUpInstance(id, targetID)) {
            power->BroadcastPowerUp(*target, true, targetID);
            given.push_back(std::move(power));
        }
    };
    if (applyType == PowerUpsApplyType::Random) {
        // Catches an empty list, and a draw of exactly 1, which would give an index one past the
        // end.
        if (selectedPowerUp >= 0 && selectedPowerUp < static_cast<std::int32_t>(powerUpIds.size()))
            give(powerUpIds[static_cast<std::size_t>(selectedPowerUp)]);
    } else {
        for (const std::string& id : powerUpIds)
            give(id);
    }
    PostApplied.Raise(target);
}

void PowerUpModification::ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    // Before the first application there is nothing to withdraw, so the events are skipped as
    // well.
    if (!target || appliedPowerUps.empty())
        return;
    PreCleared.Raise(target);
    // The target may have no record while others do. The cleared events are raised in that case
    // too.
    if (const auto found = appliedPowerUps.find(target.Get()); found != appliedPowerUps.end()) {
        const auto car = target->GetComponent<MultiplayerCarControllerVoxel>();
        const int targetID = car ? car->myID : -2;
        for (const auto& power : found->second)
            if (power)
                power->BroadcastPowerUp(*target, false, targetID);
        // Emptied so that a second clear does not withdraw the same power-ups again.
        found->second.clear();
    }
    PostCleared.Raise(target);
}

// HUD messages.

void HUDMessageModification::PrepareTexts() {
    // Builds the shown texts from header and info without changing those two. They remain the keys
    // or the raw text, which is what lets this run again after a change of language.
    const auto& locale = Velmoran::Core::Localization;
    if (IsTextLocalized && locale) {
        _header = locale->GetString(header);
        _info = locale->GetString(info);
    } else {
        _header = header;
        _info = info;
    }
    // Without a parameter list the texts are not formatted at all, so braces in them stay as they
    // are.
    if (!parameters)
        return;
    // Five, because Formatted reads five. Missing parameters become empty text and those past the
    // fifth are ignored: with the one parameter 3, "{0} of {1}" becomes "3 of ".
    std::vector<std::string> arguments(5);
    for (std::size_t index = 0; index < arguments.size() && index < parameters->size(); ++index)
        arguments[index] = Velmoran::TextUtils::Translate((*parameters)[index]);
    _header = Formatted(_header, arguments);
    _info = Formatted(_info, arguments);
}

void HUDMessageModification::InitModification() {
    PrepareTexts();
    // The callback holds a plain pointer to this action, so DestroyModification has to remove it
    // before the action goes away.
    if (const auto& locale = Velmoran::Core::Localization)
        locale->LanguageChanged.Add(this, [this] { PrepareTexts(); });
}

void HUDMessageModification::DestroyModification() {
    // Removes by owner, which matches the pointer passed to Add.
    if (const auto& locale = Velmoran::Core::Localization)
        locale->LanguageChanged.RemoveAll(this);
}

void HUDMessageModification::ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    // The local player test applies only when there is a target. An application without one goes
    // on to show the message.
    if (target && LocalPlayerOnly) {
        const auto car = target->GetComponent<MultiplayerCarControllerVoxel>();
        if (!car || !car->IsLocalPlayersCar)
            return;
    }
    // Returns before the events, so a message that has had its one showing is silent for listeners
    // as well.
    if (OneTimeOnly && alreadyDisplayed)
        return;
    PreApplied.Raise(target);
    Display();
    PostApplied.Raise(target);
}

void HUDMessageModification::Display() {
    // In multiplayer nothing is shown and alreadyDisplayed stays false, while ApplyModification
    // still raises both of its events.
    if (MultiplayerInitVoxel::UseMultiplayer())
        return;
    // The window is looked up on the first showing and then kept. As long as it has not been
    // found, each showing tries again.
    if (!_messageUI)
        if (auto* ui = Velmoran::UI::UIService::Current())
            if (auto* window = ui->GetWindow<CustomHUDMessage>())
                _messageUI = *window;
    if (_messageUI)
        _messageUI->ShowMessage(_header, _info, 0, displayTime, NewTextUI);
    // Set whether or not a window was there to show the message, so the one showing of OneTimeOnly
    // is used up by the attempt.
    alreadyDisplayed = true;
}

// Sounds.

void PlayAudioModification::ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    PreApplied.Raise(target);
    // Without an id no sound is asked for, and the events are raised all the same.
    if (!id.empty())
        GameplayVisualSettings::PlayAudio(id);
    PostApplied.Raise(target);
}

// Only raises the events. A sound that has been started is not stopped.
void PlayAudioModification::ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    PreCleared.Raise(target);
    PostCleared.Raise(target);
}

// Bots.

void SpawnBotsModification::ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    PreApplied.Raise(target);
    // The update host steps the routine, which fits the update clock that Spawn reckons its waits
    // with. PostApplied does not wait for the last bot.
    if (mySpawner)
        mySpawner->GetUpdateHost().RunCoroutineOnInstance(Spawn());
    PostApplied.Raise(target);
}

// Only raises the events. Bots already spawned stay, and a spawning routine still under way goes
// on.
void SpawnBotsModification::ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    PreCleared.Raise(target);
    PostCleared.Raise(target);
}

// Spawns one bot with its list of cars at its spawn point. The cars become one sequence, in the
// order in which they were set up.
void SpawnBotsModification::SpawnOne(const AIEntitySetup& entity) {
    AISpawner::BotSequence sequence;
    for (const AICarSetup& setup : entity.cars) {
        AICarID& car = sequence.cars.emplace_back();
        car.name = setup.carID;
        car.SetSelectedWheels(setup.wheelID);
    }
    // A spawn index without a point skips this bot, and Spawn goes on with the next.
    const engine::Ref<MultiplayerSpawnPointVoxel> point = MultiplayerInitVoxel::GetSpawnPoint(entity.spawnIndex);
    if (!point)
        return;
    // The setup is copied into the callback, so the callback does not depend on the caller's list,
    // however late it is called.
    AISpawner::SpawnAIEntity(sequence, *point, entity.type, [entity](MultiplayerCarControllerVoxel& car) {
        if (entity.bindToPoint)
            car.BindToPoint(entity.spawnIndex);
        // Binding to the point applies to each car the callback receives. What follows is only for
        // the bot's current car, and needs its entity.
        if (!car.IsCurrentCar() || !car.Entity())
            return;
        MultiplayerInitVoxel::NewCarAssigned(*car.Entity(), {}, car);
        if (entity.playSpawnParticle)
            car.PlaySpawnParticle();
        if (const auto match = GameManager::Instance(); match && match->State() == GameState::Playing)
            car.EnablePlayerControl(false);
    });
}

engine::Routine SpawnBotsModification::Spawn() {
    // A copy, because the routine is suspended between bots and a change to entities meanwhile
    // would upset the loop. The interval is read from the action each time, so the action itself
    // has to stay alive.
    const std::vector<AIEntitySetup> list = entities;
    for (const AIEntitySetup& entity : list) {
        // An entry without cars is passed over and takes no waiting time either.
        if (entity.cars.empty())
            continue;
        SpawnOne(entity);
        // For float, min() is the smallest positive normal value and not the most negative one, so
        // this asks for an interval above zero. At 0 or less all bots are spawned in one step. At
        // 2 s, three bots come at about 0, 2 and 4 s, and the routine ends after one more wait.
        if (interval > std::numeric_limits<float>::min()) {
            const float due = Velmoran::TimingUpdate::Now() + interval;
            co_yield due;
        }
    }
}

// Respawn points.

void ResetPointModification::InitModification() {
    // Drops the references only. Destroying the objects is the work of DestroyModification.
    instances.clear();
    if (!pointsData || !pointsData->points || !mySpawner)
        return;
    for (const CustomPoint& point : *pointsData->points) {
        // The points are children of the spawner, so the positions and rotations in the data are
        // relative to it. They are created here once and registered as respawn points only when
        // the action is applied.
        engine::SceneObject& object = engine::SceneObject::Create("RespawnPoint", mySpawner->GetTransform());
        object.GetTransform().SetLocalPosition(point.position.ToVector3());
        object.GetTransform().SetLocalRotation(engine::FromEuler(point.rotation.ToVector3()));
        instances.emplace_back(object.GetTransform());
    }
}

void ResetPointModification::DestroyModification() {
    // An object may be gone by now, so each reference is checked before use.
    for (const auto& instance : instances)
        if (instance)
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(instance->Object()));
    instances.clear();
}

void ResetPointModification::ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    PreApplied.Raise(target);
    // Comes before the new points are registered. The other way round it would remove them too.
    if (clearPreviousPoints)
        MultiplayerInitVoxel::ClearDynamicRespawnPoints();
    for (const auto& instance : instances)
        if (instance)
            MultiplayerInitVoxel::NewDynamicRespawnPoint(instance, clearPreviousPoints);
    PostApplied.Raise(target);
}

void ResetPointModification::ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>&) {
    PreCleared.Raise(target);
    // Takes back only this action's own points. Points that were removed by clearPreviousPoints
    // are not brought back.
    if (pointsData)
        for (const auto& instance : instances)
            if (instance)
                MultiplayerInitVoxel::RemoveDynamicRespawnPoint(instance);
    PostCleared.Raise(target);
}

// Flights into the collector.

void FollowCollectorModification::ApplyModification(TargetObject target,
                                                    const std::shared_ptr<CustomElementParameters>&) {
    if (!target)
        return;
    // Only a collectible that already has a collector can fly. Otherwise the action ends here
    // without events.
    const auto collectible = target->GetComponent<CollectionObject>();
    if (!collectible || !collectible->collectorsTransform)
        return;
    PreApplied.Raise(target);
    // Kept after the first use, so later applications need no further lookup.
    if (!targetHost && mySpawner)
        targetHost = mySpawner->GetUpdateHost();
    if (!targetHost) {
        engine::LogError("Failed to start animation, coroutine host missing");
    } else {
        std::unique_ptr<Velmoran::ProgressOverTime> timer = VoxelCollector::TimerPool().New();
        // The fields are set on each use because the timer comes from a pool.
        timer->timerType = Velmoran::TimerType::FiniteWave;
        timer->finiteRepeats = 1;
        timer->duration = duration;
        timer->timeSourceType = Velmoran::TimeSourceType::Time;
        engine::Ref<engine::Transform> moving = target->GetTransform();
        // Looks on the object itself and not among its children. The override's target is taken
        // whatever its applyFor flags say, since the flight changes both position and scale.
        if (const auto override = target->GetComponent<AnimationTransformOverride>(); override && override->target)
            moving = override->target;
        // The collector is fixed at this moment. If the collectible gets another one during the
        // flight, the flight still goes to the first.
        targetHost->RunCoroutineOnInstance(Fly(moving, collectible->collectorsTransform, std::move(timer)));
    }
    PostApplied.Raise(target);
}

// Only raises the events. A flight under way goes on to its end.
void FollowCollectorModification::ClearModification(TargetObject target,
                                                    const std::shared_ptr<CustomElementParameters>&) {
    PreCleared.Raise(target);
    PostCleared.Raise(target);
}

// Moves an object to the goal while shrinking it. The routine owns the timer and hands it back to
// the pool on both ways out.
engine::Routine FollowCollectorModification::Fly(engine::Ref<engine::Transform> moving,
                                                 engine::Ref<engine::Transform> goal,
                                                 std::unique_ptr<Velmoran::ProgressOverTime> timer) {
    timer->StartTimer();
    if (!moving) {
        VoxelCollector::TimerPool().Store(std::move(timer));
        co_return;
    }
    // Position is taken in world space, since the goal usually has another parent, while scale is
    // local. Both are read once, as the values below are reckoned from the start and not from the
    // last step.
    const engine::Vector3 start = moving->Position();
    const engine::Vector3 startScale = moving->LocalScale();
    for (;;) {
        // Checked on each step, because the collectible or the collector can be destroyed during
        // the flight.
        if (!goal || !moving || timer->IsFinished())
            break;
        timer->CalculateProgress();
        const float eased = AutoEase::BackIn(timer->Progress());
        // The goal's position is read anew each step, so the object homes in on a moving
        // collector. At an eased value of 0.25 it has covered a quarter of the way and has three
        // quarters of its scale. A back-in ease dips below zero at first: at -0.1 the object sits
        // a tenth of the distance behind its start, at 1.1 times its scale.
        moving->SetPosition(start + (goal->Position() - start) * eased);
        moving->SetLocalScale(startScale * (1 - eased));
        co_yield 0.f;
    }
    // Neither position nor scale is put back here, so the object stays as the last step left it.
    VoxelCollector::TimerPool().Store(std::move(timer));
}

// Descriptions.

void CollectionModification::Describe(engine::TypeBuilder<CollectionModification>& type) {
    type.Name("Holdvane.CollectionModification");
    type.Base<CustomAction>();
    type.Field("type", &CollectionModification::type);
    type.Field("id", &CollectionModification::id);
    type.Field("amount", &CollectionModification::amount);
}

void EndGameModification::Describe(engine::TypeBuilder<EndGameModification>& type) {
    type.Name("Holdvane.EndGameModification");
    type.Base<CustomAction>();
}

void InvulnerabilityModification::Describe(engine::TypeBuilder<InvulnerabilityModification>& type) {
    type.Name("Holdvane.InvulnerabilityModification");
    type.Base<CustomAction>();
}

// The drawn index and the lists of instances are left out. InitModification and ApplyModification
// build them at run time.
void PowerUpModification::Describe(engine::TypeBuilder<PowerUpModification>& type) {
    type.Name("Holdvane.PowerUpModification");
    type.Base<CustomAction>();
    type.Field("powerUpIds", &PowerUpModification::powerUpIds);
    type.Field("applyType", &PowerUpModification::applyType);
}

// Only the raw texts are described. The prepared ones, the window and alreadyDisplayed belong to
// the running action.
void HUDMessageModification::Describe(engine::TypeBuilder<HUDMessageModification>& type) {
    type.Name("Holdvane.HUDMessageModification");
    type.Base<CustomAction>();
    type.Field("IsTextLocalized", &HUDMessageModification::IsTextLocalized);
    type.Field("header", &HUDMessageModification::header);
    type.Field("info", &HUDMessageModification::info);
    type.Field("parameters", &HUDMessageModification::parameters);
    type.Field("displayTime", &HUDMessageModification::displayTime);
    type.Field("LocalPlayerOnly", &HUDMessageModification::LocalPlayerOnly);
    type.Field("OneTimeOnly", &HUDMessageModification::OneTimeOnly);
    type.Field("NewTextUI", &HUDMessageModification::NewTextUI);
}

void PlayAudioModification::Describe(engine::TypeBuilder<PlayAudioModification>& type) {
    type.Name("Holdvane.PlayAudioModification");
    type.Base<CustomAction>();
    type.Field("id", &PlayAudioModification::id);
}

void SpawnBotsModification::Describe(engine::TypeBuilder<SpawnBotsModification>& type) {
    type.Name("Holdvane.SpawnBotsModification");
    type.Base<CustomAction>();
    type.Field("entities", &SpawnBotsModification::entities);
    type.Field("interval", &SpawnBotsModification::interval);
}

// The created objects are not part of the data, as InitModification makes them from pointsData.
void ResetPointModification::Describe(engine::TypeBuilder<ResetPointModification>& type) {
    type.Name("Holdvane.ResetPointModification");
    type.Base<CustomAction>();
    type.Field("pointsData", &ResetPointModification::pointsData);
    type.Field("clearPreviousPoints", &ResetPointModification::clearPreviousPoints);
}

void FollowCollectorModification::Describe(engine::TypeBuilder<FollowCollectorModification>& type) {
    type.Name("Holdvane.FollowCollectorModification");
    type.Base<CustomAction>();
    type.Field("duration", &FollowCollectorModification::duration);
}

void AICarSetup::Describe(engine::TypeBuilder<AICarSetup>& type) {
    type.Name("Holdvane.AICarSetup");
    type.Field("carID", &AICarSetup::carID);
    type.Field("wheelID", &AICarSetup::wheelID);
}

void AIEntitySetup::Describe(engine::TypeBuilder<AIEntitySetup>& type) {
    type.Name("Holdvane.AIEntitySetup");
    type.Field("cars", &AIEntitySetup::cars);
    type.Field("spawnIndex", &AIEntitySetup::spawnIndex);
    type.Field("bindToPoint", &AIEntitySetup::bindToPoint);
    type.Field("type", &AIEntitySetup::type);
    type.Field("playSpawnParticle", &AIEntitySetup::playSpawnParticle);
}

// Has no fields of its own, but is described so that the patterns derived from it can name it as
// their base.
void SpawnPatternData::Describe(engine::TypeBuilder<SpawnPatternData>& type) {
    type.Name("Holdvane.SpawnPatternData");
}

void CustomSpawnPatternData::Describe(engine::TypeBuilder<CustomSpawnPatternData>& type) {
    type.Name("Holdvane.CustomSpawnPatternData");
    type.Base<SpawnPatternData>();
    type.Field("points", &CustomSpawnPatternData::points);
}

void CustomPointID::Describe(engine::TypeBuilder<CustomPointID>& type) {
    type.Name("Holdvane.CustomPointID");
    type.Base<CustomPoint>();
    type.Field("ID", &CustomPointID::ID);
    type.Field("autoRemove", &CustomPointID::autoRemove);
}

// The name is spelled as the class is, with its capital P. Unlike CustomSpawnPatternData, this
// type names no base.
void CustomSPawnPatternDataID::Describe(engine::TypeBuilder<CustomSPawnPatternDataID>& type) {
    type.Name("Holdvane.CustomSPawnPatternDataID");
    type.Field("points", &CustomSPawnPatternDataID::points);
}

} // namespace holdvane
