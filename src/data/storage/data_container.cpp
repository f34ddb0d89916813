/*
 * Turns property records into stored texts and back, between callers that hold records and a
 * provider that holds texts. `SetupProvider` has to run first, as it joins the provider, its
 * formatter and the serializer that loads and saves use. One layout keeps a text per tag group and
 * a cache of records that is written out in full by its saves; the other keeps a text per
 * property, so single keys can be written alone. Full loads go on past damaged texts and collect
 * them in `unreadable`, and saves report values they could not store through the callback.
 */
#include "data/storage/data_container.h"

#include "data/storage/data_serializer.h"
#include "data/storage/dictionary_data_provider.h"
#include "data/storage/formatters.h"
#include "engine/io/files.h"
#include "engine/math/date_time.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"
#include "framework/serialization/binary_serializer.h"
#include "framework/util/file_utility.h"
#include "framework/util/reflection_utility.h"

#include <filesystem>

namespace Velmoran::Data {

namespace {

/// Logs each record that a write could not store; the lines, for the write's result.
std::string UnstorableDetails(const std::vector<IDataSerializer::UnstorableRecord>& records) {
    // Building the lines also logs them, so this should run once for each write; both callers use
    // it only when a record failed.
    std::string details;
    for (const IDataSerializer::UnstorableRecord& record : records) {
        const std::string line = record.keptEarlier
                                     ? "Property '" + record.key + "' keeps its earlier stored value: " + record.reason
                                     : "Property '" + record.key + "' is not saved: " + record.reason;
        Log::Error(line);
        details += line + "\n";
    }
    return details;
}

/// The result of a write that left out values it could not store: a success becomes a failure that names them, as
/// the other values were written.
DataOperationResult WithUnstorable(const DataOperationResult& written,
                                   const std::vector<IDataSerializer::UnstorableRecord>& records) {
    if (records.empty())
        return written;
    const std::string details = UnstorableDetails(records);
    // A write that failed by itself keeps its own error code, and the names of the unstorable
    // values are added below its details.
    if (!written.IsSuccess)
        return DataOperationResult::Failure(written.ErrorCode.value_or(DataErrorCodes::CannotSaveData),
                                            written.ErrorDetails.value_or("") + "\n" + details);
    return DataOperationResult::Failure(DataErrorCodes::CannotSaveData,
                                        "Some values cannot be stored; the others are saved.\n" + details);
}

} // namespace

void IReadonlyDataContainer::ReportMissing(const std::string& key) {
    Log::Error("Property not found: " + key);
}

// The formatter type decides the layout. A type that is both kinds of formatter gets the
// one-text-per-group container, as that test comes first; a known type of neither kind gives null
// without a log line, so callers have to test the result.
std::shared_ptr<DataContainer> DataContainer::Create(const std::string& formatterTypeName) {
    const engine::TypeInfo* type = ReflectionUtility::GetType(formatterTypeName);
    if (!type) {
        Log::Error("Invalid formatter type.");
        return nullptr;
    }
    if (type->Is(engine::TypeOf<IStringContainerFormatter>()))
        return std::make_shared<StringSerializedDataContainer>();
    if (type->Is(engine::TypeOf<IDictionaryContainerFormatter>()))
        return std::make_shared<DictionaryDataContainer>();
    return nullptr;
}

// The provider is null until `SetupProvider` has succeeded, so this and the methods below answer
// at once with a failure in that case instead of dereferencing it.
void DataContainer::Initialize(bool readOnly, ResultCallback callback) {
    if (!provider)
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::InitializationFailed,
                                                             "The container has no provider."));
    provider->Initialize(readOnly, std::move(callback));
}

void DataContainer::Deinitialize() {
    if (provider)
        provider->Deinitialize();
}

void DataContainer::IsProfileEmpty(const std::string& profileIdentifier, std::function<void(bool, bool)> callback) {
    if (!provider) {
        if (callback)
            callback(false, true);
        return;
    }
    provider->IsProfileEmpty(profileIdentifier, std::move(callback));
}

void DataContainer::ClearProfileData(const std::string& profileIdentifier, ResultCallback callback) {
    if (!provider)
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::ContainerNotFound));
    provider->DeleteProfileData(profileIdentifier, std::move(callback));
}

void DataContainer::CanSave(ResultCallback callback) {
    if (!provider)
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::CannotSaveData));
    provider->CanSave(std::move(callback));
}

void DataContainer::DeleteAll(ResultCallback callback) {
    if (!provider)
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::CannotSaveData));
    provider->DeleteAll(std::move(callback));
}

// Makes the provider from its configured type name, gives it its identifiers and leaves the rest
// to the other overload. Only this overload sets `definition`; a container set up straight from a
// provider, as in `CreateSibling`, does not get one here.
void DataContainer::SetupProvider(const std::string& uniqueDataIdentifier,
                                  const std::optional<std::string>& profileIdentifier,
                                  const DataContainerDefinition& containerDefinition) {
    definition = containerDefinition;
    auto made = std::static_pointer_cast<IDataProvider>(
        ReflectionUtility::CreateInstance(containerDefinition.providerTypeName, engine::TypeOf<IDataProvider>()));
    if (!made) {
        Exceptions::Throw(std::runtime_error(
            fmt::format("Could not load provider type '{}'. Check configuration of Data Containers in Data Config to "
                        "fix the issue.",
                        containerDefinition.providerTypeName)));
        return;
    }
    made->DataIdentifier = uniqueDataIdentifier;
    // A definition without profile support ignores the given profile, so its data is the same
    // whichever profile is current.
    made->ProfileIdentifier = containerDefinition.enableProfileSupport ? profileIdentifier.value_or("") : "";
    SetupProvider(std::move(made), containerDefinition.formatterTypeName, containerDefinition.dataSerializerTypeName);
}

// Makes the serializer before it changes any member, so a bad serializer name leaves an earlier
// setup as it was. A formatter of the wrong kind is noticed only at the end, when the members are
// already replaced.
void DataContainer::SetupProvider(std::shared_ptr<IDataProvider> providerInstance, const std::string& formatterTypeName,
                                  const std::string& dataSerializerTypeName) {
    if (formatterTypeName.empty()) {
        Exceptions::Throw(ArgumentError("formatterTypeName"));
        return;
    }
    auto madeSerializer = std::static_pointer_cast<IDataSerializer>(
        ReflectionUtility::CreateInstance(dataSerializerTypeName, engine::TypeOf<IDataSerializer>()));
    if (!madeSerializer) {
        Exceptions::Throw(std::runtime_error(
            fmt::format("Could not load data serializer type '{}'. Check configuration of Data Containers in Data "
                        "Config to fix the issue.",
                        dataSerializerTypeName)));
        return;
    }
    serializer = std::move(madeSerializer);
    provider = std::move(providerInstance);
    formatterName = formatterTypeName;
    serializerName = dataSerializerTypeName;
    // The order matters from here on: the provider learns the serializer's format and gets its
    // formatter object first, because `TakeFormatter` reads that object back from the provider and
    // casts it to the kind this container needs.
    provider->Format = serializer->Format();
    provider->SetFormatterObject(std::static_pointer_cast<IFormatter>(
        ReflectionUtility::CreateInstance(formatterTypeName, engine::TypeOf<IFormatter>())));
    provider->DataUpdateConflict.Add(this, &DataContainer::OnProviderConflict);
    if (!TakeFormatter(formatterTypeName))
        Exceptions::Throw(std::runtime_error(WrongFormatter(formatterTypeName)));
}

// Gives `callback` the text of one group, or nullopt when serializing threw. With a threaded
// serializer the callback may run after this method has returned, so `unstorable` must live until
// then; `GroupByTagsAndSerialize` sees to that by capturing its owner in the callback.
void DataContainer::TrySerialize(const PropertyMap& group, bool forceSynchronousSerialization,
                                 IDataSerializer::Unstorable* unstorable,
                                 const std::function<void(std::optional<std::string>)>& callback) const {
    std::optional<std::string> text;
    try {
        if (SerializeOnThread && !forceSynchronousSerialization) {
            // When the serializer cannot work on a thread, the warning is logged and the text is
            // made right here, so the save still goes on.
            if (const auto* threaded = dynamic_cast<const IDataThreadedSerializer*>(serializer.get()))
                return threaded->SerializeOnThread(group, unstorable,
                                                   [callback](std::string written) { callback(std::move(written)); });
            Log::WarningFormat("Serialization on thread is not supported by '{0}' serializer.", serializerName);
        }
        text = serializer->Serialize(group, unstorable);
    } catch (const std::exception& error) {
        Log::Error(std::string("Unable to serialize the properties of the container: ") + error.what());
    }
    // Called outside the try block, so an exception thrown by the callback itself is not mistaken
    // for a serialization failure and does not call it a second time.
    callback(std::move(text));
}

// Leaves the decision to the handler: it gets the error and a function that logs it and keeps the
// damaged text in a file when called with true. Without a handler this happens at once.
void DataContainer::Signal(const std::exception& error, const std::string& text,
                           const DeserializationExceptionHandler& handler, UnreadableDataPtr data) const {
    const std::string message = error.what();
    // Message, text and `data` are captured by value, so a handler may call the function later,
    // but the container must still exist then. The `error` reference given to the handler does not
    // last beyond the call.
    auto signal = [this, message, dumped = text, data](bool shouldSignal) {
        if (!shouldSignal)
            return;
        Log::Error("Unable to read stored data: " + message);
        std::optional<std::string> file = DumpInvalidData(dumped);
        // `data` is the same object that the load put in `unreadable`, so the path of the dump
        // shows up there too. When the dump failed, `keptAt` stays as it was.
        if (data && file)
            data->keptAt = std::move(file);
    };
    if (handler)
        handler(error, signal);
    else
        signal(true);
}

// Gives the path of the written file, or nullopt when it could not be written. Exceptions end
// here, so a full disk, for example, does not break the load that found the damage.
std::optional<std::string> DataContainer::DumpInvalidData(const std::string& text) const {
    try {
        const engine::DateTime now = engine::DateTime::Now();
        const std::string folder = Application::PersistentDataPath + "/DataContainerDump/";
        const std::string stem = folder + ClassName() + "_" + now.ToSortable();
        // Two texts dumped within a second must not share a file: the second would take the first one's place.
        std::string path = stem + ".txt";
        // With `stem.txt` and `stem-2.txt` already there, the loop tries n = 2, then n = 3, and
        // writes `stem-3.txt`.
        for (int n = 2; std::filesystem::exists(path); ++n)
            path = stem + "-" + std::to_string(n) + ".txt";
        if (const std::error_code error = engine::WriteFileAtomically(path, text))
            throw std::runtime_error(error.message());
        Log::ErrorFormat("Saved invalid data dump at '{0}'", path);
        return path;
    } catch (const std::exception& error) {
        Log::Error(std::string("Unable to save data dump. Exception:\n") + error.what());
        return std::nullopt;
    }
}

// The name under which the provider's store keeps an entry. A dictionary provider adds its profile
// part to the key; for other providers the key is the name. Damage reports and lookups of the last
// good copy need this form.
std::string DataContainer::StoredName(const std::string& key) const {
    const auto* dictionary = dynamic_cast<const DictionaryDataProvider*>(provider.get());
    return dictionary ? dictionary->CreateProfileString(key) : key;
}

// Translates a conflict between providers into one between containers, as listeners read records
// and not texts. The three actions are passed on unchanged, and the listener's choice goes
// straight back to the provider.
void DataContainer::OnProviderConflict(const ConflictingProvidersMap& alternatives, const ConflictAction& useCurrent,
                                       const ConflictAction& useAlternative, const ConflictAction& failed) {
    if (!DataConflict.HasHandlers())
        return;
    ConflictingContainersMap containers;
    for (const auto& [key, pair] : alternatives) {
        ConflictingDataContainers entry;
        // The side that uses this container's own provider is shown as this container itself; a
        // sibling around the same provider would replace its formatter object. `shared_from_this`
        // needs the container to be owned by a `shared_ptr`, as `Create` makes it.
        entry.CurrentDataContainer =
            pair.CurrentDataProvider == provider ? shared_from_this() : CreateSibling(pair.CurrentDataProvider);
        entry.AlternativeDataContainer = CreateSibling(pair.AlternativeDataProvider);
        containers.insert_or_assign(key, entry);
    }
    DataConflict.Raise(containers, useCurrent, useAlternative, failed);
}

// Wraps another provider in a new container of the same layout, with the same formatter and
// serializer names, so that its texts are read in the same way. Gives null when there is no
// provider to wrap.
std::shared_ptr<DataContainer> DataContainer::CreateSibling(const std::shared_ptr<IDataProvider>& other) {
    std::shared_ptr<DataContainer> sibling = Create(formatterName);
    if (!sibling || !other) {
        Log::ErrorFormat("Unable to create instance of '{0}'.", ClassName());
        return nullptr;
    }
    sibling->SetupProvider(other, formatterName, serializerName);
    return sibling;
}

// One text per tag group.

bool StringSerializedDataContainer::TakeFormatter(const std::string&) {
    // A borrowed pointer into the provider's formatter object: it holds only while the provider
    // keeps that object.
    formatter = dynamic_cast<IStringContainerFormatter*>(provider->FormatterObject().get());
    return formatter != nullptr;
}

// Fills the cache from all stored groups and returns true only when no group was damaged. After
// false, `records` still holds everything that could be read or restored. It points at the cache
// itself, so use it before the next load clears the cache or a `SaveAll` replaces it.
bool StringSerializedDataContainer::TryLoadAll(PropertyMap*& records, const DeserializationExceptionHandler& handler) {
    if (!cache)
        cache = std::make_shared<PropertyMap>();
    cache->clear();
    unreadable.clear();
    records = cache.get();
    if (!provider || !formatter)
        return false;
    provider->LoadAll();
    // Every group is read, also after one that cannot be, and every record that can be read in a group: what is
    // damaged is set aside by the controller, and the rest is loaded and saved as usual.
    for (const auto& [tag, text] : formatter->PullData()) {
        if (text.empty())
            continue;
        PropertyMap group;
        std::vector<IDataSerializer::UnreadableRecord> unreadableRecords;
        auto damaged = std::make_shared<UnreadableData>();
        try {
            group = serializer->DeserializeReadable(text, unreadableRecords);
        } catch (const std::exception& error) {
            // When the whole text is unreadable, `group` stays empty and the reason is set here.
            // When only some records are, no exception comes and they arrive in
            // `unreadableRecords` instead.
            damaged->reason = error.what();
        }
        for (const auto& [key, record] : group) {
            record->Key = key;
            // The tag says which group the record came from. A key found in two groups ends up
            // with the record of the later one, as `insert_or_assign` replaces the earlier.
            record->LoadingTag = tag;
            cache->insert_or_assign(key, record);
        }
        if (damaged->reason.empty() && unreadableRecords.empty())
            continue;
        for (const IDataSerializer::UnreadableRecord& record : unreadableRecords) {
            damaged->records.push_back(record.key);
            damaged->reason += (damaged->reason.empty() ? "" : "; ") + record.reason;
        }
        // One group may be spread over several store entries, so all entries with this tag are
        // listed as damaged, by the names the store uses.
        if (auto* entries = dynamic_cast<IDictionaryProviderFormatter*>(formatter))
            for (const auto& [key, value] : entries->GetAllData())
                if (StringContainerToDictionaryProviderFormatter::TagOf(key) == tag)
                    damaged->entries.push_back(StoredName(key));
        // Comes before the damage is signalled, so that a handler already finds in `damaged` what
        // was brought back.
        RestoreFromLastGood(tag, text, *damaged);
        unreadable.push_back(damaged);
        Signal(SerializationError(damaged->reason), text, handler, damaged);
    }
    return unreadable.empty();
}

// Rebuilds the group's text from the store's copy of the last save and puts the records that were
// lost back into the cache. It changes the cache and `damaged` only; the store gets the restored
// records with the next save.
void StringSerializedDataContainer::RestoreFromLastGood(const std::string& tag, const std::string& text,
                                                        UnreadableData& damaged) {
    auto* store = dynamic_cast<DictionaryDataProvider*>(provider.get());
    auto* entries = dynamic_cast<IDictionaryProviderFormatter*>(formatter);
    if (!store || !entries)
        return;
    std::string lastGood;
    for (const auto& [key, value] : entries->GetAllData()) {
        if (StringContainerToDictionaryProviderFormatter::TagOf(key) != tag)
            continue;
        const std::optional<std::string> piece = store->GetLastGoodString(StoredName(key));
        // One missing piece ends the attempt: the pieces are joined into a single text, and a text
        // with a gap would not be the one that was saved.
        if (!piece)
            return;
        lastGood += *piece;
    }
    // A copy equal to the damaged text holds the same damage and can give back nothing more.
    if (lastGood.empty() || lastGood == text)
        return;
    PropertyMap group;
    std::vector<IDataSerializer::UnreadableRecord> unreadableRecords;
    try {
        group = serializer->DeserializeReadable(lastGood, unreadableRecords);
    } catch (const std::exception& error) {
        Log::Warning(std::string("The last good copy of the stored data cannot be read either: ") + error.what());
        return;
    }
    // A record that the damaged text still gives is newer than its last good copy, and stays.
    const bool wholeGroup = damaged.records.empty();
    for (const auto& [key, record] : group) {
        // With damaged record `b` in a group of `a` and `b`, only `b` is taken from the copy. When
        // no record is named, the whole text was unreadable and every record of the copy is taken.
        if (!wholeGroup && std::find(damaged.records.begin(), damaged.records.end(), key) == damaged.records.end())
            continue;
        record->Key = key;
        record->LoadingTag = tag;
        cache->insert_or_assign(key, record);
        damaged.restored.push_back(key);
    }
    // True only when nothing stays lost. For named records the counts must match: with `a` and `b`
    // damaged and only `a` in the copy, 1 is not 2 and the result is false. For a whole group, the
    // copy itself must have been read without a bad record.
    damaged.wholeRestored =
        !damaged.restored.empty() &&
        (wholeGroup ? unreadableRecords.empty() : damaged.restored.size() == damaged.records.size());
}

// A filled cache answers without asking the provider, so a change made in the store behind this
// container shows only after the next `TryLoadAll`.
bool StringSerializedDataContainer::TryLoad(const std::string& key, PropertyDataPtr& record) {
    PropertyMap* records = nullptr;
    if ((cache && !cache->empty()) || TryLoadAll(records, {})) {
        if (const PropertyDataPtr* found = cache->TryGet(key)) {
            record = *found;
            return true;
        }
    }
    record = nullptr;
    return false;
}

// Every write sends out all groups made from the cache, so the stored records must be in it before
// one is added or removed; else saving a single property would drop the others. The load's result
// is ignored because the cache exists afterwards in any case and holds what could be read.
void StringSerializedDataContainer::EnsureCache() {
    if (cache && !cache->empty())
        return;
    PropertyMap* records = nullptr;
    TryLoadAll(records, {});
}

// Splits the records by tag, serializes each group and calls `callback` once, when the last group
// is done. The outcome is all or nothing: if one group fails, no texts are given, since pushing
// the rest would leave that group out.
void StringSerializedDataContainer::GroupByTagsAndSerialize(const PropertyMap& records, bool forceSynchronous,
                                                            std::function<void(Serialized)> callback) {
    engine::OrderedMap<std::string, PropertyMap> groups;
    for (const auto& [key, record] : records)
        groups[record->Tag()].insert_or_assign(key, record);
    // Without groups no group callback would ever run, so the empty result is reported here. It is
    // a success with no texts, not a failure, which lets the last property be deleted.
    if (groups.empty())
        return callback({TextMap(), {}});
    // Shared by the callbacks of all groups, which may finish in any order. The counter has no
    // lock, so the callbacks must come one at a time.
    struct Pending {
        TextMap texts;
        std::vector<IDataSerializer::UnstorableRecord> unstorable;
        std::size_t count = 0;
        bool failed = false;
    };
    auto pending = std::make_shared<Pending>();
    // A record may have moved to another group since the store last took it, so every stored group is searched
    // for the earlier form of a value that cannot be stored now. The groups may be written on workers, where the
    // formatter cannot be read, so the stored texts are taken here, once for all the groups.
    auto stored = std::make_shared<std::vector<std::string>>();
    if (formatter)
        for (auto& [tag, text] : formatter->PullData())
            stored->push_back(std::move(text));
    const std::size_t total = groups.size();
    for (const auto& [tag, group] : groups) {
        // A copy, because the callback may run after the loop has ended and `groups` is gone.
        const std::string groupTag = tag;
        auto unstorable = std::make_shared<IDataSerializer::Unstorable>();
        unstorable->earlier = stored;
        // The serializer gets a raw pointer to `unstorable`; the callback's captured `shared_ptr`
        // keeps the object alive until the group is done.
        TrySerialize(group, forceSynchronous, unstorable.get(),
                     [pending, total, groupTag, unstorable, callback](std::optional<std::string> text) {
                         if (text)
                             pending->texts.insert_or_assign(groupTag, std::move(*text));
                         else
                             pending->failed = true;
                         for (IDataSerializer::UnstorableRecord& record : unstorable->records)
                             pending->unstorable.push_back(std::move(record));
                         unstorable->records.clear();
                         // With three groups, the first two callbacks return here at counts 1 and
                         // 2, and the third reports for all of them. `total` is fixed before the
                         // loop, so a group that finishes at once cannot report too early.
                         if (++pending->count < total)
                             return;
                         if (pending->failed)
                             return callback({std::nullopt, {}});
                         callback({std::move(pending->texts), std::move(pending->unstorable)});
                     });
    }
}

// Numbers the write when it starts and hands the texts to `Finish` when they are ready. Both may
// happen in one call or far apart, depending on the serializer, and a later write may finish
// first.
void StringSerializedDataContainer::Write(std::shared_ptr<PropertyMap> records, bool replaceCache,
                                          bool forceSynchronous, ResultCallback callback) {
    const std::uint64_t write = ++writesStarted;
    // The weak pointer tells whether `this` still exists when the texts arrive, and must be tested
    // before any member is touched. A container not owned by a `shared_ptr` would count as closed
    // here and nothing would be written.
    std::weak_ptr<DataContainer> weak = weak_from_this();
    GroupByTagsAndSerialize(
        *records, forceSynchronous, [this, weak, write, records, replaceCache, callback](Serialized serialized) {
            if (weak.expired())
                return Report(callback,
                              DataOperationResult::Failure(DataErrorCodes::CannotSaveData,
                                                           "The container was closed before it was written."));
            Finish(write, records, replaceCache, std::move(serialized), callback);
        });
}

// Takes the serialized texts to the provider, unless a later write was faster. A caller of an
// overtaken write still gets its result, from the write of the current values.
void StringSerializedDataContainer::Finish(std::uint64_t write, const std::shared_ptr<PropertyMap>& records,
                                           bool replaceCache, Serialized serialized, const ResultCallback& callback) {
    // Say writes 1 and 2 start and 2 finishes first, so `lastWritten` is 2. When 1 arrives, 1 < 2
    // holds and its texts would undo write 2. The cache is then serialized instead, and write 1
    // does not replace the cache either.
    if (write < lastWritten && cache) {
        // A later save has written already: these texts are older than what is stored, so the current values are
        // written instead.
        std::optional<Serialized> current;
        // Forced to be synchronous, so that `current` is filled before the next line reads it and
        // no further write can slip in between.
        GroupByTagsAndSerialize(*cache, true, [&](Serialized fresh) { current = std::move(fresh); });
        serialized = std::move(current).value_or(Serialized());
    } else if (replaceCache) {
        // The cache takes the new records only when the write arrives, not when it starts; until
        // then it shows the earlier set.
        cache = records;
    }
    // Leaves before anything is pushed, so the stored texts stay as they are, and before
    // `lastWritten` moves, so this write does not count as done.
    if (!serialized.texts)
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::CannotSaveData,
                                                             "The properties could not be serialized."));
    // An overtaken write must not lower the number: after 2, finishing 1 leaves it at 2.
    lastWritten = std::max(lastWritten, write);
    formatter->PushData(*serialized.texts, provider->DataIdentifier);
    if (serialized.unstorable.empty())
        return provider->SaveAll(callback);
    provider->SaveAll([unstorable = std::move(serialized.unstorable), callback](const DataOperationResult& result) {
        Report(callback, WithUnstorable(result, unstorable));
    });
}

// The given records become the full content of the container: a key that is not among them is gone
// from the cache and the stored texts afterwards.
void StringSerializedDataContainer::SaveAll(PropertyMap records, bool forceSynchronous, ResultCallback callback) {
    Write(std::make_shared<PropertyMap>(std::move(records)), true, forceSynchronous, std::move(callback));
}

// Merges the records into the cache at once and then writes the whole cache. The change stays in
// the cache even when the write fails, so the next successful save carries it.
void StringSerializedDataContainer::SaveProperties(const PropertyMap& records, bool forceSynchronous,
                                                   ResultCallback callback) {
    EnsureCache();
    for (const auto& [key, record] : records)
        cache->insert_or_assign(key, record);
    Write(cache, false, forceSynchronous, std::move(callback));
}

void StringSerializedDataContainer::SaveProperty(const PropertyDataPtr& record, bool forceSynchronous,
                                                 PropertySaveCallback callback) {
    EnsureCache();
    cache->insert_or_assign(record->Key, record);
    Write(cache, false, forceSynchronous,
          [record, callback](const DataOperationResult& result) { Report(callback, record, result); });
}

// An unknown key is reported without a write. A known one leaves the cache at once, and the store
// loses it because the texts are made anew without it.
void StringSerializedDataContainer::DeleteProperty(const std::string& key, bool forceSynchronous,
                                                   ResultCallback callback) {
    EnsureCache();
    if (!cache->erase(key))
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::PropertyNotFound));
    Write(cache, false, forceSynchronous, std::move(callback));
}

// All keys are checked before the first is erased, so one unknown key leaves everything in place:
// deleting `a` and `x`, with only `a` present, reports `PropertyNotFound` and keeps `a`.
void StringSerializedDataContainer::DeleteProperties(const std::vector<std::string>& keys, bool forceSynchronous,
                                                     ResultCallback callback) {
    EnsureCache();
    for (const std::string& key : keys)
        if (!cache->contains(key))
            return Report(callback, DataOperationResult::Failure(DataErrorCodes::PropertyNotFound));
    for (const std::string& key : keys)
        cache->erase(key);
    Write(cache, false, forceSynchronous, std::move(callback));
}

// The cache is emptied with the store; otherwise the next single save would write the deleted
// records back.
void StringSerializedDataContainer::DeleteAll(ResultCallback callback) {
    if (cache)
        cache->clear();
    DataContainer::DeleteAll(std::move(callback));
}

// One text per property.

bool DictionaryDataContainer::TakeFormatter(const std::string&) {
    formatter = dynamic_cast<IDictionaryContainerFormatter*>(provider->FormatterObject().get());
    return formatter != nullptr;
}

// Reads each property from its own text, so damage to one does not touch the others. Returns false
// when at least one was damaged. `records` points at the member `loaded`, which the next call
// clears.
bool DictionaryDataContainer::TryLoadAll(PropertyMap*& records, const DeserializationExceptionHandler& handler) {
    loaded.clear();
    unreadable.clear();
    records = &loaded;
    if (!provider || !formatter)
        return false;
    provider->LoadAll();
    bool valid = true;
    for (const auto& [key, text] : formatter->PullAllData()) {
        // Depending on the definition, an empty text is either passed over as if the key were not
        // stored or, through the throw below, treated as a damaged value.
        if (text.empty() && definition && definition->ignoreEmptyPropertiesWhenLoading)
            continue;
        PropertyDataPtr record;
        try {
            if (text.empty())
                throw std::runtime_error("The stored value of '" + key + "' is empty.");
            record = serializer->DeserializeRecord(text);
            record->Key = key;
            if (valid)
                record->LoadingTag = "";
        } catch (const std::exception& error) {
            auto damaged = std::make_shared<UnreadableData>();
            damaged->entries = {StoredName(key)};
            damaged->records = {key};
            damaged->reason = error.what();
            unreadable.push_back(damaged);
            Signal(error, text, handler, damaged);
            valid = false;
        }
        // A damaged key is entered too, with a null record, so whoever walks the map has to test
        // the pointer.
        loaded.insert_or_assign(key, record);
    }
    return valid;
}

// Reads just one key from the provider, without the map of `TryLoadAll`. A missing key and an
// empty text both give false and a null record without a log line; an unreadable text is also
// logged and dumped.
bool DictionaryDataContainer::TryLoad(const std::string& key, PropertyDataPtr& record) {
    record = nullptr;
    if (!provider || !formatter)
        return false;
    provider->Load(key);
    const std::string* text = formatter->PullData(key);
    if (!text || text->empty())
        return false;
    try {
        record = serializer->DeserializeRecord(*text);
        record->Key = key;
        record->LoadingTag = "";
        return true;
    } catch (const std::exception& error) {
        // No handler and no damage object are passed, so the text is dumped at once and
        // `unreadable` is left alone.
        Signal(error, *text, {});
        record = nullptr;
        return false;
    }
}

namespace {

/// One text per record. A record whose value cannot be stored is listed in `unstorable` and keeps the text that
/// the store holds for it, when `earlier` holds one (the store's texts, when the write replaces them all).
TextMap SerializeEach(const IDataSerializer& serializer, const PropertyMap& records, const TextMap* earlier,
                      std::vector<IDataSerializer::UnstorableRecord>& unstorable) {
    TextMap texts;
    for (const auto& [key, record] : records) {
        try {
            texts.insert_or_assign(key, serializer.Serialize(*record));
            continue;
        } catch (const std::exception& error) {
            unstorable.push_back({key, error.what()});
        }
        // If `a` serializes and `b` throws, the result holds the new text of `a` and the stored
        // text of `b`. Without the second, a write that replaces all texts would delete the last
        // good value of `b`. `back()` is the entry just added for this record.
        if (const std::string* kept = earlier ? earlier->TryGet(key) : nullptr) {
            texts.insert_or_assign(key, *kept);
            unstorable.back().keptEarlier = true;
        }
    }
    return texts;
}

/// The callback, told also of the values that the write could not store.
ResultCallback Reporting(std::vector<IDataSerializer::UnstorableRecord> unstorable, ResultCallback callback) {
    if (unstorable.empty())
        return callback;
    return [unstorable = std::move(unstorable), callback = std::move(callback)](const DataOperationResult& result) {
        Report(callback, WithUnstorable(result, unstorable));
    };
}

} // namespace

// Replaces all stored texts with those of the given records. The second parameter is ignored here
// and below, as this layout serializes in the calling thread.
void DictionaryDataContainer::SaveAll(PropertyMap records, bool, ResultCallback callback) {
    std::vector<IDataSerializer::UnstorableRecord> unstorable;
    // The earlier texts are read through a pointer to the formatter's own map, so this has to be
    // finished before `PushAllData` replaces that map.
    TextMap texts = SerializeEach(*serializer, records, &formatter->PullAllData(), unstorable);
    formatter->PushAllData(std::move(texts));
    provider->SaveAll(Reporting(std::move(unstorable), std::move(callback)));
}

// Writes only the given records and leaves other keys alone. A value that fails is named in the
// result, while the rest are still written.
void DictionaryDataContainer::SaveProperties(const PropertyMap& records, bool, ResultCallback callback) {
    // Only the given keys are written, so one that cannot be stored keeps its stored text as it is.
    std::vector<IDataSerializer::UnstorableRecord> unstorable;
    const TextMap texts = SerializeEach(*serializer, records, nullptr, unstorable);
    std::vector<std::string> keys;
    for (const auto& [key, text] : texts)
        keys.push_back(key);
    formatter->PushSelectedData(texts);
    provider->SaveProperties(keys, Reporting(std::move(unstorable), std::move(callback)));
}

// Goes through the same helper with a map of one record, so that a value that throws becomes a
// result and not an exception for the caller.
void DictionaryDataContainer::SaveProperty(const PropertyDataPtr& record, bool, PropertySaveCallback callback) {
    PropertyMap one;
    one.insert_or_assign(record->Key, record);
    std::vector<IDataSerializer::UnstorableRecord> unstorable;
    const TextMap texts = SerializeEach(*serializer, one, nullptr, unstorable);
    // Empty means that the single record could not be serialized: nothing is pushed, the stored
    // text stays and the provider is not asked to save.
    if (texts.empty())
        return Report(callback, record,
                      DataOperationResult::Failure(DataErrorCodes::CannotSaveData, UnstorableDetails(unstorable)));
    formatter->PushData(record->Key, texts.begin()->second);
    provider->SaveProperty(record->Key,
                           [record, callback](const DataOperationResult& result) { Report(callback, record, result); });
}

// Takes the key out of a copy of all texts, so an unknown key is reported with the formatter
// unchanged, and then saves the whole set again.
void DictionaryDataContainer::DeleteProperty(const std::string& key, bool, ResultCallback callback) {
    TextMap copy = formatter->PullAllData();
    if (!copy.erase(key))
        return Report(callback, DataOperationResult::Failure(DataErrorCodes::PropertyNotFound));
    formatter->PushAllData(std::move(copy));
    provider->SaveAll(std::move(callback));
}

// Checks every key before erasing, as the other layout does, and pushes the copy once, so the
// deletes take one save together.
void DictionaryDataContainer::DeleteProperties(const std::vector<std::string>& keys, bool, ResultCallback callback) {
    TextMap copy = formatter->PullAllData();
    for (const std::string& key : keys)
        if (!copy.contains(key))
            return Report(callback, DataOperationResult::Failure(DataErrorCodes::PropertyNotFound));
    for (const std::string& key : keys)
        copy.erase(key);
    formatter->PushAllData(std::move(copy));
    provider->SaveAll(std::move(callback));
}

void RegisterStoredRecordTypes();

// Adds the interfaces along with the concrete types, as `Create` and `SetupProvider` test types
// found by name against them. The stored record types are added by the same call.
void RegisterStorageTypes() {
    engine::TypeRegistry::Add<IFormatter, IDictionaryProviderFormatter, IStringContainerFormatter,
                              IDictionaryContainerFormatter, DictionaryProviderFormatter, DictionaryContainerFormatter,
                              StringContainerToDictionaryProviderFormatter, IDataProvider, DictionaryDataProvider,
                              KeysStoringDictionaryDataProvider, PreferencesDataProvider, IDataSerializer,
                              Serialization::BinaryDataSerializer, Serialization::JsonDataSerializer>();
    RegisterStoredRecordTypes();
}

} // namespace Velmoran::Data
