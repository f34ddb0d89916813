#pragma once

#include "engine/core/event.h"
#include "engine/math/date_time.h"
#include "foundation/modules/delayed_core_module.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace engine {
class Routine;
}

namespace Velmoran {
template <class T>
class SmartProperty;
struct StoreItem;
} // namespace Velmoran

namespace holdvane {

class SpecialOfferConfigNode;
class SpecialOfferData;
class TimerTracker;

/// The offer that runs: which configured offer, until when, and whether its popup has shown by itself.
struct ActiveSpecialOffer {
    std::string offerID;
    engine::DateTime TimeOutTarget{};
    bool wasDisplayed = false;

    /// The configured offer of that id; null when the configuration no longer has it.
    std::shared_ptr<SpecialOfferData> GetOfferData() const;

    static void Describe(engine::TypeBuilder<ActiveSpecialOffer>& type);
};

/// Special offers: at most once per calendar day one offer is drawn from the configuration (the very first from the
/// welcome offers), runs for its duration with a countdown, shows its popup once at the menu, and ends when bought,
/// when its time is out or when the premium pass is bought. The running offer survives restarts.
class SpecialOfferModule : public Velmoran::DelayedCoreModule {
public:
    static constexpr std::string_view PopupWindow = "SpecialOfferPopup";
    static constexpr std::string_view PromoWindow = "DrennaPromo";
    /// The stored spending cohort of the player when the latest offer started: -1 before any, else 0 to 2 from the
    /// smallest spenders up.
    static constexpr std::string_view OfferCohortKey = "SpecialOfferCohort";
    static std::int32_t OfferCohort();

    static SpecialOfferModule* Instance() { return instance; }
    ~SpecialOfferModule() override;
    static inline engine::Event<const std::shared_ptr<ActiveSpecialOffer>&> NewOfferStarted;

    void Initialize() override;
    void Deinitialize() override;

    bool IsOfferActive() const;
    /// The running offer's configuration; null without one, or when the configuration dropped it.
    std::shared_ptr<SpecialOfferData> GetOfferData() const;
    std::shared_ptr<ActiveSpecialOffer> ActiveOffer() const;
    void ForceCheck() { CheckSpecialOffer(); }
    /// The menu's turn: shows the running offer's popup once, else the promotion once per run. True when it showed
    /// a window.
    bool TryDisplay();
    void Purchase();
    static void PurchaseCurrentOffer();
    void Display();
    static void ShowCurrentOffer();
    void StartTimer(engine::DateTime startTime);
    void StopTimer();
    std::shared_ptr<TimerTracker> GetTimer() const { return timer; }
    void TimerFinished() { ClearOffer(); }
    void ClearOffer();
    /// Whether two dates let a new offer start: always at the first check of a run, else on a later calendar day.
    bool CheckDatesForOfferInterval(engine::DateTime last, engine::DateTime now);

    engine::Event<const std::shared_ptr<ActiveSpecialOffer>&> OfferStarted;
    engine::Event<const std::shared_ptr<ActiveSpecialOffer>&> OfferEnded;

    std::shared_ptr<SpecialOfferConfigNode> config;
    bool DrennaDisplayed = false;

    static void Describe(engine::TypeBuilder<SpecialOfferModule>& type);

private:
    void CacheProperties();
    void CheckSpecialOffer();
    void OnCheckTime(engine::DateTime now);
    void OnApplicationPause(bool paused);
    void OnItemPurchasedOrRestored(const Velmoran::StoreItem& item, bool restored);
    void OnPlayPassActiveChanged();
    void SaveOffer();
    /// The player's spending cohort goes with the offer that starts.
    void KeepCohortOfOffer();
    static engine::Routine Track(std::weak_ptr<Velmoran::DelayedCoreModule> module,
                                 std::shared_ptr<TimerTracker> tracker);

    template <class T>
    using Property = std::shared_ptr<Velmoran::SmartProperty<T>>;

    engine::TimeSpan dailyDelay = engine::TimeSpan::FromMinutes(2);
    Property<bool> welcomeOfferDone;
    Property<engine::DateTime> nextSpecialOfferDate;
    Property<engine::DateTime> lastSpecialRewardDate;
    Property<std::map<std::string, engine::DateTime>> nextOfferAvailability;
    Property<std::shared_ptr<ActiveSpecialOffer>> activeOffer;
    bool testReward = false;
    std::shared_ptr<TimerTracker> timer;

    static inline SpecialOfferModule* instance = nullptr;
};

} // namespace holdvane
