#pragma once

#include "ads/selectors/selector.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmoran::Advertisements::Selectors {

class JvsdkSelectorAdUnitConfig;
class JvsdkSelectorConfigNode;

/// Overrides four settings of one kind of ad's record from the remote values, once, when they are fetched. While it
/// waits for them `IsWaiting` holds, and the selector waits a bounded time.
template <class T>
class JvsdkFirebaseConfigurationImporter : public engine::Tracked {
public:
    void ImportConfig(const std::shared_ptr<JvsdkSelectorConfigNode>& configNode);
    /// Applies the remote values to the record.
    void GetConfiguration(const std::map<std::string, std::string>& remoteConfig);
    bool IsWaiting() const { return isWaitingForFirebaseConfig; }

private:
    void Fetch();

    std::shared_ptr<JvsdkSelectorAdUnitConfig> adUnitConfig;
    bool isWaitingForFirebaseConfig = false;
};

/// The default selector: the mediation provider, tried with a time limit and retries, with the cross-promotion
/// provider as its fallback, or preferred once every `cpAdInterval` mediation impressions within a cap. Learns from
/// each finished show which kind served it.
template <class T>
class JvsdkSelector : public ISelector<T>, public engine::Tracked {
public:
    using typename ISelector<T>::Provider;

    JvsdkSelector();

    engine::Task<Provider> SelectProvider(std::span<const Provider> providers, std::string placement, bool immediate,
                                          engine::Cancellation cancellation) override;
    void OnFinished(const std::shared_ptr<T>& result) override;
    std::string TypeName() const override { return "JvsdkSelector"; }

    static void Describe(engine::TypeBuilder<JvsdkSelector>& type);

    /// True when `provider` got ready within `ms`; a preparation that runs on past it is left to finish unheard.
    engine::Task<bool> PrepareOrTimeout(Provider provider, std::string placement, std::int32_t ms,
                                        engine::Cancellation cancellation);

    std::int32_t NonCrossPromoAdCounter() const { return nonCrossPromoAdCounter; }
    std::int32_t CrossPromoAdCounter() const { return crossPromoAdCounter; }
    const JvsdkSelectorAdUnitConfig& AdUnitConfig() const { return *adUnitConfig; }
    bool WaitsForRemoteValues() const { return importer && importer->IsWaiting(); }

private:
    /// What one selection decided and works on.
    struct Selection {
        Provider nonCrossPromo;
        Provider crossPromo;
        Provider selected;
        Provider fallback;
        bool crossPromoNoFillOnly = false;
        bool crossPromoMaxImpressionsNotReached = false;
        std::string placement;
        bool immediate = false;
        engine::Cancellation cancellation;
    };

    engine::Task<Provider> RetryMediationLoop(Selection selection);
    void AddCpTrackingParameters(const Selection& selection);
    void Warn(const std::string& line) const;
    void Info(const std::string& line) const;
    static std::string TimeSinceStartup();

    std::string logPreamble;
    std::int32_t nonCrossPromoAdCounter = 0;
    std::int32_t crossPromoAdCounter = 0;
    std::shared_ptr<JvsdkSelectorAdUnitConfig> adUnitConfig;
    bool firstNonCpFired = false;
    std::shared_ptr<JvsdkSelectorConfigNode> configNode;
    std::shared_ptr<JvsdkFirebaseConfigurationImporter<T>> importer;
    /// Which of the providers seen are cross-promotion ones, by their type names, as results name them.
    std::map<std::string, bool, std::less<>> knownKinds;
};

} // namespace Velmoran::Advertisements::Selectors
