#pragma once

#include "framework/config/config_node.h"

namespace Velmoran {

/// Which class implements each configured service interface; empty for the interface's default.
struct ServicesConfig {
    std::string assetsServiceType;
    std::string advertsServiceType;
    std::string audioServiceType;
    std::string dataServiceType;
    std::string localizationServiceType;
    std::string loggerConfiguratorServiceType;
    std::string pluginsServiceType;
    std::string stateServiceType;
    std::string storeServiceType;
    std::string dateTimeServiceType;

    static void Describe(engine::TypeBuilder<ServicesConfig>& type);
};

/// How `Core` starts: "servicesFacade" in the configuration.
class ServicesFacadeConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "servicesFacade";
    std::string Key() const override { return std::string(ConfigKey); }

    /// Start before the first scene loads.
    bool initializeCoreAutomatically = true;
    std::string remoteConfigHandlerTypeName = "Velmoran.PluginsRemoteConfigHandler";
    bool loadRemoteConfigOnInitializationInEditor = true;
    /// Start no service until the remote configuration handler has answered.
    bool waitForRemoteConfig = false;
    ServicesConfig servicesConfig;
    /// Services whose failure never stops the start-up.
    std::vector<std::string> ignoredInitializationFailureTypes;

    static void Describe(engine::TypeBuilder<ServicesFacadeConfigNode>& type);
};

} // namespace Velmoran
