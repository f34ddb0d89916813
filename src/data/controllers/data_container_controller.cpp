/*
 * Loads, converts, saves and deletes the property records of data containers, with one controller
 * for each configured container and a collection that finds controllers by key. Starting a
 * controller makes its storage, reads the records, falls back to older storages or sets damaged
 * entries aside, and puts the result into the Properties object that the controllers share. A few
 * flags mark loading, setting and unreadable data, and SaveRefusal checks them before a
 * controller's public saves. Storage calls answer through callbacks, which hold the controller
 * weakly where it may be gone by then. The collection passes controller events on and connects
 * each controller to the conflict handling.
 */
#include "data/controllers/data_container_controller.h"

#include "data/controllers/data_conflict_controller.h"
#include "data/properties/value_codecs.h"
#include "data/service/data_service_interface.h"
#include "data/storage/dictionary_data_provider.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/reflection_utility.h"

namespace Velmoran::Data {

void ISmartPropertyConverter::Describe(engine::TypeBuilder<ISmartPropertyConverter>&) {}

// Makes no storage yet. That waits for Initialize, so container is null until then and the methods
// below check for it.
DataContainerController::DataContainerController(DataContainerConfiguration configuration,
                                                 std::optional<std::string> profileIdentifier,
                                                 std::shared_ptr<Properties> properties)
    : properties(std::move(properties)), configuration(std::move(configuration)),
      profileIdentifier(std::move(profileIdentifier)) {}

// Stricter than the container's own state: a started container still counts as not initialized
// while its records are being loaded, or once it holds data that could not be read.
bool DataContainerController::IsInitialized() const {
    return container && !holdsUnreadableData && !isLoadingProperties && container->IsInitialized();
}

void DataContainerController::Initialize(ResultCallback callback) {
    // A refused start goes to the callback alone. Raising InitializationFailed here would tell
    // listeners that the running or finished start had failed.
    if (isInitializing || IsInitialized())
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::CannotSaveData,
                                                             "Data Container is already initialized or "
                                                             "initialization is in progress."));
    Log::InfoFormat("Initialize Data Container Controller for Data Container '{0}'", Key());
    WillInitialize.Raise(*this);
    isInitializing = true;
    // A container from an earlier start is used again after Deinitialize, which keeps the
    // subscriptions made in CreateContainer from being added twice.
    if (!container)
        CreateContainer();
    if (!container) {
        // Cleared before the result goes out, so that a handler may try to initialize again.
        isInitializing = false;
        return EndInitialization(
            DataOperationResult::Failure(DataErrorCodes::InitializationFailed,
                                         "No storage can be made for data container '" + Key() + "'."),
            callback);
    }
    // The answer may come after this controller has been replaced, and the weak pointer keeps the
    // lambda from touching it then. This needs a controller owned by a shared pointer, as the
    // collection makes them.
    std::weak_ptr<DataContainerController> weak = weak_from_this();
    container->Initialize(false, [weak, callback](const DataOperationResult& result) {
        if (const auto self = weak.lock()) {
            self->isInitializing = false;
            self->LoadData(result, callback);
        }
    });
}

// Null means that no formatter is named or that the named one cannot be created. A container whose
// setup threw is still returned.
std::shared_ptr<DataContainer> DataContainerController::MakeContainer(const DataContainerDefinition& definition) const {
    if (definition.formatterTypeName.empty()) {
        Log::Error("Invalid formatter type. Check Data Config's Data Storing Config and Storing Config History of "
                   "each provider.");
        return nullptr;
    }
    std::shared_ptr<DataContainer> made = DataContainer::Create(definition.formatterTypeName);
    if (!made)
        return nullptr;
    // An exception from the setup is logged and not passed on, so CreateContainer can ask
    // IsAvailable and change to the fallback, and FindOlderData can go on to an older definition.
    try {
        made->SetupProvider(configuration.uniqueDataIdentifier, profileIdentifier, definition);
    } catch (const std::exception& error) {
        Log::Error(std::string("Unable to set up the storage of data container '") + Key() + "': " + error.what());
    }
    return made;
}

// Leaves container null when there is no current definition or when even the fallback cannot be
// made. Initialize turns that into a failure.
void DataContainerController::CreateContainer() {
    const DataContainerDefinition* current = configuration.CurrentDataContainerDefinition();
    if (!current)
        return;
    container = MakeContainer(*current);
    // Storage that cannot be made and storage that reports itself unavailable are treated alike:
    // the container then runs on preferences storage with a dictionary formatter and a binary
    // serializer.
    if (!container || !container->IsAvailable()) {
        DataContainerDefinition fallback;
        fallback.providerTypeName = "Velmoran.Data.PreferencesDataProvider";
        fallback.formatterTypeName = "Velmoran.Data.StringContainerToDictionaryProviderFormatter";
        fallback.dataSerializerTypeName = "Velmoran.Data.Serialization.BinaryDataSerializer";
        container = MakeContainer(fallback);
        // Lets IsContainerAvailable tell that the configured storage is not the one in use.
        isFallbackProvider = true;
        Log::ErrorFormat("Data provider '{0}' is unavailable. Data dataContainerKey '{1}' will use default data "
                         "dataContainerKey",
                         current->providerTypeName, Key());
    }
    if (!container)
        return;
    container->SerializeOnThread = configuration.serializeOnThread;
    // The container does not know the key it is configured under, so the key is added here as the
    // conflict is passed on.
    container->DataConflict.Add(this, [this](const ConflictingContainersMap& map, const ConflictAction& useCurrent,
                                             const ConflictAction& useAlternative, const ConflictAction& failed) {
        DataConflict.Raise(Key(), map, useCurrent, useAlternative, failed);
    });
    // These stay subscribed through Deinitialize, because the container is kept. The two update
    // events are handled separately, in FinishInitialization.
    if (const auto& provider = container->Provider()) {
        provider->WillCheckDataConflict.Add(this, [this] { WillCheckDataConflict.Raise(); });
        provider->DataConflictChecked.Add(this, [this] { DataConflictChecked.Raise(); });
        provider->DataConflictResolutionFinished.Add(this, [this](bool restart, const std::string& error) {
            DataConflictResolutionFinished.Raise(Key(), restart, error);
        });
    }
}

// Runs once the storage has answered. It reads the records, tries older storages if there are
// none, deals with damage, and ends the start with exactly one of a load failure, the storage's
// own failure or the steps that finish a good start.
void DataContainerController::LoadData(const DataOperationResult& initialization, ResultCallback callback) {
    // A back end that could not start has nothing to read from, and may lack what reading needs.
    if (!initialization.IsSuccess && !container->IsInitialized())
        return EndInitialization(initialization, callback);
    // While this is set, SaveRefusal turns saves away, so a half-loaded set of records cannot
    // overwrite the stored one. The saves below go straight to the container for that reason.
    isLoadingProperties = true;
    PropertyMap* read = nullptr;
    std::vector<std::function<void(bool)>> responses;
    // The responses are collected and not given at once, because older data may still make the
    // damage irrelevant.
    bool success = container->TryLoadAll(read, [&](const std::exception&, std::function<void(bool)> respond) {
        responses.push_back(std::move(respond));
    });
    PropertyMap records = read ? *read : PropertyMap();
    // An empty store is treated like a failed read. After a change of storage in the configuration
    // the new one starts out empty, and the records are then found in an earlier one.
    if (!success || records.empty()) {
        PropertyMap older;
        if (FindOlderData(older)) {
            records = std::move(older);
            success = true;
            responses.clear();
            // Written to the current storage at once, so that the next start finds the records
            // there and need not search the older ones.
            container->SaveAll(records, true, {});
        }
    }
    DataOperationResult loaded = DataOperationResult::Success();
    if (success) {
        SetProperties(records);
    } else {
        // The unreadable texts are written to files, and once each is there it is set aside: the records that can
        // be read are loaded, and the container is written anew without the damaged ones at once, so that the next
        // start neither meets nor dumps them again. A text that could not be kept keeps the whole container from
        // being saved, so that it stays in the store as it was.
        for (const auto& respond : responses)
            respond(true);
        isDataCorrupted = true;
        const std::vector<UnreadableDataPtr>& damaged = container->Unreadable();
        // Needs at least one damaged entry and a file for every one of them. With two entries and
        // one file the result is false, and the container is held as it is. A failed read that
        // lists no damaged entry is held as well.
        const bool keptAside = !damaged.empty() && std::all_of(damaged.begin(), damaged.end(), [](const auto& data) {
            return data->keptAt.has_value();
        });
        for (const UnreadableDataPtr& data : damaged)
            Log::Error(DescribeUnreadable(*data, keptAside));
        damagedAtLoad.insert(damagedAtLoad.end(), damaged.begin(), damaged.end());
        // Has to come before the save below, which carries the notices along.
        KeepNotices(damaged, keptAside);
        const std::string message =
            "Unable to load data from container '" + Key() + "'. Marking container as corrupted.";
        Log::Error(message);
        DataFormatError.Raise(Key());
        if (keptAside) {
            SetProperties(records);
            // Takes the records from the shared properties and not from the ones read, since
            // SetProperties may have converted some and assigned others to a different container.
            container->SaveAll(GetContainerProperties(), true, {});
        } else {
            HoldUnreadableData("the data container '" + Key() + "' holds texts that could not be read nor kept aside");
            // Only held data makes the start fail. When the damage was kept aside, the container
            // is marked as corrupted but the start can still succeed.
            loaded = DataOperationResult::Failure(DataErrorCodes::InitializationFailed, message);
        }
    }
    // Cleared before any result is sent, so that handlers of the success event find the controller
    // initialized and may save.
    isLoadingProperties = false;
    if (!loaded.IsSuccess)
        return EndInitialization(loaded, callback);
    // The storage reported a failure but counts as initialized. Its records have been set by now,
    // yet the caller is told of the failure and updates from the provider are not subscribed.
    if (!initialization.IsSuccess)
        return EndInitialization(initialization, callback);
    // A provider that implements this interface gets a say between loading and success. The cast
    // gives null for other providers and for a missing one, and the start is then finished
    // directly.
    if (auto* loadedCallback =
            dynamic_cast<IDataContainerControllerPropertiesLoadedCallback*>(container->Provider().get())) {
        std::weak_ptr<DataContainerController> weak = weak_from_this();
        return loadedCallback->OnPropertiesLoaded(*this,
                                                  [weak, initialization, callback](const DataOperationResult& result) {
                                                      const auto self = weak.lock();
                                                      // Without the controller there are no events left to
                                                      // raise, so the caller's callback gets the result
                                                      // directly.
                                                      if (!self)
                                                          return Report(callback, result);
                                                      if (!result.IsSuccess)
                                                          return self->EndInitialization(result, callback);
                                                      self->FinishInitialization(initialization, callback);
                                                  });
    }
    FinishInitialization(initialization, callback);
}

void DataContainerController::FinishInitialization(const DataOperationResult& initialization,
                                                   const ResultCallback& callback) {
    // Updates are subscribed only after the first load, so that they do not mix with it. Removing
    // first keeps a repeated start from handling each update twice.
    if (const auto& provider = container->Provider()) {
        provider->DataUpdated.RemoveAll(this);
        provider->PropertyDataUpdated.RemoveAll(this);
        provider->DataUpdated.Add(this, &DataContainerController::OnDataUpdated);
        provider->PropertyDataUpdated.Add(this, &DataContainerController::OnPropertyDataUpdated);
    }
    EndInitialization(initialization, callback);
}

void DataContainerController::KeepNotices(const std::vector<UnreadableDataPtr>& damaged, bool keptAside) {
    // Kept with the save that sets the damage aside, so that a start that ends before the player was told leaves
    // the notice for the next one.
    auto* store = dynamic_cast<DictionaryDataProvider*>(container->Provider().get());
    // Notices are stored by dictionary providers alone. With another kind the damage is still
    // logged by LoadData.
    if (!store)
        return;
    for (const UnreadableDataPtr& data : damaged) {
        if (!data->restored.empty())
            store->KeepNotice(std::string(IDataService::NoticePartRestored));
        // If the copy gave back everything, no loss is noted. Otherwise, with the records a and b
        // damaged and a restored, there is one notice for the restored part and one naming b as
        // lost.
        if (data->wholeRestored)
            continue;
        // No record names are known for this entry, so the loss can be noted only in general.
        if (data->records.empty())
            store->KeepNotice(std::string(IDataService::NoticeUnknownLost));
        for (const std::string& record : data->records)
            if (std::find(data->restored.begin(), data->restored.end(), record) == data->restored.end())
                store->KeepNotice(std::string(IDataService::NoticeLostPrefix) + record);
    }
    // One notice covers the whole container, however many entries were damaged.
    if (keptAside)
        store->KeepNotice(std::string(IDataService::NoticePartKept));
}

// Builds one sentence for the log out of the parts that apply. For the container save, the entry
// main, the location store and the reason "bad header." it begins: Data container 'save': the
// stored entry 'main' of 'store' cannot be read (bad header).
std::string DataContainerController::DescribeUnreadable(const UnreadableData& data, bool keptAside) const {
    // Quotes the names and joins them with commas, so that a and b become 'a', 'b'.
    const auto quoted = [](const std::vector<std::string>& names) {
        std::string joined;
        for (const std::string& name : names)
            joined += (joined.empty() ? "'" : ", '") + name + "'";
        return joined;
    };
    std::string reason = data.reason;
    // The reason goes into brackets in the middle of the sentence, where its own full stops would
    // be out of place.
    while (!reason.empty() && reason.back() == '.')
        reason.pop_back();
    const std::string location = container->Location();
    std::string text = fmt::format("Data container '{}': the stored {} {}{} cannot be read ({})", Key(),
                                   data.entries.size() == 1 ? "entry" : "entries", quoted(data.entries),
                                   location.empty() ? "" : " of '" + location + "'", reason);
    if (!data.records.empty())
        text += fmt::format(", and {} {} {} left out", data.records.size() == 1 ? "the record" : "the records",
                            quoted(data.records), data.records.size() == 1 ? "is" : "are");
    if (!data.restored.empty())
        text += fmt::format("; {} {} taken from the copy of the last save{}", quoted(data.restored),
                            data.restored.size() == 1 ? "is" : "are",
                            data.wholeRestored ? "" : ", and the rest of what the damage took is lost");
    // keptAside implies that keptAt is set for every damaged entry, as LoadData works it out that
    // way. Passing true for an entry without a file would break this dereference.
    if (keptAside)
        return text + "; it is kept aside in '" + *data.keptAt +
               "', and the container's other records are loaded and saved without it.";
    return text + (data.keptAt ? "; it is kept in '" + *data.keptAt + "'" : "; it could not be kept aside") +
           ", and nothing of the container is saved, so that it stays in the store as it was.";
}

// Sends the outcome of a start, with the event before the callback, so that listeners have already
// reacted when the caller hears of it.
void DataContainerController::EndInitialization(const DataOperationResult& result, const ResultCallback& callback) {
    if (result.IsSuccess) {
        Log::InfoFormat("Data container controller '{0}' initialization succeeded", Key());
        InitializationSucceeded.Raise(*this);
    } else {
        Log::InfoFormat("Data container controller '{0}' initialization failed", Key());
        InitializationFailed.Raise(*this);
    }
    Report(callback, result);
}

// Goes back through the storing history from the newest earlier definition and takes the first one
// that yields records. A storage that cannot be made, started or read is passed over.
bool DataContainerController::FindOlderData(PropertyMap& records) {
    const auto& history = configuration.dataContainerDefinitionHistory;
    if (history.size() < 2)
        return false;
    // The last entry is skipped and the count runs down to zero inclusive. With three entries the
    // definitions 1 and 0 are tried, in that order. Decrementing inside the condition keeps the
    // unsigned index from wrapping below zero in the body.
    for (std::size_t index = history.size() - 1; index-- > 0;) {
        std::shared_ptr<DataContainer> older = MakeContainer(history[index]);
        if (!older)
            continue;
        // Written by the callback, so the older storage has to answer before Initialize returns to
        // be considered.
        bool started = false;
        older->Initialize(true, [&](const DataOperationResult& result) { started = result.IsSuccess; });
        if (!started)
            continue;
        PropertyMap* read = nullptr;
        // Unreadable data is answered with false here, unlike in LoadData, which answers true when
        // it wants the damage dealt with.
        const bool success =
            older->TryLoadAll(read, [](const std::exception&, std::function<void(bool)> respond) { respond(false); });
        if (success && read && !read->empty()) {
            // Copied, because the older container is released when this method returns.
            records = *read;
            return true;
        }
    }
    return false;
}

void DataContainerController::SetProperties(const PropertyMap& records) {
    // While this is set, saving and deleting are refused, so a listener that reacts to a new value
    // cannot store a set that is only partly updated.
    isSettingProperties = true;
    std::string text = "SetProperties in container '" + Key() + "':";
    for (const auto& [key, record] : records) {
        // A record may be null, have no property or have a type without a codec. It is then logged
        // with an empty text.
        const ValueCodec* codec = record && record->Property() ? ValueCodecs::Of(*record->Property()) : nullptr;
        text += "\n'" + key + "' : '" + (codec ? codec->text(*record->Property()) : "") + "'";
    }
    Log::Info(text);
    for (const auto& [key, record] : records)
        SetProperty(key, record);
    isSettingProperties = false;
}

// Prepares one loaded record for the shared properties: it stamps the keys, follows a changed
// configuration and brings the value up to date. The order matters, as SetPropertyData should
// receive the finished record.
void DataContainerController::SetProperty(const std::string& key, PropertyDataPtr record) {
    if (!record)
        return;
    record->Key = key;
    record->LoadingDataContainerKey = Key();
    const PropertyDefinition* definition = nullptr;
    const DataContainerConfiguration* configured = properties->TryGetPropertyConfig(key, &definition);
    // The configuration now places this property in another container. A record read from A and
    // configured under B gets B as both its requested and its loading container, whatever storage
    // it came from.
    if (configured && configured->key != Key()) {
        record->RequestDataContainerKey = configured->key;
        record->LoadingDataContainerKey = configured->key;
        Log::InfoFormat("Changing dataContainerKey for Property '{0}' from '{1}' to '{2}' based on change in config.",
                        key, Key(), configured->key);
    }
    // Version counts the converters already applied. A record of version 1 with three configured
    // converters is converted, and one of version 3 is left alone.
    if (definition && record->Version < definition->converters.size())
        Convert(*record, *definition);
    properties->SetPropertyData(record);
}

// Runs the converters that the record has not been through yet, each on the result of the one
// before. Converters may be added at the end of the configured list, but reordering or removing
// them would make stored versions point at the wrong step.
void DataContainerController::Convert(PropertyData& record, const PropertyDefinition& definition) {
    std::shared_ptr<ISmartProperty> value = record.Property();
    for (std::size_t index = record.Version; index < definition.converters.size(); ++index) {
        const std::string& name = definition.converters[index];
        auto converter = std::static_pointer_cast<ISmartPropertyConverter>(
            ReflectionUtility::CreateInstance(name, engine::TypeOf<ISmartPropertyConverter>()));
        // A converter that cannot be created ends the chain before the record is assigned. Its
        // version stays as it was, so a later load begins again at the same step.
        if (!converter) {
            Log::ErrorFormat("Unable to create converter '{0}'. Data of property '{1}' will not be updated", name,
                             record.Key);
            return;
        }
        value = converter->ConvertSmartProperty(value);
    }
    // Value and version are set together after the whole chain, so that the version does not claim
    // steps that were not finished.
    record.SetProperty(std::move(value));
    record.Version = static_cast<std::uint32_t>(definition.converters.size());
}

void DataContainerController::Deinitialize() {
    // A controller that holds unreadable data does not count as initialized, so it is left as it
    // is here.
    if (!IsInitialized() || isInitializing)
        return;
    // Stops updates from reaching a closed container. The container object is kept for the next
    // start.
    if (const auto& provider = container->Provider()) {
        provider->DataUpdated.RemoveAll(this);
        provider->PropertyDataUpdated.RemoveAll(this);
    }
    container->Deinitialize();
}

// Reloads all records after the storage has changed on its own. A failed read means that memory
// and storage no longer match, so saving is blocked from then on and listeners are told of the
// format error.
void DataContainerController::OnDataUpdated() {
    PropertyMap* read = nullptr;
    if (container->TryLoadAll(read, {})) {
        SetProperties(*read);
        return;
    }
    isDataCorrupted = true;
    HoldUnreadableData("the data container '" + Key() + "' could not read its updated data");
    Log::ErrorFormat("Unable to load data from container '{0}' on data update. Marking container as corrupted.", Key());
    DataFormatError.Raise(Key());
}

void DataContainerController::OnPropertyDataUpdated(const std::string& key) {
    PropertyDataPtr record;
    // A read that succeeds without giving a record is treated as a failure too.
    if (container->TryLoad(key, record) && record) {
        Log::InfoFormat("Set Property data '{0}' in Data Container '{1}'", record->Key, Key());
        SetProperty(key, record);
        return;
    }
    isDataCorrupted = true;
    // One unreadable property blocks saving for the whole container, since a full save would write
    // over what the storage still holds of it.
    HoldUnreadableData("the data container '" + Key() + "' could not read the updated property '" + key + "'");
    Log::ErrorFormat("Unable to load data of property '{0}' from container '{1}'. Marking container as corrupted.", key,
                     Key());
    DataFormatError.Raise(Key());
}

// Answers with a success flag and an empty flag. Without profile support, or before a container
// exists, both are true, so that a walk over several containers passes this one by.
void DataContainerController::IsProfileEmpty(const std::string& profile, std::function<void(bool, bool)> callback) {
    const DataContainerDefinition* current = configuration.CurrentDataContainerDefinition();
    if (!current || !current->enableProfileSupport || !container) {
        Log::InfoFormat("Is Profile Empty Profile support disabled for container '{0}'.", Key());
        if (callback)
            callback(true, true);
        return;
    }
    container->IsProfileEmpty(profile, std::move(callback));
}

void DataContainerController::ClearProfileData(const std::string& profile, ResultCallback callback) {
    if (!container)
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::ContainerNotFound));
    container->ClearProfileData(profile, std::move(callback));
}

void DataContainerController::CanSave(ResultCallback callback) {
    if (!container)
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::CannotSaveData,
                                                             "Trying to save data container '" + Key() +
                                                                 "' before it is initialized."));
    container->CanSave(std::move(callback));
}

// Queued records stay in the shared properties for now. GetContainerProperties leaves them out,
// and a successful SaveAllProperties removes them, so the deletion takes effect with a full save.
void DataContainerController::SetPropertiesToDelete(const std::vector<PropertyDataPtr>& records) {
    propertiesQueuedForDelete.insert(propertiesQueuedForDelete.end(), records.begin(), records.end());
}

// Takes back a queued deletion. Each given record removes one queue entry, and a record that is
// not queued is ignored.
void DataContainerController::ResetPropertiesToDelete(const std::vector<PropertyDataPtr>& records) {
    for (const PropertyDataPtr& record : records) {
        const auto found = std::find(propertiesQueuedForDelete.begin(), propertiesQueuedForDelete.end(), record);
        if (found != propertiesQueuedForDelete.end())
            propertiesQueuedForDelete.erase(found);
    }
}

void DataContainerController::DeleteAllProperties(ResultCallback callback) {
    // SetProperties is walking through its records at this point, and a removal in between would
    // be undone by the records that follow.
    if (isSettingProperties) {
        Log::Warning("Deleting properties is not possible while properties are being set up.");
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::CannotSaveData,
                                                             "Deleting properties is not possible while properties "
                                                             "are being set up."));
    }
    const auto removeRecords = [this] {
        // The keys are gathered first because RemoveProperty changes the collection that the loop
        // above walks through.
        std::vector<std::string> keys;
        for (const auto& [key, record] : properties->Records())
            if (record->CurrentDataContainerKey() == Key())
                keys.push_back(key);
        for (const std::string& key : keys) {
            Log::InfoFormat("Remove property '{0}' of container '{1}'.", key, Key());
            properties->RemoveProperty(key);
        }
    };
    removeRecords();
    // The records are already gone from memory here, but with no container nothing stored was
    // deleted, so the result is a failure.
    if (!container)
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::CannotSaveData));
    std::weak_ptr<DataContainerController> weak = weak_from_this();
    container->DeleteAll([weak, removeRecords, callback](const DataOperationResult& result) {
        // Removes once more, as records may have been set while the storage was deleting. The
        // lambda uses the bare controller, so it must not run after the controller is gone.
        if (result.IsSuccess && !weak.expired())
            removeRecords();
        Report(callback, result);
    });
}

// From here on SaveRefusal turns saves away and IsInitialized is false, even though the container
// itself may be running.
void DataContainerController::HoldUnreadableData(const std::string& reason) {
    holdsUnreadableData = true;
    // What the store holds of this container stays as it is, and with it the store is no good generation to copy.
    if (const auto provider = DataProvider())
        provider->HoldsUnreadableEntries(reason);
}

// Returns the reason why saving is not possible now, or nothing if it is. The message is both
// logged and handed to the caller as error details.
std::optional<std::string> DataContainerController::SaveRefusal() const {
    // Checked first, so that a held container is reported as corrupted and not as merely
    // uninitialized. This is the one case logged as an error, since the others can pass by
    // themselves.
    if (holdsUnreadableData) {
        std::string message = "Trying to save properties of data container '" + Key() +
                              "'. Saving is not possible after data has been "
                              "corrupted.";
        Log::Error(message);
        return message;
    }
    if (!container || isLoadingProperties || !container->IsInitialized()) {
        std::string message = "Trying to save data container '" + Key() + "' before it is initialized.";
        Log::Warning(message);
        return message;
    }
    if (isSettingProperties) {
        std::string message = "Trying to save properties of data container '" + Key() +
                              "'. Saving is not possible while properties are being set up.";
        Log::Warning(message);
        return message;
    }
    return std::nullopt;
}

// Gives the records a full save should contain: those whose current container is this one, without
// the ones queued for deletion. The shared properties also hold the records of other containers.
PropertyMap DataContainerController::GetContainerProperties() const {
    PropertyMap records;
    for (const auto& [key, record] : properties->Records())
        if (record->CurrentDataContainerKey() == Key() &&
            std::find(propertiesQueuedForDelete.begin(), propertiesQueuedForDelete.end(), record) ==
                propertiesQueuedForDelete.end())
            records.insert_or_assign(key, record);
    return records;
}

void DataContainerController::SaveAllProperties(bool isImmediate, ResultCallback callback) {
    Log::InfoFormat("Saving data container '{0}'", Key());
    if (const auto refusal = SaveRefusal())
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::CannotSaveData, *refusal));
    std::weak_ptr<DataContainerController> weak = weak_from_this();
    container->SaveAll(GetContainerProperties(), isImmediate, [weak, callback](const DataOperationResult& result) {
        const auto self = weak.lock();
        // Queued records leave memory only after they are gone from the storage. A failed save
        // keeps the queue, so the next full save leaves them out again.
        if (self && result.IsSuccess && !self->propertiesQueuedForDelete.empty()) {
            const auto queued = std::move(self->propertiesQueuedForDelete);
            // A moved-from vector has no guaranteed content, so the queue is emptied explicitly
            // before the removals begin.
            self->propertiesQueuedForDelete.clear();
            for (const PropertyDataPtr& record : queued)
                self->properties->RemoveProperty(record->Key);
        }
        Report(callback, result);
    });
}

void DataContainerController::SaveProperties(const std::vector<PropertyDataPtr>& records,
                                             bool forceSynchronousSerialization, ResultCallback callback) {
    if (const auto refusal = SaveRefusal())
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::CannotSaveData, *refusal));
    // If two records share a key, the later one is saved.
    PropertyMap map;
    for (const PropertyDataPtr& record : records)
        map.insert_or_assign(record->Key, record);
    container->SaveProperties(map, forceSynchronousSerialization, std::move(callback));
}

void DataContainerController::SaveProperty(const PropertyDataPtr& record, bool isImmediate,
                                           PropertySaveCallback callback) {
    Log::InfoFormat("Saving property '{0}' in data container '{1}'", record->Key, Key());
    // The record is handed back with the refusal, so the caller can tell which save it belongs to.
    if (const auto refusal = SaveRefusal())
        return Report(callback, record, DataOperationResult::Failure(DataErrorCodes::CannotSaveData, *refusal));
    container->SaveProperty(record, isImmediate, std::move(callback));
}

// Saves at once and answers with the key where SaveProperty answers with the record. Failures
// after the lookup are logged here, including refusals, which SaveRefusal has logged already.
void DataContainerController::SavePropertyByKey(const std::string& propertyKey, KeyResultCallback callback) {
    const PropertyDataPtr record = properties->GetPropertyData(propertyKey);
    if (!record)
        return Report(callback, propertyKey, DataOperationResult::Failure(DataErrorCodes::PropertyNotFound));
    SaveProperty(record, true, [callback](const PropertyDataPtr& saved, const DataOperationResult& result) {
        if (!result.IsSuccess)
            Log::ErrorFormat("Failed to save property. Error: '{0}'. Error Details: '{1}'",
                             result.ErrorCode.value_or(""), result.ErrorDetails.value_or(""));
        Report(callback, saved->Key, result);
    });
}

void DataContainerControllers::InitializeDataContainerControllers(
    const std::vector<DataContainerConfiguration>& configurations,
    const std::optional<std::string>& profileIdentifier) {
    for (const DataContainerConfiguration& configuration : configurations)
        InitializeDataContainerController(configuration, profileIdentifier);
}

// Builds and connects the controller for one configuration, replacing an earlier one with the same
// key. The events are connected before the start, because an automatic start may finish within the
// Initialize call.
void DataContainerControllers::InitializeDataContainerController(const DataContainerConfiguration& configuration,
                                                                 const std::optional<std::string>& profileIdentifier) {
    auto controller = std::make_shared<DataContainerController>(configuration, profileIdentifier, properties);
    // The old controller may live on elsewhere through a shared pointer, so it is first cut off
    // from the conflict handling.
    if (const ControllerPtr* old = controllers.TryGet(configuration.key))
        conflicts.DeinitializeConflictResolution(**old);
    controllers.insert_or_assign(configuration.key, controller);
    // Copied for the lambdas, which outlive the configuration reference.
    const std::string key = configuration.key;
    controller->InitializationSucceeded.Add(this, [this, key] { ContainerInitializationSucceeded.Raise(key); });
    controller->InitializationFailed.Add(this, [this, key] { ContainerInitializationFailed.Raise(key); });
    controller->DataFormatError.Add(this, [this](const std::string& container) { DataFormatError.Raise(container); });
    conflicts.InitializeConflictResolution(*controller);
    // Other containers wait for a call to InitializeDataContainer. An automatic start has no
    // callback, so its outcome is known through the events alone.
    if (configuration.initializeAutomatically) {
        WillInitializeContainer.Raise(key);
        controller->Initialize({});
    }
}

void DataContainerControllers::DeinitializeDataContainerControllers() {
    for (const auto& [key, controller] : controllers) {
        // Listeners are disconnected before the shutdown, so nothing that happens during it is
        // passed on. The controllers stay in the map and can still be found by key.
        controller->InitializationSucceeded.RemoveAll(this);
        controller->InitializationFailed.RemoveAll(this);
        controller->DataFormatError.RemoveAll(this);
        conflicts.DeinitializeConflictResolution(*controller);
        controller->Deinitialize();
    }
}

ControllerPtr DataContainerControllers::Find(const std::string& key) const {
    const ControllerPtr* found = controllers.TryGet(key);
    return found ? *found : nullptr;
}

std::shared_ptr<IDataProvider> DataContainerControllers::GetDataProvider(const std::string& key) const {
    const ControllerPtr controller = Find(key);
    return controller ? controller->DataProvider() : nullptr;
}

bool DataContainerControllers::IsContainerInitialized(const std::string& key) const {
    const ControllerPtr controller = Find(key);
    return controller && controller->IsInitialized();
}

bool DataContainerControllers::IsContainerInitializing(const std::string& key) const {
    const ControllerPtr controller = Find(key);
    return controller && controller->IsInitializing();
}

// False for an unknown key and for a container that had to change to the fallback storage.
bool DataContainerControllers::IsContainerAvailable(const std::string& key) const {
    const ControllerPtr controller = Find(key);
    return controller && !controller->IsFallbackProvider();
}

// An unknown container has no damaged data, so it counts as correct.
bool DataContainerControllers::IsDataFormatCorrect(const std::string& key) const {
    const ControllerPtr controller = Find(key);
    return !controller || !controller->IsDataCorrupted();
}

void DataContainerControllers::InitializeDataContainer(const std::string& key, ResultCallback callback) {
    const ControllerPtr controller = Find(key);
    if (!controller) {
        Log::WarningFormat("Cannot initialize data container '{0}'. Container with this key not found.", key);
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::ContainerNotFound));
    }
    // Refused before WillInitializeContainer is raised, so that listeners are not told of a second
    // start. A container that is already initialized does get past this point and is refused by
    // the controller after the event.
    if (controller->IsInitializing()) {
        const std::string message = "Cannot initialize data container '" + key + "' while it's being initialized.";
        Log::Warning(message);
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::InitializationFailed, message));
    }
    WillInitializeContainer.Raise(key);
    controller->Initialize(std::move(callback));
}

void DataContainerControllers::DeinitializeDataContainer(const std::string& key, FlagCallback callback) {
    const ControllerPtr controller = Find(key);
    if (!controller) {
        Log::WarningFormat("Cannot deinitialize data container '{0}'. Container with this key not found.", key);
        return Report(callback, false);
    }
    // The start still has a callback to come that uses the container, so closing has to wait until
    // it is done.
    if (controller->IsInitializing()) {
        Log::WarningFormat("Cannot deinitialize data container '{0}' while it's being initialized.", key);
        return Report(callback, false);
    }
    controller->Deinitialize();
    // Reports true even if the container was not initialized, as Deinitialize then has nothing to
    // do.
    Report(callback, true);
}

void DataContainerControllers::CanSave(const std::string& key, KeyResultCallback callback) {
    const ControllerPtr controller = Find(key);
    if (!controller)
        return Report(callback, key, DataOperationResult::Failure(DataErrorCodes::ContainerNotFound));
    controller->CanSave([key, callback](const DataOperationResult& result) { Report(callback, key, result); });
}

// Asks one container after another whether it holds data of the profile and stops at the first
// that does. With three containers of which the second has data, the third is not asked. The
// profile counts as empty when none has any.
void DataContainerControllers::GetProfileState(const IProfile& profile, ProfileStateCallback callback) {
    struct Walk {
        std::vector<ControllerPtr> controllers;
        std::size_t next = 0;
        std::string profileKey;
        std::string identifier;
        ProfileStateCallback callback;
    };
    // Keeps the position, the profile's names and the callback alive between answers. The
    // controllers are copied, so a change to the collection does not disturb the walk.
    auto walk = std::make_shared<Walk>();
    for (const auto& [key, controller] : controllers)
        walk->controllers.push_back(controller);
    walk->profileKey = profile.Key();
    walk->identifier = profile.UniqueIdentifier();
    walk->callback = std::move(callback);
    // The function calls itself through a weak pointer. A shared one stored inside it would form a
    // cycle, and it would never be freed.
    auto step = std::make_shared<std::function<void()>>();
    *step = [walk, weakStep = std::weak_ptr<std::function<void()>>(step)] {
        // Also reached at once when there are no controllers, so the profile is then reported as
        // empty.
        if (walk->next == walk->controllers.size())
            return Report(walk->callback, true, ProfileState{walk->profileKey, true});
        const ControllerPtr controller = walk->controllers[walk->next++];
        controller->IsProfileEmpty(walk->identifier, [walk, weakStep](bool success, bool empty) {
            if (!empty)
                return Report(walk->callback, success, ProfileState{walk->profileKey, false});
            if (const auto again = weakStep.lock())
                (*again)();
        });
    };
    (*step)();
}

void DataContainerControllers::GetProfileState(const IProfile& profile, const std::string& key,
                                               ProfileStateCallback callback) {
    const ControllerPtr controller = Find(key);
    if (!controller) {
        Log::WarningFormat("Data Container '{0}' does not exist.", key);
        // The failure flag is what counts here. The empty state only fills the place of an answer.
        return Report(callback, false, ProfileState{profile.Key(), true});
    }
    controller->IsProfileEmpty(profile.UniqueIdentifier(),
                               [profileKey = profile.Key(), callback](bool success, bool empty) {
                                   Report(callback, success, ProfileState{profileKey, empty});
                               });
}

void DataContainerControllers::CheckProfilesStatesSequential(std::vector<const IProfile*> profiles,
                                                             ProfileStatesCallback callback) {
    std::vector<ProfileState> states;
    for (const IProfile* profile : profiles) {
        // Null entries are skipped, so the result can be shorter than the given list and must be
        // matched by profile key, not by position.
        if (!profile)
            continue;
        std::optional<std::pair<bool, ProfileState>> answer;
        GetProfileState(*profile, [&](bool success, const ProfileState& state) { answer.emplace(success, state); });
        // No answer by the time the call returns is treated like a failure. One such profile ends
        // the check, and the states gathered so far are not handed out.
        if (!answer || !answer->first)
            return Report(callback, false, std::vector<ProfileState>());
        states.push_back(answer->second);
    }
    Report(callback, true, states);
}

// Stops at the first container that reports a failure and passes its result on. Containers cleared
// before it stay cleared.
void DataContainerControllers::ClearProfileData(const IProfile& profile, ResultCallback callback) {
    for (const auto& [key, controller] : controllers) {
        std::optional<DataOperationResult> answer;
        controller->ClearProfileData(profile.UniqueIdentifier(),
                                     [&](const DataOperationResult& result) { answer = result; });
        if (answer && !answer->IsSuccess)
            return Report(callback, *answer);
    }
    Report(callback, DataOperationResult::Success());
}

void DataContainerControllers::ClearProfileData(const IProfile& profile, const std::string& key,
                                                ResultCallback callback) {
    const ControllerPtr controller = Find(key);
    if (!controller) {
        Log::WarningFormat("Data Container '{0}' does not exist.", key);
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::ContainerNotFound));
    }
    controller->ClearProfileData(profile.UniqueIdentifier(), std::move(callback));
}

void DataContainerControllers::ClearAll(ResultCallback callback) {
    // With nothing to wait for, the count below would never reach the total and the callback would
    // not be called, so this case is answered here.
    if (controllers.empty())
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::ContainerNotFound));
    struct Combined {
        std::size_t count = 0;
        DataOperationResult result = DataOperationResult::Success();
    };
    // Shared by the callbacks, which may run after this method has returned.
    auto combined = std::make_shared<Combined>();
    const std::size_t total = controllers.size();
    // Copied, since a deletion may trigger listeners that change the collection.
    std::vector<ControllerPtr> all;
    for (const auto& [key, controller] : controllers)
        all.push_back(controller);
    for (const ControllerPtr& controller : all) {
        const std::string key = controller->Key();
        controller->DeleteAllProperties([combined, total, key, callback](const DataOperationResult& result) {
            // One failure turns the combined result into a failure, but the other containers are
            // still cleared. The details collect one line for each that failed.
            if (!result.IsSuccess) {
                combined->result.IsSuccess = false;
                combined->result.ErrorCode = DataErrorCodes::CombinedOperationFailed;
                // The heading is written with the first failure, and later ones just add their
                // line.
                if (!combined->result.ErrorDetails)
                    combined->result.ErrorDetails = "Failed to delete properties containers:\n";
                *combined->result.ErrorDetails += "Container '" + key + "' failed to delete properties with error " +
                                                  result.ErrorDetails.value_or("") + "\n";
                Log::ErrorFormat("Failed to delete properties in '{0}'", key);
            }
            // Counts failures and successes alike, so the last answer to arrive sends the result,
            // in whatever order they come.
            if (++combined->count == total)
                Report(callback, combined->result);
        });
    }
}

void DataContainerControllers::Clear(const std::string& key, ResultCallback callback) {
    const ControllerPtr controller = Find(key);
    if (!controller) {
        const std::string message = "'DataService' clear failed. Data Container '" + key + "' not found.";
        Log::Warning(message);
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::ContainerNotFound, message));
    }
    controller->DeleteAllProperties(std::move(callback));
}

// Sorts records by their current container. If even one container is unknown the whole request is
// refused, so that no part of it is carried out, and callers may use Find on the returned keys
// without a check.
std::optional<DataContainerControllers::Groups>
DataContainerControllers::GroupByContainer(const std::vector<PropertyDataPtr>& records) const {
    Groups groups;
    for (const PropertyDataPtr& record : records)
        groups[record->CurrentDataContainerKey()].push_back(record);
    for (const auto& [key, group] : groups)
        if (!Find(key)) {
            Log::Warning("Unable to remove all properties. Trying to remove properties from non existing containers.");
            return std::nullopt;
        }
    return groups;
}

// Marks the records in their containers and returns the containers that need a full save for the
// deletion to take effect. No value means that nothing was marked, while an empty list comes from
// an empty request.
std::optional<std::vector<std::string>>
DataContainerControllers::SetupContainersToDeleteProperties(const std::vector<PropertyDataPtr>& records) {
    const auto groups = GroupByContainer(records);
    if (!groups)
        return std::nullopt;
    std::vector<std::string> keys;
    for (const auto& [key, group] : *groups) {
        Find(key)->SetPropertiesToDelete(group);
        keys.push_back(key);
    }
    return keys;
}

// Counterpart of the method above, for the same records when the deletion is not to go ahead. The
// records are grouped anew by the container they belong to now.
void DataContainerControllers::ResetContainerPropertiesToDelete(const std::vector<PropertyDataPtr>& records) {
    const auto groups = GroupByContainer(records);
    if (!groups)
        return;
    for (const auto& [key, group] : *groups)
        Find(key)->ResetPropertiesToDelete(group);
}

// Builds a container from its configuration but on top of the given provider, so only the
// formatter and the serializer are taken from the definition. Null is returned, with an error
// logged, if the key is not configured or the container cannot be created.
std::shared_ptr<IReadonlyDataContainer>
DataContainerUtility::CreateAndSetupDataContainer(const std::string& key, std::shared_ptr<IDataProvider> provider) {
    std::shared_ptr<DataConfigNode> node =
        Core::Config ? Core::Config->GetConfigNode<DataConfigNode>(DataConfigNode::ConfigKey) : nullptr;
    // Without a stored configuration the default node is searched, so a container that it defines
    // can still be found.
    if (!node)
        node = std::make_shared<DataConfigNode>();
    const DataContainerConfiguration* configuration = node->FindContainer(key);
    if (!configuration) {
        Log::ErrorFormat("Data Container Config with key '{0}' not found.", key);
        return nullptr;
    }
    const DataContainerDefinition* definition = configuration->CurrentDataContainerDefinition();
    std::shared_ptr<DataContainer> made = definition ? DataContainer::Create(definition->formatterTypeName) : nullptr;
    if (!made) {
        Log::Error("Could not create data container from provided config.");
        return nullptr;
    }
    // A missing definition has already led to the return above, so it can be used here without a
    // further check.
    made->SetupProvider(std::move(provider), definition->formatterTypeName, definition->dataSerializerTypeName);
    return made;
}

} // namespace Velmoran::Data
