/*
 * Keeps entries twice, in the cloud cache through the cloud save service and in the preferences
 * store, and reads the cloud first with the preferences behind it. Initialize waits until the
 * service is ready or has failed, then chooses the handler that stores the key list in the cloud.
 * GetAllDataKeys loads that list into `providerKeys`, which SetString and DeleteKey change and
 * PersistAll compares with the cloud, so it has to be loaded before entries are written. Saving
 * flushes the preferences first and synchronizes the cloud after. A snapshot conflict is shown to
 * listeners as two in-memory providers, and their choice goes back through the resolver.
 */
#include "data/cloud/cloud_save_data_provider.h"

#include "data/cloud/cloud_save_utility.h"
#include "data/service/data_service_interface.h"
#include "engine/io/preferences.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/serialization/json.h"

#include <algorithm>

namespace Velmoran::Data {

namespace {

engine::Preferences& Store() {
    return engine::Preferences::Shared();
}

} // namespace

// Key lists

bool MetadataHandler::IsMetadataAvailable() {
    // Only the marker text means that no list is stored; a stored "[]" counts as available
    // although it names no key.
    return service->GetString(std::string(MetadataKey), std::string(CloudSaveDataProvider::MissingKeysID)) !=
           CloudSaveDataProvider::MissingKeysID;
}

std::vector<std::string> MetadataHandler::LoadKeys() {
    const std::string stored =
        service->GetString(std::string(MetadataKey), std::string(CloudSaveDataProvider::MissingKeysID));
    // The marker is not JSON, so it must not reach the parser.
    if (stored == CloudSaveDataProvider::MissingKeysID)
        return {};
    return CloudSaveDataProvider::DeserializeKeys(stored);
}

void MetadataHandler::SaveKeys(const std::vector<std::string>& keys) {
    service->SetString(std::string(MetadataKey), CloudSaveDataProvider::SerializeKeys(keys));
}

std::string LegacyMetadataHandler::Key() const {
    // With the identifier "main" this gives "dict_formatter_meta_main".
    return fmt::format(fmt::runtime(MetadataKey), dataIdentifier);
}

bool LegacyMetadataHandler::IsMetadataAvailable() {
    return service->GetString(Key(), std::string(CloudSaveDataProvider::MissingKeysID)) !=
           CloudSaveDataProvider::MissingKeysID;
}

std::vector<std::string> LegacyMetadataHandler::LoadKeys() {
    const std::string stored = service->GetString(Key(), std::string(CloudSaveDataProvider::MissingKeysID));
    // SaveKeys writes an empty list as an empty text. Without the second test the loop below would
    // turn that into a list with one empty key.
    if (stored == CloudSaveDataProvider::MissingKeysID || stored.empty())
        return {};
    std::vector<std::string> keys;
    std::size_t start = 0;
    // For "a;b" the first pass finds the separator at 1, takes "a" and moves `start` to 2; the
    // second finds none, takes the rest, "b", and returns.
    while (true) {
        const std::size_t end = stored.find(MetadataSeparator, start);
        keys.push_back(stored.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return keys;
        start = end + 1;
    }
}

// The keys are joined without escaping, so a key must not contain the separator, or LoadKeys would
// split it in two.
void LegacyMetadataHandler::SaveKeys(const std::vector<std::string>& keys) {
    std::string joined;
    for (std::size_t i = 0; i < keys.size(); ++i)
        joined += (i ? std::string(1, MetadataSeparator) : std::string()) + keys[i];
    service->SetString(Key(), joined);
}

// Provider

std::string CloudSaveDataProvider::ToPreferencesKey(const std::string& key) {
    // Nothing stands between prefix and key: "level" becomes "CloudBackuplevel". An entry named
    // "_keys" would therefore land on the key list itself.
    return std::string(PreferencesPrefix) + key;
}

// The keys "a" and "b" give ["a","b"], and an empty list gives []. Each key is escaped before the
// quotes go round it, so that the outer quotes stay unescaped.
std::string CloudSaveDataProvider::SerializeKeys(const std::vector<std::string>& keys) {
    std::string json = "[";
    for (std::size_t i = 0; i < keys.size(); ++i)
        json += (i ? "," : "") + Json::Enquote(Json::Escape(keys[i]));
    return json + "]";
}

std::vector<std::string> CloudSaveDataProvider::DeserializeKeys(const std::string& text) {
    std::vector<std::string> keys;
    try {
        const auto tree = Json::GetPropertyTreeFromJson(text);
        // Empty leaves are skipped and a repeated key is kept once, at its first place, so
        // `providerKeys` holds no duplicates that DeleteKey would have to erase twice.
        for (const auto& [index, leaf] : tree->GetProperties())
            if (leaf && std::find(keys.begin(), keys.end(), leaf->Value()) == keys.end())
                keys.push_back(leaf->Value());
    } catch (const std::exception& error) {
        Log::ErrorFormat("CloudSaveDataProvider :: DeserializeKeys :: The key list cannot be read. {0}", error.what());
        // Keys gathered before the error are dropped too: the caller gets the whole list or none,
        // and GetAllDataKeys takes none as the sign to try the backup.
        return {};
    }
    return keys;
}

void CloudSaveDataProvider::Initialize(ResultCallback callback) {
    // The callback is kept because the answer may come long after this call. It is moved out of
    // the member before use, so it cannot be reported a second time.
    initializeCallback = std::move(callback);
    service = Core::GetService<ICloudSaveService>();
    if (!service) {
        Report(std::exchange(initializeCallback, {}),
               DataOperationResult::Failure(DataErrorCodes::InitializationFailed, "ICloudSaveService could not be "
                                                                                  "found."));
        return;
    }
    // A conflict that the cloud holds for its first listener arrives here at once.
    service->SaveConflicted.Add(this, &CloudSaveDataProvider::OnSaveConflict);
    // A failed service counts as an answer as well, since the provider can then work from the
    // backup. Waiting for an event that has already passed would leave the start hanging.
    if (service->IsReady() || service->InitFailed()) {
        OnServiceReady();
        return;
    }
    // Tells OnServiceReady that there are subscriptions to take back; on the direct path above it
    // stays false.
    waitingForService = true;
    service->Ready.Add(this, &CloudSaveDataProvider::OnServiceReady);
    service->InitializationFailed.Add(this, &CloudSaveDataProvider::OnServiceReady);
}

void CloudSaveDataProvider::OnServiceReady() {
    // Whichever event comes first removes both handlers, so the start below runs once.
    if (waitingForService) {
        waitingForService = false;
        service->Ready.Remove(this, &CloudSaveDataProvider::OnServiceReady);
        service->InitializationFailed.Remove(this, &CloudSaveDataProvider::OnServiceReady);
    }
    const auto node =
        Core::Config ? Core::Config->GetConfigNode<CloudDataProviderConfigNode>(CloudDataProviderConfigNode::ConfigKey)
                     : nullptr;
    // The setting alone decides the form; without a config or its node the JSON form is used.
    if (node && node->useLegacyMetadataIfAvailable)
        metadataHandler = std::make_unique<LegacyMetadataHandler>(service, DataIdentifier);
    else
        metadataHandler = std::make_unique<MetadataHandler>(service);
    // This comes last because GetAllDataKeys needs the handler: without one it sees only the
    // backup's list.
    DictionaryDataProvider::Initialize(std::exchange(initializeCallback, {}));
}

void CloudSaveDataProvider::IsProfileEmpty(const std::string&, std::function<void(bool, bool)> callback) {
    Report(callback, false, false);
}

void CloudSaveDataProvider::DeleteProfileData(const std::string&, ResultCallback callback) {
    Report(callback, DataOperationResult::Failure(DataErrorCodes::OperationNotSupported));
}

void CloudSaveDataProvider::CanSave(ResultCallback callback) {
    // Holds even while the cloud is out of reach, because SetString writes to the backup in either
    // case.
    Report(callback, DataOperationResult::Success());
}

std::vector<std::string> CloudSaveDataProvider::GetAllDataKeys() {
    // The cloud's list wins. One that is missing, unreadable or empty gives way to the backup's
    // list.
    providerKeys = metadataHandler ? metadataHandler->LoadKeys() : std::vector<std::string>{};
    if (providerKeys.empty())
        providerKeys = DeserializeKeys(BackupString(std::string(PreferencesKeys)));
    return providerKeys;
}

std::string CloudSaveDataProvider::BackupString(const std::string& preferencesKey) {
    // Asking for presence rather than for a non-empty text lets an entry stored as empty be
    // returned as it is.
    if (Store().Has(preferencesKey))
        return Store().GetString(preferencesKey);
    // With neither the cloud nor the backup holding it, the copy of the last save may: the backup lost it.
    if (auto lastGood = Store().LastGoodString(preferencesKey)) {
        Log::ErrorFormat("The saved entry '{0}' is missing, and is taken from the copy of the last save",
                         preferencesKey);
        // Putting the entry back lets the next read find it above, so the error and the notice are
        // not repeated for the same loss.
        Store().SetString(preferencesKey, *lastGood);
        Store().KeepNotice(IDataService::NoticePartMissing);
        return std::move(*lastGood);
    }
    return {};
}

std::string CloudSaveDataProvider::GetString(const std::string& key) {
    std::string cloud = service ? service->GetString(key, {}) : std::string();
    // An empty text from the cloud cannot be told from a missing entry, so both are looked up in
    // the backup.
    if (cloud.empty())
        return BackupString(ToPreferencesKey(key));
    return cloud;
}

std::optional<std::string> CloudSaveDataProvider::GetLastGoodString(const std::string& key) {
    return Store().LastGoodString(ToPreferencesKey(key));
}

void CloudSaveDataProvider::KeepNotice(const std::string& notice) {
    Store().KeepNotice(notice);
}

void CloudSaveDataProvider::SetString(const std::string& key, const std::string& value) {
    // The lists are rewritten only for a new key; a changed value of a known key leaves them
    // alone.
    if (std::find(providerKeys.begin(), providerKeys.end(), key) == providerKeys.end()) {
        providerKeys.push_back(key);
        if (metadataHandler)
            metadataHandler->SaveKeys(providerKeys);
        Store().SetString(PreferencesKeys, SerializeKeys(providerKeys));
    }
    // While the cloud is not ready the value goes to the backup alone.
    if (service && service->IsReady())
        service->SetString(key, value);
    Store().SetString(ToPreferencesKey(key), value);
}

void CloudSaveDataProvider::DeleteKey(const std::string& key) {
    // A key that is not listed leaves the list untouched, but its value is still removed from the
    // cloud and the backup below.
    if (const auto found = std::find(providerKeys.begin(), providerKeys.end(), key); found != providerKeys.end()) {
        providerKeys.erase(found);
        if (metadataHandler)
            metadataHandler->SaveKeys(providerKeys);
    }
    if (service)
        service->RemoveKey(key);
    Store().Delete(ToPreferencesKey(key));
}

void CloudSaveDataProvider::PersistAll(ResultCallback callback) {
    // The backup reaches the disk off the frame; the cloud is synchronized once it is there.
    const engine::LifeToken life = Life();
    Store().FlushInBackground([this, callback = std::move(callback), life](bool written) {
        // The provider may be gone when the flush ends. Then `this` must not be touched, and the
        // caller's callback is not called.
        if (!life.IsAlive())
            return;
        // A failed flush ends the save here, before the cloud is synchronized.
        if (!written) {
            Report(callback,
                   DataOperationResult(false, DataErrorCodes::CannotSaveData, "The preferences could not be written."));
            return;
        }
        PersistInCloud(callback);
    });
}

void CloudSaveDataProvider::PersistInCloud(const ResultCallback& callback) {
    try {
        // The backup has been written by now, so a save without the cloud still counts as a
        // success.
        if (!service || !service->IsReady()) {
            Report(callback, DataOperationResult::Success());
            return;
        }
        // A list taken from the backup never counts as new, so the cloud's copy is brought in line here; without
        // it the snapshot could not be read back elsewhere.
        if (metadataHandler && metadataHandler->LoadKeys() != providerKeys)
            metadataHandler->SaveKeys(providerKeys);
        const engine::Task<bool> synchronized = service->Synchronize();
        const engine::LifeToken life = Life();
        // The task is captured so that its result can be read inside its own continuation.
        synchronized.Then([synchronized, callback, life] {
            if (!life.IsAlive())
                return;
            bool saved = false;
            // The continuation may run after the outer try has been left, so it needs its own. On
            // an exception `saved` stays false and the caller still gets an answer.
            try {
                saved = synchronized.Result();
            } catch (const std::exception& error) {
                Log::ErrorFormat("CloudSaveDataProvider :: PersistAll :: {0}", error.what());
            }
            Report(callback, DataOperationResult(saved));
        });
    } catch (const std::exception& error) {
        Log::ErrorFormat("CloudSaveDataProvider :: PersistAll :: {0}", error.what());
        Report(callback, DataOperationResult(false, DataErrorCodes::CannotSaveData, error.what()));
    }
}

void CloudSaveDataProvider::PersistSelectedKeys(const std::vector<std::string>&, ResultCallback callback) {
    // The key selection is ignored, because the flush and the synchronization work on everything
    // at once.
    PersistAll(std::move(callback));
}

void CloudSaveDataProvider::PersistKey(const std::string&, ResultCallback callback) {
    PersistAll(std::move(callback));
}

void CloudSaveDataProvider::OnSaveConflict(const std::shared_ptr<ICloudSaveConflictResolver>& resolver) {
    WillCheckDataConflict.Raise();
    // A version that the resolver cannot supply is shown as an empty provider. The local one goes
    // in first, as the current data, and has to stay paired with `useCurrent` below.
    const auto& local = resolver->LocalSnapshot();
    const auto& remote = resolver->RemoteSnapshot();
    ConflictingProvidersMap conflicts;
    conflicts.insert_or_assign(
        CloudSaveUtility::GetSaveProfile(),
        ConflictingDataProviders{std::make_shared<DummyReadOnlyProvider>(local.value_or(CloudCache{})),
                                 std::make_shared<DummyReadOnlyProvider>(remote.value_or(CloudCache{}))});
    // Without a listener no version is chosen here, and the resolver is left unanswered.
    if (DataUpdateConflict.HasHandlers()) {
        const engine::LifeToken life = Life();
        // The choice may come much later, for instance after a player has answered. The actions
        // hold the resolver alive until then, while the token guards against a provider that is
        // gone.
        const auto finished = [this, life](bool success) {
            if (life.IsAlive())
                OnResolutionFinished(success);
        };
        const ConflictAction useCurrent = [resolver, finished] { resolver->UseLocal(finished); };
        const ConflictAction useAlternative = [resolver, finished] { resolver->UseRemote(finished); };
        // This only logs; it hands neither version back.
        const ConflictAction failed = [] { Log::Error("Conflict failed."); };
        DataUpdateConflict.Raise(conflicts, useCurrent, useAlternative, failed);
    }
    // Raised once the listeners have been told, not once a version was taken; the outcome follows
    // through DataConflictResolutionFinished.
    DataConflictChecked.Raise();
}

// Both choices end here and only success is passed on, so a kept local version also raises true.
void CloudSaveDataProvider::OnResolutionFinished(bool success) {
    // The receiving controller reads the flag as "restart the services", which a taken cloud version needs.
    if (success)
        DataConflictResolutionFinished.Raise(true, std::string());
    else
        DataConflictResolutionFinished.Raise(false, std::string("Conflict resolution failed."));
}

// Read-only provider

void DummyReadOnlyProvider::IsProfileEmpty(const std::string&, std::function<void(bool, bool)> callback) {
    Report(callback, false, false);
}

void DummyReadOnlyProvider::DeleteProfileData(const std::string&, ResultCallback callback) {
    Report(callback, DataOperationResult::Failure(DataErrorCodes::OperationNotSupported));
}

void DummyReadOnlyProvider::CanSave(ResultCallback callback) {
    Report(callback, DataOperationResult(false));
}

std::vector<std::string> DummyReadOnlyProvider::GetAllDataKeys() {
    std::vector<std::string> keys;
    for (const auto& [key, value] : cache)
        keys.push_back(key);
    return keys;
}

std::string DummyReadOnlyProvider::GetString(const std::string& key) {
    const engine::Boxed* value = cache.TryGet(key);
    // Covers both a key that is not there and an entry that holds no value.
    if (!value || !*value)
        return {};
    // Text is returned as stored; other types, such as the numbers a cloud cache can hold, go
    // through their text form.
    if (const auto* text = value->As<std::string>())
        return *text;
    return value->ToString();
}

void DummyReadOnlyProvider::SetString(const std::string&, const std::string&) {
    Log::Warning("Readonly provider, cannot save data.");
}

void DummyReadOnlyProvider::DeleteKey(const std::string& key) {
    // Unlike SetString this takes effect, but only in the cache this provider holds, since
    // PersistAll carries nothing further.
    cache.erase(key);
}

void DummyReadOnlyProvider::PersistAll(ResultCallback callback) {
    Log::Warning("Readonly provider, cannot save data.");
    // The refusal is still reported, so that a caller waiting for the callback can go on.
    Report(callback, DataOperationResult::Failure(DataErrorCodes::OperationNotSupported));
}

void DummyReadOnlyProvider::PersistSelectedKeys(const std::vector<std::string>&, ResultCallback callback) {
    PersistAll(std::move(callback));
}

void DummyReadOnlyProvider::PersistKey(const std::string&, ResultCallback callback) {
    PersistAll(std::move(callback));
}

void CloudDataProviderConfigNode::Describe(engine::TypeBuilder<CloudDataProviderConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    // A new setting has to be added here too, or the type's description will not contain it.
    type.Field("useLegacyMetadataIfAvailable", &CloudDataProviderConfigNode::useLegacyMetadataIfAvailable);
}

void CloudSaveDataProvider::Describe(engine::TypeBuilder<CloudSaveDataProvider>& type) {
    // The members are run-time state, rebuilt by Initialize and GetAllDataKeys, and are not
    // described as fields.
    type.Base<DictionaryDataProvider>();
}

void DummyReadOnlyProvider::Describe(engine::TypeBuilder<DummyReadOnlyProvider>& type) {
    type.Base<DictionaryDataProvider>();
}

} // namespace Velmoran::Data
