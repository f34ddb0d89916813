#pragma once

#include "engine/reflect/type_builder.h"

#include <cstdint>
#include <string>

namespace Velmoran::CrossPromo {

/// What an ad filter is asked about: the promoted game by its package and its numeric store id.
class IAdFilterArgs {
public:
    virtual ~IAdFilterArgs() = default;
    virtual const std::string& BundleId() const = 0;
    virtual const std::string& NumericId() const = 0;
};

/// The promoted game of one question to the ad filter. Two records are the same game when package and numeric id
/// are equal; the name is only for the log.
struct AdFilterArgs : IAdFilterArgs {
    std::string bundleId;
    std::string numericId;
    std::string advertisingIdentifier;
    std::string idfv;
    std::string name;

    AdFilterArgs() = default;
    AdFilterArgs(std::string bundle, std::string numeric, std::string shownName = {})
        : bundleId(std::move(bundle)), numericId(std::move(numeric)), name(std::move(shownName)) {}

    const std::string& BundleId() const override { return bundleId; }
    const std::string& NumericId() const override { return numericId; }
    bool operator==(const AdFilterArgs& other) const {
        return bundleId == other.bundleId && numericId == other.numericId;
    }
    /// hash(bundleId) * hash(numericId) * 19343, wrapping in 32 bits.
    std::uint32_t Hash() const;

    static void Describe(engine::TypeBuilder<AdFilterArgs>& type);
};

/// Decides whether a promoted game may be shown: only while it is not installed on the device.
class IAdFilter {
public:
    virtual ~IAdFilter() = default;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual bool CanShowAd(const IAdFilterArgs& args) = 0;
    /// The address scheme under which the other mobile platform would find the game; empty when there is none.
    virtual std::string GetIosSchema(const IAdFilterArgs& args) = 0;
    virtual bool IsTargetAppNotInstalled(const IAdFilterArgs& args) = 0;
    virtual void AddToFilter(const IAdFilterArgs& args) = 0;
    static void Describe(engine::TypeBuilder<IAdFilter>& type);
};

/// The installed-game test through the device's package manager, as a class of its own: the service's filter is the
/// platform's, which answers the same questions.
class LocalAdFilter {
public:
    static constexpr std::string_view IosSchemaPrefix = "ZodAvirorOvezuza";

    void Initialize() {}
    void Deinitialize() {}
    bool CanShowAd(const IAdFilterArgs& args) { return IsTargetAppNotInstalled(args); }
    std::string GetIosSchema(const IAdFilterArgs& args) const;
    /// True unless the package manager has a launch intent for the package. A failing bridge answers true, so that
    /// a promotion is never blocked by it.
    bool IsTargetAppNotInstalled(const IAdFilterArgs& args);
    /// Not supported: throws `NotImplementedException`.
    void AddToFilter(const IAdFilterArgs& args);

    static void Describe(engine::TypeBuilder<LocalAdFilter>& type);
};

} // namespace Velmoran::CrossPromo
