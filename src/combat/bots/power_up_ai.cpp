/*
 * Turns power-up broadcasts into timed decisions for a bot. PowerUp filters the broadcasts by car
 * id, stores the power-up in the slot of its kind and adds or removes an action in `delegates`.
 * UsingPowerUp walks that list and passes each entry to Run, whose handlers check their slot and
 * condition before they use anything. Waiting is counted in runs of the handler for jump, EMP and
 * shockwave, but in seconds for mines. Listening begins in OnCreate and the routine in OnStart,
 * and OnDestroy has to end both.
 */
#include "combat/bots/power_up_ai.h"

#include "combat/bots/path_ai.h"
#include "combat/powerups/health_power_ups.h"
#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_data.h"
#include "combat/powerups/power_up_sync.h"
#include "combat/weapons/arena_power_ups.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "progression/loot/custom_random.h"
#include "vehicle/drivetrain/drivetrain.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace holdvane {

namespace {

using Action = PowerUpAI::Action;

/// Using a power-up may spend its last charge, which clears it and with it the member that points to it; the copy
/// returned here keeps the power-up alive until the call made through it is over.
template <class Kind>
std::shared_ptr<Kind> KeepAlive(const std::shared_ptr<Kind>& powerUp) {
    return powerUp;
}

/// Which power-ups a bot knows how to use, by configuration id, and the action each gets.
struct UseRow {
    std::string_view id;
    Action action;
};
// Ids that share an action also share a slot, so the handlers need not know the variants. PowerUp
// ignores an id without a row here, and the bot never uses that power-up.
constexpr UseRow useTable[] = {
    {"Cannons", Action::Cannon},
    {"Cannons_Shuriken", Action::Cannon},
    {"Cannons_EMP", Action::Cannon},
    {"Cannons_Homing", Action::Cannon},
    {"Endless_Cannons", Action::Cannon},
    {"Mines", Action::Mine},
    {"Mines_EMP", Action::Mine},
    {"Endless_Mines", Action::Mine},
    {"Launcher", Action::Launcher},
    {"Launcher_EMP", Action::Launcher},
    {"Launcher_Cluster", Action::Launcher},
    {"Endless_Launcher", Action::Launcher},
    {"Endless_Launcher2", Action::Launcher},
    {"Jumping", Action::Jump},
    {"Shockwave", Action::Shockwave},
    {"EMP", Action::EMP},
};

} // namespace

void PowerUpAI::OnCreate() {
    // A bot waits at the line disabled, and its car gets its jump and nitro meanwhile: it listens from the start.
    PowerUpSync::OnPowerUpBroadcast.Add(this, &PowerUpAI::PowerUp);
}

void PowerUpAI::OnStart() {
    driveTrain = GetComponent<Drivetrain>();
    if (!driveTrain)
        driveTrain = GetComponentInParent<Drivetrain>();
    pathAI = GetComponent<PathAI>();
    SetViewID();
    ai = pathAI;
    if (!ai) {
        SetEnabled(false);
        return;
    }
    // The routine is started on the registry, not on this component, so OnDestroy stops it by
    // hand. Without an active registry no routine starts and the stored actions are not run.
    const auto registry = PowerUpSync::Existing();
    if (registry && registry->Object().ActiveInHierarchy())
        usingPowerUpInstance = registry->StartRoutine(UsingPowerUp());
}

void PowerUpAI::OnDestroy() {
    if (usingPowerUpInstance)
        usingPowerUpInstance.Stop();
    // The event outlives this component and would otherwise go on calling a destroyed listener.
    PowerUpSync::OnPowerUpBroadcast.RemoveAll(this);
    driveTrain = {};
    nitroPowerUp.reset();
}

void PowerUpAI::SetViewID() {
    if (const auto car = GetComponentInParent<MultiplayerCarControllerVoxel>())
        viewID = car->myID;
}

void PowerUpAI::AddDelegate(bool add, Action action) {
    if (add) {
        delegates.push_back(action);
        return;
    }
    // Copies are kept on purpose, one for each addition: taking Cannon from Cannon, Mine, Cannon
    // leaves Mine, Cannon. An action that is not listed changes nothing.
    if (const auto found = std::find(delegates.begin(), delegates.end(), action); found != delegates.end())
        delegates.erase(found);
}

void PowerUpAI::ScheduleNextMine() {
    // `canDeploy` starts false and is cleared after each use, so this delay of 1 to 20 seconds
    // comes before the first mine as well as between mines.
    CallAfter(
        engine::Random::Shared().Range(1.f, 20.f), [this] { NextMine(); }, "NextMine");
}

void PowerUpAI::PowerUp(int id, std::shared_ptr<holdvane::PowerUp> powerUp, bool enabled) {
    // The car's id is given after this component starts, so it is read again rather than trusted from then.
    SetViewID();
    if (id != viewID || !powerUp || !powerUp->data)
        return;
    const auto row = std::find_if(std::begin(useTable), std::end(useTable),
                                  [&](const UseRow& entry) { return entry.id == powerUp->data->id; });
    if (row == std::end(useTable))
        return;
    // A broadcast that disables the power-up empties the slot. The casts below turn null, or a
    // power-up of another class, into null, and the handler then returns early.
    const auto held = enabled ? powerUp : nullptr;
    switch (row->action) {
    case Action::Cannon: cannonPowerUp = held; break;
    case Action::Mine:
        minePowerUp = held;
        ScheduleNextMine();
        break;
    case Action::Launcher: launcherPowerUp = held; break;
    case Action::Jump: jumpPowerUp = std::dynamic_pointer_cast<JumpPowerUp>(held); break;
    case Action::Shockwave:
        shockwavePowerUp = std::dynamic_pointer_cast<ShockwavePowerUp>(held);
        // Two runs count this down to 0, and the third is the first to look for a car.
        shockwaveTime = 2;
        break;
    case Action::EMP:
        empPowerUp = std::dynamic_pointer_cast<EMPPowerUp>(held);
        empTime = 2;
        break;
    }
    AddDelegate(enabled, row->action);
}

engine::Routine PowerUpAI::UsingPowerUp() {
    // The offset is shared by all bots: the first to start waits 0.1 seconds, the second 0.2,
    // wrapping below 1. The local copy is this bot's own share.
    executionDelay = std::fmod(executionDelay + 0.1f, 1.f);
    const float stagger = executionDelay;
    co_await engine::Seconds(stagger);
    while (true) {
        // The list is read afresh at each step: actions come and go while it runs.
        for (std::size_t i = 0; i < delegates.size(); ++i) {
            // Running an action may spend the power-up and remove its entry, so the loop uses an
            // index, which stays valid where an iterator would not. Entries behind a removed one
            // move up, and the next may wait for the following pass.
            Run(delegates[i]);
            co_await engine::Seconds(ActionInterval);
        }
        // Also keeps an empty list from looping without ever yielding. With three actions a pass
        // takes 2 seconds.
        co_await engine::Seconds(ActionInterval);
    }
}

void PowerUpAI::Run(Action action) {
    switch (action) {
    case Action::Cannon: Cannon(); break;
    case Action::Mine: Mine(); break;
    case Action::Launcher: Launcher(); break;
    case Action::Jump: Jump(); break;
    case Action::EMP: EMP(); break;
    case Action::Shockwave: Shockwave(); break;
    }
}

bool PowerUpAI::SphereCast(float /*radius*/, const engine::Vector3& direction, float maxDistance) {
    const float length = engine::Length(direction);
    // A direction of almost no length becomes zero instead of being divided by its length.
    const engine::Vector3 along = length < 1e-5f ? engine::Vector3(0) : direction / length;
    const auto car = GetComponentInParent<MultiplayerCarControllerVoxel>();
    const engine::Transform& own = car ? car->GetTransform() : GetTransform();
    const auto hits = engine::Physics::Instance().SphereCastAll(
        {own.Position(), CastRadius, along, maxDistance, engine::LayerMask{cannonLayer}});
    // A hit counts by the body it belongs to, so that the car's own parts never count.
    return std::any_of(hits.begin(), hits.end(), [&](const engine::RaycastHit& hit) {
        if (!hit.collider)
            return false;
        const auto body = hit.collider->AttachedRigidbody();
        const engine::Transform& seen = body ? body->GetTransform() : hit.collider->GetTransform();
        return &seen != &own;
    });
}

void PowerUpAI::Cannon() {
    if (!Enabled() || !cannonPowerUp)
        return;
    if (SphereCast(CastRadius, GetTransform().Forward(), CannonRange))
        KeepAlive(cannonPowerUp)->UsePowerUp();
}

void PowerUpAI::Mine() {
    if (!driveTrain || driveTrain->gear < 1 || !canDeploy || !Enabled() || !minePowerUp)
        return;
    // Looks backwards, since a mine is meant for a car that follows. The cheaper tests come first,
    // so the cast runs only when a mine could be dropped.
    if (!SphereCast(CastRadius, -GetTransform().Forward(), MineRange))
        return;
    KeepAlive(minePowerUp)->UsePowerUp();
    canDeploy = false;
    ScheduleNextMine();
}

void PowerUpAI::Launcher() {
    if (!Enabled() || !launcherPowerUp)
        return;
    if (SphereCast(CastRadius, GetTransform().Forward(), CannonRange))
        KeepAlive(launcherPowerUp)->BroadcastPowerUpUse();
}

void PowerUpAI::Jump() {
    // A bot without a driving kind has no speed to judge by.
    if (!jumpPowerUp || !ai)
        return;
    // The count falls at any speed, but the jump waits until it is 0 and the bot is slower than 5.
    // After a use, 14 runs count down and the fifteenth may jump again.
    if (ai->localVelocityMag < 5 && time == 0) {
        KeepAlive(jumpPowerUp)->BroadcastPowerUpUse();
        time = 14;
    } else if (time >= 1) {
        --time;
    }
}

void PowerUpAI::EMP() {
    if (!empPowerUp)
        return;
    if (empTime >= 1) {
        --empTime;
        return;
    }
    // Drawn before the search, so the pause applies whether or not a car is found. A draw of 0.5
    // gives 2 + 2 = 4 runs of waiting.
    empTime = 2 + static_cast<int>(5 * CustomRandom::FloatBaked());
    const auto own = GetComponentInParent<MultiplayerCarControllerVoxel>();
    if (own && own->empApplied)
        return;
    const engine::Vector3 position = GetTransform().Position();
    for (const auto& car : MultiplayerInitVoxel::cars) {
        if (!car || car == own || !car->IsAlive())
            continue;
        if (engine::Distance(position, car->GetTransform().Position()) < empPowerUp->Distance()) {
            KeepAlive(empPowerUp)->BroadcastPowerUpUse();
            // One car in range is enough; returning here keeps a single run from using the
            // power-up once per car.
            return;
        }
    }
}

void PowerUpAI::Shockwave() {
    if (!shockwavePowerUp)
        return;
    if (shockwaveTime >= 1) {
        --shockwaveTime;
        return;
    }
    shockwaveTime = 2 + static_cast<int>(5 * CustomRandom::FloatBaked());
    const auto own = GetComponentInParent<MultiplayerCarControllerVoxel>();
    const engine::Vector3 position = GetTransform().Position();
    // Fires only well inside the reach: a distance of 30 counts cars nearer than 24.
    const float range = 0.8f * shockwavePowerUp->Distance();
    for (const auto& car : MultiplayerInitVoxel::cars) {
        if (!car || car == own || !car->IsAlive())
            continue;
        if (engine::Distance(position, car->GetTransform().Position()) < range) {
            KeepAlive(shockwavePowerUp)->BroadcastPowerUpUse();
            return;
        }
    }
}

void PowerUpAI::Describe(engine::TypeBuilder<PowerUpAI>& type) {
    // No fields are registered: the slots are filled by broadcasts and the references are looked
    // up in OnStart.
    type.Base<engine::Component>();
}

} // namespace holdvane
