/*
 * Turns the purchase state of one product into an on/off pass state and pushes it to feature
 * switches and scene components. At start a routine waits for the purchase service, subscribes to
 * its updates and feeds the purchases already owned through the same handler. Purchases and the
 * tester's override both end in PlayPassActiveChanged, which carries no value, so listeners read
 * PlayPassActive() back. That state is static, while the subscriptions belong to single objects,
 * so each object removes its own when it is disabled or deinitialized.
 */
#include "progression/live/play_pass.h"

#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "progression/live/features.h"
#include "store/in_app_purchases_service.h"

namespace holdvane {

using namespace Velmoran;

namespace {

std::string Text(bool value) {
    return value ? "True" : "False";
}

std::shared_ptr<IInAppPurchasesService> Purchases() {
    return Core::GetService<IInAppPurchasesService>();
}

} // namespace

void PlayPassModule::Describe(engine::TypeBuilder<PlayPassModule>& type) {
    type.Base<CoreService>();
    // Being initialized after the purchase service is not enough by itself, since its products may
    // still be loading; InitializePlayPass therefore polls for readiness as well.
    type.Attribute(InitializeAfterServices{{"OstivStore.InAppPurchasesService"}});
}

void PlayPassModule::OnInitialize() {
    // Subscribed before the routine starts, so that the first state change, raised while owned
    // purchases are replayed, already reaches UpdateFeatures.
    PlayPassActiveChanged.Add(this, &PlayPassModule::UpdateFeatures);
    if (Core::EngineHost)
        initialization = Core::EngineHost->StartRoutine(InitializePlayPass());
}

void PlayPassModule::OnDeinitialize() {
    // The routine is a member coroutine that uses `this` after each wait, so it must not run on
    // once the module is shut down.
    if (Core::EngineHost && initialization)
        Core::EngineHost->StopRoutine(initialization);
    // The event is static and outlives this module, so a subscription left behind would still
    // point at it. The flag below is then reset directly, which raises nothing.
    PlayPassActiveChanged.RemoveAll(this);
    if (const auto purchases = Purchases())
        purchases->PurchaseUpdated.RemoveAll(this);
    // The next start learns the state from the purchases again.
    playPassActive = false;
}

engine::Routine PlayPassModule::InitializePlayPass() {
    Log::Info("InitializePlayPass : Started");
    auto purchases = Purchases();
    // No time limit: a purchase service that never comes up leaves the pass off.
    while (!purchases || !purchases->IsInitialized() ||
           !purchases->ProductsInitialized(IInAppPurchasesService::ProviderID)) {
        Log::Info("InitializePlayPass : Awaiting IInAppPurchasesService Initialization");
        co_await engine::NextFrame();
        // Looked up again only while it is missing; once found, the same service is polled every
        // frame.
        if (!purchases)
            purchases = Purchases();
    }
    // Subscribing comes before reading the owned list, and no wait lies between them. A purchase
    // seen both ways does no harm, because SetPlayPassActive ignores an unchanged value.
    purchases->PurchaseUpdated.Add(this, &PlayPassModule::OnPurchaseUpdated);
    // Held as a local copy, so the loop does not depend on the service's own list while the
    // handler runs listeners.
    const std::vector<InAppPurchase> owned = purchases->Purchases();
    for (const InAppPurchase& purchase : owned)
        OnPurchaseUpdated(purchase);
}

void PlayPassModule::OnPurchaseUpdated(const InAppPurchase& purchase) {
    // Updates for other products must not touch the pass, as the state below is taken from this
    // one purchase alone.
    if (purchase.productId != PlayPassProductID)
        return;
    static constexpr const char* states[] = {"Unspecified", "Succeeded", "Failed", "Pending"};
    // The mask keeps the index within the four names whatever value the state holds: 5 & 3 gives
    // 1.
    Log::Info(std::string("InitializePlayPass : PlayPass PurchaseUpdated : ") +
              states[static_cast<int>(purchase.State) & 3]);
    // Only Succeeded counts as owned, so a Pending purchase gives no pass until a later update
    // reports success.
    SetPlayPassActive(purchase.State == PurchaseState::Succeeded);
}

void PlayPassModule::SetPlayPassActive(bool value) {
    // The flag starts false, so a player without the pass causes no event at start and
    // UpdateFeatures is not run.
    if (value == playPassActive)
        return;
    playPassActive = value;
    Log::Error("PlayPassActive State Changed : " + Text(value));
    // Raised after the write, because listeners call PlayPassActive() and would otherwise see the
    // old state.
    PlayPassActiveChanged.Raise();
}

void PlayPassModule::SetPlayPassDebug(std::optional<bool> value) {
    // Compares the optionals, so "no override" and "forced off" count as different even when both
    // leave the pass inactive.
    if (value == playPassDebug)
        return;
    playPassDebug = value;
    Log::Error("PlayPassActive DEBUG State Changed : " + (value ? Text(*value) : std::string()));
    PlayPassActiveChanged.Raise();
}

void PlayPassModule::PurchasePlayPass() {
    if (const auto purchases = Purchases())
        purchases->Purchase(std::string(PlayPassProductID));
}

void PlayPassModule::UpdateFeatures() {
    const bool active = PlayPassActive();
    Log::Info("PLAY PASS STATE CHANGED : " + Text(active));
    // Runs for both states: passing false when the pass ends lifts the force instead of leaving it
    // in place. Ids without a feature are skipped.
    for (std::string_view id : {Features::ADS_InterstitialID, Features::ADS_BannerID, Features::IAPS_ConsumableID,
                                Features::IAPS_NonConsumableID})
        if (const auto feature = Features::Get(id))
            feature->SetForceOff(active);
    for (std::string_view id : {Features::ADS_VideoRewardForFreeID, Features::InstantCrateID})
        if (const auto feature = Features::Get(id))
            feature->SetForceOn(active);
}

void PlayPassIcon::Describe(engine::TypeBuilder<PlayPassIcon>& type) {
    type.Base<engine::Component>();
    type.Field("PlayPassActive", &PlayPassIcon::PlayPassActive);
    type.Field("PlayPassInactive", &PlayPassIcon::PlayPassInactive);
    type.Field("image", &PlayPassIcon::image);
}

void PlayPassIcon::OnEnable() {
    PlayPassModule::PlayPassActiveChanged.Add(this, &PlayPassIcon::UpdateState);
    // Changes raised while the icon was disabled were missed, so the state is read afresh here.
    UpdateState();
}

void PlayPassIcon::OnDisable() {
    PlayPassModule::PlayPassActiveChanged.RemoveAll(this);
}

void PlayPassIcon::UpdateState() {
    if (!image)
        return;
    const auto& sprite = PlayPassModule::PlayPassActive() ? PlayPassActive : PlayPassInactive;
    image->SetSprite(sprite);
    image->SetEnabled(sprite != nullptr);
}

void PlayPassEvent::Describe(engine::TypeBuilder<PlayPassEvent>& type) {
    type.Base<engine::Component>();
    type.Field("PlayPassEnabled", &PlayPassEvent::PlayPassEnabled);
    type.Field("PlayPassDisabled", &PlayPassEvent::PlayPassDisabled);
}

void PlayPassEvent::OnCreate() {
    PlayPassEnabled.Initialize();
    PlayPassDisabled.Initialize();
}

void PlayPassEvent::OnEnable() {
    PlayPassModule::PlayPassActiveChanged.Add(this, &PlayPassEvent::UpdateState);
    UpdateState();
}

void PlayPassEvent::OnDisable() {
    PlayPassModule::PlayPassActiveChanged.RemoveAll(this);
}

void PlayPassEvent::UpdateState() {
    (PlayPassModule::PlayPassActive() ? PlayPassEnabled : PlayPassDisabled).Execute();
}

void PlayPassDebug::Describe(engine::TypeBuilder<PlayPassDebug>& type) {
    type.Base<engine::Component>();
    type.Field("PlayPassActiveChanged", &PlayPassDebug::PlayPassActiveChanged);
    type.Field("PlayPassDebugState", &PlayPassDebug::PlayPassDebugState);
    type.Command("Toggle", &PlayPassDebug::Toggle);
    type.Command("Buy", &PlayPassDebug::Buy);
}

void PlayPassDebug::OnCreate() {
    PlayPassActiveChanged.Initialize();
    PlayPassDebugState.Initialize();
}

void PlayPassDebug::OnEnable() {
    PlayPassModule::PlayPassActiveChanged.Add(this, &PlayPassDebug::UpdateState);
    UpdateState();
    ShowOverride();
}

void PlayPassDebug::OnDisable() {
    PlayPassModule::PlayPassActiveChanged.RemoveAll(this);
}

void PlayPassDebug::UpdateState() {
    PlayPassActiveChanged.Execute(PlayPassModule::PlayPassActive());
}

// Steps through unset, true, false and unset again. Without an owned pass,
// PlayPassRewardMultiplier goes 1, 50, 1, 1 over these steps; the last one still raises the change
// event, although the active state stays false.
void PlayPassDebug::Toggle() {
    const std::optional<bool> current = PlayPassModule::PlayPassDebug();
    PlayPassModule::SetPlayPassDebug(!current   ? std::optional<bool>(true)
                                     : *current ? std::optional<bool>(false)
                                                : std::nullopt);
    // The change event only leads to UpdateState, which shows the resulting state, so the override
    // text has to be refreshed separately.
    ShowOverride();
}

void PlayPassDebug::ShowOverride() {
    const std::optional<bool> current = PlayPassModule::PlayPassDebug();
    PlayPassDebugState.Execute(!current   ? "PlayPass Debug: IAP Control"
                               : *current ? "PlayPass Debug: Forced On"
                                          : "PlayPass Debug: Forced Off");
}

} // namespace holdvane
