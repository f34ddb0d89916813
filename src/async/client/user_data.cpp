/*
 * Turns the player record into JSON and back, and into the server's text form, where the JSON
 * follows a "|||" mark. `stats` and `customData` are held as raw JSON texts: they are pasted in
 * unchanged when writing and parsed further only when a typed read asks for them. An absent member
 * is written as null, and null is read back as absent. A text that does not parse as JSON ends as
 * an empty optional or a fresh record, not as an exception.
 */
#include "async/client/user_data.h"

#include "async/modes/betting_statistics.h"
#include "framework/serialization/json.h"

#include <charconv>

namespace QORVX {

namespace {

/// The JSON text of a member: a sub-tree as it is, a leaf as the value it was written as.
std::optional<std::string> ValueText(const Velmoran::PropertyTree& tree, std::string_view key) {
    if (tree.ContainsPropertyTreeKey(key))
        return Velmoran::Json::GetJsonFromPropertyTree(*tree.GetPropertyTree(key));
    const auto leaf = tree.GetProperty(key);
    if (!leaf || leaf->Value() == "null")
        return std::nullopt;
    // The leaf's text comes without its quotes, so a string has to be serialized again to be a
    // JSON text: abc becomes "abc" in quotes, while the number 12 stays 12.
    const auto* json = dynamic_cast<const Velmoran::JsonProperty*>(leaf.get());
    if (json && json->EnquoteValue)
        return Velmoran::Json::SerializeToString(leaf->Value());
    return leaf->Value();
}

} // namespace

std::string UserData::ToJson() const {
    const auto value = [](const std::optional<std::string>& text) { return text ? *text : std::string("null"); };
    // The id is kept as plain text, unlike the two JSON members, so it is quoted and escaped here.
    const std::string id = dataPointId ? Velmoran::Json::SerializeToString(*dataPointId) : std::string("null");
    // A fresh record gives {"A":-1,"S":null,"DP":null,"CD":null}.
    return "{\"A\":" + std::to_string(avatarId) + ",\"S\":" + value(stats) + ",\"DP\":" + id +
           ",\"CD\":" + value(customData) + "}";
}

std::optional<UserData> UserData::FromJson(std::string_view json) {
    std::shared_ptr<Velmoran::PropertyTree> tree;
    try {
        tree = Velmoran::Json::GetPropertyTreeFromJson(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // A tree with no members at all is refused too, so the caller gets none and not a record full
    // of defaults.
    if (!tree || tree->HasSequentialLayout || (tree->GetProperties().empty() && tree->GetPropertyTrees().empty()))
        return std::nullopt;
    UserData data;
    if (const auto avatar = tree->GetProperty("A")) {
        const std::string& text = avatar->Value();
        int id = -1;
        // A text that does not begin with a number, or whose number overflows an int, leaves the
        // avatar at -1; from_chars reports this without throwing.
        if (std::from_chars(text.data(), text.data() + text.size(), id).ec == std::errc())
            data.avatarId = id;
    }
    data.stats = ValueText(*tree, "S");
    if (const auto id = tree->GetProperty("DP"); id && id->Value() != "null")
        data.dataPointId = id->Value();
    data.customData = ValueText(*tree, "CD");
    return data;
}

UserData UserData::FromString(std::string_view text) {
    const std::size_t split = text.find("|||");
    if (split == std::string_view::npos)
        return {};
    std::string_view rest = text.substr(split + 3);
    // In "-1|||{...}" the mark is found at 2 and the JSON starts at 5. A second mark would end it;
    // without one, find gives npos and the whole rest is kept.
    rest = rest.substr(0, rest.find("|||"));
    if (rest.empty())
        return {};
    return FromJson(rest).value_or(UserData{});
}

std::shared_ptr<Stats> UserData::GetStats() const {
    return stats ? BettingStatistics::FromJson(*stats) : nullptr;
}

void UserData::SetStats(const Stats& value) {
    stats = BettingStatistics::ToJson(value);
}

std::string UserData::JsonOf(const engine::TypeInfo& type, const void* value) {
    return Velmoran::Json::SerializeToString(type, value);
}

engine::Boxed UserData::CustomDataAs(const engine::TypeInfo& type) const {
    if (!customData)
        return {};
    // A record is kept as a JSON object: a list or a bare value is no record.
    try {
        const auto tree = Velmoran::Json::GetPropertyTreeFromJson(*customData);
        if (!tree || tree->HasSequentialLayout)
            return {};
        return Velmoran::Json::DeserializeFromPropertyTree(type, tree);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace QORVX
