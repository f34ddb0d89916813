/*
 * Holds a container's entries in memory between the container and its dictionary provider, as an
 * insertion-ordered map and a list of keys to delete. Whole texts are first cut into chunks,
 * single properties go in as they are, and both end up in the same cache, from which the provider
 * takes its writes and deletions. Chunked text is read back by joining the pieces in cache order,
 * so they have to be entered in index order.
 */
#include "data/storage/formatters.h"

#include "engine/reflect/type_builder.h"
#include "framework/core/exceptions.h"

#include <algorithm>

namespace Velmoran::Data {

void DictionaryProviderFormatter::SetAllData(TextMap data) {
    // Has to run before the cache is replaced, since it needs the old keys: when a group shrinks
    // from three chunks to one, the second and third are queued here. The search keeps a key from
    // being queued twice.
    for (const auto& [key, value] : cache)
        if (!data.contains(key) && std::find(keysToRemove.begin(), keysToRemove.end(), key) == keysToRemove.end())
            keysToRemove.push_back(key);
    cache = std::move(data);
}

void DictionaryProviderFormatter::SetSelectedData(const TextMap& data) {
    for (const auto& [key, value] : data)
        cache.insert_or_assign(key, value);
}

void DictionaryContainerFormatter::DeleteKey(const std::string& key) {
    // A key that the cache does not hold is not queued.
    if (cache.erase(key))
        keysToRemove.push_back(key);
}

std::string StringContainerToDictionaryProviderFormatter::ChunkKey(const std::string& dataIdentifier, std::size_t index,
                                                                   const std::string& tag) {
    if (tag.empty())
        return fmt::format("chunk_{}_{}", dataIdentifier, index);
    return fmt::format("chunk_{}_{}__{}", dataIdentifier, index, tag);
}

std::vector<std::string> StringContainerToDictionaryProviderFormatter::Cut(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    std::size_t units = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // A stray continuation byte counts as one character of one byte, and so does a sequence
        // cut short by the end of the text, so the position never passes the end.
        std::size_t bytes = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (at + bytes > text.size())
            bytes = 1;
        // Characters beyond the basic plane take two UTF-16 units, and a pair is never split.
        const std::size_t width = bytes == 4 ? 2 : 1;
        // With 262138 units taken, a four-byte character would make 262140, over the limit of
        // 262139, so the cut falls before it and the piece ends one unit short.
        if (units + width > MaxStringLength) {
            pieces.push_back(text.substr(start, at - start));
            start = at;
            units = 0;
        }
        units += width;
        at += bytes;
    }
    if (at > start)
        pieces.push_back(text.substr(start));
    return pieces;
}

void StringContainerToDictionaryProviderFormatter::PushData(const TextMap& dataGroups,
                                                            const std::string& dataIdentifier) {
    TextMap chunks;
    for (const auto& [tag, text] : dataGroups) {
        const std::vector<std::string> pieces = Cut(text);
        // An empty text has no pieces, so its group leaves no entry and does not come back from
        // PullData.
        for (std::size_t i = 0; i < pieces.size(); ++i)
            chunks.insert_or_assign(ChunkKey(dataIdentifier, i, tag), pieces[i]);
    }
    SetAllData(std::move(chunks));
}

std::string StringContainerToDictionaryProviderFormatter::TagOf(const std::string& key) {
    const std::size_t separator = key.rfind(DataKeyTagSeparator);
    return separator == std::string::npos ? "" : key.substr(separator + 2);
}

TextMap StringContainerToDictionaryProviderFormatter::PullData() {
    TextMap groups;
    for (const auto& [key, value] : cache)
        groups[TagOf(key)] += value;
    return groups;
}

void IFormatter::Describe(engine::TypeBuilder<IFormatter>&) {}

void IDictionaryProviderFormatter::Describe(engine::TypeBuilder<IDictionaryProviderFormatter>& type) {
    type.Base<IFormatter>();
}

void IStringContainerFormatter::Describe(engine::TypeBuilder<IStringContainerFormatter>& type) {
    type.Base<IFormatter>();
}

void IDictionaryContainerFormatter::Describe(engine::TypeBuilder<IDictionaryContainerFormatter>& type) {
    type.Base<IFormatter>();
}

void DictionaryProviderFormatter::Describe(engine::TypeBuilder<DictionaryProviderFormatter>& type) {
    type.Base<IDictionaryProviderFormatter>();
}

void DictionaryContainerFormatter::Describe(engine::TypeBuilder<DictionaryContainerFormatter>& type) {
    type.Base<DictionaryProviderFormatter, IDictionaryContainerFormatter>();
}

void StringContainerToDictionaryProviderFormatter::Describe(
    engine::TypeBuilder<StringContainerToDictionaryProviderFormatter>& type) {
    type.Base<DictionaryProviderFormatter, IStringContainerFormatter>();
}

} // namespace Velmoran::Data
