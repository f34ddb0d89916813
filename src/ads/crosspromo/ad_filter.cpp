/*
 * Gives the record of a promoted game its hash and field list, and answers from the device whether
 * that game is installed. The local filter keeps no state: each answer comes from the shared
 * store-pages bridge at the time of the call, and a standard exception from it counts as not
 * installed.
 */
#include "ads/crosspromo/ad_filter.h"

#include "framework/core/exceptions.h"
#include "platform/store_pages.h"

#include <functional>

namespace Velmoran::CrossPromo {

namespace {

/// A stable string hash (FNV-1a), the same on every run and platform.
std::uint32_t HashOf(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    // Read as unsigned, so that a byte above 127 gives the same hash whether or not plain char is
    // signed.
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

std::uint32_t AdFilterArgs::Hash() const {
    // Mixes just the two fields that equality compares, so equal records hash alike. The product
    // ignores order: swapping package and numeric id gives the same value.
    return HashOf(bundleId) * HashOf(numericId) * 19343u;
}

void AdFilterArgs::Describe(engine::TypeBuilder<AdFilterArgs>& type) {
    type.Field("bundleId", &AdFilterArgs::bundleId);
    type.Field("numericId", &AdFilterArgs::numericId);
    type.Field("advertisingIdentifier", &AdFilterArgs::advertisingIdentifier);
    type.Field("idfv", &AdFilterArgs::idfv);
    type.Field("name", &AdFilterArgs::name);
}

void IAdFilter::Describe(engine::TypeBuilder<IAdFilter>&) {}

std::string LocalAdFilter::GetIosSchema(const IAdFilterArgs& args) const {
    return std::string(IosSchemaPrefix) + args.NumericId();
}

bool LocalAdFilter::IsTargetAppNotInstalled(const IAdFilterArgs& args) {
    try {
        return !holdvane::platform::IStorePages::Shared().HasLaunchIntent(args.BundleId());
    } catch (const std::exception&) {
        // A broken bridge never blocks a promotion.
        return true;
    }
}

void LocalAdFilter::AddToFilter(const IAdFilterArgs&) {
    throw NotSupportedError("The local ad filter cannot add to its filter.");
}

void LocalAdFilter::Describe(engine::TypeBuilder<LocalAdFilter>&) {}

} // namespace Velmoran::CrossPromo
