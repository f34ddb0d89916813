/*
 * Holds the player's crate queue, the makers of crates and four timed boosters, and keeps the
 * queue and the boosters in the data service. Initialize reads the configuration and the stored
 * queue first, then builds the crate handlers and the boosters, which may at once finish a running
 * crate timer. Queue changes are announced through the OnCrate methods, which store the queue
 * before they tell listeners. Work that depends on the wall clock waits for an answer from the
 * server time handler.
 */
#include "progression/loot/loot_handler.h"

#include "data/service/data_service_interface.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/object_serializer.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/util/smart_property.h"
#include "garage/cars/currency_helper.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "progression/items/modifiable_property_data.h"
#include "progression/items/wheels_handler.h"
#include "progression/live/play_pass.h"
#include "progression/live/server_time_handler.h"
#include "progression/loot/car_chunk_handler.h"
#include "progression/loot/crate_opening_sequence.h"
#include "progression/loot/crate_windows.h"
#include "progression/loot/custom_random.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_system_config_node.h"
#include "progression/loot/timed_booster.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/store_service_interface.h"
#include "ui/service/ui_service.h"

#include <algorithm>
#include <charconv>

namespace holdvane {

LootHandler::~LootHandler() {
    // Only the registered handler clears the pointer; a newer one stays registered.
    if (Instance == this)
        Instance = nullptr;
}

void LootHandler::Initialize() {
    // Nothing is set up while DelayInit holds the module back, and Instance stays as it was.
    if (DelayInit())
        return;
    Instance = this;
    // Asked early so that the wall clock is known by the time a crate timer needs it.
    ServerTimeHandler::RequestServerTime(*this, {}, {});
    config = Velmoran::Core::Config->GetConfigNode<LootSystemConfigNode>(LootSystemConfigNode::ConfigKey);
    modifiersConfig = ModifiersDataConfig::Current();

    OpeningSequenceProperty = Velmoran::Core::Data->GetProperty<std::string>(
        std::string(OpeningSequenceKey), std::string(), Velmoran::Core::Data->CloudOrDefaultContainer());
    if (OpeningSequenceProperty) {
        // The stored text can also change from outside this class, and the queue in memory must
        // then be read again.
        OpeningSequenceProperty->ValueChanged.Add(this, [this](const std::string&) { OnStoredSequenceChanged(); });
        // An empty text means that no queue was stored yet. It gets a new queue directly, as the
        // deserializer's failure path would log an error for it.
        if (OpeningSequenceProperty->Value().empty())
            openingSequence = std::make_shared<CrateOpeningSequence>();
        else
            TryDeserializeSequence(OpeningSequenceProperty->Value());
    } else {
        engine::LogError("The stored crate queue is not a text; the crate slots start empty");
        openingSequence = std::make_shared<CrateOpeningSequence>();
    }
    FillCoinPacksInfo();
    InitHandlers();
    InitBoosters();
    SetIsInitialized(true);
}

void LootHandler::OnStoredSequenceChanged() {
    // The handler's own save also changes this property. Without the check, a save would replace
    // the live queue with a copy read back from its text, and holders of the old object would lose
    // touch with it.
    if (savingSequence || !OpeningSequenceProperty)
        return;
    TryDeserializeSequence(OpeningSequenceProperty->Value());
}

// Collects the coin amount of each coin pack in the store, for GetMinimumCoinsPackID. An item
// counts when it has a binding class, "coinPack" in its ID and at least two binding parameters,
// the second being the amount.
void LootHandler::FillCoinPacksInfo() {
    coinPacks.clear();
    if (!Velmoran::Core::Store)
        return;
    for (const Velmoran::StoreItem& item : Velmoran::Core::Store->GetAllItems()) {
        if (item.bindingClassName.empty() || item.itemID.find("coinPack") == std::string::npos ||
            item.bindingParameters.size() < 2)
            continue;
        const std::string& text = item.bindingParameters[1].value;
        std::int64_t coins = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), coins);
        // The whole text must be a number that fits: "500" is taken, while "500x" stops short of
        // the end and is left out, as is a value too large for 64 bits.
        if (error == std::errc() && end == text.data() + text.size())
            coinPacks.emplace_back(item.itemID, coins);
    }
    // Ascending by coins, which the search for the smallest sufficient pack relies on; packs of
    // equal size keep the store's order.
    std::ranges::stable_sort(coinPacks, {}, &std::pair<std::string, std::int64_t>::second);
}

void LootHandler::InitHandlers() {
    wheelsHandler = std::make_shared<holdvane::WheelsHandler>();
    wheelsHandler->Init();
    // Handlers are rebuilt in the order of the configuration, so a crate's index here is its index
    // there. Without a configuration the list stays empty and the lookups report it.
    crateHandlers.clear();
    if (!config)
        return;
    for (const LootCrateConfig& crate : config->configs) {
        auto handler = std::make_shared<LootCrateHandler>();
        handler->Initialize(crate);
        crateHandlers.push_back(std::move(handler));
    }
}

// An unknown ID still yields a crate, the first configured one, so a caller gets null from this
// lookup itself only when no crates are configured.
std::shared_ptr<LootCrate> LootHandler::GetLootCrate(const std::string& crateID, float luckFactor, int multiplier) {
    if (crateHandlers.empty()) {
        engine::LogError("No Loot Crates defined, returning Null");
        return nullptr;
    }
    for (const auto& handler : crateHandlers)
        if (handler->Config().ID == crateID)
            return handler->GetLootCrate(luckFactor, multiplier);
    engine::LogError("Crate with ID {} not found, retuning crate with index 0", crateID);
    return crateHandlers.front()->GetLootCrate(luckFactor, multiplier);
}

std::shared_ptr<LootCrate> LootHandler::GetLootCrateByIndex(int crateIndex, float luckFactor, int multiplier) {
    // Unlike an unknown ID, a bad index has no fallback crate.
    if (crateIndex < 0 || crateIndex >= static_cast<int>(crateHandlers.size())) {
        engine::LogError("Crate Index out of range, returning null");
        return nullptr;
    }
    return crateHandlers[static_cast<std::size_t>(crateIndex)]->GetLootCrate(luckFactor, multiplier);
}

// An unknown ID gives null here, where GetLootCrate would fall back to the first crate. The
// pointer leads to the handler's configuration, so don't keep it across InitHandlers or Reset,
// which drop the handlers.
const LootCrateConfig* LootHandler::GetLootCrateConfig(const std::string& crateID) {
    if (crateHandlers.empty()) {
        engine::LogError("No Loot Crates defined, returning Null");
        return nullptr;
    }
    for (const auto& handler : crateHandlers)
        if (handler->Config().ID == crateID)
            return &handler->Config();
    engine::LogError("Crate Config with ID {} not found, retuning null", crateID);
    return nullptr;
}

std::shared_ptr<LootCrate> LootHandler::GetDefaultLootCrateForTier(int tier, float luckFactor) {
    if (!config || config->defaultTierCrateIDs.empty())
        return GetLootCrate(std::string(), luckFactor, 1);
    const int last = static_cast<int>(config->defaultTierCrateIDs.size()) - 1;
    if (tier < 0 || tier > last) {
        engine::LogError("Crate request from tier {} is out of bounds, clamping", tier);
        // With three tier crates, tier 5 becomes 2 and tier -1 becomes 0.
        tier = std::clamp(tier, 0, last);
    }
    return GetLootCrate(config->defaultTierCrateIDs[static_cast<std::size_t>(tier)], luckFactor, 1);
}

// Without a configuration four slots are assumed. A missing queue counts as free space, since
// AwardCrate creates one when needed.
bool LootHandler::AreCrateSlotsAvailable() const {
    const int slots = config ? config->CrateSlotsCount : 4;
    return !openingSequence || static_cast<int>(openingSequence->CratesInQueue.size()) < slots;
}

// The crate goes into a free slot; with none free, the slots-full window is given its ID and the
// queue stays unchanged. Only when that window is not to be had either is the crate dropped, with
// a warning.
void LootHandler::AwardCrate(const std::string& crateID) {
    if (!openingSequence)
        openingSequence = std::make_shared<CrateOpeningSequence>();
    if (AreCrateSlotsAvailable()) {
        ExponeaImplementation::ExponeaWrapper::RewardCrate(crateID);
        openingSequence->CratesInQueue.push_back(crateID);
        OnCrateSlotsModified();
        return;
    }
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    if (CrateSlotsFullWindow* full = ui ? ui->GetWindow<CrateSlotsFullWindow>() : nullptr) {
        full->ShowPopup(crateID);
        return;
    }
    engine::LogWarning("Every crate slot is taken; the crate {} is not kept", crateID);
}

void LootHandler::CrateSlotClicked(int crateIndex) {
    // Crates open only with the connection the game asks for; without it the app shows the disconnected state, and
    // the click counts once the player is back in the menu.
    const auto retry = [crateIndex] {
        if (Instance)
            Instance->CrateSlotClicked(crateIndex);
    };
    if (!MultiplayerInitVoxel::ValidateConnectionWithAutoUnload(retry))
        return;
    if (!openingSequence)
        return;
    // The first click on a crate tries to start its timer; when that is refused, the click is
    // taken as a request to open it.
    if (!openingSequence->TryStartCrateTimer(crateIndex))
        openingSequence->TryOpenCrate(crateIndex);
}

// Text that throws and text that yields no object are treated alike: the slots start empty and the
// game goes on.
void LootHandler::TryDeserializeSequence(const std::string& text) {
    std::shared_ptr<CrateOpeningSequence> sequence;
    std::string reason = "it holds no queue";
    try {
        sequence = Velmoran::ObjectSerializer::Deserialize<std::shared_ptr<CrateOpeningSequence>>(text);
    } catch (const std::exception& error) {
        reason = error.what();
    }
    if (!sequence) {
        engine::LogError("IMPORTANT: Failed to Validate Crate Sequence! The stored \"{0}\" does not read ({1}); the "
                         "crate slots start empty and the stored text is kept as \"{2}\"",
                         OpeningSequenceKey, reason, DamagedSequenceKey);
        // The next save overwrites the queue's own key, so the unreadable text is copied to a
        // second key first.
        if (Velmoran::Core::Data && !text.empty())
            if (const auto damaged = Velmoran::Core::Data->GetProperty<std::string>(
                    std::string(DamagedSequenceKey), std::string(), Velmoran::Core::Data->CloudOrDefaultContainer()))
                damaged->SetValue(text);
        openingSequence = std::make_shared<CrateOpeningSequence>();
        return;
    }
    ValidateDeserializedSequence(std::move(sequence));
}

void LootHandler::ValidateDeserializedSequence(std::shared_ptr<CrateOpeningSequence> sequence) {
    // A stored slot index outside the queue would point at no crate.
    const int count = static_cast<int>(sequence->CratesInQueue.size());
    // Valid indices run from -1, meaning no crate, to count - 1. With two crates queued, index 2
    // is reset to -1 and Idle. So is a stage other than Idle that names no crate, because it would
    // have nothing to work on.
    if (sequence->currentOpeningIndex >= count || sequence->currentOpeningIndex < -1 ||
        (sequence->stage != CrateOpeningStage::Idle && sequence->currentOpeningIndex < 0)) {
        sequence->currentOpeningIndex = -1;
        sequence->stage = CrateOpeningStage::Idle;
    }
    openingSequence = std::move(sequence);
    // Only a running timer has to be compared with the clock; the other stages are ready as read.
    if (openingSequence->State() != CrateOpeningStage::Timer)
        return;
    // The answer may come after the queue has been replaced. The weak pointer lets the old queue
    // go, and the stage is checked again because the timer may have ended in the meantime.
    const std::weak_ptr<CrateOpeningSequence> weak = openingSequence;
    ServerTimeHandler::RequestServerTime(*openingSequence, [weak](engine::DateTime now) {
        const auto queue = weak.lock();
        if (!queue || queue->State() != CrateOpeningStage::Timer)
            return;
        // A timer that ran out while the game was closed finishes at once; otherwise it resumes
        // from the server's time.
        if (now > queue->TimeOutTarget)
            queue->TimerFinished();
        else
            queue->StartTimer(now);
    });
}

void LootHandler::SerializeSequence() {
    if (!openingSequence || !OpeningSequenceProperty)
        return;
    // Tells OnStoredSequenceChanged that the coming change is this handler's own.
    savingSequence = true;
    OpeningSequenceProperty->SetValue(Velmoran::ObjectSerializer::Serialize(openingSequence));
    savingSequence = false;
}

// Stores first and raises second, so a listener that reads the stored queue finds the new state.
// Without a queue neither happens.
void LootHandler::RaiseWithQueue(const engine::Event<CrateOpeningSequence&>& event) {
    SerializeSequence();
    if (openingSequence)
        event.Raise(*openingSequence);
}

void LootHandler::OnCrateSlotsModified() {
    RaiseWithQueue(CrateSlotsModified);
    // A change of slots is written out at once, as crates are gained or used up here; the other
    // queue events only update the property.
    if (Velmoran::Core::Data)
        Velmoran::Core::Data->SaveAll();
}
void LootHandler::OnCrateOpened() {
    RaiseWithQueue(CrateOpened);
}
void LootHandler::OnCrateTimerStarted() {
    RaiseWithQueue(CrateTimerStarted);
}
void LootHandler::OnCrateTimerFinished() {
    RaiseWithQueue(CrateTimerFinished);
}

// Sets up the boosters and everything that can start or end their effect. It needs the data
// service, while a missing store merely leaves out the purchase and currency events.
void LootHandler::InitBoosters() {
    const auto container = Velmoran::Core::Data->CloudOrDefaultContainer();
    const auto booster = [&](std::string_view key) {
        return Velmoran::Core::Data->GetProperty<std::shared_ptr<TimedBooster>>(
            std::string(key), std::make_shared<TimedBooster>(), container);
    };
    coinBooster = booster(CoinBoosterKey);
    gemBooster = booster(GemBoosterKey);
    upgradeBooster = booster(UpgradeBoosterKey);
    instantCrateBooster = booster(InstantCrateBoosterKey);
    // A property can exist and yet hold null. It is given an idle booster here, so the accessors
    // have something to return.
    for (auto* property : {&coinBooster, &gemBooster, &upgradeBooster, &instantCrateBooster})
        if (*property && !(*property)->Value())
            (*property)->SetValue(std::make_shared<TimedBooster>());

    // The time request may answer more than once. The flag is shared by all copies of the
    // callback, and the exchange returns false just the first time, so the boosters are checked
    // and saved once.
    const auto once = std::make_shared<bool>(false);
    ServerTimeHandler::RequestServerTime(*this, [this, once](engine::DateTime now) {
        if (std::exchange(*once, true))
            return;
        for (const auto& booster : {CoinBooster(), GemBooster(), UpgradeBooster(), InstantCrateBooster()})
            if (booster)
                booster->CheckState(now);
        SaveBoosters();
    });

    if (const auto& store = Velmoran::Core::Store) {
        // Removing before adding keeps a second call from subscribing twice, which would boost
        // each currency gain twice and add each purchase's hours twice.
        store->CurrencyCountChangedFrom.Remove(this, &LootHandler::OnCurrencyChanged);
        store->ItemPurchaseSuccess.Remove(this, &LootHandler::OnItemPurchased);
        store->CurrencyCountChangedFrom.Add(this, &LootHandler::OnCurrencyChanged);
        store->ItemPurchaseSuccess.Add(this, &LootHandler::OnItemPurchased);
    }
    // An instant-crate booster that starts while a crate is waiting ends that wait.
    if (const auto instant = InstantCrateBooster())
        instant->BoosterStarted.Add(this, [this](TimedBooster&) { FinishCrateTimer(); });
    PlayPassModule::PlayPassActiveChanged.Add(this, &LootHandler::FinishCrateTimer);
    const auto instant = InstantCrateBooster();
    // A booster or pass that was already active raises no event at start-up, so its effect on the
    // waiting crate is applied here.
    if ((instant && instant->IsActive()) || PlayPassModule::PlayPassActive())
        FinishCrateTimer();
}

void LootHandler::FinishCrateTimer() {
    if (openingSequence)
        openingSequence->TimerFinished();
}

void LootHandler::OnCurrencyChanged(const std::string& currencyID, std::int64_t count, std::int64_t previous) {
    // The boost works on the change and not on the balance: going from 100 to 150 passes 50, and
    // spending 30 passes -30.
    CurrencyHelper::ApplyBoost(currencyID, count - previous);
}

// Turns two store items into 24 hours of booster time each and ignores the rest. The boosters are
// saved straight away, so paid time is not lost if the game ends.
void LootHandler::OnItemPurchased(const std::string& itemID) {
    if (itemID == IncomeBoosterItem) {
        AddCurrencyBoosterTime(24);
        SaveBoosters();
    } else if (itemID == InstantAccessBoosterItem) {
        AddInstantAccessBoosterTime(24);
        SaveBoosters();
    }
}

// The income booster is really three boosters that are extended together: coins, gems and
// upgrades.
void LootHandler::AddCurrencyBoosterTime(double hours) {
    for (const auto& booster : {CoinBooster(), GemBooster(), UpgradeBooster()})
        if (booster)
            booster->BoosterTimeAquired(hours);
}
void LootHandler::AddCurrencyBoosterTimeMinutes(double minutes) {
    // Booster time is counted in hours, so 90 minutes become 1.5.
    AddCurrencyBoosterTime(minutes / 60);
}
void LootHandler::AddInstantAccessBoosterTime(double hours) {
    if (const auto booster = InstantCrateBooster())
        booster->BoosterTimeAquired(hours);
}
void LootHandler::AddInstantAccessBoosterTimeMinutes(double minutes) {
    AddInstantAccessBoosterTime(minutes / 60);
}

// Booster time is added inside the shared object without passing through the property's setter, so
// the properties have to be saved by key.
void LootHandler::SaveBoosters() {
    if (!Velmoran::Core::Data)
        return;
    for (std::string_view key : {CoinBoosterKey, GemBoosterKey, UpgradeBoosterKey, InstantCrateBoosterKey})
        Velmoran::Core::Data->SaveProperty(std::string(key));
}

// This and the three accessors below give null before InitBoosters has run or when the property
// could not be had, so callers check the result.
std::shared_ptr<TimedBooster> LootHandler::CoinBooster() const {
    return coinBooster ? coinBooster->Value() : nullptr;
}
std::shared_ptr<TimedBooster> LootHandler::GemBooster() const {
    return gemBooster ? gemBooster->Value() : nullptr;
}
std::shared_ptr<TimedBooster> LootHandler::UpgradeBooster() const {
    return upgradeBooster ? upgradeBooster->Value() : nullptr;
}
std::shared_ptr<TimedBooster> LootHandler::InstantCrateBooster() const {
    return instantCrateBooster ? instantCrateBooster->Value() : nullptr;
}

// Coins and gems are matched by their exact ID, upgrade currencies by "Upgrade" anywhere in
// theirs. Any other currency has no booster and counts as not boosted.
bool LootHandler::IsCurrencyBoosted(const std::string& currencyID) {
    if (!Instance)
        return false;
    std::shared_ptr<TimedBooster> booster;
    if (currencyID == CurrencyHelper::SoftCurrency)
        booster = Instance->CoinBooster();
    else if (currencyID == CurrencyHelper::HardCurrency)
        booster = Instance->GemBooster();
    else if (currencyID.find("Upgrade") != std::string::npos)
        booster = Instance->UpgradeBooster();
    return booster && booster->IsActive();
}

void LootHandler::BuyBoosterCrateDebug() {
    if (Velmoran::Core::Store)
        Velmoran::Core::Store->AddConsumableItems(std::string(InstantAccessBoosterItem), 1);
}
void LootHandler::AwardCrateDebug(std::string crateID) {
    if (Instance)
        Instance->AwardCrate(crateID);
}
void LootHandler::CrateSlotClickedDebug(int index) {
    if (Instance)
        Instance->CrateSlotClicked(index);
}
void LootHandler::AwardCarChunksDebug(std::string carID, int count) {
    const auto data = VoxelModelDividerData::Instance();
    const auto entry = data ? data->GetCar(carID) : nullptr;
    if (!entry) {
        engine::LogWarning("No car in chunks is called {}", carID);
        return;
    }
    // Each round draws one chunk and marks it as obtained; a round that draws none is passed over.
    // A count of zero or less does nothing.
    for (int i = 0; i < count; ++i)
        if (const auto chunk = holdvane::CarChunkHandler::Instance().GetChunk(carID))
            entry->ChunkObtained(chunk->index);
}
void LootHandler::BuyBoosterCurrencyDebug() {
    if (Velmoran::Core::Store)
        Velmoran::Core::Store->AddConsumableItems(std::string(IncomeBoosterItem), 1);
}

// Finds the smallest pack that covers the price. With packs of 100, 500 and 1000 coins, a price of
// 300 gives the 500 pack, and 5000 gives the 1000 pack, the largest there is. The result is empty
// when no packs are known.
std::string LootHandler::GetMinimumCoinsPackID(std::int64_t price) {
    if (coinPacks.empty())
        return {};
    for (const auto& [id, coins] : coinPacks)
        if (coins >= price)
            return id;
    return coinPacks.back().first;
}

std::shared_ptr<WheelData> LootHandler::GetRandomWheels() {
    const auto config = WheelsHandler::WheelContainer().GetDefaultConfig();
    // The empty list has to be ruled out here: the clamp below would otherwise get an upper bound
    // of -1, under its lower bound of 0.
    if (!config || config->itemResourceData.empty())
        return nullptr;
    std::vector<float> weights;
    // A missing entry gets weight 0 and is not skipped, so that weights and items keep the same
    // indices.
    for (const auto& item : config->itemResourceData)
        weights.push_back(item ? item->chance : 0.f);
    // The clamp keeps an index outside the list, such as -1, from reading beyond it.
    const auto& entry = config->itemResourceData[static_cast<std::size_t>(
        std::clamp(CustomRandom::IndexWithWeights(weights), 0, static_cast<int>(config->itemResourceData.size()) - 1))];
    return entry ? WheelsHandler::GetWheels(entry->ID) : nullptr;
}

// Draws by weight just as GetRandomWheels does, but wraps the entry in a new hub object on each
// call instead of looking one up by ID. The resource data itself is shared with the configuration.
std::shared_ptr<WheelHubData> LootHandler::GetRandomWheelHubs() {
    const auto config = WheelsHandler::WheelHubsContainer().GetDefaultConfig();
    if (!config || config->itemResourceData.empty())
        return nullptr;
    std::vector<float> weights;
    for (const auto& item : config->itemResourceData)
        weights.push_back(item ? item->chance : 0.f);
    const auto& entry = config->itemResourceData[static_cast<std::size_t>(
        std::clamp(CustomRandom::IndexWithWeights(weights), 0, static_cast<int>(config->itemResourceData.size()) - 1))];
    if (!entry)
        return nullptr;
    auto hub = std::make_shared<WheelHubData>();
    hub->resourceData = entry;
    return hub;
}

holdvane::CarChunkHandler& LootHandler::CarChunkHandler() {
    return holdvane::CarChunkHandler::Instance();
}

// Gives crate and wheel lookups a configuration without the services. The queue, the coin packs
// and the boosters are not set up, and a handler that already has a configuration is left alone.
void LootHandler::EditorInit(std::shared_ptr<LootSystemConfigNode> node) {
    if (config)
        return;
    config = std::move(node);
    InitHandlers();
}

// Drops the configuration and what was built from it, after which EditorInit accepts a new one.
// The queue and the boosters stay as they are.
void LootHandler::Reset() {
    Instance = nullptr;
    config.reset();
    crateHandlers.clear();
    modifiersConfig.reset();
    wheelsHandler.reset();
    coinPacks.clear();
}

void LootHandler::Describe(engine::TypeBuilder<LootHandler>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
    // Initialize uses the data service directly and reads the store's items, so both services have
    // to be up before this module.
    type.Attribute(Velmoran::InitializeAfterServices{
        {"OstivStore.StoreService", "Velmoran.Data.DataService", "RandomizedItemDataBase"}});
    type.Command("AwardCrate", &LootHandler::AwardCrate);
    type.Command("CrateSlotClicked", &LootHandler::CrateSlotClicked);
    type.Command("AwardCrateDebug", &LootHandler::AwardCrateDebug);
    type.Command("CrateSlotClickedDebug", &LootHandler::CrateSlotClickedDebug);
    type.Command("AwardCarChunksDebug", &LootHandler::AwardCarChunksDebug);
}

} // namespace holdvane
