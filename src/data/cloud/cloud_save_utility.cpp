/*
 * Turns the cloud cache into the bytes of a snapshot and back. Writing takes one of two forms by
 * the compatibility switch: JSON as UTF-16 units, or the binary form packed with Deflate. Reading
 * does not ask the switch: it tries the binary form first and falls back to the text, so a
 * snapshot written in the other mode can still be opened. Failures of reading are logged and end
 * in an empty optional, not in an exception. Nothing is kept between calls; the switch is looked
 * up in the configuration each time.
 */
#include "data/cloud/cloud_save_utility.h"

#include "engine/io/base64.h"
#include "engine/io/compression.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/serialization/binary_serializer.h"
#include "framework/serialization/json.h"
#include "framework/util/text_utility.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace Velmoran::Data {

namespace {

constexpr std::string_view LegacyKeyListEntry = "chunk_1_0";
constexpr std::string_view KeyListKey = "cloud_data_provider_keys";

/// The next code point of UTF-8 text, or U+FFFD for a broken sequence, which is then skipped by one byte.
char32_t NextPoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The high bits of the first byte give the length: 0xE2 >> 4 is 0xE, so three bytes. A stray
    // continuation byte gives 0. The size check that follows keeps the loop below from reading
    // past the end when a sequence is cut off.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return U'\uFFFD';
    }
    // Drops the length bits of the first byte, then takes six bits from each further byte. For E2
    // 82 AC the mask is 0x0F: 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44 = 0x20AC.
    char32_t point = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return U'\uFFFD';
        }
        point = (point << 6) | (byte(at + i) & 0x3F);
    }
    // The least value that needs each length, indexed by it. C0 80 would decode to 0, below 0x80,
    // and is refused as overlong. The position has moved on before this test, so such a sequence
    // is skipped whole.
    static constexpr char32_t smallest[]{0, 0, 0x80, 0x800, 0x10000};
    at += length;
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return U'\uFFFD';
    return point;
}

// Types are compared by identity, so only exactly these types pass; a 64-bit integer, for one,
// does not.
bool IsCacheValue(const engine::Boxed& value) {
    return !value || value.Type() == &engine::TypeOf<std::string>() ||
           value.Type() == &engine::TypeOf<std::int32_t>() || value.Type() == &engine::TypeOf<float>() ||
           value.Type() == &engine::TypeOf<engine::Bytes>();
}

// Fails in two ways, and the caller must handle both: an exception for a broken stream or a
// foreign value, none when the result is not a cache.
std::optional<CloudCache> ReadBinary(engine::ByteSpan bytes) {
    const engine::Bytes inflated = CloudSaveUtility::DecompressData(bytes);
    // An empty cache is written as a stream of nothing.
    if (inflated.empty())
        return CloudCache{};
    const engine::Boxed read = BinarySerializer::Deserialize(engine::TypeOf<CloudCache>(), inflated);
    const auto* map = read.As<CloudCache>();
    if (!map)
        return std::nullopt;
    // One foreign value refuses the whole payload; dropping just that entry would lose it silently
    // at the next save.
    for (const auto& [key, value] : *map)
        if (!IsCacheValue(value))
            throw SerializationError("The value of " + key + " is a " + value.Type()->name +
                                     ", which the cloud does "
                                     "not store.");
    return *map;
}

engine::Boxed LeafValue(const StringProperty& leaf) {
    const auto* json = dynamic_cast<const JsonProperty*>(&leaf);
    const JsonObjectType type = json ? json->ObjectType : JsonObjectType::String;
    const std::string& text = leaf.Value();
    if (type == JsonObjectType::Null)
        return {};
    if (type == JsonObjectType::Number) {
        std::int32_t whole = 0;
        // The number must use up the whole text to count as an integer. "12" gives 12; "1.5" stops
        // at the point and "3000000000" overflows, so both go on to the float. What does not fit a
        // float either, such as "1e40", stays a text.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), whole);
        if (error == std::errc() && end == text.data() + text.size())
            return engine::Boxed::Of(whole);
        float number = 0;
        const auto [floatEnd, floatError] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (floatError == std::errc() && floatEnd == text.data() + text.size())
            return engine::Boxed::Of(number);
    }
    return engine::Boxed::Of(text);
}

CloudCache ReadLegacy(engine::ByteSpan bytes) {
    const std::string text = CloudSaveUtility::LegacyGetString(bytes);
    // Bytes of any even count decode to some text, so the opening brace is checked before the
    // parser sees it.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || text[first] != '{')
        throw InvalidJsonFormatException("The legacy payload is no JSON object.");
    const auto tree = Json::GetPropertyTreeFromJson(text);
    CloudCache cache;
    // Plain values are stored first and nested objects after them, so the cache's order can differ
    // from the document's. Nested objects go back to JSON text because a cache value cannot hold a
    // tree.
    for (const auto& [key, leaf] : tree->GetProperties())
        cache.insert_or_assign(key, leaf ? LeafValue(*leaf) : engine::Boxed());
    for (const auto& [key, subtree] : tree->GetPropertyTrees())
        cache.insert_or_assign(key, engine::Boxed::Of(Json::GetJsonFromPropertyTree(*subtree)));
    return cache;
}

std::string JsonValue(const engine::Boxed& value) {
    if (const auto* text = value.As<std::string>())
        return Json::Enquote(Json::Escape(*text));
    if (const auto* whole = value.As<std::int32_t>())
        return std::to_string(*whole);
    // JSON has no notation for NaN or infinity, so such a float is written as null and its value
    // is lost.
    if (const auto* number = value.As<float>())
        return std::isfinite(*number) ? fmt::format("{}", *number) : "null";
    // The text carries no mark of the type: read back through `LeafValue`, a byte array arrives as
    // its Base64 string.
    if (const auto* bytes = value.As<engine::Bytes>())
        return Json::Enquote(engine::EncodeBase64(*bytes));
    return "null";
}

} // namespace

std::string CloudSaveUtility::GetSaveProfile() {
    // Hangs on the same switch as the encoding in `CompressCloudCache`, so changing the setting
    // changes both the snapshot's name and its form.
    return std::string(IsDIVIVCompatibilityEnabled() ? CloudSaveProfiles::PluginManagerProfile
                                                     : CloudSaveProfiles::DefaultProfile);
}

bool CloudSaveUtility::IsDIVIVCompatibilityEnabled() {
    if (!Core::Config)
        return false;
    const auto node = Core::Config->GetConfigNode<CloudSaveConfigNode>(CloudSaveConfigNode::ConfigKey);
    return node && node->useDIVIVAndroidProfile;
}

engine::Bytes CloudSaveUtility::CompressCloudCache(const CloudCache& cache) {
    // Tested before the empty case, so an empty cache is written here as "{}", the bytes 7B 00 7D
    // 00, and not as an empty stream.
    if (IsDIVIVCompatibilityEnabled())
        return PluginManagerDataHandler::GetBytes(ToJson(cache));
    if (cache.empty())
        return CompressData({});
    return CompressData(BinarySerializer::Serialize(cache));
}

std::optional<CloudCache> CloudSaveUtility::ParseCompressedCloudData(engine::ByteSpan bytes) {
    try {
        // When this yields none without throwing, control falls through to the legacy attempt just
        // as after an exception.
        if (auto cache = ReadBinary(bytes))
            return cache;
    } catch (const std::exception& error) {
        Log::Error(std::string("CloudSaveUtility.ParseCompressedCloudData ERROR \n") + error.what());
    }
    Log::Error("CloudSaveUtility.ParseCompressedCloudData TRYING LEGACY");
    try {
        CloudCache cache = ReadLegacy(bytes);
        Log::Error("CloudSaveUtility.ParseCompressedCloudData LEGACY WORKED: " + std::to_string(cache.size()));
        // A legacy cache with this entry gets a key list naming it alone, the text ["chunk_1_0"],
        // in place of any list it already had.
        if (cache.contains(LegacyKeyListEntry))
            cache.insert_or_assign(std::string(KeyListKey),
                                   engine::Boxed::Of("[" + Json::Enquote(LegacyKeyListEntry) + "]"));
        return cache;
    } catch (const std::exception& error) {
        Log::Error(std::string("CloudSaveUtility.ParseCompressedCloudData LEGACY FAILED \n") + error.what());
    }
    return std::nullopt;
}

engine::Bytes CloudSaveUtility::CompressData(engine::ByteSpan bytes) {
    return engine::Deflate(bytes, 9);
}

engine::Bytes CloudSaveUtility::DecompressData(engine::ByteSpan bytes) {
    std::string whyNot;
    auto inflated = engine::Inflate(bytes, MaxPayloadSize, &whyNot);
    if (!inflated)
        throw std::runtime_error("The payload is no Deflate stream: " + whyNot);
    // Moves the bytes out of the optional; returning the plain dereference would copy the whole
    // payload.
    return std::move(*inflated);
}

std::string CloudSaveUtility::LegacyGetString(engine::ByteSpan bytes) {
    // `GetString` halves the byte count and would quietly ignore a last odd byte, so the check has
    // to come first.
    if (bytes.size() % 2 != 0)
        throw std::runtime_error("A UTF-16 text cannot have an odd number of bytes.");
    return PluginManagerDataHandler::GetString(bytes);
}

std::string CloudSaveUtility::ToJson(const CloudCache& cache) {
    std::string json = "{";
    for (const auto& [key, value] : cache) {
        // Anything beyond the opening brace means an entry was written, so the comma goes before
        // each entry but the first.
        if (json.size() > 1)
            json += ',';
        json += Json::Enquote(Json::Escape(key)) + ":" + JsonValue(value);
    }
    return json + "}";
}

engine::Bytes CloudSaveUtility::PluginManagerDataHandler::GetBytes(std::string_view text) {
    engine::Bytes bytes;
    // An upper bound: no UTF-8 byte yields more than one two-byte unit. Four bytes of a sequence
    // give two units, a broken byte gives one.
    bytes.reserve(text.size() * 2);
    const auto unit = [&](char16_t value) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    // The loop has no step of its own; `NextPoint` moves the position by at least one byte, which
    // makes it end.
    for (std::size_t at = 0; at < text.size();) {
        const char32_t point = NextPoint(text, at);
        // Points beyond 16 bits become a surrogate pair. U+1F600 leaves 0xF600: the upper ten bits
        // give D83D, the lower ten DE00.
        if (point >= 0x10000) {
            unit(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
            unit(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
        } else {
            unit(static_cast<char16_t>(point));
        }
    }
    return bytes;
}

std::string CloudSaveUtility::PluginManagerDataHandler::GetString(engine::ByteSpan bytes) {
    std::string text;
    text.reserve(bytes.size() / 2);
    const std::size_t units = bytes.size() / 2;
    const auto unitAt = [&](std::size_t i) { return char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = unitAt(i);
        // The bound is tested before the next unit is read. A full pair is joined and its second
        // half skipped; a half without its partner falls to the next branch and becomes U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units && unitAt(i + 1) >= 0xDC00 && unitAt(i + 1) <= 0xDFFF) {
            AppendUtf8(text, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(text, U'\uFFFD');
        } else {
            AppendUtf8(text, unit);
        }
    }
    return text;
}

void CloudSaveConfigNode::Describe(engine::TypeBuilder<CloudSaveConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("useDIVIVAndroidProfile", &CloudSaveConfigNode::useDIVIVAndroidProfile);
}

} // namespace Velmoran::Data
