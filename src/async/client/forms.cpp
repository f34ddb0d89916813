/*
 * Gathers the fields of HTTP calls as ordered name and value pairs and turns them into the form
 * that is sent. Constructors put in the identifying fields first, beginning with a fresh stamp
 * that the "auth" hash is computed over. ToHttpForm then copies the fields and hands them to
 * Finish, where a signed form appends a proof over everything before it. The stamps share the
 * request counter, which each constructor that draws one raises afterwards.
 */
#include "async/client/forms.h"

#include "async/client/configuration.h"
#include "async/client/player_profile.h"
#include "engine/core/log.h"
#include "engine/io/crypto.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>

namespace QORVX {

// An absent value adds nothing and leaves the name free, while an empty text is a value and is
// kept. A second field of the same name throws.
void AnonymousFormBase::AddField(std::string name, std::optional<std::string> value) {
    if (!value)
        return;
    if (std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == name; }))
        throw std::logic_error("the form field " + name + " is added twice");
    entries.emplace_back(std::move(name), std::move(value));
}

void AnonymousFormBase::AddField(std::string name, int value) {
    AddField(std::move(name), std::optional<std::string>(std::to_string(value)));
}

void AnonymousFormBase::AddField(std::string name, float value) {
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float,
    // with a point in any locale: 0.1f gives "0.1". It writes no terminator, so result.ptr marks
    // the end.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    AddField(std::move(name), std::optional<std::string>(std::string(buffer, result.ptr)));
}

namespace {

/// The general format with 7 significant digits, in the decimal mark and minus sign of the C library's locale.
std::string General7(float value) {
    char buffer[48];
    // 1234567 stays "1234567", but 12345678 becomes "1.234568e+07". A failed snprintf returns a
    // negative length, which becomes an empty text.
    const int length = std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
    return std::string(buffer, static_cast<std::size_t>(std::max(0, length)));
}

} // namespace

std::string AnonymousFormBase::ScoreText(float value) {
    std::string text = General7(value);
    // Whatever the device writes as its decimal mark, this form always carries a point.
    const std::lconv* locale = std::localeconv();
    // Kept as a string because a locale's mark may take more than one byte.
    const std::string mark = locale && locale->decimal_point && *locale->decimal_point ? locale->decimal_point : ".";
    if (mark != ".")
        if (const auto at = text.find(mark); at != std::string::npos)
            text.replace(at, mark.size(), ".");
    return text;
}

std::string AnonymousFormBase::DeviceScoreText(float value) {
    return General7(value);
}

// A false flag leaves the field out altogether, whereas AddFlag10 sends "0".
void AnonymousFormBase::AddFlag(std::string name, bool value) {
    if (value)
        AddField(std::move(name), "1");
}

void AnonymousFormBase::AddFlag10(std::string name, bool value) {
    AddField(std::move(name), value ? "1" : "0");
}

void AnonymousFormBase::AddOptional(std::string name, std::optional<int> value) {
    if (value)
        AddField(std::move(name), *value);
}

// No list means no field, but an empty list sends the field with an empty text. Two items "a" and
// "b" give "a,b".
void AnonymousFormBase::AddList(std::string name, const std::optional<std::vector<std::string>>& list) {
    if (!list)
        return;
    std::string text;
    for (std::size_t i = 0; i < list->size(); ++i)
        text += (i ? "," : "") + (*list)[i];
    AddField(std::move(name), std::move(text));
}

void AnonymousFormBase::AddNonEmpty(std::string name, std::optional<std::string> value) {
    if (value && !value->empty())
        AddField(std::move(name), std::move(value));
}

void AnonymousFormBase::AddRegions() {
    // The profile keeps no region as an empty preferred region; a list stored without one is not sent either.
    const std::string preferred = PlayerProfile::preferredRegion();
    if (preferred.empty())
        return;
    AddList("LoR", PlayerProfile::regions());
    AddField("PReg", preferred);
}

// The entries are left as they are, so converting the same form again carries the same stamp and
// call number. Finish must come last, as its proof covers only the fields already in the form.
std::vector<std::pair<std::string, std::string>> AnonymousFormBase::ToHttpForm(std::string_view call) const {
    std::vector<std::pair<std::string, std::string>> form;
    for (const auto& [name, value] : entries) {
        if (!value) {
            engine::LogError("{} parameter is null", name);
            continue;
        }
        form.emplace_back(name, *value);
    }
    Finish(form, call);
    return form;
}

std::string AnonymousFormBase::GetMd5Hash(std::string_view text) {
    return engine::Md5Hex(text);
}

std::string AnonymousFormBase::RandomString() {
    std::mt19937 generator(std::random_device{}());
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::string s(16, 'A');
    // 0.5 gives 13 and so 'N'. The cap at 25 matters if the distribution rounds up to 1.0, which
    // would otherwise give the character after 'Z'.
    for (char& c : s)
        c = static_cast<char>('A' + std::min(25, static_cast<int>(unit(generator) * 26)));
    return s;
}

// Call it once per form, since a second "r" would throw. The result is the first half of the 32
// hex digits, returned so that the caller can work it into "auth".
std::string AnonymousFormBase::Stamp() {
    std::string r = GetMd5Hash(std::to_string(reqCounter) + RandomString()).substr(0, 16);
    AddField("r", r);
    AnonymousForm::lastHashStamp = r;
    return r;
}

AnonymousForm::AnonymousForm() {
    const std::string r = Stamp();
    AddField("auth",
             GetMd5Hash("a:" + Configuration::AppId.value_or("") + ":" + r + ":" + Configuration::Code.value_or("")));
    ++reqCounter;
    // Without an application id this field is missing, while "sessid" is sent even when empty.
    AddField("Ap", Configuration::AppId);
    AddField("sessid", Configuration::SessionId.value_or(""));
}

SignedForm::SignedForm() {
    AddField("P", Configuration::PlayerId);
    AddField("n", NextCallNumber());
}

// Without a player id or a non-empty key the form goes out with no "Pk". The proof is computed
// before it is appended, so it does not cover itself.
void SignedForm::Finish(std::vector<std::pair<std::string, std::string>>& form, std::string_view call) const {
    // Proves that this call comes from the game that registered the player, without sending his key itself.
    if (Configuration::PlayerId && Configuration::PlayerKey && !Configuration::PlayerKey->empty())
        form.emplace_back("Pk", SignedCallProof(*Configuration::PlayerKey, call, form));
}

std::string AnonymousFormBase::SignedCallProof(std::string_view key, std::string_view call,
                                               const std::vector<std::pair<std::string, std::string>>& fields) {
    // With the call's name as the leading field, a proof made for one call does not match another
    // with equal fields.
    std::vector<std::pair<std::string, std::string>> named{{"call", std::string(call)}};
    named.insert(named.end(), fields.begin(), fields.end());
    return CallProof(key, named);
}

std::string AnonymousFormBase::NextCallNumber() {
    // Counted from the clock's microseconds as the game starts, so that a game started again goes on above the
    // numbers of its last run, should it find its former session.
    static std::atomic<std::int64_t> last{
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count()};
    // The atomic increment returns the new value, so two threads never draw the same number.
    return std::to_string(++last);
}

// Lengths in front of names and values fix where each one ends: "ab" with "c" gives "2:ab1:c",
// while "a" with "bc" gives "1:a2:bc". The order of the fields counts too.
std::string AnonymousFormBase::CallProof(std::string_view key,
                                         const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string text;
    for (const auto& [name, value] : fields)
        text += fmt::format("{}:{}{}:{}", name.size(), name, value.size(), value);
    return engine::ToHex(engine::HmacSha256(engine::AsBytes(key), engine::AsBytes(text)));
}

StartSessionParams::StartSessionParams() {
    const std::string r = Stamp();
    // Here the hash takes the salt directly followed by the stamp, and a missing salt counts as
    // empty text.
    AddField("auth", GetMd5Hash(MultiplayerSettings::sessionStartSalt.value_or("") + r));
    ++reqCounter;
}

} // namespace QORVX
