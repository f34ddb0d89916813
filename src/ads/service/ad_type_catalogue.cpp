/*
 * Keeps the process-wide lists of ad kinds and controller classes from which the advertisements
 * service builds its units. AddController in the header feeds both lists: the kind first, then the
 * factory that makes the controller. Registration order is kept throughout, because the service
 * creates its units in the order of the kinds and takes the first controller listed for each.
 * Queries hand out copies, so a caller can go on using its result while entries change.
 */
#include "ads/service/ad_type_catalogue.h"

#include <algorithm>

namespace Velmoran::Advertisements {

namespace {
struct Catalogue {
    std::vector<AdTypeCatalogue::Kind> kinds;
    std::vector<AdTypeCatalogue::ControllerEntry> controllers;
};

Catalogue& Entries() {
    // Built at the first call, so registration may run before this file's other statics are set
    // up.
    static Catalogue catalogue;
    return catalogue;
}

/// Registering the same class twice, as a second registration of every type does, replaces the first.
template <class Entry>
void Replace(std::vector<Entry>& list, Entry entry) {
    const auto same = std::find_if(list.begin(), list.end(), [&](const Entry& known) {
        return known.resultName == entry.resultName && known.typeName == entry.typeName;
    });
    // Overwriting in place keeps the entry's position, and with it the order of the units. A
    // second class name for the same kind is appended instead, and ControllersOf then returns
    // both, the earlier one first.
    if (same != list.end())
        *same = std::move(entry);
    else
        list.push_back(std::move(entry));
}

std::string_view KnownUnitName(std::string_view resultName) {
    if (resultName == IBannerAdResult::ResultName)
        return IBannerAdResult::AdUnitName;
    if (resultName == IInterstitialAdResult::ResultName)
        return IInterstitialAdResult::AdUnitName;
    if (resultName == IRewardedAdResult::ResultName)
        return IRewardedAdResult::AdUnitName;
    if (resultName == IMoreGamesAdResult::ResultName)
        return IMoreGamesAdResult::AdUnitName;
    return {};
}
} // namespace

void AdTypeCatalogue::AddKind(Kind kind) {
    auto& kinds = Entries().kinds;
    // Here the first entry wins, so a second controller class for a kind doesn't list the kind
    // twice.
    if (std::none_of(kinds.begin(), kinds.end(),
                     [&](const Kind& known) { return known.resultName == kind.resultName; }))
        kinds.push_back(std::move(kind));
}

void AdTypeCatalogue::Add(ControllerEntry entry) {
    Replace(Entries().controllers, std::move(entry));
}

std::vector<AdTypeCatalogue::Kind> AdTypeCatalogue::KindsWithControllers() {
    return Entries().kinds;
}

std::vector<AdTypeCatalogue::ControllerEntry> AdTypeCatalogue::ControllersOf(std::string_view resultName) {
    std::vector<ControllerEntry> found;
    for (const ControllerEntry& entry : Entries().controllers)
        if (entry.resultName == resultName)
            found.push_back(entry);
    return found;
}

std::string AdTypeCatalogue::UnitNameOf(std::string_view resultName) {
    const std::string_view known = KnownUnitName(resultName);
    return std::string(known.empty() ? resultName : known);
}

void AdTypeCatalogue::Remove(std::string_view name) {
    auto& entries = Entries();
    std::erase_if(entries.controllers, [&](const ControllerEntry& entry) { return entry.typeName == name; });
}

} // namespace Velmoran::Advertisements
