#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "presentation/effects/disable_controller.h"

#include <deque>
#include <string>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;
class SceneObject;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class CollectionObject;
class ColliderBroadcast;
class GameManager;
class IPoolObject;
class PowerUpsContainer;
enum class GameState : std::int32_t;

/// Anything that behaves as a collectible: what the spawn action and the scripts ask of it.
class ICollectionObject {
public:
    virtual ~ICollectionObject() = default;

    /// Raised with the collectible's object when its collect limit is reached.
    virtual engine::Event<engine::SceneObject&>& Collected() = 0;
    /// Raised with the collectible's object on a collect below the limit.
    virtual engine::Event<engine::SceneObject&>& Triggered() = 0;
    /// Credits a collect to the car `viewID`.
    virtual void WasCollected(int viewID) = 0;
    virtual bool IsCollected() const = 0;
    virtual void SetCollected(bool value) = 0;
    /// Null when there is none.
    virtual CollectionObject* GetCollectionObject() = 0;
    /// Takes the collectible away; unless `force`, only when it clears on being collected.
    virtual void Disable(bool force) = 0;
    /// What seeds its random choices.
    virtual const std::string& Seed() const = 0;
    virtual void SetSeed(std::string seed) = 0;
};

/// A ledger credit of each collect.
struct CollectionReward {
    std::string collectionID;
    int collectionAmount = 10;

    static void Describe(engine::TypeBuilder<CollectionReward>& type);
};

/// A thing that cars pick up by driving through it during play: each collect credits the car with the rewards in the
/// match's ledger and tells the listeners; at its limit it also hands its power-ups to the car and goes away (back
/// to its pool when pooled). Every peer decides from its own contacts and credits locally. Contacts before play
/// are kept and counted when play begins; contacts after play are ignored.
class CollectionObject : public engine::Component, public ICollectionObject {
public:
    /// The match's layers and manager, when the match scene has loaded; `Clear` forgets them.
    static void Init();
    static void Clear();

    engine::Event<engine::SceneObject&>& Collected() override { return collectedEvent; }
    engine::Event<engine::SceneObject&>& Triggered() override { return triggeredEvent; }
    void WasCollected(int viewID) override;
    bool IsCollected() const override { return collected; }
    void SetCollected(bool value) override { collected = value; }
    CollectionObject* GetCollectionObject() override { return this; }
    void Disable(bool force) override;
    const std::string& Seed() const override { return seed; }
    void SetSeed(std::string text) override { seed = std::move(text); }

    /// Without a limit, or below it.
    bool CanBeCollected() const { return CollectLimit == -1 || collectedCnt < CollectLimit; }
    /// Each reward in order, counted for `id` without broadcast.
    void GrantCollectionRewards(int id, const engine::Vector3& position);
    /// Asks the match's master whether the car may have this pooled collectible; the ledger answers.
    void AskMasterClientIfCanBeCollected(int viewID);
    void RaiseCollected(engine::SceneObject& object) { collectedEvent.Raise(object); }
    void RaiseTriggered(engine::SceneObject& object) { triggeredEvent.Raise(object); }
    /// A contact with the collectible's collider.
    void OnContact(engine::Collider& other);

    std::vector<CollectionReward> rewards;
    bool isGameplaySignificant = true; ///< counted by the ledger: score bots seek it, a score match ends without it
    bool affectedByMagnet = false;
    bool affectedByWreckingBall = true;
    bool ClearOnCollected = true;
    /// Only the local player's current car collects it.
    bool LocalPlayerOnly = false;
    /// Collects until it counts as collected; -1 for never.
    int CollectLimit = 1;
    engine::Ref<engine::Rigidbody> rigid;
    engine::Ref<engine::Collider> _collider;
    /// Reacts to the cars' zone colliders rather than their bodies.
    bool ReactToFakeCollider = true;
    /// Played for the local player's collect.
    std::string OnCollectedSound;
    /// Played at each collect in sight.
    std::string OnCollectedParticle;
    engine::Ref<ColliderBroadcast> collBroadcast;
    /// Where the last collector is, for scripts that follow it.
    engine::Ref<engine::Transform> collectorsTransform;
    /// A car that may not collect it, such as the one that dropped it; -1 for none.
    int viewIdPreventCollect = -1;

    int CollectedCount() const { return collectedCnt; }

    /// The pool entry of this collectible's object or one above it, found when it starts; none when it came from
    /// no pool.
    IPoolObject* mySpawn = nullptr;

    static void Describe(engine::TypeBuilder<CollectionObject>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void OnStateChanged(GameState state);
    void Collect(int viewID);

    engine::Ref<PowerUpsContainer> powerUpsContainer;
    std::string seed = "seed";
    int vehicleLayer = -1;
    int collectedCnt = 0;
    bool collected = false;
    std::deque<engine::Ref<engine::Collider>> triggerEnters;
    engine::Ref<engine::Transform> collectorsTransformCache;
    engine::Ref<GameManager> waitingOn;
    engine::Event<engine::SceneObject&> collectedEvent;
    engine::Event<engine::SceneObject&> triggeredEvent;

    static inline int magnetLayer = -1;
    static inline int wreckingBallLayer = -1;
    static inline engine::Ref<GameManager> gameManager;
};

/// One choice of a random collectible, shown at the match tiers from `minTier` to `maxTier`.
struct RandomCollectionChild {
    engine::Ref<CollectionObject> collectionObject;
    int minTier = 0;
    int maxTier = 5;

    static void Describe(engine::TypeBuilder<RandomCollectionChild>& type);
};

/// Shows one of its collectibles, picked by its seed among those of the match's tier, so that every peer with the
/// same seed shows the same one; it stands in for the chosen collectible.
class RandomCollectionObjectProxy : public engine::Component, public ICollectionObject, public IDisableController {
public:
    engine::Event<engine::SceneObject&>& Collected() override { return collectedEvent; }
    engine::Event<engine::SceneObject&>& Triggered() override { return triggeredEvent; }
    void WasCollected(int viewID) override;
    bool IsCollected() const override;
    void SetCollected(bool value) override;
    CollectionObject* GetCollectionObject() override { return selected.Get(); }
    void Disable(bool force) override;
    void Disable() override;
    const std::string& Seed() const override { return seed; }
    void SetSeed(std::string text) override { seed = std::move(text); }

    /// The index that `seed` picks among `count` choices.
    static int PickIndex(const std::string& seed, int count);

    std::vector<RandomCollectionChild> children;
    engine::Ref<CollectionObject> Selected() const { return selected; }

    static void Describe(engine::TypeBuilder<RandomCollectionObjectProxy>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<RandomCollectionChild> usedChildren;
    engine::Ref<CollectionObject> selected;
    IDisableController* selectedDisable = nullptr;
    std::string seed = "seed";
    engine::Event<engine::SceneObject&> collectedEvent;
    engine::Event<engine::SceneObject&> triggeredEvent;
};

/// Sends its object back to its pool once the collectible on it is collected.
class RecycleOnCollected : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<RecycleOnCollected>& type);

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    void OnCollected(engine::SceneObject& object);

    engine::Ref<CollectionObject> collectionObject;
};

} // namespace holdvane
