/*
 * Tracks a car's turns while it is in the air, turns them into a score with a multiplier, and pays
 * for a landing with collection entries and healing; apart from that it steadies a tilted car and
 * bumps a stuck one. Two loops drive it. The routine begun on enabling ticks the local player's
 * car once per physics step and carries a stunt from take-off through rotation tracking to
 * landing, with the reward following over the next two ticks. The component's own step, idle until
 * the green lights, picks between a running gravity realignment, the stabiliser and the stuck
 * check. The loops share the time of the last full ground contact, which the tick writes and the
 * stabiliser reads.
 */
#include "vehicle/stunts/stunt_check.h"

#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/math/scalar.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "hud/panels/score_panels.h"
#include "hud/start_lights.h"
#include "hud/texts/gameplay_text.h"
#include "hud/texts/screen_position.h"
#include "level/voxel_level_element_container.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "progression/items/player_gameplay_properties.h"
#include "ui/input/player_input.h"
#include "vehicle/aids/align_helper.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/wheels/wheel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace holdvane {

namespace {

constexpr float ShownScore = 100; ///< points from which a stunt shows on the HUD

using engine::Vector3;

// Indexed by combined score minus one, so a combined score of 3 is worth 7.
constexpr std::array<int, 6> scoreValues{2, 4, 7, 10, 15, 20};

/// The angle between `axis` and the same axis with only its yaw kept: how far it tilts out of the horizontal.
float TiltOutOfHorizontal(const Vector3& axis) {
    // The result has no sign: a nose 30 degrees up and a nose 30 degrees down both give 30.
    return engine::Angle(axis, Vector3(axis.x, 0, axis.z));
}

// Detached wheels are left out even if their ground flag is still set.
int CountGrounded(const Axles& axles) {
    return static_cast<int>(std::count_if(axles.allWheels.begin(), axles.allWheels.end(),
                                          [](const Wheel* w) { return !w->isDetached && w->onGroundDown; }));
}

// Drops the direction and caps at 3, the last index of the prefix tables in ParseStuntResult: -2
// gives 2, 5 gives 3.
int Magnitude(int count) {
    return std::clamp(std::abs(count), 0, 3);
}

} // namespace

int StuntCheck::StuntToScoreValue(int combined) {
    // Clamping first keeps the index inside the table: 0 or less reads the first entry, 7 or more
    // the last.
    return scoreValues[static_cast<std::size_t>(std::clamp(combined, 1, 6) - 1)];
}

const std::vector<std::string>& StuntCheck::StuntToPraiseTexts(int combined) {
    static const std::array<std::vector<std::string>, 6> praise{{
        {"NICE!", "SOLID!", "CRAZY!"},
        {"AWESOME!", "IMPRESSIVE!", "INTENSE!", "SWEEEET!"},
        {"AMAZING!", "WICKED!", "INSANE!"},
        {"MONSTER!", "BEAST!", "OUTLANDISH!"},
        {"MOOONSTER!", "HUGE!", "OURAGEOUS!"},
        {"MOOOOONSTER!", "UNREAL!", "RIDICULOUS!"},
    }};
    return praise[static_cast<std::size_t>(std::clamp(combined, 1, 6) - 1)];
}

// Works from combinedScore and ignores its argument, so ParseStuntResult has to run first; before
// that the score is the initial 1.
std::string StuntCheck::SuccessfulStuntMessage(const std::string&) {
    praiseScoreValue = StuntToScoreValue(combinedScore);
    tempPraiseMessages = StuntToPraiseTexts(combinedScore);
    const int pick = engine::Random::Shared().Range(0, static_cast<int>(tempPraiseMessages.size()));
    return tempPraiseMessages[static_cast<std::size_t>(pick)];
}

void StuntCheck::OnCreate() {
    // Both values are static, so creating one car resets them for all cars.
    timeReward = 0;
    doWheelie = false;
}

void StuntCheck::OnStart() {
    drivetrain = GetComponent<Drivetrain>();
    rigid = GetComponent<engine::Rigidbody>();
    axles = GetComponent<Axles>();
    cvc = GetComponent<CarVoxelCollision>();
    // The match's rules shape the stabiliser; a scene without rules keeps the car's own curve.
    if (stabilizerAngleDistribution.Keys().empty())
        if (const auto rules = GameRulesManager::Instance();
            rules && !rules->stabilizerDistributionCurve.Keys().empty())
            stabilizerAngleDistribution = rules->stabilizerDistributionCurve;
    // The curve is static and shared: the first car that has keys to offer fills it, and later
    // cars find it filled and leave it alone.
    if (stabilizerAngleDistribution.Keys().empty())
        stabilizerAngleDistribution = stabilizerCurve;
    // The subscription is held under this object and dropped in OnDestroy, so it outlasts a
    // disable and enable.
    VoxelLevelElementContainer::GreenLights.Add(this, &StuntCheck::OnGreenLights);
    // A car that joins after the start is on at once.
    if (StartLights::onGreenLights)
        bumpActive = true;
    // The check for an empty list also guards front() and the division by the wheel count below.
    if (axles && !axles->allWheels.empty()) {
        Vector3 sum(0);
        for (const Wheel* wheel : axles->allWheels)
            sum += wheel->GetTransform().LocalPosition();
        const auto parent = axles->allWheels.front()->GetTransform().Parent();
        wheelCenter = engine::SceneObject::Create("WheelCenter", parent);
        // The mean is taken over local positions, so it is right as long as the wheels share the
        // first wheel's parent.
        wheelCenter->GetTransform().SetLocalPosition(sum / static_cast<float>(axles->allWheels.size()));
    }
    InitApproach2();
}

// Hangs two probe points on the car, 10 units ahead and 10 to its right. They turn with the body,
// so their height against the car's origin tells the tilt: with the nose 30 degrees up, the front
// one sits 5 units higher.
void StuntCheck::InitApproach2() {
    frontalAnchor = engine::SceneObject::Create("FrontalAnchor", engine::Ref<engine::Transform>(&GetTransform()));
    frontalAnchor->GetTransform().SetLocalPosition(frontalPoint);
    sideAnchor = engine::SceneObject::Create("SideAnchor", engine::Ref<engine::Transform>(&GetTransform()));
    sideAnchor->GetTransform().SetLocalPosition(sidePoint);
}

void StuntCheck::OnEnable() {
    controller = GetComponent<CarController>();
    cvc = GetComponent<CarVoxelCollision>();
    // The id names this car to the collections and the damage manager; without a collision
    // component it stays -1.
    viewID = cvc ? cvc->viewID : -1;
    alignHelper = GetComponent<AlignHelper>();
    // A reset moves the car by other means than driving, so a running stunt ends there without
    // reward. OnDisable takes the handler off again, which keeps repeated enabling from adding it
    // twice.
    if (const auto match = GetComponent<MultiplayerCarControllerVoxel>())
        match->CarReset.Add(this, &StuntCheck::StuntInterrupted);
    flipChecking = StartRoutine(FlipChecking());
}

void StuntCheck::OnDisable() {
    if (const auto match = GetComponent<MultiplayerCarControllerVoxel>())
        match->CarReset.Remove(this, &StuntCheck::StuntInterrupted);
    flipChecking.Stop();
    flipChecking = {};
}

void StuntCheck::OnDestroy() {
    VoxelLevelElementContainer::GreenLights.RemoveAll(this);
    // Cleared only if it still points here, so another car that has taken the place since is kept.
    if (localPlayerStunts.Get() == this)
        localPlayerStunts = {};
    rigid = {};
    axles = {};
    drivetrain = {};
    controller = {};
    alignHelper = {};
}

void StuntCheck::OnGreenLights() {
    bumpActive = true;
}

bool StuntCheck::IsLocalPlayersCar() const {
    const auto local = CarVoxelCollision::LocalPlayersCar();
    // The two are different components, so the scene objects they sit on are compared.
    return local && &local->Object() == &Object();
}

float StuntCheck::DamageTaken() const {
    const auto collections = CollectionsManager::Instance();
    // With no collections manager the reading is a constant 0, and damage then cannot interrupt a
    // stunt.
    return collections ? collections->GetCarCollection(viewID).Get("DamageTaken") : 0.f;
}

void StuntCheck::Collect(std::string_view key, float amount) {
    if (const auto collections = CollectionsManager::Instance())
        collections->NewCollect(viewID, GetTransform().Position(), key, amount, true, false);
}

engine::Routine StuntCheck::FlipChecking() {
    co_await engine::Seconds(1);
    // Whose car this is is settled once the match has placed its cars.
    if (!IsLocalPlayersCar())
        co_return;
    // Published only after the ownership check, so other cars' routines end without touching it.
    localPlayerStunts = this;
    while (true) {
        // A spare car waiting for its turn, or one an EMP holds, does no stunts; it is looked at again now and then.
        if (const auto car = GetComponent<MultiplayerCarControllerVoxel>();
            car && (!car->IsCurrentCar() || car->empApplied)) {
            // The tick is skipped as a whole, so the healing charge does not refill during this
            // wait either.
            co_await engine::Seconds(2);
            continue;
        }
        StuntTick();
        // One tick per physics step matches the fixed delta that StuntTick uses for the refill.
        co_await engine::NextPhysicsStep();
    }
}

float StuntCheck::HealingReceived(float value) const {
    const auto car = GetComponent<MultiplayerCarControllerVoxel>();
    return car ? car->GetPlayerProperties().StuntHealingReceived.GetModifiedValue(value) : value;
}

float StuntCheck::HealingRegeneration(float value) const {
    const auto car = GetComponent<MultiplayerCarControllerVoxel>();
    return car ? car->GetPlayerProperties().StuntHealingRegeneration.GetModifiedValue(value) : value;
}

void StuntCheck::StuntTick() {
    if (!rigid || !axles)
        return;
    const float dt = engine::Time::FixedDelta();
    // At the default 0.01 per second and without modifiers, an empty charge takes 100 seconds to
    // fill.
    if (currentHealingAmount < 1)
        currentHealingAmount = std::clamp(currentHealingAmount + dt * HealingRegeneration(recoverySpeed), 0.f, 1.f);
    if (IsLocalPlayersCar() && HUDStuntPanel::Exists())
        HUDStuntPanel::Instance()->SetHealingFill(currentHealingAmount);
    // Counts a landing down over two ticks: Landed sets 2, the next tick shows the success and
    // sets 1, the one after heals. Testing 1 before 2 keeps both from happening in the same tick.
    if (pendingSuccess == 1) {
        pendingSuccess = 0;
        ApplyHeal(landedScore);
    } else if (pendingSuccess == 2) {
        if (IsLocalPlayersCar() && HUDStuntPanel::Exists())
            HUDStuntPanel::Instance()->StuntSuccess(landedScore);
        pendingSuccess = 1;
    }
    groundedWheels = CountGrounded(*axles);
    const int all = axles->NumberOfAllWheels();
    // RealignApproach2 reads this time to hold the stabiliser back just after full ground contact.
    if (groundedWheels == all)
        lastGroundedTime = engine::Time::Now();
    // No wheel on the ground is not enough: a car lying still on its roof must not start a stunt,
    // so it also has to move or spin faster than 2.
    const bool airborne =
        groundedWheels == 0 && (engine::Length(rigid->Velocity()) > 2 || engine::Length(rigid->AngularVelocity()) > 2);
    if (airborne) {
        // No air control while an EMP holds the car.
        const auto match = GetComponent<MultiplayerCarControllerVoxel>();
        if (!AlignActive && !gravityRealignInstance && alignHelper && !(match && match->empApplied))
            alignHelper->HandleAirStuntRotation();
        // Has to come before CheckRotation: on the first tick it stores the axes that rotation is
        // measured from, and later it may interrupt the stunt before this tick's turn is scored.
        StartOrTrack();
        if (!stuntInterrupted)
            CheckRotation();
    } else if (startedChecking) {
        // The landing counts once all wheels still active are down. With fewer down the stunt
        // stays open, so a car that bounces off one wheel carries on with the same score.
        if (groundedWheels == axles->NumberOfAllActiveWheels())
            Landed();
        else if (jumpEndTime == 0 && !stuntInterrupted)
            jumpEndTime = engine::Time::Now();
    } else if (alignHelper) {
        alignHelper->ResetStrength();
    }
}

// The first airborne tick takes a snapshot and clears the last stunt's results; later ticks
// compare the damage with that snapshot.
void StuntCheck::StartOrTrack() {
    const float d = DamageTaken();
    const engine::Transform& transform = GetTransform();
    if (!startedChecking) {
        startedChecking = true;
        // Despite its name this holds damage taken, not health left, so a hit makes the current
        // reading differ from it.
        startHP = d;
        startTime = engine::Time::Now();
        jumpEndTime = 0;
        lastRight = transform.Right();
        lastForward = transform.Forward();
        lastAngularVelo = rigid->AngularVelocity();
        // The tilt at take-off is kept to seed the first turn in CheckRotation, which overwrites
        // these two angles with the per-tick steps.
        flipAngle = TiltOutOfHorizontal(transform.Forward());
        barrelAngle = TiltOutOfHorizontal(transform.Right());
        stuntInterrupted = false;
        stuntScore = 0;
        stuntMultiplier = 1;
        lastSignFrorward = lastSignRight = 0;
        frontFlipsList.clear();
        backFlipsList.clear();
        barrelsList.clear();
        return;
    }
    if (stuntInterrupted || engine::Approximately(d, startHP))
        return;
    // Damage 0.3 s after take-off merely becomes the new baseline; the same damage at 0.5 s ends
    // the stunt.
    if (engine::Time::Now() - startTime > 0.4f) {
        StuntInterrupted();
        // Collected here and not in StuntInterrupted, so a stunt ended by a car reset is not
        // entered as failed.
        Collect("StuntFailed", 1);
    } else {
        // Damage at take-off does not spoil the stunt.
        startHP = d;
    }
}

void StuntCheck::Landed() {
    // Cleared before the interruption check, so an interrupted stunt is closed too and the next
    // jump can start afresh.
    startedChecking = false;
    if (stuntInterrupted)
        return;
    if (jumpEndTime == 0)
        jumpEndTime = engine::Time::Now();
    // A jump worth 100 points or less ends quietly, with no entries and no healing.
    if (stuntScore <= 100)
        return;
    const int score = static_cast<int>(stuntScore);
    Collect("StuntScoreHighest", static_cast<float>(score));
    Collect("StuntScoreTotal", static_cast<float>(score));
    Collect("StuntsLanded", 1);
    Collect("StuntMultiplier", static_cast<float>(stuntMultiplier));
    // Kept apart from stuntScore, because a new jump may clear that before the delayed display and
    // heal have run.
    landedScore = score;
    pendingSuccess = 2;
}

void StuntCheck::StuntInterrupted() {
    // The lost score is shown before it is zeroed below.
    if (IsLocalPlayersCar() && stuntScore >= ShownScore) {
        GameplayTextManager::ShowStuntScoreText(static_cast<int>(stuntScore), ScreenPosition::ScreenCenterWithAspect(),
                                                [](GameplayText& text) {
                                                    text.SetColor({1, 0, 0, 1});
                                                });
        if (HUDStuntPanel::Exists())
            HUDStuntPanel::Instance()->StuntFail();
    }
    // startedChecking is left as it is, so a car interrupted in mid-air scores nothing more until
    // it has landed and taken off again.
    stuntInterrupted = true;
    stuntScore = 0;
    stuntMultiplier = 1;
}

// Measures how far the car turned since the last tick, adds it to the flip or barrel in progress,
// raises the multiplier for full turns and then scores the step. It relies on StartOrTrack having
// stored the previous axes.
void StuntCheck::CheckRotation() {
    const engine::Transform& transform = GetTransform();
    const engine::Quaternion toLocal = engine::Inverse(transform.Rotation());
    const Vector3 localAngular = toLocal * rigid->AngularVelocity();

    // Last tick's forward as seen from the car now. Without any turn it is (0, 0, 1) and the angle
    // is 0; after a pitch of 3 degrees it lies 3 degrees off, in the y-z plane.
    const Vector3 f = toLocal * lastForward;
    const float pitchStep = std::abs(std::atan2(f.y, f.z)) * engine::radiansToDegrees;
    // The step itself has no sign, so the direction comes from the spin about the car's right
    // axis; no spin counts as forward.
    const float p = localAngular.x >= 0 ? 1.f : -1.f;
    std::vector<float>& pitchList = p > 0 ? frontFlipsList : backFlipsList;
    // The first entry starts from flipAngle, which on the first tick is the take-off tilt: leaving
    // a ramp at 20 degrees leaves 340 to go. Setting the sign here as well keeps the reversal
    // check below from adding a second entry in the same tick.
    if (pitchList.empty()) {
        lastSignFrorward = p;
        pitchList.push_back(flipAngle);
    }
    // Must follow the seeding above, which still needs the old value.
    flipAngle = pitchStep;

    const Vector3 r = toLocal * lastRight;
    const float rollStep = std::abs(std::atan2(r.y, r.x)) * engine::radiansToDegrees;
    const float q = localAngular.z >= 0 ? 1.f : -1.f;
    // Barrels to either side share one list, unlike flips; the sign just tells when the roll
    // reverses.
    if (barrelsList.empty()) {
        lastSignRight = q;
        barrelsList.push_back(barrelAngle);
    }
    barrelAngle = rollStep;
    lastAngularVelo = rigid->AngularVelocity();

    // Turning back starts a new entry, so parts of a turn do not add up across a reversal: 200
    // degrees forward, some back and 160 forward again make no full flip.
    if (p != lastSignFrorward && pitchStep > 0) {
        lastSignFrorward = p;
        (p > 0 ? frontFlipsList : backFlipsList).push_back(0);
    }
    // A full turn counts once the next step adds to it, which also starts the next turn.
    auto complete = [&](std::vector<float>& list, float limit, float add) {
        // With a limit of 360, an entry at 358 that gets 4 becomes 362 and counts on the next
        // call, which opens a new entry at 0; the 2 degrees over are not carried along. The list
        // must not be empty here.
        if (list.back() >= limit) {
            ++stuntMultiplier;
            list.push_back(0);
        }
        list.back() += add;
    };
    if (lastSignFrorward > 0 && !frontFlipsList.empty())
        complete(frontFlipsList, 360, pitchStep);
    if (lastSignFrorward < 0 && !backFlipsList.empty()) {
        const float b = engine::Angle(f, localAngular);
        // A backflip about an axis square to the car's forward gives an angle of 90 and a factor
        // of 1. At 60 degrees the factor is 1.3, so a step of 3 counts as 3.9 and a twisted
        // backflip fills up sooner.
        complete(backFlipsList, 360, pitchStep * (1 + std::abs(b - 90) / 100));
    }
    if (q != lastSignRight && rollStep != 0) {
        lastSignRight = q;
        barrelsList.push_back(0);
    }
    if (!barrelsList.empty()) {
        // An angle to a zero vector has no meaning, so this case is given the value that an angle
        // of 0 would yield.
        const bool none = engine::SquaredLength(r) == 0 || engine::SquaredLength(localAngular) == 0;
        const float a = none ? -90.f : engine::Angle(r, localAngular) - 90;
        // A barrel is full at 300 degrees, and rolling off the pure axis speeds it up: 45 degrees
        // off gives a factor of 1.6, while the -90 above gives 2.2.
        complete(barrelsList, 300, rollStep * (1 + std::abs(a) / 75));
    }
    // Uses the plain steps, without the factors above, and the multiplier as just updated: 4
    // degrees of pitch and 1 of roll at x2 add 10 points.
    stuntScore += (rollStep + pitchStep) * static_cast<float>(stuntMultiplier);
    if (IsLocalPlayersCar() && stuntScore >= ShownScore) {
        if (HUDStuntPanel::Exists())
            HUDStuntPanel::Instance()->SetStuntValues(static_cast<int>(stuntScore), stuntMultiplier);
        GameplayTextManager::ShowStuntScoreText(static_cast<int>(stuntScore), ScreenPosition::ScreenCenterWithAspect(),
                                                [multiplier = stuntMultiplier](GameplayText& text) {
                                                    text.SetAdditionalText("x" + std::to_string(multiplier));
                                                });
    }
    // Stored last, because the steps above need the axes of the previous tick.
    lastForward = transform.Forward();
    lastRight = transform.Right();
}

void StuntCheck::ApplyHeal(int score) {
    if (!CarDamageManager::Exists())
        return;
    const auto manager = CarDamageManager::Instance();
    const int k = manager->GetDamageTaken(viewID);
    // An undamaged car leaves here, so its charge is not spent.
    if (k <= 0)
        return;
    // The score sets the share and the charge caps it. With the defaults, 1000 points ask for 0.25
    // of 2000, a heal of 500; with a charge of only 0.1 the heal is 200.
    float c =
        std::min(std::clamp(static_cast<float>(score) / static_cast<float>(maxScore), 0.f, 1.f), currentHealingAmount);
    int amount = static_cast<int>(HealingReceived(c * static_cast<float>(healTotal)));
    if (amount <= 0)
        return;
    if (k < amount) {
        // Only the share of the charge that the smaller heal needs is spent.
        c = c * static_cast<float>(k) / static_cast<float>(amount);
        amount = k;
    }
    currentHealingAmount = std::max(0.f, currentHealingAmount - c);
    manager->HealCar(viewID, amount, true, true);
}

void StuntCheck::OnStep() {
    if (!bumpActive || !rigid)
        return;
    AlignActive = false;
    // A running realignment takes the whole step, so neither the stabiliser nor the stuck check
    // works against it. It is dropped once its step reports the end.
    if (gravityRealignInstance) {
        if (!gravityRealignInstance.Step())
            gravityRealignInstance = {};
        return;
    }
    const float dt = engine::Time::FixedDelta();
    // Past the limit the stabiliser is locked out until the timer has run back to zero, which
    // takes about as long as it had acted. Short pauses before that wind the timer down as well.
    if (realignActiveTime > realignActiveTimeLimit)
        realignCooldown = true;
    if (!realignCooldown && RealignApproach2()) {
        realignActiveTime += dt;
        return;
    }
    realignActiveTime = std::max(0.f, realignActiveTime - dt);
    // The smallest normal float stands in for zero; the clamp above lets the timer reach exactly
    // 0.
    if (realignActiveTime < std::numeric_limits<float>::min())
        realignCooldown = false;

    const engine::Transform& transform = GetTransform();
    Vector3 local = engine::Inverse(transform.Rotation()) * rigid->Velocity();
    // Vertical motion in the car's own frame is dropped, so bobbing on the suspension does not
    // count as getting away.
    local.y = 0;
    relativeVelo = local;
    veloDelta = lastVelo - relativeVelo;
    Velmoran::PlayerInput& input = Velmoran::PlayerInput::Instance();
    const int grounded = axles ? CountGrounded(*axles) : 0;
    // A car that an EMP holds is not stuck: its driver cannot act.
    const auto match = GetComponent<MultiplayerCarControllerVoxel>();
    // Stuck means that a pedal is pressed past three quarters with a wheel down, yet the car is
    // slow and its speed hardly changes from one measurement to the next. The small change keeps a
    // car that is just pulling away from being bumped.
    const bool stuck = !(match && match->empApplied) && grounded >= 1 && engine::Length(veloDelta) < 0.35f &&
                       engine::Length(rigid->Velocity()) < 2.25f &&
                       (input.Throttle() > 0.75f || input.Brakes() > 0.75f);
    if (alignHelper) {
        if (stuck) {
            const float pitch = TiltOutOfHorizontal(transform.Forward());
            // Full bump strength on the level, fading to none at 25 degrees of pitch: 10 degrees
            // gives 0.6.
            alignHelper->HelperBump(std::clamp((pitch - 25) / -25, 0.f, 1.f));
        } else {
            alignHelper->ResetBump();
        }
    }
    // Not reached on steps that the stabiliser or a realignment takes, so the next difference
    // spans all of that time.
    lastVelo = relativeVelo;
}

float StuntCheck::Tilt() const {
    return engine::Angle(GetTransform().Up(), Vector3(0, 1, 0));
}

bool StuntCheck::RealignApproach2() {
    const float now = engine::Time::Now();
    if (now - lastGroundedTime < 0.2f) {
        // Puts the last hit far enough back that knocks taken while driving do not set off the
        // stabiliser once the wheels leave the ground.
        if (cvc)
            cvc->lastCollisionTime = -10;
        return false;
    }
    const Vector3 gravity = drivetrain ? drivetrain->currentGravity : Vector3(0, -20, 0);
    const float length = engine::Length(gravity);
    // Only the direction is kept; near zero gravity gives a zero vector instead of a division by
    // almost nothing.
    currentGravity = length < 1e-5f ? Vector3(0) : gravity / length;
    const engine::Transform& transform = GetTransform();
    carHeight = transform.Position().y;
    const bool recentHit = cvc && engine::Time::Realtime() - cvc->lastCollisionTime < 2;
    const int grounded = axles ? CountGrounded(*axles) : 0;
    const int all = axles ? axles->NumberOfAllWheels() : 0;
    // Acts after a hit in the last 2 seconds or with just some of the wheels down. A clean jump
    // meets neither, so flips are left alone.
    if (!recentHit && !(grounded >= 1 && grounded < all))
        return false;
    PerformRotationAdjustment2(30, false);
    return true;
}

// Pushes the two anchors back to the height of the car's origin, like a damped spring for pitch
// and one for roll. currentGravity must be up to date, as RealignApproach2 sees to.
void StuntCheck::PerformRotationAdjustment2(float power, bool) {
    if (!rigid || !frontalAnchor || !sideAnchor)
        return;
    const engine::Transform& transform = GetTransform();
    const float tilt = engine::Angle(transform.Up(), -currentGravity);
    // The curve is read over 0 to 1, so a car on its side reads it at 0.5; a value of 0 or less
    // switches the correction off for that tilt.
    const float g = stabilizerAngleDistribution.Evaluate(tilt / 180);
    if (g <= 0)
        return;
    // Heights are measured along the car's own gravity.
    const engine::Quaternion toGravity = engine::FromToRotation(Vector3(0, -1, 0), currentGravity);
    // Turns world points so that gravity points down the y axis; with gravity straight down it
    // changes nothing.
    const engine::Quaternion measure = engine::Inverse(toGravity);
    const auto heightOf = [&](const engine::Transform& anchor) {
        const Vector3 at = anchor.Position();
        const float above = (measure * at).y - (measure * transform.Position()).y;
        // The anchor's own swing damps the correction; the body's travel (a jump, a fall) is no tilt.
        return above + (measure * (rigid->PointVelocity(at) - rigid->Velocity())).y / 3;
    };
    const float frontalDiff = heightOf(frontalAnchor->GetTransform());
    const float sideDiff = heightOf(sideAnchor->GetTransform());
    // A raised nose gives a positive turn about the right axis, which lowers it: 5 units high at
    // strength 1 and power 30 gives 150, less whatever the damping takes off.
    rigid->AddTorque(transform.Right() * (frontalDiff * g * power), engine::ForceMode::Acceleration);
    // The sign is reversed because a positive turn about the forward axis lifts the right side.
    rigid->AddTorque(transform.Forward() * (-sideDiff * g * power), engine::ForceMode::Acceleration);
}

// Barrels come first, then flips, whose sign picks front or back: -2 flips and 1 barrel give
// "Barrel Double Backflip!" and a combined score of 3. Without any of either the text is just "!".
std::string StuntCheck::ParseStuntResult(int flips, int barrels) {
    static constexpr std::array<const char*, 4> flipPrefix{"", "", " Double", " Triple"};
    static constexpr std::array<const char*, 4> barrelPrefix{"", "", "Double ", "Triple "};
    const int f = Magnitude(flips);
    const int b = Magnitude(barrels);
    std::string flipName = f == 0 ? "" : flips > 0 ? " Frontflip" : " Backflip";
    std::string result = std::string(barrelPrefix[static_cast<std::size_t>(b)]) + (b > 0 ? "Barrel" : "") +
                         flipPrefix[static_cast<std::size_t>(f)] + flipName + "!";
    // The sum can be 0 to 6; the floor of 1 keeps it within what the score and praise tables
    // cover.
    combinedScore = std::clamp(f + b, 1, 6);
    return result;
}

void StuntCheckDebug::OnFrame() {
    if (!image)
        return;
    // The reference is tested first, as it is empty until a local car's routine has claimed it and
    // again once that car is destroyed.
    const bool active = StuntCheck::localPlayerStunts && StuntCheck::localPlayerStunts->AlignActive;
    image->SetColor(active ? engine::Color(0, 1, 0, 1) : engine::Color(1, 1, 1, 1));
}

void StuntCheck::Describe(engine::TypeBuilder<StuntCheck>& type) {
    type.Base<engine::Component>();
    // The names are plain strings, so renaming a member does not change the name it is registered
    // under.
    type.Field("checkInterval", &StuntCheck::checkInterval);
    type.Field("stabilizerCurve", &StuntCheck::stabilizerCurve);
    type.Field("realignActiveTimeLimit", &StuntCheck::realignActiveTimeLimit);
    type.Field("healTotal", &StuntCheck::healTotal);
    type.Field("maxScore", &StuntCheck::maxScore);
    type.Field("recoverySpeed", &StuntCheck::recoverySpeed);
    type.Field("currentHealingAmount", &StuntCheck::currentHealingAmount);
    type.Field("stuntScore", &StuntCheck::stuntScore);
    type.Field("stuntMultiplier", &StuntCheck::stuntMultiplier);
    type.Field("startedChecking", &StuntCheck::startedChecking);
    type.Field("groundedWheels", &StuntCheck::groundedWheels);
    type.Command("Tilt", &StuntCheck::Tilt);
}

void StuntCheckDebug::Describe(engine::TypeBuilder<StuntCheckDebug>& type) {
    type.Base<engine::Component>();
    type.Field("modeActive", &StuntCheckDebug::modeActive);
    type.Field("image", &StuntCheckDebug::image);
}

} // namespace holdvane
