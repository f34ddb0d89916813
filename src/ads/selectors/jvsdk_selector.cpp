/*
 * Chooses the ad provider for the next show by racing preparations against a time limit, and
 * counts finished shows to decide when cross-promotion gets its turn. SelectProvider fills one
 * mediation and one cross-promotion slot, prefers one of them, waits a bounded time for the remote
 * import and then runs cycles through PrepareOrTimeout. OnFinished closes the loop: its counters
 * steer later selections, and it tells the kinds apart by what SelectProvider recorded. The
 * importer writes into the same settings record the selector reads, so settings can change across
 * any wait within one selection.
 */
#include "ads/selectors/jvsdk_selector.h"

#include "ads/core/advertisements_extensions.h"
#include "ads/selectors/first_ready_selector.h"
#include "ads/selectors/jvsdk_selector_config_node.h"
#include "ads/selectors/selector_types.h"
#include "engine/core/time.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "services/remoteconfig/firebase_remote_config.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace Velmoran::Advertisements::Selectors {

namespace {

/// The remote keys of one kind of ad; a second key is read only when the values lack the first.
struct RemoteKeys {
    // Empty when a kind has no such key, as for banners; the import then leaves the flag as
    // configured.
    std::string_view possibleFirst;
    std::string_view maxNumber;
    std::string_view maxNumberElse;
    std::string_view interval;
    std::string_view intervalElse;
    std::string_view revenueThreshold;
};

// The keys are looked up by exact text, so their uneven spelling (Cp beside CP) matters. A name
// outside the three kinds gives nullopt, and the import then ends without changing a setting.
std::optional<RemoteKeys> KeysOf(std::string_view resultName) {
    if (resultName == IInterstitialAdResult::ResultName)
        return RemoteKeys{"CpInterstitialPossibleFirst", "CPInterstitialMaxNumber",
                          "VoskInterstitialMaxNumber",   "CPInterstitialInterval",
                          "VoskInterstitialInterval",    "MediationInterstitialRevenueThreshold"};
    if (resultName == IRewardedAdResult::ResultName)
        return RemoteKeys{"CpRewardedPossibleFirst", "CPRewardedMaxNumber",  "VoskRewardedMaxNumber",
                          "CPRewardedInterval",      "VoskRewardedInterval", "MediationRewardedRevenueThreshold"};
    if (resultName == IBannerAdResult::ResultName)
        return RemoteKeys{"",
                          "CPBannerMaxNumber",
                          "VoskBannerMaxNumber",
                          "CPBannerInterval",
                          "VoskBannerInterval",
                          "MediationBannerRevenueThreshold"};
    return std::nullopt;
}

/// The first key's text when the values hold it, else the second's; a text that is no integer changes nothing.
void GetFirebaseConfig(std::int32_t& setting, const std::map<std::string, std::string>& values, std::string_view key,
                       std::string_view otherKey) {
    // Presence decides, not content: an empty text under the first key ends the lookup and the
    // second key is not tried. With the first key empty and the second "5", a setting of 3 stays
    // 3; with the first key absent it becomes 5.
    auto found = values.find(std::string(key));
    if (found == values.end())
        found = values.find(std::string(otherKey));
    if (found == values.end() || found->second.empty())
        return;
    if (const auto number = engine::ParseInt(found->second))
        setting = *number;
}

std::string Upper(std::string text) {
    // The lambda takes unsigned char because toupper is undefined for negative values other than
    // EOF, which non-ASCII bytes become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string PreambleOf(std::string_view resultName) {
    if (resultName == IInterstitialAdResult::ResultName)
        return "[JvsdkSelector:Interstitial]";
    if (resultName == IRewardedAdResult::ResultName)
        return "[JvsdkSelector:Rewarded]";
    if (resultName == IBannerAdResult::ResultName)
        return "[JvsdkSelector:Banner]";
    return "[JvsdkSelector";
}

constexpr std::string_view ImporterName = "JvsdkFirebaseConfigurationImporter";

/// Reads a timer's end that nobody waits for any more, so that a timer called off is not taken for a failure.
void Forget(const engine::Task<>& task) {
    // The lambda holds its own copy of the task, since the handle passed in may be gone when the
    // timer ends.
    task.Then([task] {
        try {
            task.Result();
        } catch (const std::exception&) {
        }
    });
}

template <class T>
void Mark(const std::shared_ptr<IAdUnitProvider<T>>& provider, const std::string& value) {
    // The cast gives null for a provider without the tracking interface and for an empty pointer,
    // so in both cases nothing is marked.
    if (auto* crossPromo = dynamic_cast<ICrossPromoProvider*>(provider.get()))
        crossPromo->AddTrackingParameter("af_sub3", value);
}

} // namespace

// The import of remote values

template <class T>
void JvsdkFirebaseConfigurationImporter<T>::ImportConfig(const std::shared_ptr<JvsdkSelectorConfigNode>& configNode) {
    // Without a record or a service the method returns before raising the waiting flag, so a fresh
    // importer does not hold up a selection.
    adUnitConfig = configNode ? configNode->RecordFor(T::ResultName) : nullptr;
    if (!adUnitConfig) {
        Log::InfoFormat("[{0}] AdUnitConfig is null.", ImporterName);
        return;
    }
    const auto service = Core::GetService<holdvane::IFirebaseRemoteConfigService>();
    if (!service)
        return;
    // Raised before Fetch is called or subscribed, because Fetch and its callbacks are what lower
    // it. Raised afterwards, it could overwrite a finished import, and selections would then wait
    // out their full limit.
    isWaitingForFirebaseConfig = true;
    if (service->IsRemoteConfigInitialized())
        Fetch();
    else
        service->FirebaseRemoteConfigInitializedSuccessful().Add(this, &JvsdkFirebaseConfigurationImporter::Fetch);
}

template <class T>
void JvsdkFirebaseConfigurationImporter<T>::Fetch() {
    const auto service = Core::GetService<holdvane::IFirebaseRemoteConfigService>();
    if (!service) {
        isWaitingForFirebaseConfig = false;
        return;
    }
    // The callbacks hold a raw this, so they check the life token before touching a member; the
    // selector that owns the importer may be gone when the answer comes. Both outcomes lower the
    // flag, so that a failed fetch also ends the wait.
    service->FetchRemoteConfig(
        [this, life = Life()](const holdvane::RemoteValues& values) {
            if (life.IsAlive())
                GetConfiguration(values);
        },
        [this, life = Life()] {
            if (life.IsAlive())
                isWaitingForFirebaseConfig = false;
        });
}

template <class T>
void JvsdkFirebaseConfigurationImporter<T>::GetConfiguration(const std::map<std::string, std::string>& remoteConfig) {
    Log::InfoFormat("[{0}] RemoteConfig fetched.", ImporterName);
    const auto keys = KeysOf(T::ResultName);
    if (adUnitConfig && keys) {
        // Unlike the numbers below, any text that is present changes the flag: "true" and "True"
        // give true, while "1" or an empty text gives false. An absent key keeps the configured
        // value.
        if (!keys->possibleFirst.empty())
            if (const auto found = remoteConfig.find(std::string(keys->possibleFirst)); found != remoteConfig.end())
                adUnitConfig->crossPromoPossibleFirst = Upper(found->second) == "TRUE";
        GetFirebaseConfig(adUnitConfig->crossPromoMaxNumber, remoteConfig, keys->maxNumber, keys->maxNumberElse);
        GetFirebaseConfig(adUnitConfig->cpAdInterval, remoteConfig, keys->interval, keys->intervalElse);
        Log::InfoFormat("[{0}] CrossPromoAdInterval set from firebase for {1} {2}.", ImporterName, T::ResultName,
                        adUnitConfig->cpAdInterval);
        // There is no second key for the threshold; an absent, empty or unparsable text keeps the
        // configured one.
        if (const auto found = remoteConfig.find(std::string(keys->revenueThreshold));
            found != remoteConfig.end() && !found->second.empty())
            if (const auto number = engine::ParseDouble(found->second))
                adUnitConfig->revenueThreshold = *number;
    }
    // Lowered after the values are written, so that a selection released by it reads the new
    // settings, and lowered even when nothing could be applied.
    isWaitingForFirebaseConfig = false;
}

// The selector

template <class T>
JvsdkSelector<T>::JvsdkSelector() {
    // A missing config or node leads to a default node, so configNode is not null from here on.
    // The default node's records are null, which the end of the constructor makes good.
    configNode = Core::Config ? Core::Config->GetConfigNode<JvsdkSelectorConfigNode>(JvsdkSelectorConfigNode::ConfigKey)
                              : nullptr;
    if (!configNode)
        configNode = std::make_shared<JvsdkSelectorConfigNode>();
    // Made even when the import is switched off, because SelectProvider asks it IsWaiting without
    // a null check.
    importer = std::make_shared<JvsdkFirebaseConfigurationImporter<T>>();
    if (configNode->importFirebaseConfig)
        importer->ImportConfig(configNode);
    logPreamble = PreambleOf(T::ResultName);
    adUnitConfig = configNode->RecordFor(T::ResultName);
    // The default record belongs to this selector alone. The importer found no record either, so
    // remote values do not reach this one.
    if (!adUnitConfig) {
        Log::Info("[JvsdkSelector] No configuration found for " + std::string(T::ResultName) + ", creating default");
        adUnitConfig = std::make_shared<JvsdkSelectorAdUnitConfig>();
    }
}

template <class T>
std::string JvsdkSelector<T>::TimeSinceStartup() {
    return fmt::format("Time since startup {:.3f}s", engine::Time::PreciseUnscaledNow());
}

template <class T>
void JvsdkSelector<T>::Info(const std::string& line) const {
    Log::Info(line);
}

template <class T>
void JvsdkSelector<T>::Warn(const std::string& line) const {
    Log::Warning(line);
}

// Starts the preparation and a timer together and acts on whichever ends first. A fault, a timeout
// and a provider that is still not ready all come back as false, so callers simply try the next
// option; TaskCancelled is passed on instead. Provider and placement are taken by value, so the
// coroutine keeps them across its suspension.
template <class T>
engine::Task<bool> JvsdkSelector<T>::PrepareOrTimeout(Provider provider, std::string placement, std::int32_t ms,
                                                      engine::Cancellation cancellation) {
    if (cancellation.IsCancelled()) {
        Info(logPreamble + " Cancellation requested");
        co_return false;
    }
    bool ready = false;
    bool timedOut = false;
    try {
        const engine::Task<Provider> prepare =
            AdvertisementsExtensions::PrepareAsync<T>(provider, placement, cancellation);
        // Delay takes seconds: 15000 ms become 15. The timer shares the cancellation, so
        // cancelling ends it early as well.
        const engine::Task<> timer = engine::Delay(static_cast<float>(ms) / 1000.f, cancellation);
        Forget(timer);
        const engine::Task<int> first = engine::WhenAny(prepare, timer);
        const int which = co_await first;
        // WhenAny gives the index of the task that ended first, in argument order: 0 is the
        // preparation, 1 the timer.
        if (which == 0) {
            if (!prepare.Succeeded()) {
                std::string message = "unknown";
                try {
                    // Result is called for its exception alone, which carries the text for the
                    // log.
                    prepare.Result();
                } catch (const std::exception& error) {
                    message = error.what();
                }
                Info(logPreamble + " Provider prepare task faulted: " + message + " stack: ");
                co_return false;
            }
            // A preparation that succeeded is not proof enough; the provider's own state decides.
            ready = provider->IsReady();
        } else {
            timedOut = true;
            Info(fmt::format("{} PrepareOrTimeout: Timeout occured after {} ms for {} isReady={}, provider task {} ",
                             logPreamble, adUnitConfig->mediationTimeout, provider->TypeName(), provider->IsReady(),
                             prepare.IsDone() ? "done" : "running"));
        }
    } catch (const engine::TaskCancelled&) {
        // This handler has to stand before the general one, so that a cancellation is not turned
        // into an ordinary "not ready" that would send the caller on to its fallback.
        throw;
    } catch (const std::exception& error) {
        Log::Error(logPreamble + " Exception in PrepareOrTimeout: " + error.what() + ". " + TimeSinceStartup() +
                   ", StackTrace: ");
        co_return false;
    }
    co_return !timedOut && ready;
}

template <class T>
engine::Task<typename JvsdkSelector<T>::Provider>
JvsdkSelector<T>::SelectProvider(std::span<const Provider> given, std::string placement, bool immediate,
                                 engine::Cancellation cancellation) {
    // Copied before the first wait: the caller's list may change while the selection runs.
    const std::vector<Provider> providers(given.begin(), given.end());
    if (providers.empty()) {
        Info(logPreamble + " No providers found, returning null.");
        co_return nullptr;
    }
    Info(fmt::format("{} Selecting from {} providers, {}", logPreamble, providers.size(), TimeSinceStartup()));
    Selection selection;
    selection.placement = placement;
    selection.immediate = immediate;
    selection.cancellation = cancellation;
    // The first provider of each kind takes its slot and later ones are passed over, but the loop
    // runs to the end so that every non-null provider's kind is recorded. OnFinished needs these
    // entries to recognise a cross-promotion result.
    for (const Provider& provider : providers) {
        if (!provider)
            continue;
        const bool crossPromo = IsCrossPromo<T>(provider);
        knownKinds[provider->TypeName()] = crossPromo;
        Provider& slot = crossPromo ? selection.crossPromo : selection.nonCrossPromo;
        if (!slot)
            slot = provider;
    }
    // With one kind missing there is nothing to weigh up: counters, interval, time limit and
    // retries are left out, and the outcome of this one preparation, exceptions included, is the
    // outcome of the selection.
    if (!selection.nonCrossPromo || !selection.crossPromo) {
        const Provider only = selection.nonCrossPromo ? selection.nonCrossPromo : selection.crossPromo;
        Warn(logPreamble +
             (selection.nonCrossPromo ? " No cross promo provider found for result "
                                      : " No mediation provider found for result ") +
             std::string(T::ResultName));
        const engine::Task<Provider> prepared =
            AdvertisementsExtensions::PrepareAsync<T>(only, placement, cancellation);
        const Provider result = co_await prepared;
        co_return result;
    }

    // Mediation alone is tried here, before the import is waited for and without pauses. With the
    // default 3 tries of 15000 ms this can take about 45 s. If all fail, the selection goes on, as
    // the import may since have brought another interval.
    if (adUnitConfig->cpAdInterval == -1) {
        for (std::int32_t cycle = 0; cycle < adUnitConfig->retryCount; ++cycle) {
            const engine::Task<bool> attempt =
                PrepareOrTimeout(selection.nonCrossPromo, placement, adUnitConfig->mediationTimeout, cancellation);
            const bool ready = co_await attempt;
            if (ready)
                co_return selection.nonCrossPromo;
        }
        Info(fmt::format("{} Cross-Promo interval is set to -1, but we failed to prepare non-crosspromo after {} "
                         "retries. ",
                         logPreamble, adUnitConfig->retryCount));
    }

    // The choice of the preferred provider stays; what follows reads the settings anew, with what the import brought.
    const JvsdkSelectorAdUnitConfig& config = *adUnitConfig;
    // Computed once and used again in the retry loop. With a cap of 2, counters 0 and 1 leave room
    // and counter 2 does not; a cap of 0 always leaves room.
    selection.crossPromoMaxImpressionsNotReached =
        config.crossPromoMaxNumber < 1 || crossPromoAdCounter < config.crossPromoMaxNumber;
    selection.crossPromoNoFillOnly = config.cpAdInterval == 0;
    // With an interval of 3, a mediation counter of 2 keeps mediation preferred and a counter of 3
    // puts cross-promotion first. The special values 0 and -1 are excluded by name, because a
    // counter of 0 would otherwise satisfy both.
    const bool preferCrossPromo = selection.crossPromoMaxImpressionsNotReached &&
                                  (config.crossPromoPossibleFirst || firstNonCpFired) && config.cpAdInterval != 0 &&
                                  config.cpAdInterval != -1 && nonCrossPromoAdCounter >= config.cpAdInterval;
    selection.selected = preferCrossPromo ? selection.crossPromo : selection.nonCrossPromo;
    selection.fallback = preferCrossPromo ? selection.nonCrossPromo : selection.crossPromo;

    // Loading starts before the wait, so that the two overlap.
    selection.selected->Prepare(placement);

    const double waitStart = engine::Time::PreciseUnscaledNow();
    const double waitLimit = configNode->firebaseConfigWaitTimeoutMs / 1000.0;
    // The wait ends with the import, a cancellation or the limit, whichever comes first; the
    // default 10000 ms make 10 s. A cancellation only leaves this loop, and later steps have to
    // notice it themselves.
    while (!cancellation.IsCancelled() && importer->IsWaiting() &&
           engine::Time::PreciseUnscaledNow() - waitStart < waitLimit) {
        const engine::Task<> frame = engine::Delay(0);
        co_await frame;
    }

    // Tested a second time because the import may have changed the shared record during the wait.
    // When it is -1 now, the revenue check, the immediate path and the main loop are skipped.
    if (adUnitConfig->cpAdInterval == -1) {
        const engine::Task<Provider> onlyMediation = RetryMediationLoop(selection);
        const Provider result = co_await onlyMediation;
        co_return result;
    }

    const double revenue = selection.selected->ExpectedRevenue();
    const double threshold = adUnitConfig->revenueThreshold;
    if (threshold > 0)
        Info(fmt::format("{} Ad expected revenue (cpm) is {}, compared to set revenue threshold {}.", logPreamble,
                         revenue * 1000, threshold));
    // Revenue is per impression and the threshold per thousand: 0.002 counts as 2 and falls below
    // a threshold of 3. A threshold of 0 rejects no revenue of zero or more. If the fallback does
    // not get ready, the selection carries on with the preferred provider.
    if (selection.selected == selection.nonCrossPromo && revenue * 1000 < threshold) {
        Info(logPreamble + " Ad expected revenue (cpm) is below revenue threshold for " +
             selection.selected->TypeName() + ", it will now fallback to another provider.");
        const engine::Task<bool> attempt =
            PrepareOrTimeout(selection.fallback, placement, adUnitConfig->mediationTimeout, cancellation);
        const bool ready = co_await attempt;
        if (ready) {
            // Marked right before returning, so the general marking further down does not replace
            // this value.
            if (IsCrossPromo<T>(selection.fallback))
                Mark<T>(selection.fallback, "ecpm-fill");
            co_return selection.fallback;
        }
    }

    // Has to precede the returns below, so that a cross-promotion provider handed out there
    // already carries its mark.
    AddCpTrackingParameters(selection);

    // Asks for readiness without waiting, the preferred provider first. When neither is ready the
    // flag has no further effect and the normal cycles run, so an immediate call can still take
    // long.
    if (immediate) {
        if (selection.selected->IsReady())
            co_return selection.selected;
        if (selection.fallback->IsReady()) {
            Info(logPreamble +
                 " Immediate call is true, and fallback provider is ready, returning fallback provider: " +
                 TimeSinceStartup());
            co_return selection.fallback;
        }
        Info(logPreamble +
             " Immediate call is true, but fallback provider is not ready, proceeding with normal "
             "procedure: " +
             TimeSinceStartup());
    }

    // Each cycle tries the preferred provider, then the fallback where allowed, then pauses. With
    // the defaults, 3 cycles of two 15 s attempts and a 0.1 s pause come to about 90.3 s at worst.
    // The limits are read from the shared record each time, so a late import can still alter them.
    for (std::int32_t cycle = 1; cycle <= adUnitConfig->retryCount; ++cycle) {
        if (cancellation.IsCancelled()) {
            Info(logPreamble + " Cancellation requested, returning null " + TimeSinceStartup());
            co_return nullptr;
        }
        Info(fmt::format("{} starting cycle {} of {} preferred provider is {} {} immediate={}", logPreamble, cycle,
                         adUnitConfig->retryCount, selection.selected->TypeName(), TimeSinceStartup(), immediate));
        const engine::Task<bool> attempt =
            PrepareOrTimeout(selection.selected, placement, adUnitConfig->mediationTimeout, cancellation);
        const bool ready = co_await attempt;
        if (ready) {
            // A provider without the cap interface counts as uncapped. For a capped placement the
            // fallback gets one attempt; if that fails, the preferred provider is returned after
            // all, since it is at least ready.
            const auto* cap = dynamic_cast<const IPlacementCap*>(selection.selected.get());
            if (!cap || !cap->IsCapped(placement))
                co_return selection.selected;
            Info(logPreamble + " Mediation cap reached for " + selection.selected->TypeName() + ", trying callback");
            const engine::Task<bool> fallbackAttempt =
                PrepareOrTimeout(selection.fallback, placement, adUnitConfig->mediationTimeout, cancellation);
            const bool fallbackReady = co_await fallbackAttempt;
            co_return fallbackReady ? selection.fallback : selection.selected;
        }
        Info(logPreamble + " Selected provider was not ready, " + TimeSinceStartup() + ", trying fallback provider");
        const bool possibleFirst = adUnitConfig->crossPromoPossibleFirst;
        const bool fallbackIsMediation = selection.fallback == selection.nonCrossPromo;
        // Mediation as fallback is always tried. Cross-promotion needs room under its cap, and
        // either permission to come first or an earlier successful mediation show; with neither of
        // the latter, the cycle goes straight to the pause.
        if (fallbackIsMediation ||
            (selection.crossPromoMaxImpressionsNotReached && (possibleFirst || firstNonCpFired))) {
            Info(fmt::format("{} conditions crossPromoMaxImpressionsNotReached={} crossPromoPossibleFirst={} "
                             "firstNonCpFired={} fallbackProvider == nonCrossPromo {}",
                             logPreamble, selection.crossPromoMaxImpressionsNotReached, possibleFirst, firstNonCpFired,
                             fallbackIsMediation));
            const engine::Task<bool> fallbackAttempt =
                PrepareOrTimeout(selection.fallback, placement, adUnitConfig->mediationTimeout, cancellation);
            const bool fallbackReady = co_await fallbackAttempt;
            if (fallbackReady) {
                Info(fmt::format("{} Selector returns fallback provider {}, fallback provider ready: {}.", logPreamble,
                                 TimeSinceStartup(), selection.fallback->IsReady()));
                co_return selection.fallback;
            }
        }
        // A cancellation during the pause ends the selection as cancelled.
        const engine::Task<> pause =
            engine::Delay(static_cast<float>(configNode->waitBeforeRetry) / 1000.f, cancellation);
        // The pause follows the last cycle too, so a selection that fails after 3 cycles has
        // paused 3 times.
        co_await pause;
    }
    Info(fmt::format("{} Selector failed to find a provider after {} retries, {}", logPreamble,
                     adUnitConfig->retryCount, TimeSinceStartup()));
    co_return nullptr;
}

// Repeats attempts on the preferred provider without touching the fallback. It returns null only
// when a cycle starts cancelled; after the last failed cycle, or with a retry count of 0, it still
// returns the provider, so the caller must not take the result as ready. The selection is passed
// by value and so outlives each suspension.
template <class T>
engine::Task<typename JvsdkSelector<T>::Provider> JvsdkSelector<T>::RetryMediationLoop(Selection selection) {
    Info(logPreamble + " CrossPromo is disabled " + TimeSinceStartup());
    for (std::int32_t cycle = 1; cycle <= adUnitConfig->retryCount; ++cycle) {
        if (selection.cancellation.IsCancelled()) {
            Info(logPreamble + " Cancellation requested, returning null " + TimeSinceStartup());
            co_return nullptr;
        }
        Info(fmt::format("{} (CrossPromo is disabled)  starting cycle {} of {} preferred provider is {} {} "
                         "immediate={}",
                         logPreamble, cycle, adUnitConfig->retryCount, selection.selected->TypeName(),
                         TimeSinceStartup(), selection.immediate));
        const engine::Task<bool> attempt = PrepareOrTimeout(selection.selected, selection.placement,
                                                            adUnitConfig->mediationTimeout, selection.cancellation);
        const bool ready = co_await attempt;
        if (ready)
            co_return selection.selected;
    }
    Info(logPreamble +
         " (CrossPromo is disabled) Prepare has failed, but we still return mediation, as Cross-Promo is "
         "disbled " +
         TimeSinceStartup());
    co_return selection.selected;
}

// The cases are tried from the most specific to the general one, and the first two return so that
// a later mark does not replace theirs.
template <class T>
void JvsdkSelector<T>::AddCpTrackingParameters(const Selection& selection) {
    const bool possibleFirst = adUnitConfig->crossPromoPossibleFirst;
    if (possibleFirst && !firstNonCpFired && IsCrossPromo<T>(selection.selected)) {
        Mark<T>(selection.selected, "pre-fill");
        return;
    }
    // With an interval of 0, a cross-promotion fallback is marked "no-fill" once a mediation show
    // has succeeded; before that it falls through to "internal-fill".
    if (firstNonCpFired && selection.crossPromoNoFillOnly && IsCrossPromo<T>(selection.fallback)) {
        Mark<T>(selection.fallback, "no-fill");
        return;
    }
    // The two slots hold different kinds, so at most one of these two conditions applies.
    if (IsCrossPromo<T>(selection.selected))
        Mark<T>(selection.selected, "internal-fill");
    if (IsCrossPromo<T>(selection.fallback))
        Mark<T>(selection.fallback, "internal-fill");
}

template <class T>
void JvsdkSelector<T>::OnFinished(const std::shared_ptr<T>& result) {
    if (!result)
        return;
    Info(fmt::format("{} Selector got Finished signal, result was success: {}, {}", logPreamble, result->WasSuccess(),
                     TimeSinceStartup()));
    // Failed shows leave both counters alone and so do not bring cross-promotion's turn closer.
    if (!result->WasSuccess())
        return;
    // A provider type that no selection has recorded is counted as mediation.
    const auto known = knownKinds.find(result->ProviderType());
    if (known != knownKinds.end() && known->second) {
        ++crossPromoAdCounter;
        Info(fmt::format("{}  Selector discovered successful Cross-Promo impression (total of {})", logPreamble,
                         crossPromoAdCounter));
        // Restarts the interval: with 3, three more successful mediation shows are needed before
        // cross-promotion is preferred again. The cross-promotion total is not reset, so the cap
        // holds for the selector's lifetime.
        nonCrossPromoAdCounter = 0;
        return;
    }
    ++nonCrossPromoAdCounter;
    if (!firstNonCpFired)
        Info(fmt::format("{} Selector discovered first successful non-Cross-Promo impression (nr {})", logPreamble,
                         nonCrossPromoAdCounter));
    // Never lowered again, not even when a cross-promotion show resets the mediation counter.
    firstNonCpFired = true;
}

template <class T>
void JvsdkSelector<T>::Describe(engine::TypeBuilder<JvsdkSelector>& type) {
    // The result name is part of the registered name, which keeps the instantiations for the
    // different kinds of ad apart.
    type.Name(SelectorTypes::ClosedName(SelectorTypes::Jvsdk, T::ResultName));
    type.template Base<ISelector<T>>();
}

// The template bodies are in this source, so other sources link only against the kinds
// instantiated here. A new kind also needs its branch in KeysOf, PreambleOf and RecordFor; without
// them it gets no remote values and a default record.
template class JvsdkFirebaseConfigurationImporter<IBannerAdResult>;
template class JvsdkFirebaseConfigurationImporter<IInterstitialAdResult>;
template class JvsdkFirebaseConfigurationImporter<IRewardedAdResult>;
template class JvsdkSelector<IBannerAdResult>;
template class JvsdkSelector<IInterstitialAdResult>;
template class JvsdkSelector<IRewardedAdResult>;

} // namespace Velmoran::Advertisements::Selectors
