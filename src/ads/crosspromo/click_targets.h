#pragma once

#include "ads/crosspromo/crosspromo_contracts.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace Velmoran::CrossPromo {

/// The base of the click executors: reports the click and follows tracking links by hand up to the store page. A
/// click still on its way when its target goes ends there.
class ClickTarget : public IClickTarget, public engine::Tracked {
public:
    /// Redirects followed before a chain is given up as a loop.
    static constexpr int MaxRedirects = 10;

    /// Raised by every executed click.
    static engine::Event<std::shared_ptr<IAdInfo>>& Click();

    int Priority() const override { return 0; }
    void Initialize() override {}
    void Deinitialize() override {}
    engine::Task<bool> ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> info) override;
    engine::Task<bool> ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> info, std::string appId,
                                    std::vector<std::string> trackingEndpoints) override;
    /// Whether an address is the store page where following stops.
    virtual bool MatchStoreUrl(const std::string& url) const = 0;

    /// Follows a tracking link's 301 and 302 answers, resolving a relative `Location` against the address that gave
    /// it; gives the store page where they end, or none when they end elsewhere or go on past `MaxRedirects`.
    engine::Task<std::optional<std::string>> HandleRedirectClickEvent(std::string url);

    static void Describe(engine::TypeBuilder<ClickTarget>& type);
};

/// Tracks the click and opens the promotion's web address in the browser.
class ClickTargetWeb : public ClickTarget {
public:
    int Priority() const override { return 99; }
    using ClickTarget::ExecuteClick;
    engine::Task<bool> ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> info) override;
    bool MatchStoreUrl(const std::string&) const override { return false; }

    static void Describe(engine::TypeBuilder<ClickTargetWeb>& type);
};

/// Sends a promotion's impression links, one after another.
class DefaultImpressionTarget : public IImpressionTarget {
public:
    int Priority() const override { return 0; }
    void Initialize() override {}
    void Deinitialize() override {}
    /// True when at least one link was delivered.
    engine::Task<bool> ExecuteImpression(AdUnit adUnit, std::shared_ptr<IAdInfo> info) override;
    using IImpressionTarget::ExecuteImpression;
    engine::Task<bool> ExecuteImpression(std::shared_ptr<IAdInfo> info, std::vector<std::string> trackingUrls,
                                         bool processUrls) override;

    static void Describe(engine::TypeBuilder<DefaultImpressionTarget>& type);
};

/// Where a `Location` header leads from `base`: absolute, host-relative ("/path") or relative to the base's folder.
std::string ResolveLocation(const std::string& base, const std::string& location);

} // namespace Velmoran::CrossPromo
