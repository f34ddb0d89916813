#pragma once

#include "framework/config/config_node.h"
#include "framework/core/core_service.h"

#include <optional>
#include <string>
#include <string_view>

/// What the app knows about itself beyond its name and version: the identifiers under which the stores list it.
namespace Velmoran::ApplicationMetadata {

/// The application's identifier, as the platform's stores and the testers' panels name the app.
inline constexpr std::string_view ApplicationIdentifier = "com.holdvane.game";

/// The settings under "core_applicationMetadata".
class ApplicationMetadataConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "core_applicationMetadata";
    std::string Key() const override { return std::string(ConfigKey); }

    /// The app's id in the store of the platform, where it has one.
    std::optional<std::string> appStoreId;

    static void Describe(engine::TypeBuilder<ApplicationMetadataConfigNode>& type);
};

class IApplicationMetadataService : public virtual ICoreService {
public:
    /// The identifier under which the platform's store lists the app; none before the service has started.
    virtual const std::optional<std::string>& StoreApplicationIdentifier() const = 0;
};

/// Takes the store's identifier from the application's own when it starts.
class ApplicationMetadataService : public CoreService, public IApplicationMetadataService {
public:
    const std::optional<std::string>& StoreApplicationIdentifier() const override { return storeApplicationIdentifier; }
    static void Describe(engine::TypeBuilder<ApplicationMetadataService>& type);

protected:
    void OnInitialize() override { storeApplicationIdentifier = std::string(ApplicationIdentifier); }
    void OnDeinitialize() override { storeApplicationIdentifier.reset(); }

private:
    std::optional<std::string> storeApplicationIdentifier;
};

void RegisterApplicationMetadataTypes();

} // namespace Velmoran::ApplicationMetadata
