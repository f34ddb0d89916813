#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "foundation/util/compare_operators.h"
#include "foundation/util/object_reference.h"
#include "level/scripting/custom_point.h"
#include "match/objectives/gameplay_objectives_container.h"

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class SceneObject;
class Transform;
} // namespace engine
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class CarCollection;
class CollectionsManager;
class PlayerEntity;
class TeamEntity;

/// Whose collects a watcher counts: the local car's, the local participant's, its team's or the whole match's.
enum class CallbackScope : std::int32_t { Car = 0, Player = 1, Team = 2, Global = 3 };
/// `Global`: a watcher starts from the ledger's count; `Local`: from 0.
enum class CollectionScope : std::int32_t { Local = 0, Global = 1 };
/// `Total`: the sum of the collects; `Single`: how many single collects reach the amount.
enum class CollectionContext : std::int32_t { Total = 0, Single = 1 };
/// What a watcher reports when its comparison holds.
enum class CompareResultType : std::int32_t { Success = 0, Fail = 1 };

/// The stored settings of a collection watcher, kept in level data. The field order is part of the stored form.
struct CollectionCallbackData {
    CallbackScope callbackScope = CallbackScope::Player;
    std::string collectionID = "Coins";
    /// A localized display text with nine parameters; empty for the built-in "name count/amount".
    std::string localeID;
    /// The localized name of the collection; empty to take the collectible kind's name, else the key.
    std::string collectionLocaleID;
    /// The target sum (`Total`), or what one collect must reach (`Single`).
    int amount = 0;
    CollectionScope collectionScope = CollectionScope::Local;
    /// A later start of a `Local` watcher clears its counts.
    bool resetOnRestart = false;
    /// Stopping an unfinished `Local` watcher clears its counts.
    bool resetOnExit = false;
    Velmoran::CompareOperatorType compareType = Velmoran::CompareOperatorType::GreaterEqual;
    CompareResultType compareResult = CompareResultType::Success;
    CollectionContext collectionContext = CollectionContext::Total;
    /// `Single`: how many qualifying collects complete the watcher.
    int singleAmount = 0;
    bool autoStart = true;
    /// Shown under the owner at `indicatorPoint`, fed with the watcher's progress and state.
    Velmoran::ObjectReference<engine::SceneObject> progressIndicator;
    std::optional<CustomPoint> indicatorPoint;

    // Not stored.
    std::string displayName;
    /// Set by an objective that never ends: the watcher goes on counting past its goal and never completes.
    bool isEndless = false;

    static void Describe(engine::TypeBuilder<CollectionCallbackData>& type);
};

/// Watches one key of the match's ledger for one scope, reports its progress towards the amount as a fraction and
/// completes once with the configured result. Objectives are made of watchers, and scripts fire on their completion.
/// Main thread; driven by the ledger's events.
///
/// A watcher that starts on its own may find its goal reached at once, before anyone listens: that completion is
/// kept and handed over once, to a handler added with `ListenComplete`, or by `DeliverPendingCompletion`, which an
/// objective calls after its start; an endless watcher drops it.
class CollectionCallback : public engine::Tracked {
public:
    /// Starts at once when the settings say `autoStart`. With a parent, the settings' indicator is placed under it.
    CollectionCallback(std::shared_ptr<CollectionCallbackData> settings, engine::Ref<engine::Transform> parent);
    ~CollectionCallback() override;

    /// Only from `Idle`.
    void Start();
    /// Back to `Idle` unless decided, and detached from the ledger.
    void Stop();
    /// Ends a running watcher with the opposite of its configured result, as when the match decides it.
    void Resolve();

    GameplayObjectiveState GetState() const { return state; }
    const std::shared_ptr<CollectionCallbackData>& GetData() const { return data; }
    /// The last progress reported; the lowest float before any.
    float GetProgress() const { return progress; }
    int OwnerID() const { return ownerID; }
    /// The watcher's text: the localized text with its nine parameters, or "name count/amount". Nothing, logged,
    /// for a localized text that cannot be formatted.
    std::optional<std::string> DisplayText();
    /// Shows `DisplayText` on the label; one that cannot be formatted leaves the label as it was.
    void GetDisplayText(Velmoran::UI::Label& label);
    void OnDisplayTextChanged() { DisplayTextChanged.Raise(); }

    /// Adds a handler of `Complete` and hands it a completion that nobody heard yet.
    template <class Owner, class Callable>
    void ListenComplete(Owner* owner, Callable handler) {
        Complete.Add(owner, handler);
        if (pendingCompletion && !data->isEndless) {
            const CompareResultType result = *pendingCompletion;
            pendingCompletion.reset();
            handler(result);
        }
        if (data->isEndless)
            pendingCompletion.reset();
    }
    /// Raises a completion that nobody heard yet to the present handlers, once; an endless watcher drops it.
    void DeliverPendingCompletion();

    /// Raised once when a finite watcher completes.
    engine::Event<CompareResultType> Complete;
    engine::Event<float> Progress;
    /// True when the watcher starts, false when it stops.
    engine::Event<bool> State;
    /// A new highest single collect that did not qualify.
    engine::Event<> DisplayTextChanged;

private:
    void Attach();
    void Detach();
    void Count(int value);
    void ReportAndTest();
    void ReportProgress(float value);
    void CompleteWith(CompareResultType result);
    void OnCar(const std::string& key, CarCollection& table, int amount);
    void OnEntity(const std::string& key, PlayerEntity* entity, int amount);
    void OnTeam(const std::string& key, TeamEntity* team, int amount);
    void PlaceIndicator(engine::Transform& parent);
    const std::string& DisplayName();
    std::array<std::string, 9> Parameters();

    std::shared_ptr<CollectionCallbackData> data;
    int ownerID = -1;
    GameplayObjectiveState state = GameplayObjectiveState::Idle;
    Velmoran::CompareOperators::Comparer comparer = nullptr;
    engine::Ref<CollectionsManager> manager;
    std::string updatedForLang;
    bool firstStart = true;
    int singleCount = 0;
    int accumulatedVal = 0;
    int highestSingle = 0;
    float progress = std::numeric_limits<float>::lowest();
    std::optional<CompareResultType> pendingCompletion;
    engine::Ref<engine::SceneObject> indicator;
};

/// Whether one key of one car stands in a relation to an amount, as script conditions ask.
struct CollectionComparerData {
    std::string collectionID = "Coins";
    int amount = 0;
    Velmoran::CompareOperatorType compareType = Velmoran::CompareOperatorType::GreaterEqual;

    /// False without a ledger.
    bool Compare(int playerID) const;

    static void Describe(engine::TypeBuilder<CollectionComparerData>& type);
};

void Describe(engine::TypeBuilder<CallbackScope>& type);
void Describe(engine::TypeBuilder<CollectionScope>& type);
void Describe(engine::TypeBuilder<CollectionContext>& type);
void Describe(engine::TypeBuilder<CompareResultType>& type);

} // namespace holdvane
