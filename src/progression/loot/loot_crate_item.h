#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "foundation/util/animation_curve_data.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class SceneObject;
class Sprite;
class Transform;
} // namespace engine

namespace Velmoran {
struct ValueRandomizer;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class LootCrateController;

/// The places on the crate opening stage that a reward's display moves its card through, and the reward's caption.
struct LootCrateDisplayPoints {
    engine::Ref<engine::Transform> startPoint; ///< the crate's opening
    engine::Ref<engine::Transform> showPoint;  ///< where the reward is presented
    engine::Ref<engine::Transform> hidePoint;  ///< the exit towards the card grid
    engine::Ref<Velmoran::UI::Label> idLabel;
    engine::Ref<engine::Transform> idTransform;
    engine::Vector3 idTransformShown{1};
    engine::Vector3 idTransformHidden{1, 0, 1};
};

class RandomizedItemData;
enum class RandomizedItemTypes;

/// The kinds of crate reward that the configuration may create.
enum class LootCrateItemTypes { Currency = 0, Item = 1, CarChunk = 2, Randomized = 3 };

/// One possible reward of a crate and, once rolled, one reward in a rolled crate. A rolled item is a copy of the
/// configured one (`Clone`), so it carries its own computed reward and its own granted flag: computing and granting
/// each happen at most once. The base kind is a placeholder that grants nothing.
///
/// Rolled items are told apart by identity, so they are always held by `shared_ptr`.
class LootCrateItem {
public:
    LootCrateItem() = default;
    virtual ~LootCrateItem() = default;

    /// A copy of the configured fields, with the transient ones (computed reward, flags, generated item) reset.
    virtual std::shared_ptr<LootCrateItem> Clone() const;

    virtual void CalculateReward(int tier, int multiplier);
    virtual void GrantReward();
    virtual bool WasRewardGranted() const { return RewardGranted; }
    virtual bool IsAvailable(int tier);
    virtual int GetMainSortingPriority() const { return 0; }
    virtual int GetTypeSortingPriority() const { return 0; }
    virtual std::string DisplayReward() const { return "Default"; }
    virtual int DisplayAmount() const { return 1; }
    /// What a crate may hold only once unless the entry allows several.
    virtual std::string ID() const { return "Default"; }
    virtual std::shared_ptr<engine::Sprite> GetVisual2DInstance() const { return spriteRef; }
    /// The reward's own 3D visual; the plain kinds have none.
    virtual engine::Ref<engine::SceneObject> GetVisualInstance() const { return {}; }
    /// Hides the 3D visual when there is one.
    virtual void ClearVisual();
    /// The frame time, at most 0.033 s, so that one long frame never jumps a reward's animation.
    static float TimeDelta();

    /// The whole presentation of one reward on the opening stage, stepped once a frame by the stage: its card
    /// arrives, pops while the reward is granted, and leaves for the card grid. Yields 0 each frame.
    static engine::Routine GetDisplayingMethod(std::shared_ptr<LootCrateItem> item,
                                               std::shared_ptr<LootCrateController> controller,
                                               LootCrateDisplayPoints points);
    /// The card flies in an arc from the crate to the show point, lands with a squash and evens out.
    virtual engine::Routine PlayShow(std::shared_ptr<LootCrateController> controller, LootCrateDisplayPoints points,
                                     engine::Ref<engine::SceneObject> card);
    /// The card pops; the reward is granted at the top of the pop.
    virtual engine::Routine PlayDisplay(std::shared_ptr<LootCrateController> controller, LootCrateDisplayPoints points,
                                        engine::Ref<engine::SceneObject> card);
    /// The card leaves for the hide point.
    virtual engine::Routine PlayHide(std::shared_ptr<LootCrateController> controller, LootCrateDisplayPoints points,
                                     engine::Ref<engine::SceneObject> card);

    bool guaranteedDrop = false;
    /// Weight of the entry in the roll of extra slots.
    float chance = 0;
    /// Category for the per-crate limit of entries that allow several.
    std::string uniqueCategory;
    std::string visual;
    std::string visual2D;
    std::shared_ptr<engine::Sprite> spriteRef;
    bool multipleAllowed = false;
    std::int32_t mainSortingOffset = 0;
    std::int32_t typeSortingOffset = 0;

    // Transient: never stored, and reset in every copy.
    std::string _type;
    bool RewardCalculated = false;
    bool RewardGranted = false;

    static void Describe(engine::TypeBuilder<LootCrateItem>& type);

protected:
    /// Resets what a copy must not inherit.
    virtual void ResetTransient();

    template <class T>
    std::shared_ptr<LootCrateItem> CloneAs() const {
        std::shared_ptr<LootCrateItem> copy = std::make_shared<T>(static_cast<const T&>(*this));
        copy->ResetTransient();
        return copy;
    }
};

/// The amount of one currency reward.
struct LootCrateItemYield {
    std::int32_t valueBase = 1;
    std::shared_ptr<Velmoran::ValueRandomizer> valueRandomization;
    std::int32_t rounding = 0; ///< unused

    /// `valueBase`, randomized when a randomizer is set, rounded to a readable step (1200 rather than 1234).
    int GetItemYield() const;

    static void Describe(engine::TypeBuilder<LootCrateItemYield>& type);
};

/// An amount of a store currency.
class LootCrateItemCurrency : public LootCrateItem {
public:
    LootCrateItemCurrency() = default;
    std::shared_ptr<LootCrateItem> Clone() const override { return CloneAs<LootCrateItemCurrency>(); }

    /// Once: the yield times `multiplier`.
    void CalculateReward(int tier, int multiplier) override;
    /// Once; an amount never computed is granted at multiplier 1.
    void GrantReward() override;
    int GetMainSortingPriority() const override { return mainSortingOffset + 1000; }
    int GetTypeSortingPriority() const override { return typeSortingOffset; }
    /// "21 Coins": the computed amount, or the base amount before; twice that while the currency's booster runs,
    /// as that is what arrives.
    std::string DisplayReward() const override;
    int DisplayAmount() const override;
    /// The currency and its base amount: "Coins 150".
    std::string ID() const override;
    /// The entry's own picture, else the currency's: a coin, a star, or a gear for any upgrade points.
    std::shared_ptr<engine::Sprite> GetVisual2DInstance() const override;

    int CalculatedValue() const { return calculatedValue; }

    std::string CurrencyID;
    LootCrateItemYield yieldValue;
    std::int32_t calculatedValue = 0;

    static void Describe(engine::TypeBuilder<LootCrateItemCurrency>& type);

protected:
    void ResetTransient() override;
};

/// A store item, granted through the store's binding.
class LootCrateItemStoreItem : public LootCrateItem {
public:
    LootCrateItemStoreItem() = default;
    std::shared_ptr<LootCrateItem> Clone() const override { return CloneAs<LootCrateItemStoreItem>(); }

    /// The store defines it and the player does not own it yet.
    bool IsAvailable(int tier) override;
    /// Once; a `Count` below 1 grants one.
    void GrantReward() override;
    int GetMainSortingPriority() const override { return mainSortingOffset + 3000; }
    int GetTypeSortingPriority() const override { return typeSortingOffset; }
    std::string DisplayReward() const override { return ItemID; }
    std::string ID() const override { return ItemID; }

    std::string ItemID;
    std::int32_t Count = 1;

    static void Describe(engine::TypeBuilder<LootCrateItemStoreItem>& type);
};

/// A newly generated wheel, hub or modifier item. The item is generated when its availability is first asked
/// and enters the player's inventory only when granted.
class LootCrateItemRandomized : public LootCrateItem {
public:
    /// A player holding this many of a kind gets no more of it from crates.
    static constexpr int TypeCountLimit = 50;
    /// Country code (lower case) to the hub named so in the hub configuration "WH_Countries", in table order.
    static const std::vector<std::pair<std::string, std::string>>& CountryIDMap();
    static constexpr std::string_view CountryHubsConfigID = "WH_Countries";

    LootCrateItemRandomized() = default;
    std::shared_ptr<LootCrateItem> Clone() const override { return CloneAs<LootCrateItemRandomized>(); }

    /// Generates the item at `tier`; true when one could be made.
    bool IsAvailable(int tier) override;
    /// Generates the item when none was made yet.
    void CalculateReward(int tier, int multiplier) override;
    /// Once: files the generated item into the player's inventory.
    void GrantReward() override;
    int GetMainSortingPriority() const override { return mainSortingOffset + 2000; }
    int GetTypeSortingPriority() const override { return typeSortingOffset; }
    std::string DisplayReward() const override { return "RandomizedItem"; }
    std::string ID() const override { return "RandomizedItem"; }
    std::shared_ptr<engine::Sprite> GetVisual2DInstance() const override;
    engine::Ref<engine::SceneObject> GetVisualInstance() const override { return _3dVisual; }
    /// Destroys the 3D visual.
    void ClearVisual() override;

    const std::shared_ptr<RandomizedItemData>& Data() const { return data; }

    /// A new item of a random available kind, not filed anywhere; none when no kind is available.
    std::shared_ptr<RandomizedItemData> GetRandomItem(int tier) const;
    /// The kinds of `typeIDs` that the player owns fewer than `TypeCountLimit` of, by the counts cached for the
    /// roll. An unknown name is a configuration fault and is logged.
    std::vector<RandomizedItemTypes> AvailableTypes() const;
    /// The model id for a new item of that kind: a hub or wheel of the listed configurations, else "".
    std::string IDforType(RandomizedItemTypes type) const;
    bool IsTypeCountBelowLimit(RandomizedItemTypes type) const;
    /// One hub roll in ten becomes a country hub: the player's own country's four times in five.
    std::string PickCountryHubs() const;

    std::int32_t MinStats = 1;
    std::int32_t MaxStats = 2;
    /// Maps a uniform draw to the share of MinStats..MaxStats.
    Velmoran::AnimationCurveData distribution;
    /// Maps a uniform draw to the share of the stats that become empty slots.
    Velmoran::AnimationCurveData slotsDistribution;
    std::vector<std::string> typeIDs;
    std::vector<std::string> wheelConfigIDs;
    std::vector<std::string> wheelHubConfigIDs;

    static void Describe(engine::TypeBuilder<LootCrateItemRandomized>& type);

protected:
    void ResetTransient() override;

private:
    std::shared_ptr<RandomizedItemData> data;   ///< transient
    engine::Ref<engine::SceneObject> _3dVisual; ///< transient; nothing sets it yet
};

/// New entries of a kind, for tools that author crates.
class LootCrateItemsData {
public:
    /// Null for a kind that has no entry class here (car chunks come from their own folder).
    static std::shared_ptr<LootCrateItem> GetInstance(LootCrateItemTypes itemType);
};

} // namespace holdvane
