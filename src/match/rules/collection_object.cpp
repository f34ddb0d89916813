/*
 * Turns trigger contacts into collects during play. A ColliderBroadcast hands contacts to
 * OnContact, which holds them back until play begins and then filters them by layer, car and
 * liveness; WasCollected plays the effects, counts against the limit, raises an event and passes
 * the rewards to the ledger. Init has to resolve the shared magnet and wrecking ball layers before
 * contacts arrive. RandomCollectionObjectProxy picks one of its children by seed and stands in for
 * it, while RecycleOnCollected returns its object to the pool once the pickup is collected.
 */
#include "match/rules/collection_object.h"

#include "combat/powerups/power_ups_container.h"
#include "combat/powerups/wrecking_ball_controller.h"
#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/rules/collider_broadcast.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/multiplayer_messages.h"
#include "multiplayer/networking.h"
#include "multiplayer/pool_container.h"
#include "multiplayer/pool_object.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "presentation/visuals/particle_effect.h"
#include "progression/loot/custom_random.h"
#include "voxel/scheduling/voxel_collector.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

/// A collect in sight farther than this plays no particle.
constexpr float particleDistance = 300;

bool IsLocalPlayersCurrentCar(int viewID) {
    const auto car = MultiplayerInitVoxel::GetCurrentLocalCar();
    return car && car->myID == viewID;
}

} // namespace

// The match's shared state.

void CollectionObject::Init() {
    magnetLayer = engine::Layers::Index("CoinMagnet");
    wreckingBallLayer = engine::Layers::Index("WreckingBall");
    gameManager = GameManager::Instance();
}

void CollectionObject::Clear() {
    magnetLayer = -1;
    wreckingBallLayer = -1;
    gameManager = {};
}

// Life.

void CollectionObject::OnCreate() {
    vehicleLayer = engine::Layers::Index(ReactToFakeCollider ? "FakeCarCollider" : "Vehicle");
    Object().SetLayer(engine::Layers::Index(ReactToFakeCollider ? "CollectibleFake" : "Collectible"));
    if (!collBroadcast) {
        engine::SceneObject* watched = nullptr;
        if (_collider) {
            watched = &_collider->Object();
        } else {
            if (!rigid)
                rigid = GetComponentInChildren<engine::Rigidbody>();
            if (rigid) {
                watched = &rigid->Object();
            } else if ((_collider = GetComponentInChildren<engine::Collider>())) {
                watched = &_collider->Object();
            }
        }
        if (!watched) {
            engine::LogError("No rigidbody or collider found, can't make collectible");
            return;
        }
        collBroadcast = watched->GetComponent<ColliderBroadcast>();
        if (!collBroadcast)
            collBroadcast = watched->AddComponent<ColliderBroadcast>();
    }
    collBroadcast->TriggEnter.Add(this, [this](engine::Collider& other) { OnContact(other); });
    powerUpsContainer = GetComponent<PowerUpsContainer>();
}

void CollectionObject::OnStart() {
    // Stays null when no pool object is found upwards; Disable then deactivates the object instead
    // of recycling it.
    mySpawn = GetComponentInParent<IPoolObject>(engine::Inactive::Include).Get();
}

void CollectionObject::OnEnable() {
    // A pooled object is enabled again for each use, so the count towards CollectLimit starts over
    // with each activation, and a significant pickup registers with the ledger afresh.
    collected = false;
    collectedCnt = 0;
    if (isGameplaySignificant)
        if (const auto ledger = CollectionsManager::Instance())
            ledger->NewSignificantCollectible(*this);
}

void CollectionObject::OnDestroy() {
    if (collBroadcast)
        collBroadcast->TriggEnter.RemoveAll(this);
    if (waitingOn)
        waitingOn->GameStateChanged.RemoveAll(this);
}

// Contacts.

void CollectionObject::OnContact(engine::Collider& other) {
    const engine::Ref<GameManager> match = gameManager ? gameManager : GameManager::Instance();
    if (!match)
        return;
    // Relies on the order of GameState: states before Playing queue the contact, later ones drop
    // it.
    if (match->State() < GameState::Playing) {
        // Counted when play begins, in the order they came.
        if (triggerEnters.empty()) {
            waitingOn = match;
            match->GameStateChanged.RemoveAll(this);
            match->GameStateChanged.Add(this, [this](GameState state) { OnStateChanged(state); });
        }
        triggerEnters.emplace_back(other);
        return;
    }
    if (match->State() != GameState::Playing)
        return;

    const int layer = other.Object().Layer();
    const engine::Ref<engine::Rigidbody> body = other.AttachedRigidbody();
    if (layer == vehicleLayer || (layer == magnetLayer && affectedByMagnet)) {
        // Remembers the colliding body for WasCollected. Once the pickup is collected this stops,
        // so a later contact cannot replace the collector.
        if (!collected && body)
            collectorsTransformCache = body->GetTransform();
        const auto car = body ? body->GetComponent<MultiplayerCarControllerVoxel>() : nullptr;
        if (LocalPlayerOnly && car && !car->IsLocalPlayersCurrentCar())
            return;
        if (collected || !car || !car->IsAlive())
            return;
        if (!LocalPlayerOnly || IsLocalPlayersCurrentCar(car->myID))
            WasCollected(car->myID);
        return;
    }
    if (layer == wreckingBallLayer && affectedByWreckingBall) {
        if (!collected && body)
            collectorsTransformCache = body->GetTransform();
        // Online the ball may swing on another peer, which would collect the same pickup again; a player alone in
        // his session simulates every ball himself, as offline.
        if (MultiplayerInitVoxel::UseMultiplayer() && !MultiplayerInitVoxel::PlayerIsAlone()) {
            engine::LogError("skipping collection by wrecking ball authority");
            return;
        }
        if (collected)
            return;
        // The ball collects for the car that swings it.
        const auto ball = body ? body->GetComponent<WreckingBallVoxelCollision>() : nullptr;
        if (ball && ball->viewID >= 0)
            WasCollected(ball->viewID);
    }
}

void CollectionObject::OnStateChanged(GameState state) {
    if (state != GameState::Playing)
        return;
    if (waitingOn)
        waitingOn->GameStateChanged.RemoveAll(this);
    waitingOn = {};
    std::deque<engine::Ref<engine::Collider>> queued;
    // The queue is swapped out first because OnContact appends to triggerEnters while the match is
    // not yet Playing, and growing a deque during a loop over it invalidates the iterators.
    queued.swap(triggerEnters);
    // A collider that was destroyed while it waited tests as empty and is skipped.
    for (const engine::Ref<engine::Collider>& other : queued)
        if (other)
            OnContact(*other);
}

// Collecting.

void CollectionObject::WasCollected(int viewID) {
    if (viewID == viewIdPreventCollect)
        return;
    collectorsTransform = collectorsTransformCache;
    // Read before Disable, which may hand the object back to its pool; the rewards granted after
    // that still need the place of the collect.
    const engine::Vector3 at = GetTransform().Position();
    if (IsLocalPlayersCurrentCar(viewID) && !OnCollectedSound.empty())
        GameplayVisualSettings::PlayAudio(OnCollectedSound, at);
    if (!OnCollectedParticle.empty() && !MultiplayerInitVoxel::IsPositionOutsidePlayersViewport(at, particleDistance))
        ParticleEffect::Play(OnCollectedParticle, at, GetTransform().Rotation());
    // Keeps the power-ups from being broadcast again when a call comes in for a pickup that was
    // collected before.
    const bool alreadyCollected = collected;
    ++collectedCnt;
    // With a limit of 3, the first two collects raise the triggered event and grant rewards, and
    // the third sets the flag, since 3 >= 3. With -1 the flag stays as it was, so counting alone
    // does not use the pickup up.
    if (CollectLimit != -1)
        collected = collectedCnt >= CollectLimit;
    if (!collected) {
        triggeredEvent.Raise(Object());
        GrantCollectionRewards(viewID, at);
        return;
    }
    if (isGameplaySignificant)
        if (const auto ledger = CollectionsManager::Instance())
            ledger->SignificantCollected(*this);
    collectedEvent.Raise(Object());
    // Online the peer that simulates the car applies, and announces it to the others.
    if (powerUpsContainer && !alreadyCollected)
        if (const auto car = MultiplayerInitVoxel::GetCar(viewID); car && car->IsLocalCar())
            powerUpsContainer->BroadcastPowerUps(car->Object(), true, viewID);
    Disable(false);
    GrantCollectionRewards(viewID, at);
}

void CollectionObject::GrantCollectionRewards(int id, const engine::Vector3& position) {
    const auto ledger = CollectionsManager::Instance();
    if (!ledger)
        return;
    // Two rewards with the same id reach the ledger as two calls, not as one sum. Without a ledger
    // nothing is granted.
    for (const CollectionReward& reward : rewards)
        ledger->NewCollect(id, position, reward.collectionID, static_cast<float>(reward.collectionAmount), false,
                           false);
}

// Without force, ClearOnCollected decides whether the object goes away; a pickup with it switched
// off stays in the scene after its last collect.
void CollectionObject::Disable(bool force) {
    if (!force && !ClearOnCollected)
        return;
    if (mySpawn)
        mySpawn->PoolRecycle();
    else
        Object().SetActive(false);
}

// Sends the question and changes nothing on this object. The pickup is named by its pool's manager
// id and its own index; one without a pool object sends an empty id and -1.
void CollectionObject::AskMasterClientIfCanBeCollected(int viewID) {
    const auto pool = mySpawn ? mySpawn->GetPoolContainer() : engine::Ref<PoolContainer>{};
    Networking::SendMessage(NetworkTargets::All, MultiplayerMessages::AskIfCanBeCollected, viewID,
                            pool ? pool->ManagerID() : std::string(), mySpawn ? mySpawn->ObjectIndex() : -1);
}

// The random proxy.

int RandomCollectionObjectProxy::PickIndex(const std::string& seed, int count) {
    if (count <= 0)
        return 0;
    // A fresh generator for each call makes the result depend on seed and count alone, so equal
    // inputs give the same index each time.
    engine::Random random(CustomRandom::NameHash(seed));
    // In [0, 1): a full 32-bit draw over 2^32, so that the last index is never passed.
    const double r = static_cast<double>(random.NextBits()) / 4294967296.0;
    // With 4 children, a draw of 3000000000 gives r of about 0.698, and 0.698 * 4 = 2.79 is cut to
    // index 2.
    return std::clamp(static_cast<int>(r * count), 0, count - 1);
}

void RandomCollectionObjectProxy::OnCreate() {
    if (!VoxelCollector::IsPlaying())
        return;
    const int tier = MultiplayerInitVoxel::GetGameplayTier();
    // Both bounds are inclusive: a child with tiers 2 to 4 is still taken at tier 4. Filtering
    // comes before the pick, so the index counts the fitting children, not the whole list.
    for (const RandomCollectionChild& child : children)
        if (child.minTier <= tier && tier <= child.maxTier)
            usedChildren.push_back(child);
}

void RandomCollectionObjectProxy::OnEnable() {
    if (!VoxelCollector::IsPlaying())
        return;
    const int index = PickIndex(seed, static_cast<int>(usedChildren.size()));
    // PickIndex returns 0 for an empty list, so the range test is what catches a tier with no
    // fitting child.
    selected = index < static_cast<int>(usedChildren.size()) ? usedChildren[index].collectionObject : nullptr;
    if (!selected) {
        engine::LogError("RandomCollectionObjectProxy ERROR: Child was null, name: {} / index: {}", Object().Name(),
                         index);
        selectedDisable = nullptr;
        return;
    }
    selectedDisable = selected->GetComponent<IDisableController>().Get();
    // Passes the child's events on with the proxy's own object, so listeners see the proxy as the
    // sender. The handlers go in before the child is activated, so an event it raises while waking
    // is heard.
    selected->Collected().Add(this, [this](engine::SceneObject&) { collectedEvent.Raise(Object()); });
    selected->Triggered().Add(this, [this](engine::SceneObject&) { triggeredEvent.Raise(Object()); });
    selected->Object().SetActive(true);
}

void RandomCollectionObjectProxy::OnDisable() {
    if (!selected)
        return;
    // Without the removal, each enabling would add another pair of handlers, and one collect would
    // be passed on twice.
    selected->Collected().RemoveAll(this);
    selected->Triggered().RemoveAll(this);
    selected->Object().SetActive(false);
}

void RandomCollectionObjectProxy::WasCollected(int viewID) {
    if (selected)
        selected->WasCollected(viewID);
}

// Without a selected child the proxy counts as not collected, and the calls that change the child
// do nothing.
bool RandomCollectionObjectProxy::IsCollected() const {
    return selected && selected->IsCollected();
}

void RandomCollectionObjectProxy::SetCollected(bool value) {
    if (selected)
        selected->SetCollected(value);
}

void RandomCollectionObjectProxy::Disable(bool force) {
    if (selected)
        selected->Disable(force);
}

// Unlike the overload with force, this goes through the child's IDisableController and does
// nothing when the child has none.
void RandomCollectionObjectProxy::Disable() {
    if (selectedDisable)
        selectedDisable->Disable();
}

// Recycling.

void RecycleOnCollected::OnEnable() {
    if (!collectionObject)
        collectionObject = GetComponent<CollectionObject>();
    if (!collectionObject)
        return;
    // Removing before adding leaves one handler however often the object is enabled.
    collectionObject->Collected().RemoveAll(this);
    collectionObject->Collected().Add(this, [this](engine::SceneObject& object) { OnCollected(object); });
}

void RecycleOnCollected::OnCollected(engine::SceneObject&) {
    // Unhooked before the recycle; OnEnable hooks up again when the object is next used.
    if (collectionObject)
        collectionObject->Collected().RemoveAll(this);
    if (IPoolObject* pooled = GetComponent<IPoolObject>().Get())
        pooled->PoolRecycle();
}

void RecycleOnCollected::OnDestroy() {
    if (collectionObject)
        collectionObject->Collected().RemoveAll(this);
}

// Types.

void CollectionReward::Describe(engine::TypeBuilder<CollectionReward>& type) {
    type.Name("Holdvane.CollectionReward");
    type.Field("collectionID", &CollectionReward::collectionID);
    type.Field("collectionAmount", &CollectionReward::collectionAmount);
}

void CollectionObject::Describe(engine::TypeBuilder<CollectionObject>& type) {
    type.Base<engine::Component>();
    // The settings include rigid, _collider and collBroadcast, which is why OnCreate may find
    // these already set. The collected flag, the count and the queue of contacts are run-time
    // state and stay out.
    type.Field("rewards", &CollectionObject::rewards);
    type.Field("isGameplaySignificant", &CollectionObject::isGameplaySignificant);
    type.Field("affectedByMagnet", &CollectionObject::affectedByMagnet);
    type.Field("affectedByWreckingBall", &CollectionObject::affectedByWreckingBall);
    type.Field("ClearOnCollected", &CollectionObject::ClearOnCollected);
    type.Field("LocalPlayerOnly", &CollectionObject::LocalPlayerOnly);
    type.Field("CollectLimit", &CollectionObject::CollectLimit);
    type.Field("rigid", &CollectionObject::rigid);
    type.Field("_collider", &CollectionObject::_collider);
    type.Field("ReactToFakeCollider", &CollectionObject::ReactToFakeCollider);
    type.Field("OnCollectedSound", &CollectionObject::OnCollectedSound);
    type.Field("OnCollectedParticle", &CollectionObject::OnCollectedParticle);
    type.Field("collBroadcast", &CollectionObject::collBroadcast);
    type.Field("viewIdPreventCollect", &CollectionObject::viewIdPreventCollect);
    type.Command("CollectedCount", &CollectionObject::CollectedCount);
}

void RandomCollectionChild::Describe(engine::TypeBuilder<RandomCollectionChild>& type) {
    type.Name("Holdvane.RandomCollectionChild");
    type.Field("collectionObject", &RandomCollectionChild::collectionObject);
    type.Field("minTier", &RandomCollectionChild::minTier);
    type.Field("maxTier", &RandomCollectionChild::maxTier);
}

void RandomCollectionObjectProxy::Describe(engine::TypeBuilder<RandomCollectionObjectProxy>& type) {
    type.Base<engine::Component>();
    // usedChildren and selected are left out, because OnCreate and OnEnable work them out from
    // these two fields.
    type.Field("children", &RandomCollectionObjectProxy::children);
    type.Field("seed", &RandomCollectionObjectProxy::seed);
}

void RecycleOnCollected::Describe(engine::TypeBuilder<RecycleOnCollected>& type) {
    type.Base<engine::Component>();
}

void ColliderBroadcast::Describe(engine::TypeBuilder<ColliderBroadcast>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
