/*
 * Builds the registry of feature flags on first use and answers whether a flag is on. Queries pass
 * through EnsureBuilt, which loads the flags, fills the named table, forces some off and ties the
 * banner lock to the banner flag; Reset empties the registry and the next query builds it again.
 * FeatureEvent lets a scene react: it holds one flag, follows its changes and passes on whether
 * the flag is in the wanted state.
 */
#include "progression/live/features.h"

#include "ads/policy/banner_behaviour.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "foundation/properties/property_state_tracker.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "presentation/performance/device_info.h"
#include "progression/progression_types.h"

#include <algorithm>
#include <utility>

namespace holdvane {

// The order is fixed by the numbers in the header: ADS_Banner() reads Named(8), the ninth entry
// here. An ID put in the middle shifts the accessors after it.
const std::array<std::string_view, 27>& Features::NamedIDs() {
    static constexpr std::array<std::string_view, 27> ids{
        DebugID,
        TestingID,
        AnalyticsID,
        LeaderboardsID,
        StoreID,
        InstantCrateID,
        ADS_InterstitialID,
        ADS_VideoID,
        ADS_BannerID,
        ADS_VideoRewardForFreeID,
        IAPS_ConsumableID,
        IAPS_NonConsumableID,
        QORVXID,
        ConsentID,
        RedeemID,
        VibrationsID,
        InstantBattleEventID,
        LowMemoryID,
        ValidateConnectionID,
        PremiumID,
        AutoXmasID,
        MinimalUIID,
        UIBlurID,
        DemoID,
        EarlyDeathSkipID,
        EndPrizesV2ID,
        TutorialV2ID,
    };
    return ids;
}

void Features::Reset() {
    built = false;
    container.reset();
    features.clear();
    named = {};
    // The banner lock outlives the flags: give back the hold taken for them, or a rebuild would hold it twice.
    SetLockBanners(false);
}

void Features::EnsureBuilt() {
    if (built)
        return;
    // Set before the work, because Get and State below call EnsureBuilt again and would otherwise
    // recurse without end.
    built = true;
    // The flags are read from the configuration of the services that run: started anew (a profile switch, a reset
    // of the player's data), the services may bring another one, so the flags are read again then.
    static bool watchesStarts = false;
    // Reset leaves this mark alone, so a rebuild does not subscribe a second time.
    if (!std::exchange(watchesStarts, true))
        Velmoran::Core::WillInitialize.AddStatic(&Reset);
    using Node = Velmoran::FeatureSetConfigNode;
    container = Velmoran::Core::Config ? Velmoran::Core::Config->GetConfigNode<Node>(std::string(Node::configKey))
                                       : std::make_shared<Node>();
    features.clear();
    // Null entries are dropped here, which lets the loops and Get use a flag without testing it.
    for (const auto& feature : container->Predefined)
        if (feature)
            features.push_back(feature);
    for (const auto& feature : features)
        feature->Init(container->ProductionInEditor);
    for (std::size_t i = 0; i < named.size(); ++i)
        named[i] = Get(NamedIDs()[i]);

    if (const auto leaderboards = Get(LeaderboardsID))
        leaderboards->SetForceOff(true);
    if (State(LowMemoryID) || DeviceInfo::IsXBox)
        if (const auto blur = Get(UIBlurID))
            blur->SetForceOff(true);
    if (const auto banner = Get(ADS_BannerID)) {
        banner->State->StateChanged.AddStatic(+[](bool on) { SetLockBanners(!on); });
        // The handler hears only later changes, so a flag that is already off needs the lock taken
        // by hand.
        if (!banner->Enabled())
            SetLockBanners(true);
    }
}

void Features::SetLockBanners(bool lock) {
    // Raise and Release have to pair up: locking twice takes one hold, and unlocking without a
    // hold releases nothing.
    if (lock == lockBanners)
        return;
    lockBanners = lock;
    if (lock)
        BannerBehaviour::DisplayRestrictions().Raise();
    else
        BannerBehaviour::DisplayRestrictions().Release();
}

std::shared_ptr<Feature> Features::Named(std::size_t index) {
    EnsureBuilt();
    return named[index];
}

std::shared_ptr<Feature> Features::Get(std::string_view id) {
    EnsureBuilt();
    // The last registered of an id wins.
    const auto found =
        std::find_if(features.rbegin(), features.rend(), [&](const auto& feature) { return feature->ID == id; });
    if (found != features.rend())
        return *found;
    engine::LogError("Feature not found: {}, returning null", id);
    return nullptr;
}

bool Features::State(std::string_view id) {
    const auto feature = Get(id);
    return feature && feature->Enabled();
}

void Features::PrintStates() {
    EnsureBuilt();
    for (const auto& feature : features)
        engine::LogError("{} >> {}", feature->ID, feature->Enabled() ? "True" : "False");
}

void FeatureEvent::Describe(engine::TypeBuilder<FeatureEvent>& type) {
    type.Base<engine::Component>();
    type.Field("Feature", &FeatureEvent::Feature);
    type.Field("State", &FeatureEvent::State);
    type.Field("Event", &FeatureEvent::Event);
}

void FeatureEvent::OnStart() {
    // Comes first because Init raises the event at once.
    Event.Initialize();
    Init();
}

void FeatureEvent::Init() {
    // Unbinds from the old flag first, so calling Init again does not answer one change twice.
    // After Features::Reset the component stays on its old flag until then.
    if (feature && feature->State)
        feature->State->StateChanged.Remove(this, &FeatureEvent::SetState);
    feature = Features::Get(Feature);
    if (feature && feature->State) {
        feature->State->StateChanged.Add(this, &FeatureEvent::SetState);
        SetState(feature->State->State());
    } else {
        SetState(false);
    }
}

void FeatureEvent::SetState(bool state) {
    // With State false the event receives true while the flag is off, a missing flag included.
    Event.Execute(state == State);
}

void FeatureEvent::OnDestroy() {
    if (feature && feature->State)
        feature->State->StateChanged.Remove(this, &FeatureEvent::SetState);
}

} // namespace holdvane
