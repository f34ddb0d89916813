#pragma once

#include "data/properties/properties.h"
#include "data/service/data_operation_result.h"
#include "data/storage/data_provider.h"
#include "data/storage/data_serializer.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran::Data {

class IStringContainerFormatter;
class IDictionaryContainerFormatter;

/// Told of a text that cannot be read; calling the continuation with true logs it and dumps it to a file.
using DeserializationExceptionHandler = std::function<void(const std::exception&, std::function<void(bool)>)>;
using PropertySaveCallback = std::function<void(const PropertyDataPtr&, const DataOperationResult&)>;

/// The read-only face of a container, as a conflict offers it.
class IReadonlyDataContainer {
public:
    virtual ~IReadonlyDataContainer() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Initialize(ResultCallback callback) = 0;
    /// The stored value, or `defaultValue` with an error when the key is not stored or holds another type.
    template <class T>
    T GetPropertyValue(const std::string& key, T defaultValue = T{}) {
        PropertyDataPtr record;
        if (TryLoad(key, record) && record && record->Property())
            if (auto typed = std::dynamic_pointer_cast<SmartProperty<T>>(record->Property()))
                return typed->Value();
        ReportMissing(key);
        return defaultValue;
    }
    virtual bool TryLoad(const std::string& key, PropertyDataPtr& record) = 0;

private:
    static void ReportMissing(const std::string& key);
};

struct DataContainerDefinition;
class DataContainer;

/// Stored data that a load could not read: where it lies, what of it is lost to the load, and where its text was
/// kept aside.
struct UnreadableData {
    /// The store's entries that hold the text, as the store names them.
    std::vector<std::string> entries;
    /// The records that the load left out, when the text around them could be read; empty when none of it could.
    std::vector<std::string> records;
    /// The records that were taken from the store's last good generation in place of the damaged text: the whole
    /// group's when none of it could be read, else those of `records` that it held.
    std::vector<std::string> restored;
    /// Whether the last good generation gave back every record that the damage took.
    bool wholeRestored = false;
    std::string reason;
    /// The file that holds a copy of the text; none until one was written.
    std::optional<std::string> keptAt;
};
using UnreadableDataPtr = std::shared_ptr<UnreadableData>;

/// The two versions of one container's data in a conflict.
struct ConflictingDataContainers {
    std::shared_ptr<DataContainer> CurrentDataContainer;
    std::shared_ptr<DataContainer> AlternativeDataContainer;
};
using ConflictingContainersMap = engine::OrderedMap<std::string, ConflictingDataContainers>;

/// Turns the records of one configured container into text and back, kept in its provider. Its controller sets it
/// up from the container's storage definition; saves and loads complete on the main thread.
class DataContainer : public IReadonlyDataContainer,
                      public engine::Tracked,
                      public std::enable_shared_from_this<DataContainer> {
public:
    /// A container of the kind that the formatter type makes; null for a name of neither kind.
    static std::shared_ptr<DataContainer> Create(const std::string& formatterTypeName);

    bool IsInitialized() const override { return provider && provider->IsInitialized(); }
    bool IsAvailable() const { return provider && provider->IsAvailable(); }
    void Initialize(ResultCallback callback) override { Initialize(true, std::move(callback)); }
    void Initialize(bool readOnly, ResultCallback callback);
    void Deinitialize();
    void IsProfileEmpty(const std::string& profileIdentifier, std::function<void(bool, bool)> callback);
    void ClearProfileData(const std::string& profileIdentifier, ResultCallback callback);
    void CanSave(ResultCallback callback);
    virtual void DeleteAll(ResultCallback callback);

    /// Makes the provider, serializer and formatter that the definition names; failures go to the exceptions
    /// switch and leave the container unavailable.
    void SetupProvider(const std::string& uniqueDataIdentifier, const std::optional<std::string>& profileIdentifier,
                       const DataContainerDefinition& definition);
    void SetupProvider(std::shared_ptr<IDataProvider> provider, const std::string& formatterTypeName,
                       const std::string& dataSerializerTypeName);

    /// False when some stored text could not be read; `records` then holds every record that could be, and
    /// `Unreadable` lists the rest.
    virtual bool TryLoadAll(PropertyMap*& records, const DeserializationExceptionHandler& handler) = 0;
    virtual void SaveAll(PropertyMap records, bool forceSynchronousSerialization, ResultCallback callback) = 0;
    virtual void SaveProperties(const PropertyMap& records, bool forceSynchronousSerialization,
                                ResultCallback callback) = 0;
    virtual void SaveProperty(const PropertyDataPtr& record, bool forceSynchronousSerialization,
                              PropertySaveCallback callback) = 0;
    virtual void DeleteProperty(const std::string& key, bool forceSynchronousSerialization,
                                ResultCallback callback) = 0;
    virtual void DeleteProperties(const std::vector<std::string>& keys, bool forceSynchronousSerialization,
                                  ResultCallback callback) = 0;

    const std::shared_ptr<IDataProvider>& Provider() const { return provider; }
    const std::shared_ptr<IDataSerializer>& DataSerializer() const { return serializer; }
    const std::optional<DataContainerDefinition>& Definition() const { return definition; }
    virtual std::string ClassName() const = 0;
    /// What the last `TryLoadAll` could not read.
    const std::vector<UnreadableDataPtr>& Unreadable() const { return unreadable; }
    /// Where the provider keeps the entries, for messages: a file or a service; empty when it does not say.
    std::string Location() const { return provider ? provider->Location() : std::string(); }

    /// Worker-thread serialisation, where the serializer offers it.
    bool SerializeOnThread = false;

    /// The provider found two versions of its data.
    engine::Event<const ConflictingContainersMap&, const ConflictAction&, const ConflictAction&, const ConflictAction&>
        DataConflict;

protected:
    virtual bool TakeFormatter(const std::string& formatterTypeName) = 0;
    /// What a formatter of the wrong kind is told with.
    virtual std::string WrongFormatter(const std::string& formatterTypeName) const {
        return "Invalid Formatter type '" + formatterTypeName + "'. Possible invalid config manipulation.";
    }
    /// Calls back with the text, on a worker thread when allowed, or with none when the group cannot be written
    /// (which is logged). A record whose value cannot be stored goes to `unstorable` (filled before this returns)
    /// and does not stop the others.
    void TrySerialize(const PropertyMap& group, bool forceSynchronousSerialization,
                      IDataSerializer::Unstorable* unstorable,
                      const std::function<void(std::optional<std::string>)>& callback) const;

    /// Logs and dumps a text that cannot be read, unless the handler declines; the dump's file goes to `data`.
    void Signal(const std::exception& error, const std::string& text, const DeserializationExceptionHandler& handler,
                UnreadableDataPtr data = nullptr) const;
    /// The file written, or none when it could not be (which is logged).
    std::optional<std::string> DumpInvalidData(const std::string& text) const;
    /// A plain key as the store names it.
    std::string StoredName(const std::string& key) const;

    std::shared_ptr<IDataProvider> provider;
    std::shared_ptr<IDataSerializer> serializer;
    std::optional<DataContainerDefinition> definition;
    std::string formatterName;
    std::string serializerName;
    std::vector<UnreadableDataPtr> unreadable;

private:
    void OnProviderConflict(const ConflictingProvidersMap& alternatives, const ConflictAction& useCurrent,
                            const ConflictAction& useAlternative, const ConflictAction& failed);
    std::shared_ptr<DataContainer> CreateSibling(const std::shared_ptr<IDataProvider>& other);
};

/// Stores the records grouped by tag, one text per group, chunked by its formatter. Keeps a cache of the records
/// it last loaded or saved, so that saving one property rewrites its group with the others.
class StringSerializedDataContainer : public DataContainer {
public:
    bool TryLoadAll(PropertyMap*& records, const DeserializationExceptionHandler& handler) override;
    bool TryLoad(const std::string& key, PropertyDataPtr& record) override;
    void SaveAll(PropertyMap records, bool forceSynchronousSerialization, ResultCallback callback) override;
    void SaveProperties(const PropertyMap& records, bool forceSynchronousSerialization,
                        ResultCallback callback) override;
    void SaveProperty(const PropertyDataPtr& record, bool forceSynchronousSerialization,
                      PropertySaveCallback callback) override;
    void DeleteProperty(const std::string& key, bool forceSynchronousSerialization, ResultCallback callback) override;
    void DeleteProperties(const std::vector<std::string>& keys, bool forceSynchronousSerialization,
                          ResultCallback callback) override;
    /// Also empties the cache, so that the next save of one property does not write the deleted records back.
    void DeleteAll(ResultCallback callback) override;
    std::string ClassName() const override { return "StringSerializedDataContainer"; }

protected:
    bool TakeFormatter(const std::string& formatterTypeName) override;

private:
    void EnsureCache();
    /// Serializes the records (on a worker when allowed) and writes them. A write that a later one overtook
    /// writes the current values instead of its older texts.
    void Write(std::shared_ptr<PropertyMap> records, bool replaceCache, bool forceSynchronousSerialization,
               ResultCallback callback);
    struct Serialized {
        /// None when the records could not be written at all.
        std::optional<TextMap> texts;
        std::vector<IDataSerializer::UnstorableRecord> unstorable;
    };
    void Finish(std::uint64_t write, const std::shared_ptr<PropertyMap>& records, bool replaceCache,
                Serialized serialized, const ResultCallback& callback);
    /// A record whose value cannot be stored keeps the form that the store holds for it.
    void GroupByTagsAndSerialize(const PropertyMap& records, bool forceSynchronousSerialization,
                                 std::function<void(Serialized)> callback);
    /// Puts back, from the store's last good generation of a damaged group's text, the records that the damage
    /// took, and notes them in `damaged`.
    void RestoreFromLastGood(const std::string& tag, const std::string& text, UnreadableData& damaged);

    IStringContainerFormatter* formatter = nullptr;
    std::shared_ptr<PropertyMap> cache;
    std::uint64_t writesStarted = 0;
    std::uint64_t lastWritten = 0;
};

/// Stores each record on its own, under its property key.
class DictionaryDataContainer : public DataContainer {
public:
    bool TryLoadAll(PropertyMap*& records, const DeserializationExceptionHandler& handler) override;
    bool TryLoad(const std::string& key, PropertyDataPtr& record) override;
    void SaveAll(PropertyMap records, bool forceSynchronousSerialization, ResultCallback callback) override;
    void SaveProperties(const PropertyMap& records, bool forceSynchronousSerialization,
                        ResultCallback callback) override;
    void SaveProperty(const PropertyDataPtr& record, bool forceSynchronousSerialization,
                      PropertySaveCallback callback) override;
    void DeleteProperty(const std::string& key, bool forceSynchronousSerialization, ResultCallback callback) override;
    void DeleteProperties(const std::vector<std::string>& keys, bool forceSynchronousSerialization,
                          ResultCallback callback) override;
    std::string ClassName() const override { return "DictionaryDataContainer"; }

protected:
    bool TakeFormatter(const std::string& formatterTypeName) override;
    std::string WrongFormatter(const std::string& formatterTypeName) const override {
        return "Invalid Formatter type '" + formatterTypeName +
               "'. Formatter is required to implement IDictionaryFormatter interface. Possible invalid remote config "
               "manipulation.";
    }

private:
    IDictionaryContainerFormatter* formatter = nullptr;
    PropertyMap loaded;
};

} // namespace Velmoran::Data
