/*
 * Describes the service interfaces to the type registry, which is how they are tied to
 * configuration keys and to each other. Configured interfaces go through Facade, which gives each
 * a key, a default class and the effect of a failed start. Older interface names carry the
 * LegacyServiceName mark and lead to the current interface through their base.
 * RegisterServiceInterfaces adds both sets. The few interface methods with a body outside the
 * header are also here: the audio calls that need an object, and the wording of a sign-in result.
 */
#include "framework/core/service_interfaces.h"

#include "data/service/data_service_interface.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/exceptions.h"
#include "store/store_service_interface.h"

namespace Velmoran {

// The root of the described hierarchy has no base to name. The descriptions below repeat the C++
// inheritance link by link, and a link left out here would be missing from the registry even
// though the class derives correctly.
void Describe(engine::TypeBuilder<ICoreServiceBase>&) {}
void Describe(engine::TypeBuilder<ICoreService>& type) {
    type.Base<ICoreServiceBase>();
}
void Describe(engine::TypeBuilder<IAsyncCoreService>& type) {
    type.Base<ICoreService>();
}
void Describe(engine::TypeBuilder<CoreService>& type) {
    type.Base<ICoreService>();
}
void Describe(engine::TypeBuilder<AsyncCoreService>& type) {
    type.Base<IAsyncCoreService>();
}

namespace {

/// A configured interface: its key below "servicesFacade/servicesConfig", its default class, and whether its
/// service's failure fails the start-up.
template <class T>
void Facade(engine::TypeBuilder<T>& type, std::string_view key, std::string_view defaultType, bool failsStartUp) {
    type.template Base<ICoreService>();
    // The key is a full path: "dataServiceType" becomes
    // "servicesFacade/servicesConfig/dataServiceType". The default class is given by its registry
    // name, so renaming that class means changing the text here, which the compiler does not
    // check.
    type.Attribute(ServiceTypeKey{"servicesFacade/servicesConfig/" + std::string(key), std::string(defaultType)});
    type.Attribute(ServiceInitializationConfiguration{failsStartUp});
}

} // namespace

void Describe(engine::TypeBuilder<IDataService>& type) {
    Facade(type, "dataServiceType", "Velmoran.Data.DataService", true);
}
void Describe(engine::TypeBuilder<IEngineHostService>& type) {
    Facade(type, "engineHostServiceType", "Velmoran.Ombrel.EngineHostService", true);
}
// This key and "uiModuleType" end in "ModuleType" where the others say "ServiceType".
// Configurations are matched by these exact words, so evening them out would leave existing
// entries unread.
void Describe(engine::TypeBuilder<IActivityService>& type) {
    Facade(type, "activityModuleType", "Velmoran.ActivityService", true);
}
void Describe(engine::TypeBuilder<IStateService>& type) {
    Facade(type, "stateServiceType", "Velmoran.States.StateService", true);
}
void Describe(engine::TypeBuilder<IInputService>& type) {
    Facade(type, "inputServiceType", "Velmoran.Input.InputService", true);
}
void Describe(engine::TypeBuilder<IAssetsService>& type) {
    Facade(type, "assetsServiceType", "Velmoran.Assets.AssetsService", true);
}
void Describe(engine::TypeBuilder<IAdvertsService>& type) {
    Facade(type, "advertsServiceType", "Velmoran.Advertisements.AdvertsService", true);
}
void Describe(engine::TypeBuilder<IAudioService>& type) {
    Facade(type, "audioServiceType", "Velmoran.Audio.AudioService", true);
}
// Marked by hand in the same way as DescribeLegacy does for the names further down.
void Describe(engine::TypeBuilder<IAudioModule>& type) {
    type.Base<IAudioService>();
    type.Attribute(LegacyServiceName{});
}
void Describe(engine::TypeBuilder<CoreAudio>& type) {
    type.Base<IAudioService>();
    type.Attribute(LegacyServiceName{});
}

// A null object either throws here or, with throwing switched off, is logged and gives false.
// Callers therefore have to handle the false result as well.
bool IAudioService::RequireObject(const Object& object) {
    if (object)
        return true;
    Exceptions::Throw(ArgumentError("The referenced object is null; to play a sound bound to no object, use a member "
                                    "with a different signature."));
    return false;
}

// The last argument says whether the caller chose a mixer group. It is false here, so the empty
// group passed along does not replace the service's output group.
IAudioService::Source IAudioService::Play(std::string_view key, Object object) {
    return RequireObject(object) ? PlayInternal(key, 0, {}, object, {}, false) : nullptr;
}
// The flag follows from the overload, not from the pointer: it is true even when the given group
// is null.
IAudioService::Source IAudioService::Play(std::string_view key, MixerGroup group, Object object) {
    return RequireObject(object) ? PlayInternal(key, 0, group, object, {}, true) : nullptr;
}
IAudioService::Source IAudioService::Play(std::string_view key, Object object, Callback finished) {
    return RequireObject(object) ? PlayInternal(key, 0, {}, object, finished, false) : nullptr;
}
IAudioService::Source IAudioService::Play(std::string_view key, MixerGroup group, Object object, Callback finished) {
    return RequireObject(object) ? PlayInternal(key, 0, group, object, finished, true) : nullptr;
}

void Describe(engine::TypeBuilder<ILocalizationService>& type) {
    Facade(type, "localizationServiceType", "Velmoran.Localization.LocalizationService", true);
}
// A failed plug-in service does not fail the start-up, unlike most configured services here. Code
// that uses it has to cope with its absence, as PluginsRemoteConfigHandler does when it finds
// Core::Plugins null.
void Describe(engine::TypeBuilder<IPluginsService>& type) {
    Facade(type, "pluginsServiceType", "Velmoran.TestPlugins.TestPluginsService", false);
}
void Describe(engine::TypeBuilder<IStoreService>& type) {
    Facade(type, "storeServiceType", "OstivStore.StoreService", true);
}
void Describe(engine::TypeBuilder<IUIService>& type) {
    Facade(type, "uiModuleType", "Velmoran.UI.UIService", true);
}
// InputService refers to this interface by its registry name in InitializeAfterServices, so the
// two names have to stay the same.
void Describe(engine::TypeBuilder<ILoggerConfiguratorService>& type) {
    Facade(type, "loggerConfiguratorServiceType", "Velmoran.FilteredLoggerConfigurator.LoggerConfiguratorService",
           true);
}
std::string IFacebookService::LoginResult::Text() const {
    // Checked first, so a cancelled sign-in is never worded as a failure or a success, whatever
    // the other fields hold.
    if (cancelled)
        return "cancelled";
    if (!success)
        return "failed: " + error;
    std::string text = "logged in, permissions:";
    // The first name follows a space and later ones a comma: "email" and "friends" give "logged
    // in, permissions: email, friends". With none granted the text ends at the colon.
    for (std::size_t i = 0; i < grantedPermissions.size(); ++i)
        text += (i == 0 ? " " : ", ") + grantedPermissions[i];
    return text;
}
// Has no configuration key, so it does not go through Facade; the attribute makes the interface
// itself the one by which its service is matched.
void Describe(engine::TypeBuilder<IFacebookService>& type) {
    type.Base<ICoreService>();
    type.Attribute(ServiceIdentifyingType{});
}
void Describe(engine::TypeBuilder<IDateTimeProviderService>& type) {
    Facade(type, "dateTimeServiceType", "", false);
}

// The older names of the facade's interfaces. Nothing implements them under these names; a dependency that names
// one is met by the service of the interface it derives from.
class IDataModule : public virtual IDataService {};
class IStateModule : public virtual IStateService {};
// Deriving needs the complete class, and service_interfaces.h only declares IStoreService and
// IDataService. This is why the store and data headers are included above.
class IStoreModule : public virtual IStoreService {};
class IUIModule : public virtual IUIService {};
class IAdvertsModule : public virtual IAdvertsService {};
class IPluginsModule : public virtual IPluginsService {};
class IInputModule : public virtual IInputService {};
class ILoggerConfiguratorModule : public virtual ILoggerConfiguratorService {};
class IActivityModule : public virtual IActivityService {};
class IEngineHostModule : public virtual IEngineHostService {};
class ILocaleModule : public virtual ILocalizationService {};
class ILocaleService : public virtual ILocalizationService {};

namespace {
// Current comes first because it has to be written out, while Legacy is deduced from the argument:
// DescribeLegacy<IDataService>(type) works out IDataModule by itself.
template <class Current, class Legacy>
void DescribeLegacy(engine::TypeBuilder<Legacy>& type) {
    type.template Base<Current>();
    type.Attribute(LegacyServiceName{});
}
} // namespace

void Describe(engine::TypeBuilder<IDataModule>& type) {
    DescribeLegacy<IDataService>(type);
}
void Describe(engine::TypeBuilder<IStateModule>& type) {
    DescribeLegacy<IStateService>(type);
}
void Describe(engine::TypeBuilder<IStoreModule>& type) {
    DescribeLegacy<IStoreService>(type);
}
void Describe(engine::TypeBuilder<IUIModule>& type) {
    DescribeLegacy<IUIService>(type);
}
void Describe(engine::TypeBuilder<IAdvertsModule>& type) {
    DescribeLegacy<IAdvertsService>(type);
}
void Describe(engine::TypeBuilder<IPluginsModule>& type) {
    DescribeLegacy<IPluginsService>(type);
}
void Describe(engine::TypeBuilder<IInputModule>& type) {
    DescribeLegacy<IInputService>(type);
}
void Describe(engine::TypeBuilder<ILoggerConfiguratorModule>& type) {
    DescribeLegacy<ILoggerConfiguratorService>(type);
}
void Describe(engine::TypeBuilder<IActivityModule>& type) {
    DescribeLegacy<IActivityService>(type);
}
void Describe(engine::TypeBuilder<IEngineHostModule>& type) {
    DescribeLegacy<IEngineHostService>(type);
}
void Describe(engine::TypeBuilder<ILocaleModule>& type) {
    DescribeLegacy<ILocalizationService>(type);
}
// A second older name for the same interface: ILocaleModule and ILocaleService both lead to
// ILocalizationService.
void Describe(engine::TypeBuilder<ILocaleService>& type) {
    DescribeLegacy<ILocalizationService>(type);
}

// A new interface needs an entry here as well as its Describe function, since the description
// alone does not add it.
void RegisterServiceInterfaces() {
    engine::TypeRegistry::Add<ICoreServiceBase, ICoreService, IAsyncCoreService, CoreService, AsyncCoreService,
                              IDataService, IEngineHostService, IActivityService, IStateService, IInputService,
                              IAssetsService, IAdvertsService, IAudioService, IAudioModule, CoreAudio,
                              ILocalizationService, IPluginsService, IStoreService, IUIService,
                              ILoggerConfiguratorService, IDateTimeProviderService, IFacebookService>();
    // These classes are defined only in this source file, so they have to be registered from here;
    // other code can reach them by registry name alone.
    engine::TypeRegistry::Add<IDataModule, IStateModule, IStoreModule, IUIModule, IAdvertsModule, IPluginsModule,
                              IInputModule, ILoggerConfiguratorModule, IActivityModule, IEngineHostModule,
                              ILocaleModule, ILocaleService>();
}

} // namespace Velmoran
