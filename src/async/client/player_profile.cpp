/*
 * Keeps the local player's profile across the framework's data container, the engine's preferences
 * and a few statics that last only for the run. Getters read the stored value afresh, and some
 * fall back to a preference entry of an older installation. Setters go through Write, which saves
 * the container at once for some values and leaves it unsaved for others. Avatar id, custom data
 * and profile id live together in one JSON record, so changing one means reading the record,
 * altering the copy and writing it back whole.
 */
#include "async/client/player_profile.h"

#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/data_records.h"
#include "async/client/league_result.h"
#include "async/client/stored_values.h"
#include "async/modes/betting_statistics.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/vanity_items_manager.h"
#include "data/service/data_service_interface.h"
#include "devtools/testplugins/social_plugins.h"
#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/io/preferences.h"
#include "framework/core/core.h"
#include "framework/serialization/json.h"
#include "framework/util/smart_property.h"

namespace QORVX {

namespace {

Velmoran::IDataService* Data() {
    return Velmoran::Core::Data.get();
}

using stored::Container;
using stored::Property;
using stored::Read;

/// Sets the property and, for the values marked so, saves the framework's container.
template <class T>
void Write(std::string_view key, T value, bool save) {
    // With no property for the key the value is dropped without an error, so a getter called
    // afterwards can still return the old value.
    if (const auto property = Property<T>(key)) {
        property->SetValue(std::move(value));
        if (save)
            Data()->Save(Betting::DataContainerKey());
    }
}

/// Whether an older installation's preference entry still speaks for the value.
bool UsesLegacy(std::string_view key) {
    // The test is whether the key exists, not whether its value is empty: once a value has been
    // written to the container, the preference is ignored, even if that value is an empty string.
    return !Data() || !Data()->ContainsPropertyKey(std::string(key));
}

engine::Preferences& ProfilePreferences() {
    return engine::Preferences::Shared();
}

void WritePreference(std::string_view key, const std::string& value) {
    ProfilePreferences().SetString(key, value);
    // Flushed on every write, so the entry does not wait for a later flush by someone else.
    ProfilePreferences().Flush();
}

} // namespace

std::string PlayerProfile::playerId() {
    std::string id = Read<std::string>("qorvx_playerid");
    // Unlike the nickname, the id falls back on an empty value and not on a missing key, so
    // storing an empty id brings the guest id back.
    return id.empty() ? ProfilePreferences().GetString("GuestId") : id;
}
void PlayerProfile::SetPlayerId(const std::string& value) {
    Write<std::string>("qorvx_playerid", value, true);
}

// The key is kept with the id it belongs to, so that a changed id never goes with another player's key.
std::string PlayerProfile::playerKey() {
    const std::string kept = Read<std::string>("qorvx_playerkey");
    // The first space ends the id, so an id must not contain one, while the key may. With "17 abc"
    // stored, player 17 gets "abc" and player 18 gets an empty key.
    const std::size_t space = kept.find(' ');
    if (space == std::string::npos || kept.substr(0, space) != playerId())
        return {};
    return kept.substr(space + 1);
}
void PlayerProfile::SetPlayerKey(const std::string& id, const std::string& key) {
    // An empty key is stored as empty text without the id; the getter then finds no space and
    // returns an empty key.
    Write<std::string>("qorvx_playerkey", key.empty() ? std::string() : id + " " + key, true);
}

std::string PlayerProfile::myNickname() {
    return UsesLegacy("qorvx_nickname") ? ProfilePreferences().GetString("MyNickname")
                                        : Read<std::string>("qorvx_nickname");
}
void PlayerProfile::SetMyNickname(const std::string& value) {
    Write<std::string>("qorvx_nickname", value, true);
}

std::string PlayerProfile::generatedName() {
    return UsesLegacy("qorvx_generatedName") ? ProfilePreferences().GetString("qorvx_guestName")
                                             : Read<std::string>("qorvx_generatedName");
}
void PlayerProfile::SetGeneratedName(const std::string& value) {
    Write<std::string>("qorvx_generatedName", value, true);
}

bool PlayerProfile::IsNameManualySet() {
    // The old entry is an integer, where only 1 means true, and its name orders the words
    // differently from the container's key. Both spellings must stay as they are, or stored
    // choices are no longer found.
    return UsesLegacy("qorvx_nameSetManualy") ? ProfilePreferences().GetInt("qorvx_nameManualySet") == 1
                                              : Read<bool>("qorvx_nameSetManualy");
}
void PlayerProfile::SetIsNameManualySet(bool value) {
    Write<bool>("qorvx_nameSetManualy", value, true);
}

std::string PlayerProfile::facebookId() {
    return ProfilePreferences().GetString("qorvx_facebookId");
}
void PlayerProfile::SetFacebookId(const std::string& value) {
    WritePreference("qorvx_facebookId", value);
}
std::string PlayerProfile::realName() {
    return ProfilePreferences().GetString("RealName");
}
void PlayerProfile::SetRealName(const std::string& value) {
    WritePreference("RealName", value);
}
std::string PlayerProfile::myLink() {
    return ProfilePreferences().GetString("MyLink");
}
void PlayerProfile::SetMyLink(const std::string& value) {
    WritePreference("MyLink", value);
}

int PlayerProfile::league() {
    constexpr std::string_view key = "qorvx_league_enc";
    // The older entry was stored plainly.
    if (UsesLegacy(key))
        return ProfilePreferences().GetInt("MyLeague");
    // XOR with the same number undoes itself, so the setter and this line must use the same Xor().
    // If it were 6, league 3 would be stored as 5, and 5 ^ 6 gives 3 again. Changing the number
    // would garble leagues already stored.
    return Read<std::int32_t>(key) ^ LevellingManager::Xor();
}
void PlayerProfile::SetLeague(int value) {
    Write<std::int32_t>("qorvx_league_enc", value ^ LevellingManager::Xor(), false);
}

int PlayerProfile::previousLeagueWeek() {
    return Read<std::int32_t>("qorvx_league_week");
}
void PlayerProfile::SetPreviousLeagueWeek(int value) {
    Write<std::int32_t>("qorvx_league_week", value, false);
}

std::shared_ptr<LeagueResult> PlayerProfile::previousWeekResults() {
    return Read<std::shared_ptr<LeagueResult>>("qorvx_league_results");
}
void PlayerProfile::SetPreviousWeekResults(std::shared_ptr<LeagueResult> value) {
    Write<std::shared_ptr<LeagueResult>>("qorvx_league_results", std::move(value), false);
}

std::string PlayerProfile::ToJson(const engine::TypeInfo& type, const void* value) {
    return Velmoran::Json::SerializeToString(type, value);
}

engine::Boxed PlayerProfile::FromJson(const engine::TypeInfo& type, const std::string& json) {
    // The stored text stays as it is: a broken record reads as none, and the next write replaces it.
    try {
        // Only the invalid-format exception becomes an empty box; any other one passes through to
        // the caller.
        return Velmoran::Json::DeserializeFromString(type, json);
    } catch (const Velmoran::InvalidJsonFormatException& error) {
        engine::LogError("The stored {} of the player's profile is unreadable: {}", type.name, error.what());
        return {};
    }
}

bool PlayerProfile::isFacebookAvatarSetAsPlayerPicture() {
    // The stored flag is the player's choice, and the login is checked on top of it. Logging out
    // therefore makes this false without erasing the choice, and a later login makes it true
    // again.
    if (!Read<bool>("BETTING_isFacebookAvatarSetAsPlayerPicture"))
        return false;
    const auto plugins = Velmoran::Core::GetService<Velmoran::TestPlugins::TestPluginsService>();
    return plugins && plugins->Social().facebook.IsLoggedIn();
}
void PlayerProfile::SetIsFacebookAvatarSetAsPlayerPicture(bool value) {
    Write<bool>("BETTING_isFacebookAvatarSetAsPlayerPicture", value, false);
}

UserData PlayerProfile::userData() {
    // A missing or unreadable record reads as a default one, so the setters below that change a
    // single field still work, but then write the other fields back as defaults.
    return UserData::FromJson(Read<std::string>("qorvx_userData")).value_or(UserData{});
}
void PlayerProfile::SetUserData(const UserData& value) {
    Write<std::string>("qorvx_userData", value.ToJson(), true);
}

std::string PlayerProfile::preferredRegion() {
    return Read<std::string>("qorvx_preferred_region");
}
void PlayerProfile::SetPreferredRegion(const std::string& value) {
    Write<std::string>("qorvx_preferred_region", value, false);
}
std::vector<std::string> PlayerProfile::regions() {
    return Read<std::vector<std::string>>("qorvx_regions");
}
void PlayerProfile::SetRegions(const std::vector<std::string>& value) {
    Write<std::vector<std::string>>("qorvx_regions", value, false);
}
std::string PlayerProfile::avatar() {
    return Read<std::string>("qorvx_avatar");
}
void PlayerProfile::SetAvatar(const std::string& value) {
    Write<std::string>("qorvx_avatar", value, true);
}
std::string PlayerProfile::smallCustomDataJson() {
    return Read<std::string>("qorvx_scd");
}
void PlayerProfile::SetSmallCustomDataJson(const std::string& value) {
    Write<std::string>("qorvx_scd", value, true);
}
std::string PlayerProfile::country() {
    // GetCountryCode() runs on every call, even when a country is stored, because it is passed as
    // an argument.
    return Read<std::string>("QORVX_country", GetCountryCode());
}
void PlayerProfile::SetCountry(const std::string& value) {
    Write<std::string>("QORVX_country", value, false);
}

void PlayerProfile::SetAvatarId(int value) {
    // This is a copy, so nothing changes until SetUserData writes the whole record. Starting from
    // a fresh UserData instead would wipe the custom data and the profile id.
    UserData data = userData();
    data.avatarId = value;
    SetUserData(data);
}

int PlayerProfile::level() {
    return LevellingManager::VisibleLevel().value_or(1);
}

PlayerData PlayerProfile::GetPlayerData() {
    PlayerData data;
    data.name = myNickname();
    data.id = Configuration::PlayerId;
    data.facebookId = facebookId();
    data.country = country();
    // The visible level counts from 1 and PlayerData counts from 0: level 5 on screen is passed on
    // as 4, and visibleLevel() turns it back into 5.
    data.level = level() - 1;
    data.league = league();
    data.userData = userData();
    // The statistics go only into the returned copy; the stored record is not written here.
    // GetStats() is dereferenced untested, so it has to return an object.
    data.userData.SetStats(*BettingStatistics::GetStats());
    return data;
}

void PlayerProfile::SetCustomDataJson(const std::string& json) {
    UserData data = userData();
    data.customData = json;
    // The text goes into the stored record as it stands, so text that is not one JSON value would leave the whole
    // record unreadable, and its next write would start it afresh.
    bool readable = false;
    try {
        // Empty text fails before anything is parsed. Other text must parse on its own, and then
        // the complete record must survive being written out and read back. A failed test and the
        // format exception both leave `readable` false.
        readable = !json.empty() && Velmoran::Json::GetPropertyTreeFromJson(json) && UserData::FromJson(data.ToJson());
    } catch (const Velmoran::InvalidJsonFormatException&) {
    }
    if (!readable) {
        engine::LogError("The player's custom data is not one JSON value, so the profile keeps what it had");
        // Only the local copy holds the rejected text, so leaving here keeps the stored record
        // unchanged.
        return;
    }
    SetUserData(data);
}

void PlayerProfile::SetPlayerProfileId(const std::string& value) {
    UserData data = userData();
    data.dataPointId = value;
    SetUserData(data);
}

void PlayerProfile::SetUserFacebookAvatar(std::shared_ptr<engine::Sprite> picture) {
    // Stored before the event is raised, so a handler that asks for playerPicture() already sees
    // the new avatar. It is held in memory only and has to be set again after Reset or a restart.
    facebookAvatar = picture;
    facebookAvatarSet.Raise(facebookAvatar);
}

void PlayerProfile::SetUserNickname(const std::string& name) {
    SetMyNickname(name);
    // Handlers get the nickname as it reads back from storage, not the argument, so they see what
    // later readers will see.
    facebookNameSet.Raise(myNickname());
}

void PlayerProfile::SetUserFacebookAvatarAsPlayerPicture() {
    if (isFacebookAvatarSetAsPlayerPicture())
        return;
    SetIsFacebookAvatarSetAsPlayerPicture(true);
    // The id -1 is what playerPicture() looks for before it uses the Facebook avatar. With a
    // client running, the change goes through the client; without one, it is written straight into
    // the stored record.
    if (Client* client = Client::Instance())
        client->SetAvatar(-1);
    else
        SetAvatarId(-1);
}

void PlayerProfile::UnsetUserFacebookAvatarAsPlayerPicture() {
    if (isFacebookAvatarSetAsPlayerPicture())
        SetIsFacebookAvatarSetAsPlayerPicture(false);
}

std::shared_ptr<engine::Sprite> PlayerProfile::playerPicture() {
    // Once a handler is registered it alone decides: if it leaves the texture null, the result is
    // no picture, and the sources below are not tried.
    if (playerAvatarRequested.HasHandlers()) {
        std::shared_ptr<engine::Texture> texture;
        playerAvatarRequested.Raise(texture);
        if (!texture)
            return nullptr;
        auto picture = std::make_shared<engine::Sprite>();
        picture->texture = std::move(texture); // the whole texture, centred
        picture->pixelsPerUnit = 100;
        return picture;
    }
    // From here the first source that has a picture wins: the one set by hand, then the Facebook
    // avatar, then the saved vanity item. With avatar id -1 but no Facebook picture loaded yet,
    // the vanity item is used.
    if (manuallySetPlayerPicture)
        return manuallySetPlayerPicture;
    if (avatarId() == -1 && facebookAvatar)
        return facebookAvatar;
    if (const auto avatar = VanityItemsManager::GetCurrentlySavedPlayerAvatarVanityItem())
        return avatar->itemSprite;
    return nullptr;
}

void PlayerProfile::Reset() {
    // Only in-memory state is dropped; the container and the preferences keep their values. The
    // events lose their handlers too, so listeners must subscribe again afterwards.
    isAssignedToLeague = false;
    facebookAvatar.reset();
    manuallySetPlayerPicture.reset();
    facebookAvatarSet.Clear();
    facebookNameSet.Clear();
    playerAvatarRequested.Clear();
}

} // namespace QORVX
