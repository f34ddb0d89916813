/*
 * Runs the life of a held power-up: finding its car, applying, timing out, spending and refilling
 * charges, cooling down and clearing, plus the jump and the nitro built on it. BroadcastPowerUp
 * and BroadcastPowerUpUse are the entries that also inform other peers; they lead to the virtual
 * ApplyPowerUp, ClearPowerUp and UsePowerUp, which subclasses extend by calling the base.
 * Time-out, refill, cooldown and boost are routines run by another object through Host, so their
 * handles are stopped when no longer wanted. A clear may release the last owner, which is why
 * several methods hold a shared pointer to themselves. The nitro adds a per-frame loop that drives
 * push, camera lens and sound together.
 */
#include "combat/powerups/power_up.h"

#include "app/persistence/object_references.h"
#include "combat/bots/path_ai.h"
#include "combat/powerups/boost_power_ups.h"
#include "combat/powerups/power_up_particles.h"
#include "combat/powerups/power_up_sync.h"
#include "engine/animation/virtual_camera.h"
#include "engine/canvas/image.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "hud/powerups/power_up_button.h"
#include "hud/powerups/power_up_icon.h"
#include "hud/texts/gameplay_text.h"
#include "hud/texts/screen_position.h"
#include "hud/widgets/match_banners.h"
#include "level/spawn_manager.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/gameplay_global_settings.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_player.h"
#include "multiplayer/pool_object.h"
#include "presentation/audio/core_audio_source.h"
#include "presentation/cameras/virtual_camera_activator.h"
#include "presentation/effects/image_effect_transition.h"
#include "presentation/effects/power_up_image_effect_manager.h"
#include "progression/items/player_gameplay_properties.h"
#include "progression/live/features.h"
#include "ui/controls/label.h"
#include "ui/input/player_input.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/gameplay_value_cache.h"
#include "voxel/objects/general/find_closest_operations.h"
#include "voxel/objects/general/general.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace holdvane {

namespace {

// The smallest normal positive float, used as a threshold so that zero and negative values count
// as nothing.
constexpr float tiny = std::numeric_limits<float>::min();

// Returns the zero vector for a near-zero input instead of dividing by its length, so zero gravity
// yields no direction rather than NaN.
engine::Vector3 UnitDirection(const engine::Vector3& v) {
    const float length = engine::Length(v);
    return length <= 1e-5f ? engine::Vector3(0) : v / length;
}

} // namespace

// PowerUp ------------------------------------------------------------------------------------------------------

PowerUp::~PowerUp() {
    // These routines run on another object but work on this one's members, so they must stop
    // before it goes.
    baseReplenish.Stop();
    myTimeOut.Stop();
    myCooldown.Stop();
}

void PowerUp::Initialize() {
    // A limitless power-up has maxCharges -1 and so also starts with amount -1. Code that compares
    // the amount must therefore test limitless first.
    amount = data ? data->maxCharges : 0;
    limitless = data && data->maxCharges == -1;
}

// Fills only the references still missing: from the object itself, then its parents, then by view
// id. Either a car or a collision body is enough for success, so callers that need one in
// particular must test it themselves.
bool PowerUp::FindCar(engine::SceneObject* on, int id) {
    if (on) {
        if (!collision)
            collision = on->GetComponent<CarVoxelCollision>();
        if (!collision)
            collision = on->GetComponentInParent<CarVoxelCollision>();
        if (!car)
            car = on->GetComponentInParent<MultiplayerCarControllerVoxel>();
    }
    if (!car)
        car = MultiplayerInitVoxel::GetCar(id);
    if (!collision && car)
        collision = car->GetComponent<CarVoxelCollision>();
    if (collision && !rb)
        rb = collision->GetComponent<engine::Rigidbody>();
    return car || collision;
}

bool PowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    if (!FindCar(&on, id))
        return false;
    // Target and view id are set before the steps below, because counting, registering and the
    // local-player test read them.
    target = on;
    viewID = id;
    Count("PowerUp");
    if (data)
        Count(data->id);
    // The HUD makes its button and icon on this event, before the time-out looks for them.
    PowerUpSync::PowerUpBroadcast(viewID, *this, true);
    ApplyTimeOut();
    StartBaseReplenish();
    isApplied = true;
    // The banner is only for the player at this machine; power-ups on other cars are applied
    // without it.
    if (const auto local = MultiplayerInitVoxel::GetCurrentLocalCar(); local && local->networkingID() == viewID)
        if (const auto banner = PowerUpInfo::Instance())
            banner->ShowPowerUp(shared_from_this());
    ShowOnButton();
    return true;
}

void PowerUp::ClearPowerUp() {
    // Unregistering may drop the registry's hold on this object.
    const auto keep = weak_from_this().lock();
    myTimeOut.Stop();
    myTimeOut = {};
    myCooldown.Stop();
    myCooldown = {};
    isOnCooldown = false;
    // Must come before the button is let go, since ShowCooldown reaches the HUD through it.
    ShowCooldown(false, 0);
    // The button may have been given to another power-up meanwhile; then only the link from this
    // side is dropped.
    if (buttonAttachedTo && buttonAttachedTo->AssignedPowerUp().get() == this)
        buttonAttachedTo->ClearPowerUp();
    buttonAttachedTo = {};
    PowerUpSync::PowerUpBroadcast(viewID, *this, false);
    isApplied = false;
}

void PowerUp::ApplyText() {
    if (!data || data->displayTextLocale.empty())
        return;
    using Type = GameplayTextManager::Type;
    // Where each of the five texts drifts to from the centre, in canvas units (x widened by the screen's aspect).
    static constexpr engine::Vector2 relativeEndPos[] = {{0, 450}, {-225, 625}, {225, 300}, {225, 625}, {-225, 300}};
    static constexpr Type types[] = {Type::PowerUpText, Type::PowerUpTextLeftTop, Type::PowerUpTextRightBottom,
                                     Type::PowerUpTextRightTop, Type::PowerUpTextLeftBottom};
    std::string text = data->displayTextLocale;
    if (Velmoran::Core::Localization)
        if (std::string translated = Velmoran::Core::Localization->GetString(text); !translated.empty())
            text = std::move(translated);
    // With no text left on screen the next one starts again from the first slot; otherwise
    // successive texts take the five slots in turn so that they do not cover each other.
    if (posIndex != 0 && GameplayTextManager::ActiveTextsCount() == 0)
        posIndex = 0;
    const engine::Vector2 end = relativeEndPos[posIndex];
    // At 16:9 the second slot's x of -225 becomes -225 * 1.78 * 1.2, about -480, while y stays at
    // 625.
    GameplayTextManager::ShowtextPowerUp(text, types[posIndex], ScreenPosition::ScreenCenterWithAspect(), 5,
                                         {end.x * ScreenPosition::Aspect() * 1.2f, end.y});
    posIndex = (posIndex + 1) % 5;
}

void PowerUp::AttachButton(PowerUpButton& button) {
    buttonAttachedTo = button;
}

void PowerUp::ShowOnButton() {
    if (!buttonAttachedTo)
        return;
    buttonAttachedTo->SetFillEnabled(!limitless);
    if (data && data->useSeparator && !limitless)
        buttonAttachedTo->BuildSeparators(static_cast<int>(amount));
    else
        buttonAttachedTo->DisableSeperators();
}

void PowerUp::RefreshButtonFill() {
    // The test for a positive maximum leaves out limitless power-ups and avoids dividing by zero.
    if (buttonAttachedTo && data && data->maxCharges > 0)
        buttonAttachedTo->SetFill(amount / data->maxCharges);
}

void PowerUp::AttachIcon(PowerUpIcon& on) {
    icon = on;
    on.timerOwner = weak_from_this();
    // A power-up without a duration shows no timer; ShowTimer would switch it on again, but only
    // TimeOut calls that here.
    if (on.timer)
        on.timer->Object().SetActive(data && data->duration > 0);
}

void PowerUp::ShowTimer(float fraction) {
    // An icon may have passed to another power-up; only its present owner may move the timer.
    if (!icon || !icon->timer || icon->timerOwner.lock().get() != this)
        return;
    icon->timer->Object().SetActive(true);
    icon->timer->SetFillAmount(fraction);
}

void PowerUp::ShowCooldown(bool on, float fraction) {
    if (!buttonAttachedTo)
        return;
    if (buttonAttachedTo->cooldownFill) {
        buttonAttachedTo->cooldownFill->Object().SetActive(on);
        buttonAttachedTo->cooldownFill->SetFillAmount(fraction);
    }
    if (buttonAttachedTo->cooldownTxt)
        buttonAttachedTo->cooldownTxt->Object().SetActive(on);
}

void PowerUp::ApplyTimeOut() {
    if (data && data->duration > 0)
        myTimeOut = Host(TimeOut());
}

engine::Routine PowerUp::TimeOut() {
    const PlayerGameplayProperties* properties = car ? &car->GetPlayerProperties() : nullptr;
    // The car's properties may stretch the duration. The fraction is taken of the stretched
    // length: 10 s turned into 12 s shows 0.75 after 3 s.
    const float length = properties ? properties->PowerUpDuration.GetModifiedValue(data->duration) : data->duration;
    float timeLeft = length;
    while (timeLeft > 0) {
        timeLeft -= engine::Time::Delta();
        ShowTimer(length > 0 ? std::max(timeLeft, 0.f) / length : 0.f);
        co_await engine::NextFrame();
    }
    ShowTimer(0);
    // Holds the object through the clear, which may release its last owner. The handle is emptied
    // next so that the Stop in ClearPowerUp does not hit the routine that is running this very
    // code.
    const auto keep = weak_from_this().lock();
    myTimeOut = {};
    ClearPowerUp();
}

void PowerUp::StartBaseReplenish() {
    // At most one base refill runs at a time. Each spent charge calls this again, so a refill that
    // ended at full starts anew.
    if (limitless || !data || (baseReplenish && !baseReplenish.IsFinished()))
        return;
    if (data->replenishRate > 0 && amount < data->maxCharges)
        baseReplenish = Host(Replenish(data->replenishInterval, data->replenishRate, data->replenishDelay, 0, 0, true));
}

engine::Routine PowerUp::Replenish(float interval, float rate, float delay, float timeLimit, float amountLimit,
                                   bool stopOnMaxCharge) {
    // A limit of 0 means no limit, for time as well as for amount.
    if (timeLimit == 0)
        timeLimit = std::numeric_limits<float>::max();
    if (amountLimit == 0)
        amountLimit = std::numeric_limits<float>::max();
    co_await engine::Seconds(delay);
    // The time limit counts from the end of the delay, not from the call.
    const double start = engine::Time::Now();
    float total = 0;
    while ((amount < data->maxCharges || !stopOnMaxCharge) && engine::Time::Now() - start < timeLimit &&
           total < amountLimit) {
        // The first step follows the delay at once, later ones come an interval apart. With a step
        // of 0.5, a maximum of 3 and an amount of 1.75 the charges go 2.25, 2.75, 3; the total
        // still counts the full 0.5 of the capped step.
        const float step = ReplenishStep(rate);
        amount = std::min(amount + step, data->maxCharges);
        total += step;
        RefreshButtonFill();
        co_await engine::Seconds(interval);
    }
    baseReplenish = {};
}

void PowerUp::InstantReplenish(float value) {
    // A positive value leaves a limitless power-up at its -1, since the cap is -1 as well.
    if (data)
        amount = std::min(amount + value, data->maxCharges);
    RefreshButtonFill();
}

void PowerUp::StartCooldown() {
    // A cooldown already running is not restarted, and only the peer that controls the car runs
    // one.
    if (data && data->useCooldown > 0 && !(myCooldown && !myCooldown.IsFinished()) && IsLocallyControlled())
        myCooldown = Host(Cooldown());
}

engine::Routine PowerUp::Cooldown() {
    // The flag blocks new uses in BroadcastPowerUpUse; UsePowerUp itself does not look at it.
    isOnCooldown = true;
    const PlayerGameplayProperties* properties = car ? &car->GetPlayerProperties() : nullptr;
    const float length =
        properties ? properties->PowerUpCooldown.GetModifiedValue(data->useCooldown) : data->useCooldown;
    float timeLeft = length;
    ShowCooldown(true, 1);
    while (timeLeft > 0) {
        timeLeft -= engine::Time::Delta();
        ShowCooldown(true, length > 0 ? std::max(timeLeft, 0.f) / length : 0.f);
        if (buttonAttachedTo && buttonAttachedTo->cooldownTxt)
            buttonAttachedTo->cooldownTxt->SetTextDirectly(
                std::to_string(static_cast<int>(std::nearbyint(std::max(timeLeft, 0.f)))));
        co_await engine::NextFrame();
    }
    ShowCooldown(false, 0);
    isOnCooldown = false;
}

engine::Routine PowerUp::Host(engine::Routine routine) {
    // The registry comes first because its routines do not depend on the car's object staying
    // active. If neither host is active nothing is started and the handle comes back empty.
    if (const auto registry = PowerUpSync::Existing(); registry && registry->Object().ActiveInHierarchy())
        return registry->StartRoutine(routine);
    if (collision && collision->Object().ActiveInHierarchy())
        return collision->StartRoutine(routine);
    return {};
}

void PowerUp::Count(std::string_view type, float value) {
    // Only the peer that simulates the car counts, since the count is broadcast to the others.
    if (!IsLocallyControlled())
        return;
    if (const auto ledger = CollectionsManager::Instance())
        ledger->NewCollect(viewID, engine::Vector3(0), type, value, true, false);
}

bool PowerUp::IsLocallyControlled() {
    // Only a positive answer is remembered. A negative one is worked out again on each call, so a
    // car that is found or becomes local later is still recognised.
    if (isLocallyControlled)
        return true;
    if (!car)
        car = MultiplayerInitVoxel::GetCar(viewID);
    if (!car) {
        // A body without a car controller has no remote owner to ask about, so it counts as
        // controlled here.
        if (collision)
            return isLocallyControlled = true;
        engine::LogError("### PowerUp: Car Missing");
        return false;
    }
    if (!car->IsLocalCar())
        return false;
    return isLocallyControlled = true;
}

bool PowerUp::IsLocalPlayers() const {
    return viewID == MultiplayerInitVoxel::GetLocalCarViewID();
}

void PowerUp::BroadcastPowerUp(engine::SceneObject& on, bool apply, int id) {
    const auto keep = weak_from_this().lock();
    if (apply) {
        viewID = id;
        FindCar(&on, id);
        // A global power-up is checked under one key common to all cars, others under their own
        // car's view id.
        const int key = data && data->powerUpScope == PowerUpScope::Global ? PowerUpSync::GlobalKey : viewID;
        // A refusal returns before the network call, so the other peers hear nothing of an
        // application that did not happen.
        if (!PowerUpSync::CheckIfCanApply(key, shared_from_this()))
            return;
        ApplyPowerUp(on, id);
    } else {
        ClearPowerUp();
    }
    // Only the controlling peer sends, so a peer that runs this for someone else's car does not
    // echo the message.
    if (data && IsLocallyControlled() && MultiplayerInitVoxel::UseMultiplayer())
        if (NetworkPlayer::Local)
            NetworkPlayer::Local->PowerUpApply(viewID, data->id, apply);
}

void PowerUp::BroadcastPowerUpUse() {
    if (isOnCooldown)
        return;
    if (!car && !collision)
        return;
    // A dead car cannot use power-ups, nor can one with empApplied set. Without a controller only
    // the body's own state counts.
    if (car ? (!car->IsAlive() || car->empApplied) : !collision->IsAlive())
        return;
    // Offline the use happens right here. In multiplayer this method only sends the request and
    // does not call UsePowerUp itself.
    if (!MultiplayerInitVoxel::UseMultiplayer()) {
        UsePowerUp();
        return;
    }
    if (data && IsLocallyControlled() && NetworkPlayer::Local)
        NetworkPlayer::Local->PowerUpUse(viewID, data->id, true);
}

void PowerUp::BroadcastPowerUpUseStopped() {
    if (isOnCooldown)
        return;
    if (!MultiplayerInitVoxel::UseMultiplayer()) {
        UsePowerUpStopped();
        return;
    }
    if (data && IsLocallyControlled() && NetworkPlayer::Local)
        NetworkPlayer::Local->PowerUpUse(viewID, data->id, false);
}

bool PowerUp::UsePowerUp() {
    // At time scale 0 the game stands still, so a use is refused before anything is counted or
    // spent.
    if (engine::Time::Scale() < tiny)
        return false;
    if (!limitless && amount <= tiny)
        return false;
    if (data)
        Count(data->id + "Used");
    Count("PowerUpUsed");
    UsePowerUpCharge();
    StartCooldown();
    return true;
}

void PowerUp::UsePowerUpCharge() {
    if (limitless || !data)
        return;
    // Scaled by game speed, because the nitro spends every frame: a useAmount of 0.2 at half speed
    // takes 0.1.
    amount -= data->useAmount * engine::Time::Scale();
    RefreshButtonFill();
    StartBaseReplenish();
    // Depletion goes through the broadcast so that the other peers drop the power-up too; the id
    // of -1 is not read on a clear. On return the power-up may already be cleared, so a caller
    // that goes on working must check for that, as NitroRoutine does.
    if (amount <= 0 && data->removeOnDepleted && isApplied) {
        const auto keep = weak_from_this().lock();
        if (target)
            BroadcastPowerUp(*target, false, -1);
        else
            ClearPowerUp();
    }
}

float PowerUp::GetFill() const {
    if (limitless)
        return 1;
    return data && data->maxCharges > 0 ? amount / data->maxCharges : 0;
}

std::string PowerUp::GetGroup() const {
    return data ? data->GetGroup() : std::string();
}

// JumpPowerUp --------------------------------------------------------------------------------------------------

JumpPowerUp::JumpPowerUp() : effect(std::make_unique<JumpEffect>()) {}

// Defined here because the unique pointer needs the complete JumpEffect to delete it, and the
// power-up header cannot include the one that defines it, which includes it in turn.
JumpPowerUp::~JumpPowerUp() = default;

void JumpPowerUp::Initialize() {
    PowerUp::Initialize();
    const auto* record = dynamic_cast<const JumpPowerUpData*>(data.get());
    // Without a jump record the strength is 2 before the global multiplier.
    jumpStrength = (record ? record->jumpStrength : 2.f) * GameplayGlobalSettingsConfigNode::Get()->JumpMultiplier;
}

bool JumpPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    FindCar(&on, id);
    // The missing body is only logged: the base application may still succeed through the car
    // alone, and UsePowerUp then skips the push.
    if (!collision)
        engine::LogError("CVC null on {}", on.Name());
    else
        effect->Attach(collision->Object());
    return PowerUp::ApplyPowerUp(on, id);
}

bool JumpPowerUp::UsePowerUp() {
    if (!PowerUp::UsePowerUp())
        return false;
    // The charge is already spent at this point, so the use still counts as done.
    if (!rb || !collision)
        return true;
    const auto values = collision->GetComponent<GameplayValueCache>();
    const engine::Vector3 gravity = values ? values->Gravity : engine::Vector3(0, -20, 0);
    const engine::Vector3 down = UnitDirection(gravity);
    const PlayerGameplayProperties* properties = car ? &car->GetPlayerProperties() : nullptr;
    const float base = jumpStrength * collision->jumpStrength;
    const float strength = properties ? properties->JumpStrength.GetModifiedValue(base) : base;
    // Pushes against the car's own gravity rather than along world up, so it also works where
    // gravity is turned. The default gravity (0, -20, 0) gives a push along +y, and zero gravity
    // gives none.
    rb->AddForce(-down * strength, engine::ForceMode::Acceleration);
    effect->Play(*this, collision, gravity, IsLocalPlayers());
    return true;
}

// DrivetrainPowerUp --------------------------------------------------------------------------------------------

namespace {

// Null when there is no data or the data is of another kind; the callers each have a fallback for
// that.
const DrivetrainPowerUpData* NitroRecord(const PowerUp& powerUp) {
    return dynamic_cast<const DrivetrainPowerUpData*>(powerUp.data.get());
}

bool MinimalLook() {
    const auto minimal = Features::MinimalUI();
    return minimal && minimal->Enabled();
}

// Takes the property as a pointer to member, so one helper serves refill rate and power. Without a
// car the value passes through unchanged.
float Modified(const MultiplayerCarControllerVoxel* car, ModifiableProperty PlayerGameplayProperties::*property,
               float value) {
    return car ? (car->GetPlayerProperties().*property).GetModifiedValue(value) : value;
}

} // namespace

DrivetrainPowerUp::~DrivetrainPowerUp() {
    nitroInstance.Stop();
    // The audio service keeps a source of one's own until it is deleted.
    if (Velmoran::Core::Audio)
        for (auto* source : {&sndNitroStart, &sndNitroLoop})
            if (*source)
                Velmoran::Core::Audio->DeleteCoreAudioSource(*source);
}

void DrivetrainPowerUp::Initialize() {
    PowerUp::Initialize();
    if (Velmoran::Core::Audio) {
        sndNitroStart = Velmoran::Core::Audio->GetAudioSource("Nitro_Start");
        sndNitroLoop = Velmoran::Core::Audio->GetAudioSource("Nitro_Loop");
    }
    const auto* record = NitroRecord(*this);
    if (record && !record->fumesReference.empty())
        SpawnManager::GetSpawnManager(nitroSpawner, record->fumesReference, {}, 2);
    affectCamera = false;
    if (const auto found = VirtualCameraActivator::GetCamera()) {
        camera = found;
        // The lens as found is the resting value. Boost, sound volume and the final reset all
        // measure from it.
        lensFieldOfView = found->lens.fieldOfView;
    }
}

engine::VirtualCamera* DrivetrainPowerUp::Camera() const {
    return camera ? camera.Get() : nullptr;
}

bool DrivetrainPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    wasCleared = false;
    // Looked up afresh on each application, unlike FindCar, which keeps a car it already has. The
    // nitro refuses to work on a body without a controller.
    car = on.GetComponentInParent<MultiplayerCarControllerVoxel>();
    if (!car)
        return false;
    FindCar(&on, id);
    // Second chance for a camera that did not exist yet during Initialize.
    if (!camera)
        if (const auto found = VirtualCameraActivator::GetCamera()) {
            camera = found;
            lensFieldOfView = found->lens.fieldOfView;
        }
    // Only the car of the player at this machine may move the lens.
    affectCamera = car->IsLocalPlayersCar && camera;
    AttachTrail();
    PlaceFumes(on);
    if (affectCamera) {
        camera->lens.fieldOfView = lensFieldOfView;
        playersNitro = std::static_pointer_cast<DrivetrainPowerUp>(shared_from_this());
    }
    return PowerUp::ApplyPowerUp(on, id);
}

void DrivetrainPowerUp::AttachTrail() {
    const auto* record = NitroRecord(*this);
    reference = record ? PowerUpParticles::Reference(record->carTrail) : nullptr;
    if (!reference || !collision || !collision->carBody)
        return;
    particle = reference->GetInstanceCopy(0.f);
    if (!particle)
        return;
    PowerUpParticles::FitToChunk(*particle, *collision->carBody, 0);
    particle->SetActive(true);
    // The trail is attached silent; NitroRoutine opens it and UsePowerUpStopped closes it again.
    SetEmissionRate(0);
}

void DrivetrainPowerUp::ReleaseTrail() {
    if (particle && reference) {
        particle->GetTransform().SetParent({}, engine::Keep::WorldPose);
        reference->StoreInstanceCopy(particle);
    }
    particle = {};
}

void DrivetrainPowerUp::PlaceFumes(engine::SceneObject& on) {
    // Gives back fumes from an earlier application, which would otherwise be overwritten and lost
    // to the pool. It also raises fumePlacement, so a search still under way for them is ignored.
    ReleaseFumes();
    if (!nitroSpawner) {
        engine::LogInfo("Nitro null");
        return;
    }
    const std::vector<PowerUpAnchor> none;
    const std::vector<PowerUpAnchor>& anchors = data ? data->anchors : none;
    for (std::size_t i = 0; i < nitroFumes.size(); ++i) {
        const auto fume = nitroSpawner->GetSpawn();
        if (!fume)
            continue;
        nitroFumes[i] = fume;
        fume->GetTransform().SetParent(on.GetTransform(), engine::Keep::LocalPose);
        // The anchors give a usable place at once; SeatFumesOnBody corrects the depth when its
        // search is done.
        if (i < anchors.size()) {
            fume->GetTransform().SetLocalPosition(anchors[i].position);
            fume->GetTransform().SetLocalEulerAngles(anchors[i].rotationEuler);
        }
        fume->SetActive(true);
        parts[i] = PowerUpParticles::SystemOf(*fume);
        if (parts[i])
            parts[i]->Clear();
    }
    SeatFumesOnBody(on);
}

void DrivetrainPowerUp::SeatFumesOnBody(engine::SceneObject& on) {
    if (!collision || !collision->carBody || !collision->carBody->Data())
        return;
    holdvane::Volume& body = *collision->carBody;
    // Low on the rear face: the fumes sit on what is left of the body, which damage may have eaten away.
    auto search = std::make_shared<FindClosestPointOnBoundsOperation>();
    search->SetVolume(body.Data());
    search->targetPosition = General::GetBoundsRelativePoint(body, engine::Vector3(0.5f, 0.25f, 0));
    search->side = 2;
    search->margin = 3;
    // Each search carries the number current at its start. Any later placement or release raises
    // the counter, and a result with an old number is dropped.
    const int placement = ++fumePlacement;
    // Held weakly, so a pending search does not keep a cleared nitro alive.
    const std::weak_ptr<PowerUp> weak = weak_from_this();
    const engine::Ref<engine::SceneObject> host = on;
    // The search runs on a voxel worker and reads only the body's shared data; the result is applied on the main
    // thread a frame later, unless the nitro was cleared, placed again or its car is gone by then.
    search->Performed.Add([weak, placement, host](Operation& done) {
        const auto found = std::static_pointer_cast<FindClosestPointOnBoundsOperation>(done.shared_from_this());
        auto apply = std::make_shared<Operation>();
        apply->OnPerform.Add([weak, placement, host, found](Operation&) {
            const auto nitro = std::static_pointer_cast<DrivetrainPowerUp>(weak.lock());
            // The application sets isApplied only after the fumes are placed, so this test relies
            // on the result arriving later and not during the call.
            if (nitro && host && nitro->fumePlacement == placement && nitro->isApplied)
                nitro->ApplyFumeSeat(*host, *found);
        });
        VoxelCollector::AddMainThreadOperation(apply, 1);
    });
    VoxelCollector::AddMultithreadOperation(search, 0);
}

void DrivetrainPowerUp::ApplyFumeSeat(engine::SceneObject& on, const FindClosestPointOnBoundsOperation& found) {
    const std::vector<PowerUpAnchor> none;
    const std::vector<PowerUpAnchor>& anchors = data ? data->anchors : none;
    engine::Transform* chunk = nullptr;
    // Finds the body's chunk that holds the searched data. If the search failed or that chunk is
    // no longer part of the body, the plain anchor position is used.
    if (!found.searchFailed && collision && collision->carBody)
        for (const auto& candidate : collision->carBody->Chunks())
            if (candidate && candidate->Data() == found.closestChunk)
                chunk = &candidate->GetTransform();
    for (std::size_t i = 0; i < nitroFumes.size() && i < anchors.size(); ++i) {
        const auto& fume = nitroFumes[i];
        if (!fume)
            continue;
        fume->GetTransform().SetParent(on.GetTransform(), engine::Keep::LocalPose);
        engine::Vector3 position = anchors[i].position;
        if (chunk) {
            const float voxel = collision->carBody->Config().volumeWorldSize;
            const engine::Vector3 world = chunk->TransformPoint(found.closestPoint * voxel);
            // Only the depth follows the damage; side and height stay with the anchor. An anchor
            // of (0.4, 0.3, -2) with the surface found at z = -1.6 puts the fume at (0.4, 0.3,
            // -1.6).
            position.z = on.GetTransform().InverseTransformPoint(world).z;
        }
        fume->GetTransform().SetLocalPosition(position);
        fume->GetTransform().SetLocalEulerAngles(anchors[i].rotationEuler);
    }
}

void DrivetrainPowerUp::ReleaseFumes() {
    ++fumePlacement;
    for (auto& fume : nitroFumes) {
        if (fume) {
            // Detached first, so the pooled object does not remain a child of the car.
            fume->GetTransform().SetParent({}, engine::Keep::WorldPose);
            if (IPoolObject* pooled = fume->GetComponent<IPoolObject>().Get())
                pooled->PoolRecycle();
            else
                fume->SetActive(false);
        }
        fume = {};
    }
    parts = {};
}

bool DrivetrainPowerUp::UsePowerUp() {
    if (!rb) {
        engine::LogError("carRb == null on {}", static_cast<const void*>(this));
        return false;
    }
    pressed = true;
    // Its result is not used: without charges the routine below still starts, finds its loop
    // condition false and goes straight to the fade-out.
    PowerUp::UsePowerUp();
    // Pressing again replaces the running routine, so only one at a time spends charges and moves
    // the lens.
    nitroInstance.Stop();
    boostedFrames = 0;
    nitroInstance = Host(NitroRoutine());
    return true;
}

void DrivetrainPowerUp::UsePowerUpStopped() {
    // The routine keeps running after the release, because it is what eases lens and sound back.
    // With a dead car it has ended or is about to, so the sound is cut here instead.
    pressed = false;
    SetEmissionRate(0);
    if (!car || !car->IsAlive())
        StopNitroSound();
}

void DrivetrainPowerUp::ClearPowerUp() {
    // The base clear holds the object only until it returns, so the lines after it rely on the
    // caller's hold, as taken by TimeOut, BroadcastPowerUp and UsePowerUpCharge.
    PowerUp::ClearPowerUp();
    wasCleared = true;
    if (affectCamera && camera)
        camera->lens.fieldOfView = lensFieldOfView;
    StopNitroSound();
    // Stopped only after wasCleared is set, since this clear may come from within the routine
    // itself, which then leaves on that flag.
    nitroInstance.Stop();
    nitroInstance = {};
    ReleaseTrail();
    ReleaseFumes();
}

float DrivetrainPowerUp::ReplenishStep(float rate) const {
    // Scaled by game speed like the spending, so slow motion changes both alike and a standstill
    // refills nothing.
    return Modified(car.Get(), &PlayerGameplayProperties::NitroReplenishRate, rate) * engine::Time::Scale();
}

float DrivetrainPowerUp::Volume(float fieldOfView) const {
    // The lens doubles as the fader: at rest the volume is 0, 7.5 degrees wider 0.5, and from 15
    // degrees full.
    return std::clamp((fieldOfView - lensFieldOfView) / 15.f, 0.f, 1.f);
}

void DrivetrainPowerUp::SetEmissionRate(float value) {
    if (particle)
        if (const auto system = PowerUpParticles::SystemOf(*particle))
            system->rateOverDistance = value;
}

void DrivetrainPowerUp::PlayNitroSound() {
    if (!car || !car->IsLocalPlayersCurrentCar())
        return;
    for (const auto& sound : {sndNitroStart, sndNitroLoop})
        if (sound) {
            // Stopped before playing, so a renewed press starts both sounds from the beginning.
            if (sound->IsPlaying())
                sound->Stop();
            sound->Play();
        }
    soundIsPlaying = true;
    if (const auto effects = PowerUpImageEffectManager::Instance()) {
        // The transition users are kept as members, because StopNitroSound must hand the same
        // objects back to end what they began.
        if (!speedLines)
            speedLines = std::make_shared<FixedTransitionUser>(ImageEffectTransitionType::SpeedLines);
        if (!lensBend)
            lensBend = std::make_shared<FixedTransitionUser>(ImageEffectTransitionType::LensBend);
        effects->StartTransition(*speedLines, true);
        // The minimal look keeps the speed lines but not the bent lens.
        if (!MinimalLook())
            effects->StartTransition(*lensBend, true);
    }
}

void DrivetrainPowerUp::StopNitroSound() {
    for (const auto& sound : {sndNitroStart, sndNitroLoop})
        if (sound) {
            if (sound->IsPlaying())
                sound->Stop();
            sound->SetVolume(0);
        }
    soundIsPlaying = false;
    if (const auto effects = PowerUpImageEffectManager::Existing()) {
        if (speedLines)
            effects->StartTransition(*speedLines, false);
        if (lensBend && !MinimalLook())
            effects->StartTransition(*lensBend, false);
    }
}

void DrivetrainPowerUp::StopPlayersNitro() {
    // Reaches the nitro that last took hold of the player's camera; nothing happens if it no
    // longer exists.
    if (const auto nitro = playersNitro.lock())
        nitro->StopNitroSound();
}

engine::Routine DrivetrainPowerUp::NitroRoutine() {
    // The first use may have spent the last charge and cleared the nitro before this routine
    // began.
    if (wasCleared)
        co_return;
    co_await engine::NextFrame();
    SetEmissionRate(0.5f);
    PlayNitroSound();
    const auto setVolumes = [this](float start, float loop) {
        if (sndNitroStart)
            sndNitroStart->SetVolume(start);
        if (sndNitroLoop)
            sndNitroLoop->SetVolume(loop);
    };
    // Keeps turning while the button is up too, as long as charge is left, so that the lens can
    // ease back. It ends when the match reaches CheckingContinue.
    while ((amount > 0 || limitless) && GameManager::Instance() &&
           GameManager::Instance()->State() < GameState::CheckingContinue) {
        if (pressed) {
            // A depleting use may clear this power-up and drop the last hold on it.
            const auto keep = weak_from_this().lock();
            // Charge is paid before the push; a payment that clears the nitro ends the routine
            // without a boost for that frame.
            UsePowerUpCharge();
            if (wasCleared)
                co_return;
            AddBoost();
            if (affectCamera && camera) {
                playersNitro = std::static_pointer_cast<DrivetrainPowerUp>(shared_from_this());
                float& fov = camera->lens.fieldOfView;
                // The lens widens by half a degree a frame up to its limit; the loop sound swells
                // with it while the start sound plays at full volume.
                if (fov < boostFieldOfView) {
                    fov += 0.5f;
                    setVolumes(1, Volume(fov));
                }
            }
        } else if (affectCamera && camera) {
            float& fov = camera->lens.fieldOfView;
            // Within one degree of rest the lens snaps back and the sound stops. From a rest of
            // 60, a lens at 61.5 goes to 61 and on the next frame to 60.
            if (fov > lensFieldOfView + 1) {
                fov -= 0.5f;
                setVolumes(Volume(fov), Volume(fov));
            } else {
                if (soundIsPlaying)
                    StopNitroSound();
                fov = lensFieldOfView;
            }
        }
        if (!car || !car->IsAlive())
            co_return;
        co_await engine::NextFrame();
    }
    SetEmissionRate(0);
    if (affectCamera) {
        while (camera && camera->lens.fieldOfView > lensFieldOfView) {
            // With the charges gone the lens closes twice as fast, a full degree a frame, and is
            // clamped so that it cannot pass below its rest.
            camera->lens.fieldOfView = std::max(camera->lens.fieldOfView - 1.f, lensFieldOfView);
            setVolumes(Volume(camera->lens.fieldOfView), Volume(camera->lens.fieldOfView));
            co_await engine::NextFrame();
        }
    }
    StopNitroSound();
    nitroInstance = {};
}

float DrivetrainPowerUp::PushStrength(float speed) const {
    const auto* record = NitroRecord(*this);
    const float strength = record ? record->nitroStrength : 20.f;
    const float base = record ? record->baseUpgradeValue : 0.5f;
    // The power property is applied to 1 and fills the part above the base: with a base of 0.5 an
    // unmodified car gets 1, and a property value of 1.4 gives 1.2.
    const float upgrade = base + (1 - base) * Modified(car.Get(), &PlayerGameplayProperties::NitroPower, 1.f);
    // A bot's car pushes as hard as its driver's kind allows; a player's with 10.
    const bool bot = (car && car->AI) || (collision && collision->GetComponent<PathAI>());
    const float force = bot ? PathAI::nitroForce : 10.f;
    const float mass = rb ? rb->Mass() : 1000.f;
    // A player's unmodified car of mass 1000 with strength 20 gets 10 * 20 * 1 * 1 = 200 at rest
    // and 100 at half of maxSpeed. The floor of 0.05 leaves 10 at maxSpeed and beyond, so the push
    // does not vanish or reverse.
    return force * strength * upgrade * (mass / 1000.f) * std::max(1 - speed / maxSpeed, 0.05f);
}

void DrivetrainPowerUp::AddBoost() {
    if (rb && collision) {
        // Frame time in units of a 60th of a second: 1 at 60 frames a second and 2 at 30, so the
        // push over a second does not depend on the frame rate. A frame of zero length adds no
        // force.
        const float frame = engine::Time::Delta() * 60;
        if (frame > tiny) {
            ++boostedFrames;
            const engine::Transform& transform = collision->GetTransform();
            rb->AddForce(transform.Forward() * (PushStrength(engine::Length(rb->Velocity())) * frame),
                         engine::ForceMode::Acceleration);
            // The player's steering turns only the player's own car.
            const float steer = IsLocalPlayers() ? Velmoran::PlayerInput::Instance().Steer() : 0.f;
            if (steer != 0) {
                // Steering during a boost both turns the car and pushes it sideways towards the
                // steered side.
                rb->AddTorque(engine::Vector3(0, frame * steer * 200000, 0));
                rb->AddForce(transform.Right() * (frame * steer * 200));
            }
        }
    }
    // One working fume is enough; each present one emits a particle on about half of the boosted
    // frames.
    if (!parts[0] && !parts[1]) {
        engine::LogError("No Fumes");
        return;
    }
    for (const auto& fume : parts)
        if (fume && engine::Random::Shared().Value() < 0.5f)
            fume->Emit(1);
}

void JumpPowerUpData::Describe(engine::TypeBuilder<JumpPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("jumpStrength", &JumpPowerUpData::jumpStrength);
}

void DrivetrainPowerUpData::Describe(engine::TypeBuilder<DrivetrainPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("nitroAmount", &DrivetrainPowerUpData::nitroAmount);
    type.Field("nitroStrength", &DrivetrainPowerUpData::nitroStrength);
    type.Field("baseUpgradeValue", &DrivetrainPowerUpData::baseUpgradeValue);
    type.Field("fumesReference", &DrivetrainPowerUpData::fumesReference);
    type.Field("carTrail", &DrivetrainPowerUpData::carTrail);
}

} // namespace holdvane
