#pragma once

#include "data/storage/data_provider.h"

namespace Velmoran::Data {

/// The view of a container that stores one text per tag group.
class IStringContainerFormatter : public virtual IFormatter {
public:
    /// Cuts each group's text (tag to text) into chunk entries; the chunks no longer produced are queued for
    /// deletion.
    virtual void PushData(const TextMap& dataGroups, const std::string& dataIdentifier) = 0;
    /// Joins the chunk entries back into tag to text, the untagged group under the empty tag.
    virtual TextMap PullData() = 0;

    static void Describe(engine::TypeBuilder<IStringContainerFormatter>& type);
};

/// The view of a container that stores one text per property key.
class IDictionaryContainerFormatter : public virtual IFormatter {
public:
    virtual void PushAllData(TextMap data) = 0;
    virtual void PushSelectedData(const TextMap& data) = 0;
    virtual void PushData(const std::string& key, std::string value) = 0;
    virtual TextMap& PullAllData() = 0;
    virtual const std::string* PullData(const std::string& key) const = 0;
    virtual void DeleteKey(const std::string& key) = 0;

    static void Describe(engine::TypeBuilder<IDictionaryContainerFormatter>& type);
};

/// Entries in insertion order: a replaced value keeps its place, and the join of chunks depends on it.
class DictionaryProviderFormatter : public virtual IDictionaryProviderFormatter {
public:
    void SetAllData(TextMap data) override;
    void SetSelectedData(const TextMap& data) override;
    void SetData(const std::string& key, std::string value) override { cache.insert_or_assign(key, std::move(value)); }
    TextMap& GetAllData() override { return cache; }
    const std::string* GetData(const std::string& key) const override { return cache.TryGet(key); }
    std::vector<std::string>& KeysToRemove() override { return keysToRemove; }

    static void Describe(engine::TypeBuilder<DictionaryProviderFormatter>& type);

protected:
    TextMap cache;
    std::vector<std::string> keysToRemove;
};

class DictionaryContainerFormatter : public DictionaryProviderFormatter, public IDictionaryContainerFormatter {
public:
    void PushAllData(TextMap data) override { SetAllData(std::move(data)); }
    void PushSelectedData(const TextMap& data) override { SetSelectedData(data); }
    void PushData(const std::string& key, std::string value) override { SetData(key, std::move(value)); }
    TextMap& PullAllData() override { return GetAllData(); }
    const std::string* PullData(const std::string& key) const override { return GetData(key); }
    void DeleteKey(const std::string& key) override;

    static void Describe(engine::TypeBuilder<DictionaryContainerFormatter>& type);
};

/// Stores each tag group's text in chunks of at most `MaxStringLength` UTF-16 code units, under "chunk_{id}_{n}"
/// for the untagged group and "chunk_{id}_{n}__{tag}" for the others. A cut never splits a UTF-8 character or a
/// surrogate pair, so a chunk may be a little shorter.
class StringContainerToDictionaryProviderFormatter : public DictionaryProviderFormatter,
                                                     public IStringContainerFormatter {
public:
    static constexpr std::size_t MaxStringLength = 262139;
    static constexpr const char* DataKeyTagSeparator = "__";

    void PushData(const TextMap& dataGroups, const std::string& dataIdentifier) override;
    TextMap PullData() override;

    /// The tag of the group that a chunk key belongs to: what follows its last "__", or empty text.
    static std::string TagOf(const std::string& key);
    /// The chunk key of piece `index` of the group `tag`.
    static std::string ChunkKey(const std::string& dataIdentifier, std::size_t index, const std::string& tag);
    /// The pieces of a text, each at most `MaxStringLength` UTF-16 code units.
    static std::vector<std::string> Cut(const std::string& text);

    static void Describe(engine::TypeBuilder<StringContainerToDictionaryProviderFormatter>& type);
};

} // namespace Velmoran::Data
