#pragma once

#include "engine/scene/component.h"
#include "foundation/properties/feature_set_config_node.h"
#include "framework/events/inspector_event.h"

namespace holdvane {

using Feature = Velmoran::FeatureSetConfigNode::Feature;

/// Where the game asks whether a feature is on. Built from the configuration's "battleGame_FeatureSet" on first use:
/// every flag is initialised, the named ones below are kept, "Leaderboards" is forced off, and "UIBlur" too when
/// "LowMemory" is on at that moment. A named flag that the configuration lacks stays null and reads as off.
class Features {
public:
    static constexpr std::string_view DebugID = "Debug";
    static constexpr std::string_view TestingID = "Testing";
    static constexpr std::string_view AnalyticsID = "Analytics";
    static constexpr std::string_view LeaderboardsID = "Leaderboards";
    static constexpr std::string_view StoreID = "Store";
    static constexpr std::string_view InstantCrateID = "InstantCrate";
    static constexpr std::string_view ADS_InterstitialID = "ADS/Interstitial";
    static constexpr std::string_view ADS_VideoID = "ADS/Video";
    static constexpr std::string_view ADS_BannerID = "ADS/Banner";
    static constexpr std::string_view ADS_VideoRewardForFreeID = "ADS/VideoRewardForFree";
    static constexpr std::string_view IAPS_ConsumableID = "IAPS/Consumable";
    static constexpr std::string_view IAPS_NonConsumableID = "IAPS/NonConsumable";
    static constexpr std::string_view QORVXID = "QORVX";
    static constexpr std::string_view ConsentID = "Consent";
    static constexpr std::string_view RedeemID = "Redeem";
    static constexpr std::string_view VibrationsID = "Vibrations";
    static constexpr std::string_view InstantBattleEventID = "InstantBattleEvent";
    static constexpr std::string_view LowMemoryID = "LowMemory";
    static constexpr std::string_view ValidateConnectionID = "ValidateConnection";
    static constexpr std::string_view PremiumID = "Premium";
    static constexpr std::string_view AutoXmasID = "AutoXmas";
    static constexpr std::string_view MinimalUIID = "MinimalUI";
    static constexpr std::string_view UIBlurID = "UIBlur";
    static constexpr std::string_view DemoID = "Demo";
    static constexpr std::string_view EarlyDeathSkipID = "EarlyDeathSkip";
    static constexpr std::string_view EndPrizesV2ID = "EndPrizesV2";
    static constexpr std::string_view TutorialV2ID = "TutorialV2";

    /// The last configured flag of that ID; null, with an error, when there is none.
    static std::shared_ptr<Feature> Get(std::string_view id);
    /// False for a flag that does not exist.
    static bool State(std::string_view id);
    /// Every flag's ID and state, for diagnosis.
    static void PrintStates();
    /// Builds the registry again from the configuration now loaded; for a restart of the framework.
    static void Reset();
    /// True while the banner feature is off, for which banners are held back; false without that flag.
    static bool LockBanners() {
        EnsureBuilt();
        return lockBanners;
    }

    static std::shared_ptr<Feature> Debug() { return Named(0); }
    static std::shared_ptr<Feature> Testing() { return Named(1); }
    static std::shared_ptr<Feature> Analytics() { return Named(2); }
    static std::shared_ptr<Feature> Leaderboards() { return Named(3); }
    static std::shared_ptr<Feature> Store() { return Named(4); }
    static std::shared_ptr<Feature> InstantCrate() { return Named(5); }
    static std::shared_ptr<Feature> ADS_Interstitial() { return Named(6); }
    static std::shared_ptr<Feature> ADS_Video() { return Named(7); }
    static std::shared_ptr<Feature> ADS_Banner() { return Named(8); }
    static std::shared_ptr<Feature> ADS_VideoRewardForFree() { return Named(9); }
    static std::shared_ptr<Feature> IAPS_Consumable() { return Named(10); }
    static std::shared_ptr<Feature> IAPS_NonConsumable() { return Named(11); }
    static std::shared_ptr<Feature> QORVX() { return Named(12); }
    static std::shared_ptr<Feature> Consent() { return Named(13); }
    static std::shared_ptr<Feature> Redeem() { return Named(14); }
    static std::shared_ptr<Feature> Vibrations() { return Named(15); }
    static std::shared_ptr<Feature> InstantBattleEvent() { return Named(16); }
    static std::shared_ptr<Feature> LowMemory() { return Named(17); }
    static std::shared_ptr<Feature> ValidateConnection() { return Named(18); }
    static std::shared_ptr<Feature> Premium() { return Named(19); }
    static std::shared_ptr<Feature> AutoXmas() { return Named(20); }
    static std::shared_ptr<Feature> MinimalUI() { return Named(21); }
    static std::shared_ptr<Feature> UIBlur() { return Named(22); }
    static std::shared_ptr<Feature> Demo() { return Named(23); }
    static std::shared_ptr<Feature> EarlyDeathSkip() { return Named(24); }
    static std::shared_ptr<Feature> EndPrizesV2() { return Named(25); }
    static std::shared_ptr<Feature> TutorialV2() { return Named(26); }

    /// The IDs of the named flags, in the order of their properties.
    static const std::array<std::string_view, 27>& NamedIDs();

private:
    static std::shared_ptr<Feature> Named(std::size_t index);
    static void EnsureBuilt();
    static void SetLockBanners(bool lock);

    static inline bool built = false;
    static inline std::shared_ptr<Velmoran::FeatureSetConfigNode> container;
    static inline std::vector<std::shared_ptr<Feature>> features;
    static inline std::array<std::shared_ptr<Feature>, 27> named;
    static inline bool lockBanners = false;
};

/// Raises its event with whether a flag's state is `State`, at start and on every change.
class FeatureEvent : public engine::Component {
public:
    /// Binds to the flag named by `Feature` again.
    void Init();
    void SetState(bool state);

    std::string Feature;
    bool State = true;
    Velmoran::Events::TypedEvent<bool> Event;

    static void Describe(engine::TypeBuilder<FeatureEvent>& type);

private:
    void OnStart() override;
    void OnDestroy() override;

    std::shared_ptr<holdvane::Feature> feature;
};

} // namespace holdvane
