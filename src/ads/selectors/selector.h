#pragma once

#include "ads/core/ad_unit_contracts.h"
#include "engine/core/task.h"

#include <memory>
#include <span>
#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Velmoran::Advertisements {

/// Marks every provider selector, whatever its kind of ad.
class ISelectorMarker {
public:
    virtual ~ISelectorMarker() = default;
};

/// Chooses which of an ad unit's providers serves a preparation or a show. It never changes the list it is given.
template <class T>
class ISelector : public virtual ISelectorMarker {
public:
    using Provider = std::shared_ptr<IAdUnitProvider<T>>;

    /// One provider of `providers`, not always a ready one, or null when the request cannot be served. `immediate`
    /// is set when a show needs a provider now. A failure of a provider or of its preparation ends the task with
    /// that error.
    virtual engine::Task<Provider> SelectProvider(std::span<const Provider> providers, std::string placement,
                                                  bool immediate, engine::Cancellation cancellation) = 0;
    /// The result of every finished show, successful or not.
    virtual void OnFinished(const std::shared_ptr<T>& result) = 0;
    /// The class's simple name, for log lines ("FirstReadySelector").
    virtual std::string TypeName() const = 0;

    static void Describe(engine::TypeBuilder<ISelector>& type);
};

/// A provider that serves the publisher's own games.
template <class T>
bool IsCrossPromo(const std::shared_ptr<IAdUnitProvider<T>>& provider) {
    return dynamic_cast<const ICrossPromoProvider*>(provider.get()) != nullptr;
}

} // namespace Velmoran::Advertisements
