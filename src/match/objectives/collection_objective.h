#pragma once

#include "match/objectives/gameplay_objectives_container.h"

#include <memory>
#include <string>
#include <vector>

namespace holdvane {

class CollectionCallback;
struct CollectionCallbackData;
enum class CompareResultType : std::int32_t;

/// What the objectives list of the HUD asks of an objective made of collection watchers.
class ICollectionObjective {
public:
    virtual ~ICollectionObjective() = default;
    virtual const std::vector<std::shared_ptr<CollectionCallback>>& CallBacks() const = 0;
    virtual const std::vector<std::shared_ptr<CollectionCallbackData>>& CallBackData() const = 0;
    virtual void SetCallBackData(std::vector<std::shared_ptr<CollectionCallbackData>> data) = 0;
    virtual int Required() const = 0;
};

/// An objective of collection goals: it is won when `completedRequired` of its watchers reach their goal, and
/// lost when one of them reports a failure. Its progress is the mean of its most advanced watchers.
class CollectionObjective : public GameplayObjective, public ICollectionObjective {
public:
    ObjectiveKind Kind() const override { return ObjectiveKind::Collection; }
    void Init() override;
    void Start() override;
    void Resolve() override;
    void Remove() override;
    bool IsResolvable() const override { return AreCallbacksResolvable(); }
    /// No watcher still runs for a goal that it must reach.
    bool AreCallbacksResolvable() const;
    void GetDisplayTitle(Velmoran::UI::Label& label) override;

    const std::vector<std::shared_ptr<CollectionCallback>>& CallBacks() const override { return callbacks; }
    const std::vector<std::shared_ptr<CollectionCallbackData>>& CallBackData() const override;
    void SetCallBackData(std::vector<std::shared_ptr<CollectionCallbackData>> data) override;
    int Required() const override { return completedRequired; }

    /// Takes ready watchers and listens to each.
    void SetCallbacks(std::vector<std::shared_ptr<CollectionCallback>> list);
    void OnProgress();
    void OnCompleted(CompareResultType result);
    float TotalProgress() const { return totalProgress; }

    std::optional<std::vector<std::shared_ptr<CollectionCallbackData>>> callbackData;
    int completedRequired = 1;
    bool OverrideData = false;
    std::string ObjectID;
    std::string TriggerID;

    static void Describe(engine::TypeBuilder<CollectionObjective>& type);

private:
    void Listen(CollectionCallback& callback);
    /// The watchers of the trigger `TriggerID` of the scripted object `ObjectID`; false when it has none.
    bool TakeTriggerCallbacks();
    void OnGameFinished() { Remove(); }

    std::vector<std::shared_ptr<CollectionCallback>> callbacks;
    int completedCount = 0;
    float totalProgress = 0;
    std::vector<float> scratch;
    bool listeningToFinish = false;
};

} // namespace holdvane
