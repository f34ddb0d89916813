#pragma once

#include "data/configuration/data_config_node.h"
#include "data/service/data_operation_result.h"
#include "engine/core/event.h"
#include "engine/core/ordered_map.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmoran::Data {

using TextMap = engine::OrderedMap<std::string, std::string>;

/// What translates between a container's view and a provider's flat entries.
class IFormatter {
public:
    virtual ~IFormatter() = default;

    static void Describe(engine::TypeBuilder<IFormatter>& type);
};

/// The flat view of a provider: its entries by plain key, in insertion order.
class IDictionaryProviderFormatter : public virtual IFormatter {
public:
    /// Replaces all entries; the keys that the new entries lack are queued in `KeysToRemove`.
    virtual void SetAllData(TextMap data) = 0;
    virtual void SetSelectedData(const TextMap& data) = 0;
    virtual void SetData(const std::string& key, std::string value) = 0;
    virtual TextMap& GetAllData() = 0;
    /// Null when the key has no entry.
    virtual const std::string* GetData(const std::string& key) const = 0;
    /// Keys to delete from the store at the next full write, which empties the list.
    virtual std::vector<std::string>& KeysToRemove() = 0;

    static void Describe(engine::TypeBuilder<IDictionaryProviderFormatter>& type);
};

class IDataProvider;

/// The two versions of one provider's data that a conflict offers.
struct ConflictingDataProviders {
    std::shared_ptr<IDataProvider> CurrentDataProvider;
    std::shared_ptr<IDataProvider> AlternativeDataProvider;
};
/// By profile identifier (a cloud provider uses its snapshot's name).
using ConflictingProvidersMap = engine::OrderedMap<std::string, ConflictingDataProviders>;
using ConflictAction = std::function<void()>;

/// The storage back end of one data container: strings under string keys, written to lasting storage by the
/// persist operations. Made by stored type name, then given its identifiers, its formatter and `Initialize`.
/// Every callback may be empty.
class IDataProvider {
public:
    virtual ~IDataProvider() = default;

    /// The stored data changed as a whole (after a conflict was resolved, say).
    engine::Event<> DataUpdated;
    engine::Event<const std::string&> PropertyDataUpdated;
    engine::Event<> WillCheckDataConflict;
    engine::Event<> DataConflictChecked;
    /// Two versions of the data, and the three answers: use current, use alternative, resolution failed.
    engine::Event<const ConflictingProvidersMap&, const ConflictAction&, const ConflictAction&, const ConflictAction&>
        DataUpdateConflict;
    /// (success, error text).
    engine::Event<bool, const std::string&> DataConflictResolutionFinished;

    virtual bool IsInitialized() const = 0;
    /// False for a back end that cannot work on this device; its container then falls back to the local store.
    virtual bool IsAvailable() const = 0;
    virtual const std::shared_ptr<IFormatter>& FormatterObject() const = 0;
    /// Reports a formatter of the wrong kind and keeps none.
    virtual void SetFormatterObject(std::shared_ptr<IFormatter> formatter) = 0;

    std::string DataIdentifier;
    /// Empty for containers without profile support.
    std::string ProfileIdentifier;
    SerializationFormat Format = SerializationFormat::Binary;

    virtual void Initialize(ResultCallback callback) = 0;
    /// Read-only providers ignore saves; most ignore the flag.
    virtual void Initialize(bool readOnly, ResultCallback callback) = 0;
    virtual void Deinitialize() = 0;

    /// (success, isEmpty).
    virtual void IsProfileEmpty(const std::string& profileIdentifier, std::function<void(bool, bool)> callback) = 0;
    virtual void DeleteProfileData(const std::string& profileIdentifier, ResultCallback callback) = 0;

    /// Reads every stored entry into the formatter.
    virtual void LoadAll() = 0;
    virtual void Load(const std::string& key) = 0;

    virtual void CanSave(ResultCallback callback) = 0;
    /// Writes the formatter's entries, deletes those it dropped, and persists.
    virtual void SaveAll(ResultCallback callback) = 0;
    virtual void SaveProperties(const std::vector<std::string>& keys, ResultCallback callback) = 0;
    virtual void SaveProperty(const std::string& key, ResultCallback callback) = 0;
    virtual void DeleteAll(ResultCallback callback) = 0;
    /// Where the entries are kept, for messages: a file or a service; empty when the provider does not say.
    virtual std::string Location() const { return {}; }
    /// A reader holds entries of this provider that it could neither read nor keep aside, and so leaves them as they
    /// are: a store that keeps a copy of its last good save keeps that copy as it is for the session.
    virtual void HoldsUnreadableEntries(const std::string& /*reason*/) {}

    static void Describe(engine::TypeBuilder<IDataProvider>& type);
};

} // namespace Velmoran::Data
