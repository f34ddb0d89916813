#pragma once

#include "combat/bots/path_ai.h"
#include "engine/core/ref.h"

#include <memory>
#include <vector>

namespace holdvane {

class CollectionObject;
enum class GameState : std::int32_t;

/// One collectible that the score bots may drive to, in the list that the collections manager shares among them.
struct ScoreAICollection {
    ScoreAICollection() = default;
    explicit ScoreAICollection(CollectionObject& collectible);

    engine::Ref<engine::Transform> transform;
    int preventCollect = -1; ///< a car that may not collect it
    bool foundPath = true;   ///< reachable; the search skips it otherwise
    int noPathCounter = 0;

    /// Both exist and this is the collectible's record.
    bool Is(const CollectionObject& collectible) const;
};

/// The bot kind of the score mode: it drives from collectible to collectible. A search spread over frames picks the
/// one nearest to a point ahead of the car; one that no path reaches is set aside for a while, and a bot that keeps
/// circling near the same one heads for its start position until it is clear of it. It waits for the green lights.
class ScoreAI : public PathAI {
public:
    using Collection = ScoreAICollection;
    using Collections = std::vector<Collection>;

    /// Enables the bot; at the green lights.
    void Enable() { SetEnabled(true); }
    /// Every collectible counts as reachable again, and none is set aside from now on.
    void ResetNoPathCollectibles();
    void OnPathEnd();
    void AvoidGoingRound();
    /// A path from a little ahead of the car; the sixth incomplete one in a row may set the target aside.
    void GetPath(engine::Vector3 targetPoint) override;
    /// Drops the shared list when a level loads or restarts, or the end screen comes.
    static void ResetCollection(GameState state);

    /// The collections manager's list itself: what is changed here every bot sees.
    std::shared_ptr<Collections> collectibles;
    int searchPerFrame = 50;
    float forwardMultiplier = 0;
    bool goingRound = false;
    float goingRoundTime = 0;
    int myID = -1;
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Transform> nearestCollectibleTransform;
    Collection nearestCollectible;
    int nearestIndex = 0;
    int noPathFound = 0;
    bool preventNoPath = false;
    /// Measurements of the search in the frame so far, for tests.
    int measuredThisFrame = 0;

    static inline bool first = false;

    static void Describe(engine::TypeBuilder<ScoreAI>& type);

protected:
    engine::Routine RefreshPath() override;
    bool CalculateObstalce(float& distanceToObstacle) override;
    void Step() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine FindNearestCollectible();
    /// The manager's list, made there when it has none.
    static std::shared_ptr<Collections> SharedList();

    engine::Routine FindNearestCollectibleInstance;
};

} // namespace holdvane
