#pragma once

#include "engine/core/event.h"
#include "framework/core/service_interfaces.h"

#include <functional>
#include <map>
#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// The back end of the remote parameters: one fetch of the named values when the game starts, and the changes it
/// hears of later. The remote-configuration service serves it, over the device's remote configuration.
class IRemoteConfigService : public virtual Velmoran::ICoreService {
public:
    using Values = std::map<std::string, std::string>;

    /// Exactly one of the two is called, on the main thread, once the fetch has ended.
    virtual void FetchRemoteConfig(std::function<void(const Values&)> success, std::function<void()> failure) = 0;
    /// Values that changed after the first fetch.
    engine::Event<const Values&> RemoteConfigUpdated;
};

void Describe(engine::TypeBuilder<IRemoteConfigService>& type);

} // namespace holdvane
