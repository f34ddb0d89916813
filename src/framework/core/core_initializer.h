#pragma once

#include "framework/core/core_service.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
struct TypeInfo;
}

namespace Velmoran {

namespace Config {
class Config;
class IRemoteConfigHandler;
} // namespace Config
class ServicesFacadeConfigNode;

/// One writable static property of the facade, which the initializer fills by its type.
struct CoreProperty {
    const engine::TypeInfo* type = nullptr;
    /// Takes the object as that type, or null to empty the property.
    std::function<void(std::shared_ptr<void>)> set;
};

/// The engine room of `Core`: it loads the configuration, picks one implementation per configured service interface,
/// orders every service by what it requires and follows, creates them all, and starts them one after another, each
/// once its predecessor has reported. It stops them in exactly the reverse order.
class CoreInitializer : public engine::Tracked {
public:
    /// `coreName` is the facade's name for the log; `properties` are its writable members in declaration order.
    CoreInitializer(std::string coreName, std::vector<CoreProperty> properties);
    ~CoreInitializer() override;

    /// Loads the configuration into the facade once.
    void InitializeLocalConfig();
    /// `done` gets the result once; a start while starting or running is refused with a warning, and `done` is
    /// then never called.
    void Initialize(std::function<void(bool)> done);
    /// Stops every service in reverse start order, then the remote configuration handler. `done` is also called
    /// when the stop is refused.
    void Deinitialize(bool clearServiceInstances, std::function<void()> done);

    /// The first service in start order whose class is or derives from `type`, as a `type`; null when none was made.
    std::shared_ptr<void> GetService(const engine::TypeInfo& type) const;

    bool IsInitialized() const { return isInitialized; }
    bool IsInitializing() const { return isInitializing; }
    bool IsDeinitializing() const { return isDeinitializing; }
    const std::shared_ptr<Config::Config>& GetConfig() const { return config; }
    std::shared_ptr<ServicesFacadeConfigNode> GetServicesFacadeConfigNode();

    /// The classes of the services in start order.
    std::vector<const engine::TypeInfo*> StartOrder() const;

private:
    struct Record;

    void InitializeServices();
    void BuildRecords();
    std::vector<Record*> Predecessors(Record& record, bool& met);
    void StartFrom(std::size_t index);
    void InitializeService(Record& record, std::function<void(bool)> report);
    void Finish(bool success);
    void StopFrom(std::size_t index);
    void FinishStop();
    const CoreProperty* PropertyOf(const engine::TypeInfo& type) const;

    std::string coreName;
    std::vector<CoreProperty> coreProperties;
    std::shared_ptr<Config::Config> config;
    std::shared_ptr<ServicesFacadeConfigNode> servicesFacadeConfigNode;
    std::shared_ptr<Config::IRemoteConfigHandler> remoteConfigHandler;
    std::vector<std::unique_ptr<Record>> records;
    std::vector<const engine::TypeInfo*> defaultRequirements;
    std::function<void(bool)> initializationCallback;
    std::function<void()> deinitializationCallback;
    bool clearOnStop = true;
    bool isInitialized = false;
    bool isInitializing = false;
    bool isDeinitializing = false;
};

} // namespace Velmoran
