/*
 * Drift scoring runs off events and the physics step: Init hooks the car's collision and reset
 * events, and OnStep feeds Track while the match is started. Track reads the powered wheels and
 * moves one shared `drift` flag between idle and running; EndDrift banks the points, while
 * CancelDrift drops them without touching the total. The banked score goes through HealFromDrift,
 * which draws on the same healing pool that OnFrame refills. FindPoweredWheels is repeated at
 * several points because the wheel list is only as good as the moment it was read.
 */
#include "vehicle/drift/drift_points_manager.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "hud/panels/score_panels.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "progression/items/player_gameplay_properties.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/vehicle.h"
#include "vehicle/wheels/wheel.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace holdvane {

void DriftPointsManager::Init(MultiplayerCarControllerVoxel& controller) {
    // The old car's handlers must go before `carVoxel` is overwritten, since Unsubscribe finds
    // them through it. Binding the same car twice therefore leaves one handler, not two.
    Unsubscribe();
    carVoxel = &controller;
    isLocalPlayer = controller.IsLocalPlayersCar;
    if (const auto collision = controller.GetComponent<CarVoxelCollision>())
        viewID = collision->viewID;
    car = controller.Vehicle();
    body = controller.GetComponent<engine::Rigidbody>();
    collectionsManager = CollectionsManager::Instance();
    // The score starts afresh for the new car, but the fill of the healing pool is carried over.
    totalPoints = 0;
    currentPoints = 0;
    currentPointsMultiplier = 1;
    drift = false;
    FindPoweredWheels();
    // The references are set before this point because OnEnable reads them, and the scorer has to
    // be enabled for CancelDrift to act.
    SetEnabled(true);
    if (const auto collision = controller.GetComponent<CarVoxelCollision>())
        collision->VehicleCollision.Add(this, &DriftPointsManager::CancelDriftOnCollision);
    controller.CarReset.Add(this, &DriftPointsManager::OnCarReset);
}

void DriftPointsManager::FindPoweredWheels() {
    poweredWheels.clear();
    if (car) {
        // The search begins at the vehicle's parent when there is one, so wheels that hang beside
        // the vehicle object, not below it, are found too.
        const engine::Ref<engine::Transform> parent = car->GetTransform().Parent();
        const auto wheels = parent ? parent->GetComponentsInChildren<Wheel>() : car->GetComponentsInChildren<Wheel>();
        for (const auto& wheel : wheels)
            if (wheel->isPowered)
                poweredWheels.push_back(wheel);
    }
    // Track divides by this count, so it is kept at 1 or more even when no wheel is powered.
    poweredWheelCount = std::max(1, static_cast<int>(poweredWheels.size()));
}

void DriftPointsManager::Unsubscribe() {
    if (carVoxel) {
        carVoxel->CarReset.RemoveAll(this);
        if (const auto collision = carVoxel->GetComponent<CarVoxelCollision>())
            collision->VehicleCollision.RemoveAll(this);
    }
}

void DriftPointsManager::OnStart() {
    // The drivetrain picks its powered wheels as it starts, which may be after the scorer was bound.
    if (carVoxel)
        FindPoweredWheels();
}

void DriftPointsManager::OnEnable() {
    // Whose car this is, its id and its powered wheels are settled by the time the match switches the car on.
    if (!carVoxel)
        return;
    FindPoweredWheels();
    isLocalPlayer = carVoxel->IsLocalPlayersCar;
    if (const auto collision = carVoxel->GetComponent<CarVoxelCollision>())
        viewID = collision->viewID;
}

void DriftPointsManager::OnDestroy() {
    // This comes before the references are cleared, as Unsubscribe does nothing once `carVoxel` is
    // empty.
    Unsubscribe();
    car = {};
    body = {};
    poweredWheels.clear();
    carVoxel = {};
    collectionsManager = {};
}

float DriftPointsManager::Speed() const {
    // The length of the whole velocity, so sliding sideways counts as much as driving forward.
    // Without a body it is 0, which is too slow to start a drift under the default tuning.
    return body ? engine::Length(body->Velocity()) : 0.f;
}

float DriftPointsManager::HealingReceived(float value) const {
    return carVoxel ? carVoxel->GetPlayerProperties().DriftHealingReceived.GetModifiedValue(value) : value;
}

float DriftPointsManager::HealingRegeneration(float value) const {
    return carVoxel ? carVoxel->GetPlayerProperties().DriftHealingRegeneration.GetModifiedValue(value) : value;
}

void DriftPointsManager::DecPoints(int val) {
    // The total stops at 0: taking 150 from 100 leaves 0, not -50.
    totalPoints = std::max(0, totalPoints - val);
}

void DriftPointsManager::StartDrift() {
    drift = true;
    driftStartTime = engine::Time::Now();
    currentPoints = 0;
    currentPointsMultiplier = 1;
}

void DriftPointsManager::OnStep() {
    const auto match = GameManager::Instance();
    // Outside a started match the tracking stands still; a drift already running is neither scored
    // nor ended by it.
    if (match && match->IsGameStarted())
        Track();
}

void DriftPointsManager::Track() {
    // The drivetrain may pick its powered wheels only after the scorer was bound to the car.
    if (poweredWheels.empty() && car)
        FindPoweredWheels();
    const float count = static_cast<float>(poweredWheelCount);
    float slip = 0, slipRaw = 0, ratio = 0, slipVelo = 0, lateral = 0;
    for (const auto& wheel : poweredWheels) {
        if (!wheel)
            continue;
        // Two means are kept because they answer different questions: wheels at +20 and -20 give a
        // `currentSlip` of 20 but a `currentSlipRaw` of 0. The thresholds and the score use the
        // absolute one.
        slip += std::abs(wheel->slipAngle);
        slipRaw += wheel->slipAngle;
        ratio += wheel->slipRatio;
        slipVelo += wheel->slipVelo;
        lateral += std::abs(wheel->lateralSlip);
    }
    currentSlip = slip / count;
    currentSlipRaw = slipRaw / count;
    const float speed = Speed();
    const float now = engine::Time::Now();

    if (!drift) {
        // Without powered wheels the mean slip ratio is not a number and no drift starts.
        const float meanRatio = ratio / static_cast<float>(poweredWheels.size());
        // All three limits must be exceeded in the same step. The slip ratio is summed with its
        // sign, so a negative mean does not pass a positive `startSlipRatio`.
        if (meanRatio > startSlipRatio && speed > startVelocity && currentSlip > startAngle)
            StartDrift();
        // The step that starts a drift scores nothing; points begin with the next one.
        return;
    }

    // With the default angles a drift needs more than 17 to start but keeps going down to 10, so a
    // slide that wavers around 15 is not chopped into pieces.
    if (currentSlip >= endAngle) {
        endAngleOccured = false;
    } else if (!endAngleOccured) {
        // Only the first step below the angle stamps the time. Restamping it on each step would
        // keep the end from ever coming; rising back to the angle clears the flag and with it the
        // wait.
        endAngleOccured = true;
        endAngleStartTime = now;
    }
    // Low speed ends the drift at once, while a small angle must last longer than
    // `endAngleDurationTime`.
    if (speed < endVelocity || (endAngleOccured && now > endAngleStartTime + endAngleDurationTime)) {
        endAngleOccured = false;
        EndDrift();
    } else {
        // With the default factors, 21 m/s and a slip of 30 give 2.1 + 1.5 = 3.6. At multiplier 2
        // that makes 7.2, which is rounded up to 8 points for this step.
        const float step = speed * velocityFactor + currentSlip * angleFactor + slipVelo / count * slipVelocityFactor +
                           lateral / count * lateralSlipFactor;
        // A car that lost its powered wheels mid-drift gives no number to score; the sum stops at the largest score.
        // The product is taken in single precision, as the scores that players compare were made with it: in double
        // precision some steps would come out one point higher.
        const float gained = std::ceil(scoreMultiplier * (step * static_cast<float>(currentPointsMultiplier)));
        if (std::isfinite(gained))
            currentPoints =
                static_cast<int>(std::clamp<double>(static_cast<double>(currentPoints) + gained,
                                                    std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    if (now > addMultiplierTime) {
        ++currentPointsMultiplier;
        // The next deadline counts from now: with an interval of 2 s, a raise at 10 s allows the
        // next one on the first step after 12 s.
        addMultiplierTime = now + addMultiplierTimeInterval;
    }
    // `drift` is tested again because EndDrift may have run a few lines above and already shown
    // the final values.
    if (drift && isLocalPlayer && currentPoints > MinScoredPoints && HUDDriftPanel::Exists())
        HUDDriftPanel::Instance()->SetDriftValues(currentPoints, currentPointsMultiplier);
}

void DriftPointsManager::EndDrift() {
    // A drift is scored once: ending one that has already ended must not count its points again.
    if (!drift)
        return;
    // The flag falls before the scoring, so the drift stays ended even if something below throws.
    drift = false;
    if (currentPoints > MinScoredPoints) {
        try {
            // Integer division rounds up to the next multiple: 251 becomes 275 / 25 * 25 = 275,
            // while 250 becomes 274 / 25 * 25 = 250. The total, the ledger, the heal and the panel
            // all use the rounded figure.
            currentPoints = (currentPoints + ROUND_TO - 1) / ROUND_TO * ROUND_TO;
            const float now = engine::Time::Now();
            endDriftTime = now;
            totalPoints += currentPoints;
            // Whole seconds only, with the fraction cut off: 3.9 s is entered as 3.
            const float seconds = static_cast<float>(static_cast<int>(now - driftStartTime));
            const float score = static_cast<float>(currentPoints);
            // The ledger may not have existed yet when Init ran, so it is looked up again. Without
            // one the drift still heals and shows.
            if (!collectionsManager)
                collectionsManager = CollectionsManager::Instance();
            if (const auto ledger = collectionsManager) {
                const engine::Vector3 at = GetTransform().Position();
                ledger->NewCollect(viewID, at, "DriftTimeLongest", seconds, true, false);
                ledger->NewCollect(viewID, at, "DriftTimeTotal", seconds, true, false);
                ledger->NewCollect(viewID, at, "DriftScoreHighest", score, true, false);
                ledger->NewCollect(viewID, at, "DriftScoreTotal", score, true, false);
                ledger->NewCollect(viewID, at, "DriftMultiplier", static_cast<float>(currentPointsMultiplier), true,
                                   false);
                ledger->NewCollect(viewID, at, "DriftsPerformed", 1, true, false);
            }
            HealFromDrift(currentPoints);
            if (isLocalPlayer && HUDDriftPanel::Exists()) {
                const auto panel = HUDDriftPanel::Instance();
                panel->SetDriftValues(currentPoints, currentPointsMultiplier);
                panel->DriftSuccess(currentPoints);
            }
        } catch (const std::exception& error) {
            engine::LogError("END DRIFT error handled: {}", error.what());
        }
    }
    // This also runs for drifts too small to score.
    currentPointsMultiplier = 1;
}

void DriftPointsManager::CancelDrift() {
    if (!Enabled())
        return;
    drift = false;
    if (isLocalPlayer && currentPoints > MinScoredPoints && HUDDriftPanel::Exists())
        HUDDriftPanel::Instance()->DriftFail();
    endDriftTime = engine::Time::Now();
    currentPointsMultiplier = 1;
}

// The collision itself is not read, so each such event cancels the drift however light the touch.
void DriftPointsManager::CancelDriftOnCollision(const engine::Collision*) {
    CancelDrift();
}

void DriftPointsManager::OnCarReset(MultiplayerCarControllerVoxel&) {
    CancelDrift();
}

// A score of 3750 against a `maxScore` of 7500 asks for half the pool and, with no modifier at
// work, heals 500 of 1000. If only 200 damage was taken, the share shrinks to 0.5 * 200 / 500 =
// 0.2, so a full pool drops to 0.8.
int DriftPointsManager::HealFromDrift(int score) {
    if (!CarDamageManager::Exists())
        return 0;
    const auto manager = CarDamageManager::Instance();
    const int taken = manager->GetDamageTaken(viewID);
    // An undamaged car returns before the pool is touched and keeps its fill for later.
    if (taken <= 0)
        return 0;
    float share =
        std::min(std::clamp(static_cast<float>(score) / static_cast<float>(maxScore), 0.f, 1.f), currentHealingAmount);
    int heal = static_cast<int>(HealingReceived(share * static_cast<float>(healTotal)));
    // `taken` is above 0 here, so `heal` is too and the division below has a nonzero divisor.
    if (taken < heal) {
        // Only the part of the pool that the smaller heal needs is spent.
        share = share * static_cast<float>(taken) / static_cast<float>(heal);
        heal = taken;
    }
    currentHealingAmount = std::max(0.f, currentHealingAmount - share);
    if (heal > 0)
        manager->HealCar(viewID, heal, true, true);
    return std::max(heal, 0);
}

void DriftPointsManager::OnFrame() {
    // A full pool leaves the panel alone; the update that reaches 1 is still shown, because this
    // test comes before the refill.
    if (currentHealingAmount >= 1)
        return;
    currentHealingAmount =
        std::clamp(currentHealingAmount + engine::Time::FixedDelta() * HealingRegeneration(recoverySpeed), 0.f, 1.f);
    // Other cars refill their own pools; only the local player's shows on the panel.
    if (isLocalPlayer && HUDDriftPanel::Exists())
        HUDDriftPanel::Instance()->SetHealingFill(currentHealingAmount);
}

// The deadline is fixed when the routine first runs, and the reset falls on the first end of frame
// at or after it, whether or not a drift is running then.
engine::Routine DriftPointsManager::MultiplierResetCountdown() {
    const float until = engine::Time::Now() + multiplierSecondsToReset;
    while (engine::Time::Now() < until)
        co_await engine::EndOfFrame();
    ResetMultiplier();
}

void DriftPointsManager::SetMultiplierBar(float value) {
    if (multiplierBar)
        multiplierBar->SetLocalScale({value, 1, 1});
}

// The tuning, part of the running state and four argument-free commands are registered by name.
// `viewID` and `isLocalPlayer` are left out; Init and OnEnable take them from the car.
void DriftPointsManager::Describe(engine::TypeBuilder<DriftPointsManager>& type) {
    type.Base<engine::Component>();
    type.Field("scoreMultiplier", &DriftPointsManager::scoreMultiplier);
    type.Field("startVelocity", &DriftPointsManager::startVelocity);
    type.Field("endVelocity", &DriftPointsManager::endVelocity);
    type.Field("startAngle", &DriftPointsManager::startAngle);
    type.Field("endAngle", &DriftPointsManager::endAngle);
    type.Field("endAngleDurationTime", &DriftPointsManager::endAngleDurationTime);
    type.Field("startSlipRatio", &DriftPointsManager::startSlipRatio);
    type.Field("addMultiplierTimeInterval", &DriftPointsManager::addMultiplierTimeInterval);
    type.Field("velocityFactor", &DriftPointsManager::velocityFactor);
    type.Field("angleFactor", &DriftPointsManager::angleFactor);
    type.Field("slipVelocityFactor", &DriftPointsManager::slipVelocityFactor);
    type.Field("lateralSlipFactor", &DriftPointsManager::lateralSlipFactor);
    type.Field("healTotal", &DriftPointsManager::healTotal);
    type.Field("maxScore", &DriftPointsManager::maxScore);
    type.Field("recoverySpeed", &DriftPointsManager::recoverySpeed);
    type.Field("multiplierSecondsToReset", &DriftPointsManager::multiplierSecondsToReset);
    type.Field("multiplierBar", &DriftPointsManager::multiplierBar);
    type.Field("currentHealingAmount", &DriftPointsManager::currentHealingAmount);
    type.Field("drift", &DriftPointsManager::drift);
    type.Field("currentPoints", &DriftPointsManager::currentPoints);
    type.Field("currentPointsMultiplier", &DriftPointsManager::currentPointsMultiplier);
    type.Field("totalPoints", &DriftPointsManager::totalPoints);
    type.Field("currentSlip", &DriftPointsManager::currentSlip);
    type.Field("poweredWheelCount", &DriftPointsManager::poweredWheelCount);
    type.Command("StartDrift", &DriftPointsManager::StartDrift);
    type.Command("EndDrift", &DriftPointsManager::EndDrift);
    type.Command("CancelDrift", &DriftPointsManager::CancelDrift);
    type.Command("ResetMultiplier", &DriftPointsManager::ResetMultiplier);
}

} // namespace holdvane
