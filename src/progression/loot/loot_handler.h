#pragma once

#include "engine/core/event.h"
#include "foundation/modules/delayed_core_module.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

class CarChunkHandler;
class CrateOpeningSequence;
class LootCrate;
class LootCrateHandler;
class LootSystemConfigNode;
class ModifiersDataConfig;
class TimedBooster;
class WheelData;
class WheelHubData;
class WheelsHandler;
struct LootCrateConfig;

/// The loot module: the one way crates are rolled, awarded into the player's crate slots and opened, and the
/// holder of the crate queue and the four timed boosters, which it keeps in the player's data.
class LootHandler : public Velmoran::DelayedCoreModule {
public:
    static constexpr std::string_view OpeningSequenceKey = "CrateOpeningSequence";
    /// Where a stored crate queue that does not read is set aside, so that it is not lost with the next save.
    static constexpr std::string_view DamagedSequenceKey = "CrateOpeningSequence.damaged";
    static constexpr std::string_view CoinBoosterKey = "TimedBoosters_Coins";
    static constexpr std::string_view GemBoosterKey = "TimedBoosters_Gems";
    static constexpr std::string_view UpgradeBoosterKey = "TimedBoosters_Upgrades";
    static constexpr std::string_view InstantCrateBoosterKey = "TimedBoosters_InstanceCrates";
    static constexpr std::string_view IncomeBoosterItem = "incomeBooster24";
    static constexpr std::string_view InstantAccessBoosterItem = "instantAccessBooster24";

    void Initialize() override;

    // Crates. A roll grants nothing; its items grant themselves when shown.

    /// An unknown id rolls the first crate, with an error; null when no crate is configured.
    static std::shared_ptr<LootCrate> GetLootCrate(const std::string& crateID, float luckFactor, int multiplier);
    /// Null, with an error, outside the list.
    static std::shared_ptr<LootCrate> GetLootCrateByIndex(int crateIndex, float luckFactor, int multiplier);
    /// Null, with an error, for an unknown id.
    static const LootCrateConfig* GetLootCrateConfig(const std::string& crateID);
    /// The default crate of the tier, clamped into the list.
    static std::shared_ptr<LootCrate> GetDefaultLootCrateForTier(int tier, float luckFactor);

    // Crate slots.

    bool AreCrateSlotsAvailable() const;
    /// Queues the crate into a free slot; with every slot taken the full-slots window is offered instead.
    void AwardCrate(const std::string& crateID);
    /// A tap on the crate in that slot: starts its timer, or else opens it.
    void CrateSlotClicked(int crateIndex);

    // The stored queue.

    void TryDeserializeSequence(const std::string& text);
    /// Takes the queue over and resumes its timer against the wall clock.
    void ValidateDeserializedSequence(std::shared_ptr<CrateOpeningSequence> sequence);
    void SerializeSequence();
    const std::shared_ptr<CrateOpeningSequence>& OpeningSequence() const { return openingSequence; }

    // Boosters.

    void InitBoosters();
    void AddCurrencyBoosterTime(double hours);
    void AddCurrencyBoosterTimeMinutes(double minutes);
    void AddInstantAccessBoosterTime(double hours);
    void AddInstantAccessBoosterTimeMinutes(double minutes);
    void SaveBoosters();
    /// Null before the module has started.
    std::shared_ptr<TimedBooster> CoinBooster() const;
    std::shared_ptr<TimedBooster> GemBooster() const;
    std::shared_ptr<TimedBooster> UpgradeBooster() const;
    std::shared_ptr<TimedBooster> InstantCrateBooster() const;
    /// Whether the booster that doubles gains of this currency runs.
    static bool IsCurrencyBoosted(const std::string& currencyID);
    static void BuyBoosterCrateDebug();
    /// For tools and scenarios, which reach only static commands: `AwardCrate` and `CrateSlotClicked` of the module.
    static void AwardCrateDebug(std::string crateID);
    static void CrateSlotClickedDebug(int index);
    /// Hands over that many of the car's chunks not yet held, in chunk order, as crates would one by one.
    static void AwardCarChunksDebug(std::string carID, int count);
    static void BuyBoosterCurrencyDebug();

    // Events; each first writes the queue.

    void OnCrateSlotsModified();
    void OnCrateOpened();
    void OnCrateTimerStarted();
    void OnCrateTimerFinished();
    engine::Event<CrateOpeningSequence&> CrateSlotsModified;
    engine::Event<CrateOpeningSequence&> CrateOpened;
    engine::Event<CrateOpeningSequence&> CrateTimerStarted;
    engine::Event<CrateOpeningSequence&> CrateTimerFinished;

    // Other services.

    /// The cheapest coin pack that reaches `price`, else the largest; "" without packs.
    static std::string GetMinimumCoinsPackID(std::int64_t price);
    /// The wheel kind of a random model of the default wheel configuration; null when something is missing.
    static std::shared_ptr<WheelData> GetRandomWheels();
    /// A new hub holding a random model of the default hub configuration; null when something is missing.
    static std::shared_ptr<WheelHubData> GetRandomWheelHubs();
    /// Made and started on first use.
    static holdvane::CarChunkHandler& CarChunkHandler();

    /// For tools that author crates: takes `config` and builds the rollers, unless a configuration is held.
    static void EditorInit(std::shared_ptr<LootSystemConfigNode> config);
    /// Forgets everything, for a restart of the framework.
    static void Reset();

    static inline LootHandler* Instance = nullptr;
    static inline std::shared_ptr<LootSystemConfigNode> config;
    static inline std::vector<std::shared_ptr<LootCrateHandler>> crateHandlers;
    static inline std::shared_ptr<ModifiersDataConfig> modifiersConfig;
    static inline std::shared_ptr<holdvane::WheelsHandler> wheelsHandler;
    /// Store item id to coins, fewest coins first.
    static inline std::vector<std::pair<std::string, std::int64_t>> coinPacks;

    ~LootHandler() override;

    static void Describe(engine::TypeBuilder<LootHandler>& type);

private:
    void FillCoinPacksInfo();
    static void InitHandlers();
    void OnStoredSequenceChanged();
    void OnCurrencyChanged(const std::string& currencyID, std::int64_t count, std::int64_t previous);
    void OnItemPurchased(const std::string& itemID);
    /// The instant-crate booster and the premium pass end a running crate timer.
    void FinishCrateTimer();
    void RaiseWithQueue(const engine::Event<CrateOpeningSequence&>& event);

    std::shared_ptr<Velmoran::SmartProperty<std::string>> OpeningSequenceProperty;
    std::shared_ptr<CrateOpeningSequence> openingSequence;
    bool savingSequence = false;
    std::shared_ptr<Velmoran::SmartProperty<std::shared_ptr<TimedBooster>>> coinBooster, gemBooster, upgradeBooster,
        instantCrateBooster;
};

} // namespace holdvane
