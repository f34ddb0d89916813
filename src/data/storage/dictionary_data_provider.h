#pragma once

#include "data/storage/data_provider.h"

#include <optional>

namespace Velmoran::Data {

/// The base of every back end that stores texts under keys. Entries are written under profile keys: the plain key,
/// or the profile identifier, "#" and the plain key when the provider has a profile.
class DictionaryDataProvider : public IDataProvider {
public:
    static constexpr const char* ProfileStringSeparator = "#";

    bool IsInitialized() const override { return initialized; }
    const std::shared_ptr<IFormatter>& FormatterObject() const override { return formatterObject; }
    void SetFormatterObject(std::shared_ptr<IFormatter> formatter) override;
    /// Null until a fitting formatter is set.
    IDictionaryProviderFormatter* Formatter() const { return formatter; }

    void Initialize(ResultCallback callback) override;
    void Initialize(bool readOnly, ResultCallback callback) override;
    void Deinitialize() override { initialized = false; }

    void LoadAll() override;
    void Load(const std::string& key) override;
    void SaveAll(ResultCallback callback) override;
    void SaveProperties(const std::vector<std::string>& keys, ResultCallback callback) override;
    void SaveProperty(const std::string& key, ResultCallback callback) override;
    void DeleteAll(ResultCallback callback) override;

    /// The plain keys the provider holds, in order.
    virtual std::vector<std::string> GetAllDataKeys() = 0;
    /// On the store, with the key as given; empty text for a missing entry.
    virtual std::string GetString(const std::string& key) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    /// The entry as the store's last good generation held it, for a reader that finds the entry damaged; none
    /// where the store keeps no such generation.
    virtual std::optional<std::string> GetLastGoodString(const std::string&) { return std::nullopt; }
    /// Keeps a line for the player's notice of damaged data with what the store saves next, so that it outlasts a
    /// start that ends before it could tell; nothing where the store keeps no notices.
    virtual void KeepNotice(const std::string&) {}
    virtual void DeleteKey(const std::string& key) = 0;
    /// On the store, under the plain key's profile key.
    virtual void SetProfileString(const std::string& key, const std::string& value);
    virtual void DeleteProfileKey(const std::string& key);
    /// Writes to lasting storage; a failed write reports failure and leaves what was stored before.
    virtual void PersistAll(ResultCallback callback) = 0;
    virtual void PersistSelectedKeys(const std::vector<std::string>& profileKeys, ResultCallback callback) = 0;
    virtual void PersistKey(const std::string& profileKey, ResultCallback callback) = 0;

    std::string CreateProfileString(const std::string& key) const {
        return CreateProfileString(ProfileIdentifier, key);
    }
    static std::string CreateProfileString(const std::string& profile, const std::string& key);

    static void Describe(engine::TypeBuilder<DictionaryDataProvider>& type);

protected:
    /// Writes the formatter's entries, then deletes its dropped keys.
    void SetAllData();

    bool initialized = false;

private:
    std::shared_ptr<IFormatter> formatterObject;
    IDictionaryProviderFormatter* formatter = nullptr;
};

class KeysStoringDictionaryDataProvider;

/// The list of a provider's own plain keys, kept in the store under "dict_formatter_meta_" + data identifier (with
/// the profile prefix) as the keys joined with ";". Loaded on first use; written when it changed.
class ProviderKeysCache {
public:
    static constexpr const char* MetadataKeyFormat = "dict_formatter_meta_{0}";
    static constexpr char MetaSeparator = ';';

    explicit ProviderKeysCache(KeysStoringDictionaryDataProvider& provider) : provider(provider) {}

    /// In insertion order.
    const std::vector<std::string>& Keys();
    void LoadKeys();
    std::vector<std::string> LoadProfileKeys(const std::string& profile);
    static std::vector<std::string> DeserializeMetadataKeys(const std::string& text);
    std::string SerializeKeys();
    std::string GetMetadataKey() const;
    std::string GetProfileMetadataKey(const std::string& profile) const;
    std::string GetProfileMetadataKey() const;

    void AddNewKey(const std::string& key);
    /// Deleting the last key deletes the list's entry at once.
    void RemoveExistingKey(const std::string& key);
    void RemoveUnusedKeys();
    /// Writes the list when it changed, or deletes its entry when no key is left.
    void SetKeys();
    bool ProfileMetadataKeyExists(const std::string& profile);
    /// Deletes a profile's listed entries and its list. For the current profile the keys in memory go too, so that
    /// the next save writes the list again.
    void DeleteProfileKeys(const std::string& profile);

private:
    void EnsureLoaded();

    KeysStoringDictionaryDataProvider& provider;
    bool isKeysDirty = false;
    std::optional<engine::OrderedMap<std::string, char>> keys;
    std::vector<std::string> keyList;
};

/// A dictionary provider that keeps the list of its keys beside its entries, so that it can read them all back.
class KeysStoringDictionaryDataProvider : public DictionaryDataProvider {
public:
    KeysStoringDictionaryDataProvider() : keysCache(*this) {}

    void SaveAll(ResultCallback callback) override;
    void SaveProperties(const std::vector<std::string>& keys, ResultCallback callback) override;
    void SaveProperty(const std::string& key, ResultCallback callback) override;
    void SetProfileString(const std::string& key, const std::string& value) override;
    void DeleteProfileKey(const std::string& key) override;
    std::vector<std::string> GetAllDataKeys() override;
    void IsProfileEmpty(const std::string& profileIdentifier, std::function<void(bool, bool)> callback) override;
    void DeleteProfileData(const std::string& profileIdentifier, ResultCallback callback) override;

    ProviderKeysCache& KeysCache() { return keysCache; }

    static void Describe(engine::TypeBuilder<KeysStoringDictionaryDataProvider>& type);

private:
    ProviderKeysCache keysCache;
};

/// Keeps a container in the device's preferences store, which writes all its entries at once.
class PreferencesDataProvider : public KeysStoringDictionaryDataProvider {
public:
    bool IsAvailable() const override { return true; }
    void CanSave(ResultCallback callback) override { Report(callback, DataOperationResult::Success()); }
    std::string GetString(const std::string& key) override;
    void SetString(const std::string& key, const std::string& value) override;
    std::optional<std::string> GetLastGoodString(const std::string& key) override;
    void KeepNotice(const std::string& notice) override;
    void DeleteKey(const std::string& key) override;
    void PersistAll(ResultCallback callback) override;
    void HoldsUnreadableEntries(const std::string& reason) override;
    void PersistSelectedKeys(const std::vector<std::string>&, ResultCallback callback) override {
        PersistAll(std::move(callback));
    }
    void PersistKey(const std::string&, ResultCallback callback) override { PersistAll(std::move(callback)); }
    /// The store's file.
    std::string Location() const override;

    static void Describe(engine::TypeBuilder<PreferencesDataProvider>& type);
};

} // namespace Velmoran::Data
