#pragma once

#include "engine/core/ref.h"
#include "framework/config/config_node.h"
#include "framework/config/config_tools.h"

#include <memory>

namespace Velmoran {

class IPluginsService;

/// Names the remote parameter that carries the configuration's patch.
class PluginsRemoteHandlerConfig : public Config::ConfigNode {
public:
    static constexpr std::string_view DefaultConfigKey = "PluginsRemoteHandlerConfig";
    static constexpr std::string_view DefaultNodeFileName = "Plugins Remote Handler Config Node";
    std::string Key() const override { return std::string(DefaultConfigKey); }

    /// Empty: no remote patch is read at all.
    std::string coreDiffKey = "CORE_CONFIG_DIFF";

    static void Describe(engine::TypeBuilder<PluginsRemoteHandlerConfig>& type);
};

/// Applies the remote patch that the plug-in service's remote parameters carry, once the framework has started and
/// again after each new download. The start of the services never waits for it.
class PluginsRemoteConfigHandler : public Config::IRemoteConfigHandler, public engine::Tracked {
public:
    bool IsAwaitable() const override { return false; }
    void Initialize(std::function<void()> configDownloaded) override;
    void Deinitialize(std::function<void()> done) override;

    static void Describe(engine::TypeBuilder<PluginsRemoteConfigHandler>& type);

private:
    void OnCoreInitialized();
    void OnPluginsReady();
    void TryApplyPatch();
    void Unsubscribe();

    std::string coreDiffKey;
    std::shared_ptr<IPluginsService> plugins; ///< the one subscribed to
};

} // namespace Velmoran
