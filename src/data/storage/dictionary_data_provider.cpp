/*
 * Keeps a container's entries as strings in a key-value store and moves them between the
 * formatter, which uses plain keys, and the store, whose keys carry the profile. Loading asks for
 * the list of keys, reads each string and hands the result to the formatter; saving writes the
 * formatter's entries, deletes the dropped ones and then persists. The keys-storing provider keeps
 * that list as one more entry of the store: `ProviderKeysCache` holds it in memory, marks it dirty
 * on change and writes it back through `SetKeys`, which has to come before the persist call. The
 * preferences provider supplies the actual store and restores damaged or lost entries from the
 * last save.
 */
#include "data/storage/dictionary_data_provider.h"

#include "data/service/data_service_interface.h"
#include "engine/io/preferences.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"

#include <algorithm>

namespace Velmoran::Data {

void IDataProvider::Describe(engine::TypeBuilder<IDataProvider>&) {}

// `formatter` is a plain pointer into the object that `formatterObject` owns, so the two have to
// change together. Both are settled before the error is raised: a wrong kind, or a null object,
// leaves neither set, and the load and save methods then skip their formatter work.
void DictionaryDataProvider::SetFormatterObject(std::shared_ptr<IFormatter> object) {
    formatter = dynamic_cast<IDictionaryProviderFormatter*>(object.get());
    formatterObject = formatter ? std::move(object) : nullptr;
    if (!formatter)
        Exceptions::Throw(std::runtime_error(
            "Invalid formatter type. Formatter has to implement IDictionaryProviderFormatter interface"));
}

// Reads nothing from the store; the entries arrive only with `LoadAll` or `Load`.
void DictionaryDataProvider::Initialize(ResultCallback callback) {
    Log::InfoFormat("Initialize Dictionary Data Provider with identifier '{0}' and profile '{1}'", DataIdentifier,
                    ProfileIdentifier);
    initialized = true;
    Report(callback, DataOperationResult::Success());
}

void DictionaryDataProvider::Initialize(bool, ResultCallback callback) {
    Initialize(std::move(callback));
}

// Profile "p1" and key "gold" give "p1", the separator, then "gold"; an empty profile gives just
// "gold". Stored entries are found again by this form, so changing it would cut them off.
std::string DictionaryDataProvider::CreateProfileString(const std::string& profile, const std::string& key) {
    return profile.empty() ? key : profile + ProfileStringSeparator + key;
}

void DictionaryDataProvider::SetProfileString(const std::string& key, const std::string& value) {
    SetString(CreateProfileString(key), value);
}

void DictionaryDataProvider::DeleteProfileKey(const std::string& key) {
    DeleteKey(CreateProfileString(key));
}

// The formatter sees plain keys only; the profile is added for the read and never reaches it. All
// values are gathered first, because `SetAllData` replaces the formatter's entries as a whole.
void DictionaryDataProvider::LoadAll() {
    if (!formatter)
        return;
    TextMap data;
    for (const std::string& key : GetAllDataKeys())
        data.insert_or_assign(key, GetString(CreateProfileString(key)));
    formatter->SetAllData(std::move(data));
}

// Hands over whatever `GetString` returns, without asking whether the entry exists.
void DictionaryDataProvider::Load(const std::string& key) {
    if (formatter)
        formatter->SetData(key, GetString(CreateProfileString(key)));
}

// With entries a and b and a queue of b and c, a and b are written and only c is deleted. The
// queue is emptied at the end, so the next full write does not delete the same keys again.
void DictionaryDataProvider::SetAllData() {
    if (!formatter)
        return;
    const TextMap& entries = formatter->GetAllData();
    for (const auto& [key, value] : entries)
        SetProfileString(key, value);
    // A key queued earlier and written again since stays.
    for (const std::string& key : formatter->KeysToRemove())
        if (!entries.contains(key))
            DeleteProfileKey(key);
    formatter->KeysToRemove().clear();
}

void DictionaryDataProvider::SaveAll(ResultCallback callback) {
    SetAllData();
    PersistAll(std::move(callback));
}

// A key without an entry in the formatter writes nothing, yet it still goes into the list to
// persist. Asked for a and b when only a has a value, this writes a and persists both.
void DictionaryDataProvider::SaveProperties(const std::vector<std::string>& keys, ResultCallback callback) {
    std::vector<std::string> profileKeys;
    for (const std::string& key : keys) {
        if (const std::string* value = formatter ? formatter->GetData(key) : nullptr)
            SetProfileString(key, *value);
        profileKeys.push_back(CreateProfileString(key));
    }
    PersistSelectedKeys(profileKeys, std::move(callback));
}

void DictionaryDataProvider::SaveProperty(const std::string& key, ResultCallback callback) {
    if (const std::string* value = formatter ? formatter->GetData(key) : nullptr)
        SetProfileString(key, *value);
    PersistKey(CreateProfileString(key), std::move(callback));
}

// Clears the store but not the formatter, whose entries a later `SaveAll` would write again.
void DictionaryDataProvider::DeleteAll(ResultCallback callback) {
    for (const std::string& key : GetAllDataKeys())
        DeleteProfileKey(key);
    PersistAll(std::move(callback));
}

void DictionaryDataProvider::Describe(engine::TypeBuilder<DictionaryDataProvider>& type) {
    type.Base<IDataProvider>();
}

// An unset `keys` means not read yet, which differs from a profile that has no keys. The read
// waits for the first use because the list's place depends on the provider's identifiers, so those
// have to be set by then.
void ProviderKeysCache::EnsureLoaded() {
    if (!keys)
        LoadKeys();
}

// Rebuilds `keyList` on each call, so the returned reference shows new content after the next one;
// copy it to keep it.
const std::vector<std::string>& ProviderKeysCache::Keys() {
    EnsureLoaded();
    keyList.clear();
    for (const auto& [key, unused] : *keys)
        keyList.push_back(key);
    return keyList;
}

// Replaces the list with what the store holds, so key changes not yet written are dropped and
// nothing is left to write. The map serves as an ordered set: the 0 beside each key has no
// meaning.
void ProviderKeysCache::LoadKeys() {
    isKeysDirty = false;
    keys.emplace();
    for (const std::string& key : LoadProfileKeys(provider.ProfileIdentifier))
        keys->try_emplace(key, 0);
}

std::vector<std::string> ProviderKeysCache::LoadProfileKeys(const std::string& profile) {
    return DeserializeMetadataKeys(provider.GetString(GetProfileMetadataKey(profile)));
}

// Writing the separator as |, the text a|b|a gives a and b: a repeated key keeps its first place.
// Empty text has to be answered up front, as the loop would make one empty key of it.
std::vector<std::string> ProviderKeysCache::DeserializeMetadataKeys(const std::string& text) {
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(MetaSeparator, start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (std::find(pieces.begin(), pieces.end(), piece) == pieces.end())
            pieces.push_back(std::move(piece));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

// The reverse of `DeserializeMetadataKeys`. A key must not contain the separator, since reading
// would split it there.
std::string ProviderKeysCache::SerializeKeys() {
    return fmt::format("{}", fmt::join(Keys(), std::string(1, MetaSeparator)));
}

// Identifier "save" gives "dict_formatter_meta_save". The prefix is part of the stored data: with
// another one, existing lists would not be found and their entries would not load.
std::string ProviderKeysCache::GetMetadataKey() const {
    return fmt::format(fmt::runtime("dict_formatter_meta_{0}"), provider.DataIdentifier);
}

std::string ProviderKeysCache::GetProfileMetadataKey(const std::string& profile) const {
    return DictionaryDataProvider::CreateProfileString(profile, GetMetadataKey());
}

std::string ProviderKeysCache::GetProfileMetadataKey() const {
    return GetProfileMetadataKey(provider.ProfileIdentifier);
}

// Only a key that was not listed makes the list dirty, so saving new values under known keys does
// not rewrite it.
void ProviderKeysCache::AddNewKey(const std::string& key) {
    EnsureLoaded();
    if (keys->try_emplace(key, 0).second)
        isKeysDirty = true;
}

void ProviderKeysCache::RemoveExistingKey(const std::string& key) {
    EnsureLoaded();
    if (keys->erase(key))
        isKeysDirty = true;
    // The entry goes as soon as the last key does, because its presence is what marks a profile as
    // not empty. The dirty flag stays set, so if a key is added afterwards, `SetKeys` writes the
    // list anew.
    if (keys->empty())
        provider.DeleteKey(GetProfileMetadataKey());
}

// Takes the queued keys off the list only. The queue is left as it is, for `SetAllData` to delete
// the stored values and empty it.
void ProviderKeysCache::RemoveUnusedKeys() {
    IDictionaryProviderFormatter* formatter = provider.Formatter();
    if (!formatter || formatter->KeysToRemove().empty())
        return;
    EnsureLoaded();
    for (const std::string& key : formatter->KeysToRemove())
        keys->erase(key);
    isKeysDirty = true;
}

void ProviderKeysCache::SetKeys() {
    if (!isKeysDirty)
        return;
    EnsureLoaded();
    // An empty list is stored as no entry at all, which `ProfileMetadataKeyExists` relies on.
    if (keys->empty())
        provider.DeleteKey(GetProfileMetadataKey());
    else
        provider.SetString(GetProfileMetadataKey(), SerializeKeys());
    isKeysDirty = false;
}

bool ProviderKeysCache::ProfileMetadataKeyExists(const std::string& profile) {
    return !provider.GetString(GetProfileMetadataKey(profile)).empty();
}

// Works for any profile, so it reads that profile's list from the store rather than using the
// cached one. The values go first, as the list is the only record of which keys belong to the
// profile.
void ProviderKeysCache::DeleteProfileKeys(const std::string& profile) {
    for (const std::string& key : LoadProfileKeys(profile))
        provider.DeleteKey(DictionaryDataProvider::CreateProfileString(profile, key));
    provider.DeleteKey(GetProfileMetadataKey(profile));
    // The cache describes the current profile only. Left as it was, it would still offer the
    // deleted keys, and the next `SetKeys` with a change would write them back.
    if (profile == provider.ProfileIdentifier) {
        keys.emplace();
        isKeysDirty = false;
    }
}

void KeysStoringDictionaryDataProvider::SaveAll(ResultCallback callback) {
    // Has to run before `SetAllData`, which empties the queue that this call reads. A key that is
    // queued but has been written again is put back on the list when its value is stored.
    keysCache.RemoveUnusedKeys();
    SetAllData();
    keysCache.SetKeys();
    PersistAll(std::move(callback));
}

void KeysStoringDictionaryDataProvider::SaveProperties(const std::vector<std::string>& keys, ResultCallback callback) {
    keysCache.RemoveUnusedKeys();
    std::vector<std::string> profileKeys;
    for (const std::string& key : keys) {
        if (const std::string* value = Formatter() ? Formatter()->GetData(key) : nullptr)
            SetProfileString(key, *value);
        profileKeys.push_back(CreateProfileString(key));
    }
    // Comes after the loop, in which a first-time key joins the list, and before persisting, so
    // that the list in the store already names it.
    keysCache.SetKeys();
    PersistSelectedKeys(profileKeys, std::move(callback));
}

void KeysStoringDictionaryDataProvider::SaveProperty(const std::string& key, ResultCallback callback) {
    keysCache.RemoveUnusedKeys();
    if (const std::string* value = Formatter() ? Formatter()->GetData(key) : nullptr)
        SetProfileString(key, *value);
    keysCache.SetKeys();
    PersistKey(CreateProfileString(key), std::move(callback));
}

// Listing the key together with its value is what lets a later `LoadAll` find it; a value stored
// past this method would stay unseen.
void KeysStoringDictionaryDataProvider::SetProfileString(const std::string& key, const std::string& value) {
    keysCache.AddNewKey(key);
    SetString(CreateProfileString(key), value);
}

void KeysStoringDictionaryDataProvider::DeleteProfileKey(const std::string& key) {
    keysCache.RemoveExistingKey(key);
    DeleteKey(CreateProfileString(key));
}

// Returned as a copy, so a loop that deletes entries as it goes, like the one in `DeleteAll`, is
// not disturbed by changes to the cache.
std::vector<std::string> KeysStoringDictionaryDataProvider::GetAllDataKeys() {
    return keysCache.Keys();
}

// Judged by the stored key list alone, without reading a value. The first argument is always true
// here, as the lookup has no failure to report.
void KeysStoringDictionaryDataProvider::IsProfileEmpty(const std::string& profileIdentifier,
                                                       std::function<void(bool, bool)> callback) {
    const bool empty = !keysCache.ProfileMetadataKeyExists(profileIdentifier);
    if (callback)
        callback(true, empty);
}

void KeysStoringDictionaryDataProvider::DeleteProfileData(const std::string& profileIdentifier,
                                                          ResultCallback callback) {
    keysCache.DeleteProfileKeys(profileIdentifier);
    Report(callback, DataOperationResult::Success());
}

void KeysStoringDictionaryDataProvider::Describe(engine::TypeBuilder<KeysStoringDictionaryDataProvider>& type) {
    type.Base<DictionaryDataProvider>();
}

std::string PreferencesDataProvider::GetString(const std::string& key) {
    engine::Preferences& store = engine::Preferences::Shared();
    // Every entry of a container is a text; a number in its place was written by something else, and reading it as
    // missing alone would silently reset what it held.
    if (store.Has(key) && !store.HasString(key)) {
        // The damaged state has to be set aside before `SetString` below replaces the entry, or
        // the copy would no longer show what was found.
        store.KeepDamagedCopy(fmt::format("the saved entry \"{}\" holds a number instead of a text", key));
        // The copy of the last save may still hold the text. It goes back into the store at once, so that the next
        // flush, whoever asks for it, mends the file rather than making the copy of the damaged entry.
        if (auto lastGood = store.LastGoodString(key)) {
            Log::ErrorFormat("The saved entry '{0}' is taken from the copy of the last save", key);
            store.SetString(key, *lastGood);
            store.KeepNotice(Velmoran::IDataService::NoticePartRestored);
            return std::move(*lastGood);
        }
    }
    // An entry that the file lost while the copy of the last save holds it (deleted, or the container's whole list
    // of entries gone) is no new player's: it comes back from the copy, the same way, and the player hears of it.
    if (!store.Has(key))
        if (auto lastGood = store.LastGoodString(key)) {
            Log::ErrorFormat("The saved entry '{0}' is missing, and is taken from the copy of the last save", key);
            store.SetString(key, *lastGood);
            store.KeepNotice(Velmoran::IDataService::NoticePartMissing);
            return std::move(*lastGood);
        }
    // Reached when the entry is in order, or when the last save has no text for it either; a key
    // unknown to both gives the empty text.
    return store.GetString(key, "");
}

// Only looks: unlike `GetString`, it neither puts the text back into the store nor leaves a
// notice.
std::optional<std::string> PreferencesDataProvider::GetLastGoodString(const std::string& key) {
    return engine::Preferences::Shared().LastGoodString(key);
}

void PreferencesDataProvider::KeepNotice(const std::string& notice) {
    engine::Preferences::Shared().KeepNotice(notice);
}

void PreferencesDataProvider::SetString(const std::string& key, const std::string& value) {
    engine::Preferences::Shared().SetString(key, value);
}

void PreferencesDataProvider::HoldsUnreadableEntries(const std::string& reason) {
    engine::Preferences::Shared().KeepCopyAsItIs(reason);
}

void PreferencesDataProvider::DeleteKey(const std::string& key) {
    engine::Preferences::Shared().Delete(key);
}

void PreferencesDataProvider::PersistAll(ResultCallback callback) {
    // The disk is waited for off the frame; the save reports once its changes are there.
    engine::Preferences::Shared().FlushInBackground([callback = std::move(callback)](bool written) {
        if (written)
            Report(callback, DataOperationResult::Success());
        else
            Report(callback, DataOperationResult::Failure(DataErrorCodes::CannotSaveData,
                                                          "The preferences store could not be written to disk."));
    });
}

std::string PreferencesDataProvider::Location() const {
    return engine::Preferences::Shared().File().string();
}

void PreferencesDataProvider::Describe(engine::TypeBuilder<PreferencesDataProvider>& type) {
    type.Base<KeysStoringDictionaryDataProvider>();
}

} // namespace Velmoran::Data
