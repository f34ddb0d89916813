#pragma once

#include "async/client/json.h"
#include "async/client/request.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmoran::TestPlugins {
class TestPluginsService;
}

namespace QORVX {

using FriendNames = std::map<std::string, std::string>;

/// One call to the social network's graph, taking its turn in the client's queue under the watchdog. The answer is
/// the object that the call returned; a call that returned something else answers with an empty object.
class FacebookGraphRequest : public TypedRequest<JsonObject> {
public:
    FacebookGraphRequest(std::string graphRequest, std::function<void(const JsonObject&)> onSuccess,
                         ErrorHandler onError);
    std::string ToString() const override { return "facebook " + graphRequest; }

    /// Reads the plug-in's completion: no error text is a success.
    static void RequestCallback(const std::optional<std::string>& error, const std::optional<std::string>& result,
                                const RequestHandler& callback);

    std::string graphRequest;

protected:
    void SendTyped(RequestHandler handler) override;
};

/// The social network's calls as requests of the client's queue, and the readers of their answers.
namespace FBRequests {
inline constexpr int maxRecipients = 10;
inline constexpr std::string_view FriendSelectorTitle = "Select friend to challenge";
inline constexpr std::string_view FriendSelectorMessage = "Derp";
inline constexpr std::string_view FriendSelectorData = "{}";
/// The selector's filters; the plug-in is not sent them.
inline constexpr std::string_view FriendSelectorFilters = R"(["all","app_users","app_non_users"])";

std::shared_ptr<Request> GetMyName(std::function<void(const std::string&)> callback);
std::shared_ptr<Request> GetFriendName(const std::string& id, std::function<void(const std::string&)> callback);
/// Ids in the answer's order, and id → name.
std::shared_ptr<Request> GetFriends(std::function<void(const std::vector<std::string>&, const FriendNames&)> callback);
/// Id → name and id → picture address.
std::shared_ptr<Request> GetInvitableFriends(std::function<void(const FriendNames&, const FriendNames&)> callback);
/// The plug-in's selector of friends, offering none of `excludedFriendsIds`; the callback gets the chosen ids.
std::shared_ptr<Request> FriendSelector(const std::vector<std::string>& excludedFriendsIds,
                                        std::function<void(const std::vector<std::string>&)> callback);
void OnError(ErrorType errorType, const std::string& result, Request& request);

std::string OnGetMyName(const JsonObject& answer);
std::string OnGetFriendName(const JsonObject& answer);
void OnGetFriends(const JsonObject& answer, std::vector<std::string>& ids, FriendNames& names);
void OnGetInvitableFriends(const JsonObject& answer, FriendNames& names, FriendNames& pictures);
/// The "to" of a selector's answer, as a text of ids separated by commas or as a list.
std::vector<std::string> OnFriendsSelected(const JsonObject& answer);
} // namespace FBRequests

/// The player on the social network: his name there and a short nickname made of it, his friends, the friends not
/// to be offered again, and the selector and invitation with which he challenges friends. An invitation that the
/// network confirms is rewarded once per newly chosen friend.
///
/// The client's social handler: a component of its persistent object, made when the client starts.
class FacebookClient : public engine::Component {
public:
    /// The preference listing every friend ever chosen, each id preceded by "&".
    static constexpr std::string_view invitedPrefsKey = "bettingInvitedPrefs";
    static constexpr std::string_view inviteMessage = "Come and Play this Awesome Game With Me!";

    /// The client's social handler; none before the client starts and after it has gone.
    static FacebookClient* Instance() { return instance.Get(); }
    /// The social network's own log-in state.
    static bool IsLoggedIn();

    engine::Event<> DidChooseFriends, DidNotChooseAnyFriends, FriendsPicturesReceived;
    /// After every friends download: whether the ids differ from the download before.
    engine::Event<bool> FriendsListReceived;

    std::string name;
    std::string shortName;
    bool isFriendSelectorShown = false;
    bool invitableFriendsAcquired = false;
    bool isInvitingOnFacebook = false;
    FriendNames friendsDictionary;
    FriendNames invitableFriendsDictionary;
    FriendNames invitableFriendsPictureLinksDictionary;
    std::vector<std::string> currentOpponentIds;
    std::vector<std::string> currentOpponentNames;
    std::vector<std::string> excludedNames;
    std::vector<std::string> excludedFriendsIds;
    /// The friend ids of the last download; empty before one and after a log-out.
    std::vector<std::string> friendsArray;
    /// Friends newly chosen in the last selection: what an invitation is rewarded for.
    static inline std::int32_t selectedFriendsCount = 0;

    std::shared_ptr<Request> GetMyNameRequest();
    void OnGetMyNameSuccessful(const std::string& fullName);
    /// The first word, then the first letter of the second and third words.
    static std::string BuildNickname(std::string_view fullName);

    std::shared_ptr<Request> GetFriends();
    void GetFriendsCallback(const std::vector<std::string>& friendsIds, const FriendNames& friends);
    void GetInvitableFriendsListCallback(const FriendNames& names, const FriendNames& pictures);
    /// A changed list goes to the server with the player's data.
    void OnFriendsListReceived(bool friendsListChanged);

    /// Keeps the given ids that are friends, once each, when logged in.
    void SetExcludedFriends(const std::vector<std::string>& ids);
    /// Opens the social network's selector through the client's queue, then fetches the chosen friends' names.
    void SelectFiends();
    void ChooseOpponent();
    void FriendsSelectedSuccessful(const std::vector<std::string>& selectedOpponentsIds);
    /// None without ids.
    std::shared_ptr<Request> GetFriendsNamesRequest(const std::vector<std::string>& opponentIds);
    void OnOpponentsSelected();
    /// The answer of a selector of the game's own.
    void FriendsFromCustomFriendSelector(const std::vector<std::string>& ids, const std::vector<std::string>& names);
    /// To every chosen friend after a selection, else to this one.
    void InviteOnFacebook(const std::optional<std::string>& opponentId);

    void OnDidChooseFriends();
    void OnDidNotChooseAnyFriends() {}
    void OnFriendsPicturesReceived() {}
    void OnLoggedOut();
    static void OnInviteOnFacebookSuceeded();
    static void OnInviteOnFacebookFailed();

    static void Describe(engine::TypeBuilder<FacebookClient>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<FacebookClient> instance;
    /// The plug-ins whose events this handler heard from its creation on.
    std::weak_ptr<Velmoran::TestPlugins::TestPluginsService> plugins;
};

} // namespace QORVX
