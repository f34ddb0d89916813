#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Velmoran::Advertisements {

/// Where a provider or an ad unit stands. A controller with no provider reports `Default`.
enum class AdState : std::int32_t {
    PreInitialization = 0,
    Preparing = 1,
    PrepareFailed = 2,
    Ready = 3,
    WillShow = 4,
    Showing = 5,
    ShowFailed = 6,
    Clicked = 7,
    Hidden = 8,   ///< a banner was taken off screen
    Finished = 9, ///< the provider's current result holds the outcome
    Default = 10,
};

/// The enumerator's name, for log lines; a value outside the list prints as its number.
std::string AdStateName(AdState state);

/// The outcome of one ad, handed to game code when the ad is over. A kind of ad is known by its result interface,
/// which names itself (`ResultName`, the key of configuration entries and log lines) and its unit (`AdUnitName`).
class IAdResult {
public:
    virtual ~IAdResult() = default;

    virtual std::string ToString() const = 0;
    virtual bool WasSuccess() const = 0;
    virtual void SetWasSuccess(bool value) = 0;
    virtual const std::string& ErrorDescription() const = 0;
    virtual void SetErrorDescription(std::string value) = 0;
    virtual const std::string& Placement() const = 0;
    virtual void SetPlacement(std::string value) = 0;
    virtual bool WasClicked() const = 0;
    virtual void SetWasClicked(bool value) = 0;
    /// The simple type name of the provider that produced the result; empty while unset.
    virtual const std::string& ProviderType() const = 0;
    virtual void SetProviderType(std::string value) = 0;
};

class IBannerAdResult : public virtual IAdResult {
public:
    static constexpr std::string_view ResultName = "IBannerAdResult";
    static constexpr std::string_view AdUnitName = "Banner";
};

class IInterstitialAdResult : public virtual IAdResult {
public:
    static constexpr std::string_view ResultName = "IInterstitialAdResult";
    static constexpr std::string_view AdUnitName = "Interstitial";
};

/// The maker's own more-games page, shown as one more kind of ad.
class IMoreGamesAdResult : public virtual IAdResult {
public:
    static constexpr std::string_view ResultName = "IMoreGamesAdResult";
    static constexpr std::string_view AdUnitName = "CrossPromoMoreGames";
};

class IRewardedAdResult : public virtual IAdResult {
public:
    static constexpr std::string_view ResultName = "IRewardedAdResult";
    static constexpr std::string_view AdUnitName = "Rewarded";

    virtual bool WasRewarded() const = 0;
    virtual void SetWasRewarded(bool value) = 0;
};

/// The fields every result shares. Subclasses name themselves through `TypeName` for the printed form.
class AdResultBase : public virtual IAdResult {
public:
    explicit AdResultBase(std::string placement) : placement(std::move(placement)) {}

    /// "Result: WasSuccess: True Type: BannerAdResult Provider: null Error: no fill "
    std::string ToString() const override;
    bool WasSuccess() const override { return wasSuccess; }
    void SetWasSuccess(bool value) override { wasSuccess = value; }
    const std::string& ErrorDescription() const override { return errorDescription; }
    void SetErrorDescription(std::string value) override { errorDescription = std::move(value); }
    const std::string& Placement() const override { return placement; }
    void SetPlacement(std::string value) override { placement = std::move(value); }
    bool WasClicked() const override { return wasClicked; }
    void SetWasClicked(bool value) override { wasClicked = value; }
    const std::string& ProviderType() const override { return providerType; }
    void SetProviderType(std::string value) override { providerType = std::move(value); }

protected:
    virtual std::string_view TypeName() const { return "AdResultBase"; }
    std::string ProviderText() const { return providerType.empty() ? "null" : providerType; }

private:
    bool wasSuccess = false;
    std::string errorDescription;
    std::string placement;
    bool wasClicked = false;
    std::string providerType;
};

class BannerAdResult : public AdResultBase, public IBannerAdResult {
public:
    using AdResultBase::AdResultBase;

protected:
    std::string_view TypeName() const override { return "BannerAdResult"; }
};

class InterstitialAdResult : public AdResultBase, public IInterstitialAdResult {
public:
    using AdResultBase::AdResultBase;

protected:
    std::string_view TypeName() const override { return "InterstitialAdResult"; }
};

class RewardedAdResult : public AdResultBase, public IRewardedAdResult {
public:
    using AdResultBase::AdResultBase;

    /// Unlike the base, prints the reward flag and never the error.
    std::string ToString() const override;
    bool WasRewarded() const override { return wasRewarded; }
    void SetWasRewarded(bool value) override { wasRewarded = value; }

protected:
    std::string_view TypeName() const override { return "RewardedAdResult"; }

private:
    bool wasRewarded = false;
};

class MoreGamesResult : public AdResultBase, public IMoreGamesAdResult {
public:
    using AdResultBase::AdResultBase;

protected:
    std::string_view TypeName() const override { return "MoreGamesResult"; }
};

/// One ad impression as the mediation layer reports it; immutable.
class IAdImpressionInfo {
public:
    virtual ~IAdImpressionInfo() = default;
    virtual const std::string& Mediation() const = 0;
    virtual const std::string& AdNetwork() const = 0;
    virtual const std::string& AdFormat() const = 0;
    virtual const std::string& AdUnitId() const = 0;
    virtual const std::string& Placement() const = 0;
    virtual double Revenue() const = 0;
};

class AdImpressionInfo : public IAdImpressionInfo {
public:
    AdImpressionInfo(std::string mediation, std::string placement, double revenue, std::string adNetwork,
                     std::string adFormat, std::string adUnitId)
        : mediation(std::move(mediation)), adNetwork(std::move(adNetwork)), adFormat(std::move(adFormat)),
          adUnitId(std::move(adUnitId)), placement(std::move(placement)), revenue(revenue) {}

    const std::string& Mediation() const override { return mediation; }
    const std::string& AdNetwork() const override { return adNetwork; }
    const std::string& AdFormat() const override { return adFormat; }
    const std::string& AdUnitId() const override { return adUnitId; }
    const std::string& Placement() const override { return placement; }
    double Revenue() const override { return revenue; }

private:
    std::string mediation;
    std::string adNetwork;
    std::string adFormat;
    std::string adUnitId;
    std::string placement;
    double revenue;
};

} // namespace Velmoran::Advertisements
