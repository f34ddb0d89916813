#pragma once

#include "ads/core/ad_unit_contracts.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmoran::Advertisements {

/// The kinds of ad and the controller class of each, filled by `RegisterAdsTypes` in a fixed order that decides the
/// order of the units' start, of their stop and of the event handlers. Providers and selectors are found in the type
/// registry (`AdUnitControllerBase`, `SelectorTypes`).
class AdTypeCatalogue {
public:
    /// One kind of ad: its result interface and unit names.
    struct Kind {
        std::string resultName; ///< "IBannerAdResult"
        std::string unitName;   ///< "Banner"
    };
    struct ControllerEntry {
        std::string resultName;
        std::string typeName; ///< "BannerController"
        std::function<std::shared_ptr<IAdUnitControllerBase>()> create;
    };

    /// A controller class of the kind `T`. A second class for the same kind is allowed and reported at start-up.
    template <class T, class Controller>
    static void AddController(std::string typeName) {
        AddKind({std::string(T::ResultName), std::string(T::AdUnitName)});
        Add(ControllerEntry{std::string(T::ResultName), std::move(typeName), [] {
                                return std::static_pointer_cast<IAdUnitControllerBase>(std::make_shared<Controller>());
                            }});
    }

    /// The kinds that have a controller class, in registration order.
    static std::vector<Kind> KindsWithControllers();
    static std::vector<ControllerEntry> ControllersOf(std::string_view resultName);
    /// The unit name of a result interface, else its own name.
    static std::string UnitNameOf(std::string_view resultName);

    /// Forgets the controller classes of that name, as a test that added its own does.
    static void Remove(std::string_view name);

private:
    static void AddKind(Kind kind);
    static void Add(ControllerEntry entry);
};

} // namespace Velmoran::Advertisements
