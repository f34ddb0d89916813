#pragma once

#include "async/client/user_data.h"
#include "engine/core/event.h"
#include "engine/reflect/boxed.h"
#include "engine/reflect/type_of.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Sprite;
class Texture;
} // namespace engine

namespace QORVX {

struct LeagueResult;
struct PlayerData;

/// The base of the game's small records kept in the profile as JSON.
struct SmallCustomData {
    virtual ~SmallCustomData() = default;
};

/// The local player as the game server knows him: id, nickname, league, country, regions, avatar and custom data.
///
/// Most values are properties of the data service in the framework's container (`Betting::DataContainerKey`); the
/// social-network id and name and the server's link text live in the preferences. A few values fall back to the
/// preference keys of older installations for as long as the container has no property of their own. Values marked
/// "saved" save the container at once; the others reach storage with its next save.
class PlayerProfile {
public:
    /// Saved. An empty stored id falls back to the older "GuestId".
    static std::string playerId();
    static void SetPlayerId(const std::string& value);
    /// Saved. The key that the server gave with the player's id; empty when the stored id is another's or the
    /// player was registered before the server gave keys.
    static std::string playerKey();
    static void SetPlayerKey(const std::string& id, const std::string& key);
    /// Saved.
    static std::string myNickname();
    static void SetMyNickname(const std::string& value);
    /// Saved.
    static std::string generatedName();
    static void SetGeneratedName(const std::string& value);
    /// Saved.
    static bool IsNameManualySet();
    static void SetIsNameManualySet(bool value);

    // In the preferences; each write flushes them.
    static std::string facebookId();
    static void SetFacebookId(const std::string& value);
    static std::string realName();
    static void SetRealName(const std::string& value);
    static std::string myLink();
    static void SetMyLink(const std::string& value);

    /// Stored masked with the per-install key, so the stored number is not the league.
    static int league();
    static void SetLeague(int value);
    static int previousLeagueWeek();
    static void SetPreviousLeagueWeek(int value);
    /// None until the server reported a week.
    static std::shared_ptr<LeagueResult> previousWeekResults();
    static void SetPreviousWeekResults(std::shared_ptr<LeagueResult> value);
    /// The stored flag, and only while the social network reports a log-in.
    static bool isFacebookAvatarSetAsPlayerPicture();
    static void SetIsFacebookAvatarSetAsPlayerPicture(bool value);
    /// Saved. A stored text that does not read gives a fresh record, and stays stored until the next write.
    static UserData userData();
    static void SetUserData(const UserData& value);
    /// Empty for none.
    static std::string preferredRegion();
    static void SetPreferredRegion(const std::string& value);
    static std::vector<std::string> regions();
    static void SetRegions(const std::vector<std::string>& value);
    /// Saved.
    static std::string avatar();
    static void SetAvatar(const std::string& value);
    /// Saved.
    static std::string smallCustomDataJson();
    static void SetSmallCustomDataJson(const std::string& value);
    /// "en" until the client stores one.
    static std::string country();
    static void SetCountry(const std::string& value);

    static bool isUserRegistered() { return !playerId().empty(); }
    static bool isLoggedInToFacebook() { return !facebookId().empty(); }
    static int avatarId() { return userData().avatarId; }
    static void SetAvatarId(int value);
    /// The level players see, from 1: the first while levelling has given none.
    static int level();

    static UserData GetUserData() { return userData(); }
    /// The local player as a record of the kind that describes other players.
    static PlayerData GetPlayerData();
    /// `customData` becomes the JSON text given; text that is not one JSON value is refused with a logged error.
    static void SetCustomDataJson(const std::string& json);
    static std::optional<std::string> GetCustomDataJson() { return userData().customData; }
    /// `customData` becomes the JSON form of the record.
    template <class T>
    static void SetCustomData(const T& value) {
        SetCustomDataJson(ToJson(engine::TypeOf<T>(), &value));
    }
    /// Null when there is none, it is no `T` or the stored text does not read (logged as an error).
    template <class T>
    static std::shared_ptr<T> GetCustomData() {
        const auto json = GetCustomDataJson();
        return json ? FromJson(engine::TypeOf<T>(), *json).template ShareAs<T>() : nullptr;
    }
    template <class T>
    static void SetSmallCustomData(const T& data) {
        static_assert(std::is_base_of_v<SmallCustomData, T>);
        SetSmallCustomDataJson(ToJson(engine::TypeOf<T>(), &data));
    }
    /// Null when there is none or it does not read, as `GetCustomData`.
    template <class T>
    static std::shared_ptr<T> GetSmallCustomData() {
        const std::string json = smallCustomDataJson();
        return json.empty() ? nullptr : FromJson(engine::TypeOf<T>(), json).template ShareAs<T>();
    }
    static void SetPlayerProfileId(const std::string& value);
    static std::string GetCountryCode() { return "en"; }

    static void SetPlayerPictureManually(std::shared_ptr<engine::Sprite> picture) {
        manuallySetPlayerPicture = picture;
    }
    static void SetUserFacebookAvatar(std::shared_ptr<engine::Sprite> picture);
    static void SetUserNickname(const std::string& name);
    static void SetUserFacebookAvatarAsPlayerPicture();
    static void UnsetUserFacebookAvatarAsPlayerPicture();
    /// The picture of a provider when one listens to `playerAvatarRequested`; else a manual picture; else the
    /// social-network one while the avatar id asks for it; else none, as the game has no avatar items.
    static std::shared_ptr<engine::Sprite> playerPicture();

    /// Back to a process start: the values held in memory are lost.
    static void Reset();

    // In memory only.
    static inline bool isAssignedToLeague = false;
    static inline std::shared_ptr<engine::Sprite> facebookAvatar;
    static inline std::shared_ptr<engine::Sprite> manuallySetPlayerPicture;

    static inline engine::Event<const std::shared_ptr<engine::Sprite>&> facebookAvatarSet;
    static inline engine::Event<const std::string&> facebookNameSet;
    /// Asked for the player's picture: a provider puts its texture in; the last one to answer wins.
    static inline engine::Event<std::shared_ptr<engine::Texture>&> playerAvatarRequested;

private:
    static std::string ToJson(const engine::TypeInfo& type, const void* value);
    static engine::Boxed FromJson(const engine::TypeInfo& type, const std::string& json);
};

} // namespace QORVX
