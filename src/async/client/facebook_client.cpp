/*
 * Sends Facebook calls through the test plug-in service and keeps the results: the player's name,
 * friends and chosen opponents. An answer arrives as text, is parsed into a JSON object, reduced
 * to names or ids by the FBRequests functions and handed to the client's callbacks. Choosing
 * opponents runs in steps: ids are stored, names are fetched, DidChooseFriends is raised, and its
 * handler sends the invitation. These steps share the current opponents, a one-shot inviting flag
 * and a count of newly chosen friends, which the plug-in's success event turns into a reward.
 * OnCreate must run first to connect the events.
 */
#include "async/client/facebook_client.h"

#include "async/client/client.h"
#include "async/client/player_profile.h"
#include "async/client/reward_manager.h"
#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/test_plugins_service.h"
#include "engine/core/log.h"
#include "engine/io/preferences.h"
#include "framework/core/core.h"

#include <algorithm>

namespace QORVX {

namespace {

// Looked up afresh for each use, since the service may be absent or not yet initialised; null
// stands for both. The plain pointer does not keep the service alive, so use it at once and do not
// store it.
Velmoran::TestPlugins::Facebook* SocialPlugin() {
    const auto plugins = Velmoran::Core::GetService<Velmoran::TestPlugins::TestPluginsService>();
    return plugins && plugins->IsInitialized() ? &plugins->Social().facebook : nullptr;
}

// Scans the members in order and returns the first match. The pointer leads into the object and is
// valid only while that object lives; null means the key is missing, which differs from a key
// whose value is JSON null.
const JsonValue* GraphMember(const JsonObject& object, std::string_view key) {
    for (const auto& [name, value] : object)
        if (name == key)
            return &value;
    return nullptr;
}

// A missing member and a JSON null both become an empty string, so callers need no check of their
// own. A value that is not a string, such as an id sent as a number, is turned into text.
std::string GraphText(const JsonValue* value) {
    if (!value || value->IsNull())
        return {};
    return value->IsString() ? value->AsString() : value->Text();
}

/// The entries of the answer's "data" list that are objects.
std::vector<const JsonObject*> GraphDataEntries(const JsonObject& answer) {
    // These are pointers into the answer, not copies, so the answer must outlive the list. An
    // answer without a "data" array gives an empty list.
    std::vector<const JsonObject*> entries;
    if (const JsonValue* data = GraphMember(answer, "data"); data && data->IsArray())
        for (const JsonValue& entry : data->AsArray())
            if (entry.IsObject())
                entries.push_back(&entry.AsObject());
    return entries;
}

// Appends to the list without clearing it and keeps empty pieces: "a,,b" gives "a", "" and "b".
// Even an empty text adds one empty piece, and BuildNickname relies on that when it reads the
// first part.
void SplitAt(std::string_view text, char at, std::vector<std::string>& into) {
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find(at, from);
        into.emplace_back(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
        if (end == std::string_view::npos)
            return;
        // After a separator at the very end this equals the length of the text, which substr
        // accepts, so "a," gives "a" and a last empty piece.
        from = end + 1;
    }
}

// Without a client the request is dropped unsent, and none of its callbacks run.
void QueueOnClient(std::shared_ptr<Request> request) {
    if (Client* client = Client::Instance())
        client->requestQueue.Add(std::move(request));
}

} // namespace

// --- Graph calls --------------------------------------------------------------------------------------------------

FacebookGraphRequest::FacebookGraphRequest(std::string graphRequest, std::function<void(const JsonObject&)> onSuccess,
                                           ErrorHandler onError)
    : TypedRequest<JsonObject>(std::move(onSuccess), std::move(onError)), graphRequest(std::move(graphRequest)) {}

// The handler is copied into the callback because the plug-in may answer after this method has
// returned. Without a plug-in the request fails at once through the same path, so callers see one
// kind of failure.
void FacebookGraphRequest::SendTyped(RequestHandler handler) {
    if (auto* plugin = SocialPlugin())
        plugin->GraphRequest(
            graphRequest, [handler](const std::optional<std::string>& error, const std::optional<std::string>& result) {
                RequestCallback(error, result, handler);
            });
    else
        RequestCallback(std::string("no social network"), std::nullopt, handler);
    // shared_from_this needs the request to be owned by a shared_ptr already, which is why the
    // functions below create it with make_shared.
    WebConnection::MonitorRequest(shared_from_this());
}

void FacebookGraphRequest::RequestCallback(const std::optional<std::string>& error,
                                           const std::optional<std::string>& result, const RequestHandler& callback) {
    // An error that is present but empty counts as no error.
    if (error && !error->empty()) {
        callback(false, nullptr, ErrorType::HTTP, *error);
        return;
    }
    // Stays an empty object when the result is missing, does not parse or is not an object. Such
    // an answer still counts as a success, and the functions that read it find no members. The
    // object is local, so the callback must copy what it wants to keep.
    JsonObject answer;
    if (result)
        if (auto parsed = JsonText::Parse(*result); parsed && parsed->IsObject())
            answer = parsed->AsObject();
    callback(true, &answer, ErrorType::HTTP, {});
}

namespace FBRequests {

// Shared by the requests built below. It only logs, so the callbacks given to those functions run
// on success alone and a failed call leaves the stored names and friends as they were.
void OnError(ErrorType, const std::string& result, Request&) {
    engine::LogError("FB Error: {}", result);
}

std::string OnGetMyName(const JsonObject& answer) {
    return GraphText(GraphMember(answer, "name"));
}

std::string OnGetFriendName(const JsonObject& answer) {
    return GraphText(GraphMember(answer, "name"));
}

// The ids keep the order of the answer, which the client later uses to detect a changed list. An
// id sent twice appears twice in the ids but once in the names, with the later name.
void OnGetFriends(const JsonObject& answer, std::vector<std::string>& ids, FriendNames& names) {
    const auto entries = GraphDataEntries(answer);
    // The Polish text gives the number of friends fetched.
    engine::LogInfo("liczba pobranych friendsow: {}", entries.size());
    for (const JsonObject* entry : entries) {
        std::string id = GraphText(GraphMember(*entry, "id"));
        names[id] = GraphText(GraphMember(*entry, "name"));
        // The id is moved away here, so it must already have served as the key of its name.
        ids.push_back(std::move(id));
    }
}

void OnGetInvitableFriends(const JsonObject& answer, FriendNames& names, FriendNames& pictures) {
    const auto entries = GraphDataEntries(answer);
    engine::LogInfo("liczba pobranych friendsow: {}", entries.size());
    for (const JsonObject* entry : entries) {
        const std::string id = GraphText(GraphMember(*entry, "id"));
        names[id] = GraphText(GraphMember(*entry, "name"));
        std::string url;
        // The link lies at picture, data, url. If a level is missing the link stays empty but is
        // still stored, so names and pictures hold the same keys.
        if (const JsonValue* picture = GraphMember(*entry, "picture"); picture && picture->IsObject())
            if (const JsonValue* data = GraphMember(picture->AsObject(), "data"); data && data->IsObject())
                url = GraphText(GraphMember(data->AsObject(), "url"));
        pictures[id] = std::move(url);
    }
}

// The selector's "to" may be one comma-separated string or an array: "12,34" and ["12","34"] both
// give the ids 12 and 34. Without "to" the list is empty, which the client treats as nobody
// chosen.
std::vector<std::string> OnFriendsSelected(const JsonObject& answer) {
    std::vector<std::string> ids;
    const JsonValue* to = GraphMember(answer, "to");
    if (!to)
        return ids;
    if (to->IsString())
        SplitAt(to->AsString(), ',', ids);
    else if (to->IsArray())
        for (const JsonValue& element : to->AsArray())
            ids.push_back(GraphText(&element));
    return ids;
}

// Like the functions after it, this only builds the request; nothing goes out until the request is
// sent.
std::shared_ptr<Request> GetMyName(std::function<void(const std::string&)> callback) {
    return std::make_shared<FacebookGraphRequest>(
        "me?fields=name", [callback](const JsonObject& answer) { callback(OnGetMyName(answer)); }, &OnError);
}

std::shared_ptr<Request> GetFriendName(const std::string& id, std::function<void(const std::string&)> callback) {
    return std::make_shared<FacebookGraphRequest>(
        "/" + id + "?field=name", [callback](const JsonObject& answer) { callback(OnGetFriendName(answer)); },
        &OnError);
}

std::shared_ptr<Request> GetFriends(std::function<void(const std::vector<std::string>&, const FriendNames&)> callback) {
    return std::make_shared<FacebookGraphRequest>(
        "/me/friends",
        [callback](const JsonObject& answer) {
            std::vector<std::string> ids;
            FriendNames names;
            OnGetFriends(answer, ids, names);
            // Both containers are locals passed by reference, so the callback has to copy them to
            // keep them.
            callback(ids, names);
        },
        &OnError);
}

std::shared_ptr<Request> GetInvitableFriends(std::function<void(const FriendNames&, const FriendNames&)> callback) {
    return std::make_shared<FacebookGraphRequest>(
        "/me/invitable_friends",
        [callback](const JsonObject& answer) {
            FriendNames names, pictures;
            OnGetInvitableFriends(answer, names, pictures);
            callback(names, pictures);
        },
        &OnError);
}

std::shared_ptr<Request> FriendSelector(const std::vector<std::string>& excludedFriendsIds,
                                        std::function<void(const std::vector<std::string>&)> callback) {
    using Selector = AsyncRequest<JsonObject>;
    // The selector is a dialog opened with AppRequest rather than a Graph call, hence the general
    // request type. It still hands its answer to RequestCallback, so the text is parsed in the
    // same way.
    return std::make_shared<Selector>(
        [excludedFriendsIds](Selector::Handler handler) {
            // Looked up when the request is sent, not when it is built, as the plug-in may become
            // ready in between.
            auto* plugin = SocialPlugin();
            if (!plugin) {
                FacebookGraphRequest::RequestCallback(std::string("no social network"), std::nullopt, handler);
                return;
            }
            plugin->AppRequest(std::string(FriendSelectorMessage), {}, std::string(FriendSelectorData),
                               std::string(FriendSelectorTitle), excludedFriendsIds, maxRecipients,
                               [handler](const std::string& result) {
                                   // The dialog reports no separate error, so any text counts as
                                   // success. One that is not a JSON object ends as an empty id
                                   // list, the same as choosing nobody.
                                   FacebookGraphRequest::RequestCallback(std::nullopt, result, handler);
                               });
        },
        [callback](const JsonObject& answer) { callback(OnFriendsSelected(answer)); }, &OnError);
}

} // namespace FBRequests

// --- The social handler ---------------------------------------------------------------------------------------------

bool FacebookClient::IsLoggedIn() {
    const auto* plugin = SocialPlugin();
    return plugin && plugin->IsLoggedIn();
}

void FacebookClient::OnCreate() {
    instance = this;
    FriendsPicturesReceived.Add(this, &FacebookClient::OnFriendsPicturesReceived);
    DidChooseFriends.Add(this, &FacebookClient::OnDidChooseFriends);
    DidNotChooseAnyFriends.Add(this, &FacebookClient::OnDidNotChooseAnyFriends);
    // The plug-in's events exist before it is initialised, so the handler hears them from the start.
    plugins = Velmoran::Core::GetService<Velmoran::TestPlugins::TestPluginsService>();
    if (const auto service = plugins.lock()) {
        auto& facebook = service->Social().facebook;
        facebook.LogoutSuccess.Add(this, &FacebookClient::OnLoggedOut);
        // The invitation handlers are static and not tied to this object, so OnDestroy has to
        // remove them by name; RemoveAll covers only the logout handler.
        facebook.InviteSuccess.AddStatic(&FacebookClient::OnInviteOnFacebookSuceeded);
        facebook.InviteFail.AddStatic(&FacebookClient::OnInviteOnFacebookFailed);
    }
}

void FacebookClient::OnDestroy() {
    // The service is held weakly and may be gone by now, in which case there is nothing to
    // disconnect from.
    if (const auto service = plugins.lock()) {
        auto& facebook = service->Social().facebook;
        facebook.LogoutSuccess.RemoveAll(this);
        facebook.InviteSuccess.RemoveStatic(&FacebookClient::OnInviteOnFacebookSuceeded);
        facebook.InviteFail.RemoveStatic(&FacebookClient::OnInviteOnFacebookFailed);
    }
    // A newer handler may have taken the place in its own OnCreate; clearing without this check
    // would remove that one.
    if (instance.Get() == this)
        instance = nullptr;
}

// The request holds a plain pointer to this handler, which must still exist when the answer
// arrives.
std::shared_ptr<Request> FacebookClient::GetMyNameRequest() {
    return FBRequests::GetMyName([this](const std::string& fullName) { OnGetMyNameSuccessful(fullName); });
}

void FacebookClient::OnGetMyNameSuccessful(const std::string& fullName) {
    name = fullName;
    shortName = BuildNickname(fullName);
}

// Joins the first word with the initials of the second and third: "Ann Bee Cee" becomes "AnnBC". A
// single word stays as it is, and words from the fourth on are ignored.
std::string FacebookClient::BuildNickname(std::string_view fullName) {
    std::vector<std::string> parts;
    SplitAt(fullName, ' ', parts);
    if (parts.size() == 1)
        return std::string(fullName);
    std::string nickname = parts[0];
    // A double space leaves an empty part, which has no first letter to read: "Ann  Bee" splits
    // into "Ann", "" and "Bee" and gives "AnnB".
    if (!parts[1].empty())
        nickname += parts[1][0];
    if (parts.size() > 2 && !parts[2].empty())
        nickname += parts[2][0];
    return nickname;
}

// Builds the friends request whether or not the player is logged in; only the pictures event
// depends on the login.
std::shared_ptr<Request> FacebookClient::GetFriends() {
    if (IsLoggedIn()) {
        engine::LogInfo("FB PICTURE & NAME");
        FriendsPicturesReceived.Raise();
    }
    // The invitable friends count as out of date from here until GetInvitableFriendsListCallback
    // stores a new set.
    invitableFriendsAcquired = false;
    return FBRequests::GetFriends(
        [this](const std::vector<std::string>& ids, const FriendNames& names) { GetFriendsCallback(ids, names); });
}

void FacebookClient::GetFriendsCallback(const std::vector<std::string>& friendsIds, const FriendNames& friends) {
    // Must be compared before the old list is overwritten. Order matters, so the same friends in
    // another order count as changed, while a friend's new name alone does not.
    const bool changed = friendsIds != friendsArray;
    friendsArray = friendsIds;
    friendsDictionary = friends;
    // Raised last, so that listeners already find the new friends in place.
    FriendsListReceived.Raise(changed);
}

void FacebookClient::GetInvitableFriendsListCallback(const FriendNames& names, const FriendNames& pictures) {
    invitableFriendsAcquired = true;
    invitableFriendsDictionary = names;
    invitableFriendsPictureLinksDictionary = pictures;
}

void FacebookClient::OnFriendsListReceived(bool friendsListChanged) {
    if (!friendsListChanged)
        return;
    // Only a changed list is sent to the server, which spares a call when the friends are the same
    // as before.
    if (Client* client = Client::Instance())
        client->SetPlayerDataRequest(PlayerProfile::myNickname(), friendsArray, std::nullopt);
}

// Keeps the ids that are known friends, once each and in the order given, with names at matching
// positions. Given 7, an empty id, 7 and 9, where only 7 is a friend, one entry remains. An empty
// input, a logged-out player or an unknown friends list clears both lists.
void FacebookClient::SetExcludedFriends(const std::vector<std::string>& ids) {
    std::vector<std::string> keptIds, keptNames;
    if (!ids.empty() && IsLoggedIn() && !friendsDictionary.empty())
        for (const std::string& id : ids) {
            if (id.empty() || std::find(keptIds.begin(), keptIds.end(), id) != keptIds.end())
                continue;
            if (const auto found = friendsDictionary.find(id); found != friendsDictionary.end()) {
                keptIds.push_back(id);
                keptNames.push_back(found->second);
            }
        }
    // The results are built aside and moved in at the end, so the loop never reads a half-changed
    // list, even if a caller passes the stored ids themselves.
    excludedFriendsIds = std::move(keptIds);
    excludedNames = std::move(keptNames);
}

void FacebookClient::SelectFiends() {
    engine::LogInfo("Friend selector should be invoked");
    auto selector = FBRequests::FriendSelector(
        excludedFriendsIds, [this](const std::vector<std::string>& ids) { FriendsSelectedSuccessful(ids); });
    // The names are asked for only once the selector has answered.
    auto names = std::make_shared<RequestFunc>([this] { return GetFriendsNamesRequest(currentOpponentIds); });
    // The order in the sequence matters: the selector's callback stores the current opponents that
    // the second request reads.
    QueueOnClient(std::make_shared<RequestSequence>(std::vector<std::shared_ptr<Request>>{selector, names}));
}

void FacebookClient::ChooseOpponent() {
    // Cleared again by FriendsSelectedSuccessful or FriendsFromCustomFriendSelector.
    isFriendSelectorShown = true;
    SelectFiends();
}

// Counts only friends never chosen before, using a saved text of the form "&12&34". If 34 and 56
// are chosen next, the text becomes "&12&34&56" and the count is 1, while both remain current
// opponents.
void FacebookClient::FriendsSelectedSuccessful(const std::vector<std::string>& selectedOpponentsIds) {
    engine::LogInfo("FriendsSelectedSuccessful");
    engine::LogInfo("selectedOpponentsIds == null: False");
    auto& prefs = engine::Preferences::Shared();
    std::string invited = prefs.GetString(std::string(invitedPrefsKey), "");
    selectedFriendsCount = 0;
    for (std::size_t i = 0; i < selectedOpponentsIds.size(); ++i) {
        const std::string& id = selectedOpponentsIds[i];
        // A plain search of the text: an id inside an earlier friend's id counts as chosen already.
        if (invited.find(id) == std::string::npos) {
            invited += "&" + id;
            ++selectedFriendsCount;
        }
        // The log names no social id.
        engine::LogInfo("selectedOpponentsIds[{}] = ***", i);
    }
    prefs.SetString(std::string(invitedPrefsKey), invited);
    currentOpponentIds = selectedOpponentsIds;
    isFriendSelectorShown = false;
    // Only the empty choice is announced here. Otherwise DidChooseFriends follows once
    // GetFriendsNamesRequest has the names.
    if (selectedOpponentsIds.empty())
        DidNotChooseAnyFriends.Raise();
}

std::shared_ptr<Request> FacebookClient::GetFriendsNamesRequest(const std::vector<std::string>& opponentIds) {
    // With nobody chosen there is no request to run, so DidChooseFriends is not raised either.
    if (opponentIds.empty())
        return nullptr;
    // Shared by the calls and the success handler, so the list lives until the last of them is
    // done. The client's own names are replaced only when the whole sequence has succeeded.
    auto names = std::make_shared<std::vector<std::string>>();
    std::vector<std::shared_ptr<Request>> calls;
    calls.reserve(opponentIds.size());
    for (const std::string& id : opponentIds)
        calls.push_back(
            FBRequests::GetFriendName(id, [names](const std::string& friendName) { names->push_back(friendName); }));
    auto sequence = std::make_shared<RequestSequence>(std::move(calls));
    sequence->RequestSucceeded.Add([this, names] {
        currentOpponentNames = *names;
        // Must come before the event, because the handler of DidChooseFriends invites at once and
        // needs the flag set here.
        OnOpponentsSelected();
        DidChooseFriends.Raise();
    });
    return sequence;
}

void FacebookClient::OnOpponentsSelected() {
    isInvitingOnFacebook = true;
    engine::LogInfo("SELECTED FB FIRNEDS {}", isInvitingOnFacebook ? "True" : "False");
}

// The custom selector supplies ids and names together, so no name requests are needed and the
// event is raised immediately.
void FacebookClient::FriendsFromCustomFriendSelector(const std::vector<std::string>& ids,
                                                     const std::vector<std::string>& names) {
    isFriendSelectorShown = false;
    if (ids.empty()) {
        DidNotChooseAnyFriends.Raise();
        return;
    }
    currentOpponentIds = ids;
    currentOpponentNames = names;
    OnOpponentsSelected();
    DidChooseFriends.Raise();
}

// Works in two ways: right after a selection it invites all current opponents and ignores the
// argument; otherwise it invites just the given id and does nothing without one.
void FacebookClient::InviteOnFacebook(const std::optional<std::string>& opponentId) {
    const bool inviting = isInvitingOnFacebook;
    // Cleared before the checks that may return early, so a selection serves one call only, even
    // if the player turns out to be logged out.
    isInvitingOnFacebook = false;
    auto* plugin = SocialPlugin();
    if (!plugin || !plugin->IsLoggedIn())
        return;
    engine::LogInfo("fb invite {}", inviting ? "True" : "False");
    engine::LogInfo("{}", opponentId ? "an opponent" : "NULL");
    std::vector<std::string> recipients;
    if (inviting) {
        recipients = currentOpponentIds;
    } else {
        if (!opponentId || opponentId->empty())
            return;
        recipients.push_back(*opponentId);
    }
    plugin->Invite("", std::string(inviteMessage), "", recipients);
}

void FacebookClient::OnDidChooseFriends() {
    // No id is needed, because OnOpponentsSelected has set the flag that makes the call use the
    // current opponents.
    InviteOnFacebook(std::nullopt);
}

void FacebookClient::OnLoggedOut() {
    // The next list that is not empty then differs from the stored one and is reported as changed.
    // The names stay, but SetExcludedFriends uses them only while logged in.
    friendsArray.clear();
}

void FacebookClient::OnInviteOnFacebookSuceeded() {
    RewardManager::RewardForInvitedFriends(selectedFriendsCount);
    // Reset after paying, so another success without a new selection, such as an invitation to a
    // single id, does not pay for the same friends again.
    selectedFriendsCount = 0;
}

void FacebookClient::OnInviteOnFacebookFailed() {
    // Forgets the friends of the failed invitation, so that a later success does not pay for them.
    selectedFriendsCount = 0;
}

} // namespace QORVX
