/*
 * Joins the property registry, the containers, the profiles, conflict handling and saving into one
 * service that forwards requests to its controllers and raises their events again as its own.
 * Results travel back through callbacks, so a request that is turned down is logged and reported
 * rather than thrown. Startup order matters: the internal container comes up first, because the
 * profile identifier kept there decides how the other containers start. The registry and the last
 * profile identifier sit in a static that outlives the service, which is how a restart notices a
 * changed profile. Deinitialization can wait for a final save before it stops the controllers.
 */
#include "data/service/data_service.h"

#include "data/configuration/data_config_node.h"
#include "data/controllers/data_conflict_controller.h"
#include "data/controllers/data_container_controller.h"
#include "data/controllers/profiles.h"
#include "data/data_types.h"
#include "data/properties/value_codecs.h"
#include "data/saving/data_save_controller.h"
#include "engine/io/preferences.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/core/core_initializer.h"
#include "framework/logging/log.h"
#include "framework/util/reflection_utility.h"

namespace Velmoran::Data {
namespace {

/// The registry outlives every service object, so that the properties that modules hold stay the live ones
/// across restarts of the framework. A framework set up anew from nothing starts with an empty one.
struct Lasting {
    // Each service object copies this pointer, so the registry stays the same object from one
    // service to the next while the framework token is unchanged.
    std::shared_ptr<Properties> properties = std::make_shared<Properties>();
    /// The profile identifier of the last start; absent before the first.
    std::optional<std::optional<std::string>> profileIdentifier;
    // Marks which framework the two fields above belong to; Shared() compares it on each call.
    engine::LifeToken framework;
};

// Gives access to the lasting state and replaces it when the framework has changed. The
// constructor and ResetForProfile both come through here, so neither sees state that belongs to an
// earlier framework.
Lasting& Shared() {
    static Lasting lasting;
    const engine::LifeToken framework = Core::Initializer().Life();
    // The whole struct is replaced, not only the registry. With the profile identifier absent
    // again, the first start under the new framework does not count as a profile change.
    if (!(lasting.framework == framework))
        lasting = Lasting{std::make_shared<Properties>(), std::nullopt, framework};
    return lasting;
}

// The shared answer for saves and deletions that are refused before the service is initialized. It
// carries a code but no details; the reason goes to the log through Refuse.
DataOperationResult CannotSave() {
    return DataOperationResult::Failure(DataErrorCodes::CannotSaveData);
}

} // namespace

// The controllers hold on to one another through the references passed here. C++ initializes
// members in the order the class declares them, not in the order of this list, so the class must
// declare profiles before the conflict controller, then the containers, then the saves, and the
// automatic saves last.
DataService::DataService()
    : properties(Shared().properties), profiles(std::make_unique<Profiles>()),
      dataConflictController(std::make_unique<DataConflictController>(*profiles)),
      dataContainerControllers(std::make_unique<DataContainerControllers>(properties, *dataConflictController)),
      dataSaveController(std::make_unique<DataSaveController>(properties, *dataContainerControllers)),
      automaticSaveController(
          std::make_unique<AutomaticSaveController>(properties, *dataContainerControllers, *dataSaveController)) {
    ForwardEvents();
}

// Defaulted here rather than in the class, since destroying the owned controllers needs their
// complete types, which the includes above bring in.
DataService::~DataService() = default;

// Subscribes once, from the constructor, so events raised as early as OnInitialize already reach
// this service's listeners. The handlers capture this, which suits controllers that the service
// itself owns; the longer-lived registry is handled separately in OnInitialize and OnDeinitialize.
void DataService::ForwardEvents() {
    auto& containers = *dataContainerControllers;
    containers.WillInitializeContainer.Add(this,
                                           [this](const std::string& key) { WillInitializeContainer.Raise(key); });
    containers.ContainerInitializationSucceeded.Add(
        this, [this](const std::string& key) { ContainerInitializationSucceeded.Raise(key); });
    containers.ContainerInitializationFailed.Add(
        this, [this](const std::string& key) { ContainerInitializationFailed.Raise(key); });
    containers.DataFormatError.Add(this, [this](const std::string& key) { DataFormatError.Raise(key); });
    auto& saves = *dataSaveController;
    saves.WillSaveContainer.Add(this, [this](const std::string& key) { WillSaveContainer.Raise(key); });
    saves.SavingContainerSucceeded.Add(this, [this](const std::string& key) { SavingContainerSucceeded.Raise(key); });
    saves.SavingContainerFailed.Add(this, [this](const std::string& key) { SavingContainerFailed.Raise(key); });
    saves.SavingContainerFinished.Add(this, [this](const std::string& key, const DataOperationResult& result) {
        SavingContainerFinished.Raise(key, result);
    });
    saves.WillSaveProperty.Add(this, [this](const std::string& key) { WillSaveProperty.Raise(key); });
    saves.SavingPropertySucceeded.Add(this, [this](const std::string& key) { SavingPropertySucceeded.Raise(key); });
    saves.SavingPropertyFailed.Add(this, [this](const std::string& key) { SavingPropertyFailed.Raise(key); });
    saves.SavingPropertyFinished.Add(this, [this](const std::string& key, const DataOperationResult& result) {
        SavingPropertyFinished.Raise(key, result);
    });
    saves.DataSaveError.Add(this, [this](const std::string& text) { DataSaveError.Raise(text); });
    dataConflictController->DataConflict.Add(
        this, [this](const std::shared_ptr<IDataConflict>& conflict) { DataConflict.Raise(conflict); });
    dataConflictController->DataConflictResolutionFinished.Add(
        this, [this](const std::shared_ptr<IDataConflictResolutionStatus>& status) {
            DataConflictResolutionFinished.Raise(status);
        });
    // The conflict controller has to ask this question of the service: the forwarding handler
    // added just below means that the controller's own legacy event has a handler even when nobody
    // listens to the service's event.
    dataConflictController->HasLegacyListeners = [this] { return DataConflictLegacy.HasHandlers(); };
    dataConflictController->DataConflictLegacy.Add(
        this, [this](const std::string& key, const std::shared_ptr<IReadonlyDataContainer>& current,
                     const std::shared_ptr<IReadonlyDataContainer>& alternative,
                     const std::function<void()>& useCurrent, const std::function<void()>& useAlternative) {
            DataConflictLegacy.Raise(key, current, alternative, useCurrent, useAlternative);
        });
}

// Each step builds on the one before: configuration, former type names, registry, internal
// container, current profile, remaining containers, and saving at the end. The steps run in
// sequence without waiting for a callback, and done receives true.
void DataService::OnInitialize(std::function<void(bool)> done) {
    dataConfigNode = Core::Config ? Core::Config->GetConfigNode<DataConfigNode>(DataConfigNode::ConfigKey)
                                  : std::make_shared<DataConfigNode>();
    // A configuration without this node falls back to a default-constructed one, so the rest of
    // the method can use the pointer without further checks.
    if (!dataConfigNode)
        dataConfigNode = std::make_shared<DataConfigNode>();
    dataConfigNode->UpgradeVersion();
    dataConfigNode->Validate();
    // Former names are registered before the registry and the containers are initialized, so type
    // lookups made from then on can find them. A definition whose current type cannot be found is
    // logged and skipped, and startup goes on.
    for (const FormerTypeNameDefinition& former : dataConfigNode->formerTypeNameDefinitions) {
        if (const engine::TypeInfo* type = ReflectionUtility::GetTypeIncludingFormerNames(former.typeName))
            ReflectionUtility::AddFormerTypeName(*type, former.formerTypeName);
        else
            Log::WarningFormat("Data Service unable to load type '{0}' from former type name definition. Check '{1}'.",
                               former.typeName, "DataConfigNode");
    }
    // Subscribed before properties->Initialize so that properties created during that call are
    // announced too. The registry outlives this service, so OnDeinitialize has to take these
    // handlers off again.
    properties->PropertyCreated.Add(this,
                                    [this](const PropertyDataPtr& record) { PropertyCreated.Raise(record->Key); });
    // One removal raises two events with the same key, PropertyRemoved first and PropertyDeleted
    // second. Somebody who listens to both hears of it twice.
    properties->PropertyRemoved.Add(this, [this](const PropertyDataPtr& record) {
        PropertyRemoved.Raise(record->Key);
        PropertyDeleted.Raise(record->Key);
    });
    properties->Initialize(dataConfigNode);
    profiles->Initialize(dataConfigNode->profiles);
    // An outside update changes only the saving modes and the automatic save settings of the
    // running service. A controller whose container is no longer in the configuration keeps the
    // mode it had.
    dataConfigNode->UpdatedExternallyEvent.Add(this, [this] {
        for (const auto& [key, controller] : dataContainerControllers->Controllers())
            if (const DataContainerConfiguration* configuration = dataConfigNode->FindContainer(key))
                controller->RefreshSavingMode(configuration->savingMode);
        automaticSaveController->UpdateConfigSettings();
    });

    std::vector<DataContainerConfiguration> configurations;
    // Copies the configurations, so that taking the internal one out of the list below leaves the
    // configuration node as it was.
    for (const DataContainerConfiguration* configuration : dataConfigNode->AllDataContainers())
        configurations.push_back(*configuration);
    const std::optional<std::string> internalKey = InternalContainerKey();
    if (internalKey) {
        const auto internal =
            std::find_if(configurations.begin(), configurations.end(),
                         [&](const auto& configuration) { return configuration.key == *internalKey; });
        if (internal != configurations.end()) {
            // Copied before the erase, which invalidates the iterator and would leave a reference
            // pointing at another element or past the end.
            const DataContainerConfiguration internalConfiguration = *internal;
            configurations.erase(internal);
            // Initialized ahead of the others because CurrentProfileIdentifier reads a property
            // that belongs to this container, and the other containers need the profile it names.
            // It has been taken out of the list, so it is not initialized a second time below.
            dataContainerControllers->InitializeDataContainerController(internalConfiguration, std::string());
        }
    }
    dataConflictController->Initialize(configurations);

    const std::string identifier = CurrentProfileIdentifier();
    // Stays absent when the stored identifier matches no known profile, for example after that
    // profile was taken out of the configuration. The containers then start without a profile.
    std::optional<std::string> profile;
    if (profiles->ProfileExistsByIdentifier(identifier))
        profile = identifier;
    // Has to come before the remaining containers are initialized; done afterwards, it would put
    // defaults over values they had just loaded.
    ResetForProfile(profile);
    dataContainerControllers->InitializeDataContainerControllers(configurations, profile);
    dataSaveController->Initialize(internalKey, dataConfigNode->saveRequestBatcherTypeName);
    automaticSaveController->Initialize();
    if (done)
        done(true);
}

// Records the profile of this start and, if it differs from that of the previous start, clears the
// old values out of the registry. Only containers whose current definition supports profiles are
// affected; values shared between profiles stay.
void DataService::ResetForProfile(const std::optional<std::string>& profile) {
    Lasting& lasting = Shared();
    // The outer optional tells whether there was an earlier start, the inner one whether that
    // start had a profile. The first start gives false. A start without a profile followed by one
    // with "a" gives true, as does "a" followed by "b", while "a" followed by "a" gives false.
    const bool changed = lasting.profileIdentifier && *lasting.profileIdentifier != profile;
    lasting.profileIdentifier = profile;
    if (!changed)
        return;
    // The old profile's values must not leak into the new one: what was asked for returns to the default of its
    // first request, and what only loading brought is dropped.
    std::vector<PropertyDataPtr> records;
    // Collected into a separate list first, because the loop below removes properties and must not
    // do so while walking the registry's own records.
    for (const auto& [key, record] : properties->Records())
        records.push_back(record);
    for (const PropertyDataPtr& record : records) {
        const DataContainerConfiguration* container = dataConfigNode->FindContainer(record->CurrentDataContainerKey());
        const DataContainerDefinition* definition = container ? container->CurrentDataContainerDefinition() : nullptr;
        if (!definition || !definition->enableProfileSupport)
            continue;
        // A property that was requested may still be held by a module, so the same object is kept
        // and given its default again. Removing it would leave that module with a property the
        // registry no longer knows.
        if (record->RequestDataContainerKey && record->DefaultValue && record->Property()) {
            if (const ValueCodec* codec = ValueCodecs::Of(*record->Property()))
                codec->assign(*record->Property(), *record->DefaultValue);
        } else {
            properties->RemoveProperty(record->Key);
        }
    }
}

// Detaches from the registry, then finishes either at once or after a last save, depending on the
// configuration. In the second case done is called from the save's callback, so callers must not
// assume that the service has stopped when this method returns.
void DataService::OnDeinitialize(std::function<void()> done) {
    properties->PropertyCreated.RemoveAll(this);
    properties->PropertyRemoved.RemoveAll(this);
    if (dataConfigNode && dataConfigNode->saveAllDataOnDeinitialization) {
        // The save may finish after the service is gone, so the callback checks this reference
        // before using the object. If the service no longer exists, only done is called. The
        // result of the save is ignored, so a failed save does not hold up the shutdown.
        engine::Ref<DataService> alive(this);
        return dataSaveController->SaveAll(false, [alive, done](const DataOperationResult&) {
            if (alive)
                alive->FinishDeinitialize(done);
            else if (done)
                done();
        });
    }
    FinishDeinitialize(std::move(done));
}

// Stops things in the reverse order of OnInitialize: automatic saves, then saving, then the
// containers. This way no automatic save starts against containers that are already shut down.
void DataService::FinishDeinitialize(std::function<void()> done) {
    automaticSaveController->Deinitialize();
    dataSaveController->Deinitialize();
    if (dataConfigNode)
        dataConfigNode->UpdatedExternallyEvent.RemoveAll(this);
    dataContainerControllers->DeinitializeDataContainerControllers();
    if (done)
        done();
}

// True means that the caller must stop: the service is not initialized and the warning has been
// logged. Callers then report a failure themselves, since this method knows nothing of their
// callbacks.
bool DataService::Refuse(const std::string& warning) const {
    if (IsInitialized())
        return false;
    Log::Warning(warning);
    return true;
}

// Fetches the property on first use and keeps it for later calls. The first call should come after
// the configuration node is set, because the container key passed along is taken from it.
std::string DataService::CurrentProfileIdentifier() {
    if (!currentProfileIdentifierProperty)
        currentProfileIdentifierProperty = properties->GetProperty<std::string>(
            CurrentProfileIdentifierPropertyKey, std::string(), ContainerKey(InternalContainerKey()));
    return currentProfileIdentifierProperty ? currentProfileIdentifierProperty->Value() : std::string();
}

void DataService::SetCurrentProfileIdentifier(const std::string& identifier) {
    // Called for its side effect of fetching the property; the returned value is not needed.
    CurrentProfileIdentifier();
    if (!currentProfileIdentifierProperty)
        return;
    currentProfileIdentifierProperty->SetValue(identifier);
    SaveProperty(CurrentProfileIdentifierPropertyKey, {}, false);
}

bool DataService::RemoveProperty(const std::string& key) {
    return properties->RemoveProperty(key);
}

// Reads only the property that has already been fetched and, being const, does not fetch it. Until
// CurrentProfileIdentifier has run, the answer is empty even if a profile is stored. An identifier
// that matches no profile gives an empty answer too.
std::optional<std::string> DataService::CurrentProfileKey() const {
    if (!currentProfileIdentifierProperty)
        return std::nullopt;
    const IProfile* profile = profiles->GetProfileByIdentifier(currentProfileIdentifierProperty->Value());
    return profile ? std::optional<std::string>(profile->Key()) : std::nullopt;
}

std::string DataService::DefaultContainerKey() const {
    return dataConfigNode ? dataConfigNode->defaultDataContainerKey : "";
}
std::string DataService::DefaultLocalContainerKey() const {
    return dataConfigNode ? dataConfigNode->defaultLocalDataContainerKey : "";
}
std::string DataService::DefaultCloudContainerKey() const {
    return dataConfigNode ? dataConfigNode->defaultCloudDataContainerKey : "";
}
std::optional<std::string> DataService::InternalContainerKey() const {
    if (!dataConfigNode || !dataConfigNode->internalDataContainer)
        return std::nullopt;
    return dataConfigNode->internalDataContainer->key;
}

bool DataService::IsResolvingConflict() const {
    return dataConflictController->IsResolvingConflict();
}
bool DataService::IsContainerInitialized(const std::string& key) const {
    return dataContainerControllers->IsContainerInitialized(key);
}
bool DataService::IsContainerInitializing(const std::string& key) const {
    return dataContainerControllers->IsContainerInitializing(key);
}
bool DataService::IsContainerAvailable(const std::string& key) const {
    return dataContainerControllers->IsContainerAvailable(key);
}
// Asks the configuration, not the controllers, so a container counts as soon as it is configured,
// whether or not it has been initialized.
bool DataService::HasContainer(const std::string& key) const {
    return dataConfigNode && dataConfigNode->FindContainer(key);
}
bool DataService::IsDataFormatCorrect(const std::string& key) const {
    return dataContainerControllers->IsDataFormatCorrect(key);
}
// Merges the damage that every container noted while loading into one summary. For data with
// records a, b and c of which only a was restored, a goes to restored, while b and c go to lost.
IDataService::DamagedData DataService::Damaged() const {
    DamagedData summary;
    for (const auto& [key, controller] : dataContainerControllers->Controllers())
        for (const UnreadableDataPtr& data : controller->DamagedAtLoad()) {
            summary.restored.insert(summary.restored.end(), data->restored.begin(), data->restored.end());
            // A single piece of data that was not kept anywhere turns this false for the whole
            // summary, and later pieces cannot turn it back.
            summary.keptAside = summary.keptAside && data->keptAt.has_value();
            if (data->wholeRestored)
                continue;
            // Without a list of records the loss cannot be named, so it is flagged as unknown
            // instead of being passed over as if nothing were missing.
            if (data->records.empty()) {
                summary.unknownLost = true;
                continue;
            }
            for (const std::string& record : data->records)
                if (std::find(data->restored.begin(), data->restored.end(), record) == data->restored.end())
                    summary.lost.push_back(record);
        }
    return summary;
}

std::shared_ptr<IDataProvider> DataService::GetDataProvider(const std::string& key) const {
    return dataContainerControllers->GetDataProvider(key);
}

void DataService::InitializeDataContainer(const std::string& key, ResultCallback callback) {
    const std::string warning = "Cannot initialize data container '" + key + "'. Data module is not yet initialized.";
    // The warning goes out as the error details as well, so the caller learns the reason without
    // reading the log.
    if (Refuse(warning))
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::InitializationFailed, warning));
    dataContainerControllers->InitializeDataContainer(key, std::move(callback));
}

void DataService::DeinitializeDataContainer(const std::string& key, FlagCallback callback) {
    if (Refuse(fmt::format("Cannot deinitialize data container '{}'. Data module is not initialized.", key)))
        return Report(callback, false);
    dataContainerControllers->DeinitializeDataContainer(key, std::move(callback));
}

void DataService::CanSave(const std::string& key, KeyResultCallback callback) {
    if (Refuse(fmt::format("Cannot save data of data container '{}' until all data containers are initialized", key)))
        return Report(callback, key, CannotSave());
    dataContainerControllers->CanSave(key, std::move(callback));
}

void DataService::DeletePropertyAndSave(const std::string& key, ResultCallback callback, bool immediate) {
    if (Refuse(fmt::format("Cannot delete property '{}' until '{}' is initialized.", key, "DataService")))
        return Report(callback, CannotSave());
    const PropertyDataPtr record = properties->GetPropertyData(key);
    if (!record) {
        Log::WarningFormat("Unable to remove property '{0}'.Property does not exist.", key);
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::PropertyNotFound));
    }
    // Prepares the deletion in the containers; the save that follows carries it out. If that save
    // fails, the callback resets the preparation, so that a later save does not delete a property
    // whose deletion was reported as failed.
    const auto containers = dataContainerControllers->SetupContainersToDeleteProperties({record});
    if (!containers || containers->empty())
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::ContainerNotFound));
    engine::Ref<DataService> alive(this);
    dataSaveController->SaveContainer(containers->front(), immediate,
                                      [alive, record, callback](const std::string&, const DataOperationResult& result) {
                                          if (!result.IsSuccess && alive)
                                              alive->dataContainerControllers->ResetContainerPropertiesToDelete(
                                                  {record});
                                          Report(callback, result);
                                      });
}

void DataService::DeletePropertiesAndSave(const std::vector<std::string>& keys, ResultCallback callback,
                                          bool immediate) {
    if (Refuse(fmt::format("Cannot delete properties until '{}' is initialized.", "DataService")))
        return Report(callback, CannotSave());
    std::vector<PropertyDataPtr> records;
    // Walks the registry and picks out the requested keys, so each record is taken at most once
    // however often its key was passed.
    for (const auto& [key, record] : properties->Records())
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            records.push_back(record);
    // All or nothing: one unknown key stops the deletion before any container is touched. A
    // repeated key has the same effect: for "a", "a" one record is found against two keys, and the
    // call reports PropertyNotFound.
    if (records.size() != keys.size()) {
        Log::Warning("Unable to remove all properties. Trying to remove properties that do not exist.");
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::PropertyNotFound));
    }
    const auto containers = dataContainerControllers->SetupContainersToDeleteProperties(records);
    if (!containers)
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::ContainerNotFound));
    // Saves the containers one after another, each step starting the next from its save callback.
    // The function refers to itself only weakly, since a strong reference would form a cycle and
    // never be freed; the pending save callback holds the strong one that keeps it alive between
    // steps.
    auto step = std::make_shared<std::function<void(std::size_t)>>();
    engine::Ref<DataService> alive(this);
    *step = [alive, records, containers, immediate, callback,
             weakStep = std::weak_ptr<std::function<void(std::size_t)>>(step)](std::size_t next) {
        if (!alive)
            return Report(callback, CannotSave());
        // With two containers, steps 0 and 1 save them and step 2 reports success. An empty list
        // reports success straight away at step 0.
        if (next == containers->size())
            return Report(callback, DataOperationResult::Success());
        const auto self = weakStep.lock();
        alive->dataSaveController->SaveContainer(
            (*containers)[next], immediate,
            [alive, records, callback, next, self](const std::string&, const DataOperationResult& result) {
                // The first failure ends the chain: the remaining containers are not saved, and
                // the callback gets the result of the container that failed.
                if (!result.IsSuccess) {
                    if (alive)
                        alive->dataContainerControllers->ResetContainerPropertiesToDelete(records);
                    return Report(callback, result);
                }
                if (self)
                    (*self)(next + 1);
            });
    };
    (*step)(0);
}

void DataService::SaveAll(ResultCallback callback, bool immediate) {
    if (Refuse(fmt::format("Cannot save all data until '{}' is initialized.", "DataService")))
        return Report(callback, CannotSave());
    dataSaveController->SaveAll(immediate, std::move(callback));
}

void DataService::SaveTogether(const std::function<void()>& changes, ResultCallback callback) {
    if (Refuse(fmt::format("Cannot save data together until '{}' is initialized.", "DataService"))) {
        // The changes are applied even though they cannot be saved, so the caller finds its values
        // updated in memory and learns from the callback that nothing was stored.
        if (changes)
            changes();
        return Report(callback, CannotSave());
    }
    // Every container that the changes touch writes into the one store, each with a flush of its own: held back
    // until all of them are in, they reach the file in one transaction.
    const engine::Preferences::FlushHold hold = engine::Preferences::Shared().HoldFlushes();
    if (changes)
        changes();
    // Must be called while hold is still in scope. The hold ends when this method returns, so the
    // writes belong before that point.
    dataSaveController->SaveAllNow(std::move(callback));
}

void DataService::Save(const std::string& key, KeyResultCallback callback, bool immediate) {
    if (Refuse(fmt::format("Cannot save data container '{}' until '{}' is initialized.", key, "DataService")))
        return Report(callback, key, CannotSave());
    dataSaveController->SaveContainer(key, immediate, std::move(callback));
}

void DataService::SaveProperty(const std::string& key, KeyResultCallback callback, bool immediate) {
    if (Refuse(fmt::format("Cannot save property '{}' until '{}' is initialized.", key, "DataService")))
        return Report(callback, key, CannotSave());
    dataSaveController->SaveProperty(key, immediate, std::move(callback));
}

void DataService::MoveProperties(const std::string& source, const std::string& target, ResultCallback callback) {
    properties->MoveProperties(source, target);
    dataSaveController->SaveContainer(
        target, false, [callback](const std::string&, const DataOperationResult& result) { Report(callback, result); });
}

void DataService::SwitchProfile(const std::string& profileKey) {
    // Makes sure the property is fetched, because CurrentProfileKey on the next line does not do
    // so itself.
    CurrentProfileIdentifier();
    if (CurrentProfileKey() == profileKey) {
        Log::WarningFormat("Profile already set to '{0}'", profileKey);
        return;
    }
    const IProfile* profile = profiles->GetProfile(profileKey);
    if (!profile) {
        Log::WarningFormat("Profile does not exist '{0}'", profileKey);
        return;
    }
    // Stored before the restart below, since OnInitialize picks the profile from this identifier.
    // Without the restart the identifier changes here, but the containers are not initialized
    // again for the new profile by this call.
    SetCurrentProfileIdentifier(profile->UniqueIdentifier());
    if (dataConfigNode && dataConfigNode->reinitializeCoreOnProfileSwitch)
        Core::Deinitialize([] { Core::Initialize(); });
}

void DataService::GetProfileState(const std::string& profileKey, ProfileStateCallback callback) {
    const IProfile* profile = profiles->GetProfile(profileKey);
    if (!profile) {
        Log::WarningFormat("Profile does not exist '{0}'", profileKey);
        return Report(callback, false, ProfileState{profileKey, false});
    }
    dataContainerControllers->GetProfileState(*profile, std::move(callback));
}

void DataService::GetProfileState(const std::string& profileKey, const std::string& containerKey,
                                  ProfileStateCallback callback) {
    const IProfile* profile = profiles->GetProfile(profileKey);
    if (!profile) {
        Log::WarningFormat("Profile does not exist '{0}'", profileKey);
        return Report(callback, false, ProfileState{profileKey, true});
    }
    dataContainerControllers->GetProfileState(*profile, containerKey, std::move(callback));
}

void DataService::GetProfilesStates(ProfileStatesCallback callback) {
    dataContainerControllers->CheckProfilesStatesSequential(profiles->GetProfiles(), std::move(callback));
}

void DataService::ClearProfileData(const std::string& profileKey, ResultCallback callback) {
    const IProfile* profile = profiles->GetProfile(profileKey);
    if (!profile) {
        Log::WarningFormat("Profile does not exist '{0}'", profileKey);
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::ProfileNotFound));
    }
    dataContainerControllers->ClearProfileData(*profile, std::move(callback));
}

void DataService::ClearProfileData(const std::string& profileKey, const std::string& containerKey,
                                   ResultCallback callback) {
    const IProfile* profile = profiles->GetProfile(profileKey);
    if (!profile) {
        Log::WarningFormat("Profile does not exist '{0}'", profileKey);
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::ProfileNotFound));
    }
    dataContainerControllers->ClearProfileData(*profile, containerKey, std::move(callback));
}

std::vector<std::string> DataService::GetProfilesKeys() const {
    return profiles->GetProfilesKeys();
}
const IProfile* DataService::GetProfile(const std::string& profileKey) const {
    return profiles->GetProfile(profileKey);
}
std::vector<const IProfile*> DataService::GetProfiles() const {
    return profiles->GetProfiles();
}

void DataService::ClearAll(ResultCallback callback) {
    // Clearing is turned down only when a configuration node forbids it; with no node yet, the
    // request goes on to the containers.
    if (dataConfigNode && !dataConfigNode->allowClear) {
        const std::string message = "'DataService' clearing properties is disabled in 'DataConfigNode'. Check remote "
                                    "config to change this.";
        Log::Warning(message);
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::InvalidOperation, message));
    }
    dataContainerControllers->ClearAll(std::move(callback));
}

void DataService::Clear(const std::string& key, ResultCallback callback) {
    if (dataConfigNode && !dataConfigNode->allowClear) {
        const std::string message = "'DataService' clearing properties is disabled in 'DataConfigNode'. Check remote "
                                    "config to change this.";
        Log::Warning(message);
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::InvalidOperation, message));
    }
    dataContainerControllers->Clear(key, std::move(callback));
}

// Restarts the framework whether or not the clearing worked. The callback runs after the new start
// and tells whether the clearing succeeded, not whether the start did.
void DataService::ClearAllAndReinitialize(FlagCallback callback) {
    ClearAll([callback](const DataOperationResult& result) {
        // Copied out because result is a reference that need not outlast this callback, while the
        // restart finishes later. The lambdas capture no this either, so they do not depend on the
        // service surviving the restart.
        const bool cleared = result.IsSuccess;
        Core::Deinitialize(
            [callback, cleared] { Core::Initialize([callback, cleared](bool) { Report(callback, cleared); }); });
    });
}

void DataService::ClearAndReinitialize(const std::string& key, FlagCallback callback) {
    // A refused or failed clear still leads to the restart, with false reported at the end.
    Clear(key, [callback](const DataOperationResult& result) {
        const bool cleared = result.IsSuccess;
        Core::Deinitialize(
            [callback, cleared] { Core::Initialize([callback, cleared](bool) { Report(callback, cleared); }); });
    });
}

void DataService::ChangeDataContainerConfiguration(const std::string& key,
                                                   const DataContainerConfigurationChange& change) {
    dataSaveController->ChangeConfiguration(key, change);
}

void DataService::Describe(engine::TypeBuilder<DataService>& type) {
    type.Base<AsyncCoreService, IDataService>();
    // Makes the framework start this service after the named one. The dependency is given as a
    // string, so renaming that service means changing it here too.
    type.Attribute(InitializeAfterServices{{"Velmoran.IEngineHostService"}});
}

void RegisterServiceTypes() {
    engine::TypeRegistry::Add<ISmartPropertyConverter, SaveRequestBatcher, TaskSaveRequestBatcher,
                              RoutineSaveRequestBatcher, DataService>();
}

} // namespace Velmoran::Data
