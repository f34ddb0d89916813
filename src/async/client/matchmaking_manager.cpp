/*
 * Takes the player from a random search or a friend's invitation into a game and out of it again.
 * A random search asks the server, which answers with a wait, a pairing or a bot; pairings and
 * friends' invitations run through the Matchmaking handshake, whose events arrive in the free
 * functions that Initialize subscribes. Agreed games and bots meet in OnConnectionEstablished,
 * which fills the shared static state and informs the game through MatchmakingHandler. That state
 * includes one wait handle, the stored category and randomMode, which decides whether a failure
 * means searching again or giving up.
 */
#include "async/client/matchmaking_manager.h"

#include "async/client/client.h"
#include "async/client/matchmaking.h"
#include "async/client/message_manager.h"
#include "async/client/multiplayer_state.h"
#include "async/client/name_generator.h"
#include "async/client/pictures_cache.h"
#include "async/client/qorvx_requests.h"
#include "async/client/qorvx_util.h"
#include "async/modes/betting_coins_manager.h"
#include "async/modes/betting_manager.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/resources_manager.h"
#include "async/modes/stake_level.h"
#include "async/modes/vanity_item.h"
#include "engine/core/log.h"
#include "framework/core/core.h"
#include "platform/social_sharing.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

#include <algorithm>
#include <charconv>

namespace QORVX {

namespace {

// Joins game mode, level and version into one category, so none of the three may contain it.
constexpr std::string_view separator = "__";

bool NetworkReachable() {
    return holdvane::platform::ISocialSharing::Shared().IsInternetReachable();
}

// Yields at least one part and keeps empty ones: "classic__gold__1.2" gives "classic", "gold" and
// "1.2", "__gold" gives an empty part and "gold", and a text without separator comes back whole.
std::vector<std::string> SplitCategory(std::string_view text) {
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(separator, from);
        parts.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            return parts;
        from = at + separator.size();
    }
}

// Both ends can be drawn, and from must not be greater than to.
int Draw(int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(MatchmakingManager::Random());
}

/// Whether the stake manager lets the player play against bots only.
bool StakeForceBot() {
    return BettingManager::forceBot;
}

Velmoran::UI::UIService* WindowSystem() {
    return Velmoran::UI::UIService::Current();
}

// Null while no handshake component exists; the three helpers below then do nothing.
Matchmaking* Handshake() {
    return Matchmaking::Instance();
}

void CancelInvitation() {
    if (Matchmaking* handshake = Handshake())
        handshake->CancelInvitation();
}

void LockInvitations() {
    if (Matchmaking* handshake = Handshake())
        handshake->Lock();
}

void UnlockInvitations() {
    if (Matchmaking* handshake = Handshake())
        handshake->Unlock();
}

void OnHandshakeInvitationReceived(const GameConnectionData& data) {
    // The opponent of the last game asks again in its category: a rematch, for the game's hook. A game without one
    // offers it as any friend's invitation, rather than leaving the friend without an answer.
    const auto& game = MatchmakingManager::currentGame;
    auto* hooks = MatchmakingManager::MatchmakingHandler;
    // The whole category is compared, mode and version included, so the same opponent asking for
    // another level counts as an ordinary invitation.
    if (hooks && game && game->opponentId() == data.opponentId() && game->category == data.category) {
        hooks->OnRematchInvitationReceived(data);
        return;
    }
    MatchmakingManager::OnFriendsInvitationReceived(data);
}

// The friend's yes is confirmed at once, without asking this player again. It runs inside the
// event that the handshake raises after marking the invitation Accepted, which the confirmation
// requires.
void OnHandshakeAccepted(const GameConnectionData&) {
    if (Matchmaking* handshake = Handshake())
        handshake->ConfirmInvitation();
}

void OnHandshakeSucceeded(const GameConnectionData& data) {
    // A wait left running would send another search request in the middle of the game.
    if (MatchmakingManager::randomMode && MatchmakingManager::waitForOpponentEnumerator) {
        MatchmakingManager::waitForOpponentEnumerator.Stop();
        MatchmakingManager::waitForOpponentEnumerator = {};
    }
    // Only the part that both records share is copied; the clan fields of the new one keep their
    // defaults.
    auto game = std::make_shared<BaseClanConnectionData>();
    static_cast<GameConnectionData&>(*game) = data;
    MatchmakingManager::OnConnectionEstablished(std::move(game));
}

void OnHandshakeFailed(const GameConnectionData&) {
    MatchmakingManager::OnMatchmakingFailed();
}

void OnOpponentSettings(const std::string& id, const std::string&, const std::string& settings) {
    // Only the opponent of the game at hand sets the opponent's settings.
    const auto& opponent = BettingManager::opponentData;
    if (opponent && opponent->id == id)
        MatchmakingManager::SetOpponentSettings(settings);
}

/// Whether a message comes from the opponent of the game at hand. The id is the one that the server stamped into the
/// message, so nobody else can speak in the opponent's name.
bool FromCurrentOpponent(const std::string& senderId) {
    // An empty sender is refused before the comparison, so a message without a sender is nobody's.
    const auto& game = MatchmakingManager::currentGame;
    return game && !senderId.empty() && game->opponentId() == senderId;
}

// The whole key has to be one decimal number that fits an int: "12" gives 12, while "12a", an
// empty key and a number too large give none.
std::optional<int> MessageIndex(const std::string& key) {
    int index = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
    if (key.empty() || error != std::errc() || end != key.data() + key.size())
        return std::nullopt;
    return index;
}

void OnTextMessage(const std::string& key, const std::string& category, const std::string&,
                   const std::string& senderId) {
    if (!FromCurrentOpponent(senderId))
        return;
    auto* hooks = MatchmakingManager::MatchmakingHandler;
    // Control messages end here whatever their key says, so that none of them is shown as chat.
    if (category == MatchmakingManager::controlCategory) {
        if (key == MatchmakingManager::exitGameKey && hooks)
            hooks->OnOpponentLeave();
        return;
    }
    // Chat carries an empty category; anything else is not meant for display.
    if (!category.empty())
        return;
    const auto index = MessageIndex(key);
    if (!index) {
        engine::LogWarning("matchmaking: the opponent's message \"{}\" names no message and is ignored", key);
        return;
    }
    if (hooks)
        hooks->OnTextMessageReceived(Betting::Config().GetMessage(*index));
}

void OnImageMessage(const std::string& key, const std::string&, const std::string&, const std::string& senderId) {
    if (!FromCurrentOpponent(senderId))
        return;
    const auto index = MessageIndex(key);
    if (!index) {
        engine::LogWarning("matchmaking: the opponent's picture \"{}\" names no picture and is ignored", key);
        return;
    }
    if (auto* hooks = MatchmakingManager::MatchmakingHandler)
        hooks->OnImageMessageReceived(*index);
}

/// The channel to the opponent; none before the client has made it.
MessageManager* Channel() {
    return MessageManager::Instance();
}

IAcceptInvitationWindow* InvitationWindow() {
    auto* ui = WindowSystem();
    return ui ? ui->GetWindow<IAcceptInvitationWindow>() : nullptr;
}

} // namespace

// Made and seeded on first use, then shared by the draws in this class. The generator changes with
// each draw and has no lock, so draws must not overlap between threads.
std::mt19937& MatchmakingManager::Random() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

void MatchmakingManager::Initialize() {
    // A second subscription would handle one event twice, for instance starting the same game two
    // times.
    if (initialized)
        return;
    initialized = true;
    Matchmaking::InvitationReceived.AddStatic(&OnHandshakeInvitationReceived);
    Matchmaking::InvitationAccepted.AddStatic(&OnHandshakeAccepted);
    Matchmaking::InvitationSucceeded.AddStatic(&OnHandshakeSucceeded);
    Matchmaking::InvitationFailed.AddStatic(&OnHandshakeFailed);
    Matchmaking::OpponentSettingsReceived.AddStatic(&OnOpponentSettings);
    MessageManager::TextMessageReceived.AddStatic(&OnTextMessage);
    MessageManager::ImageMessageReceived.AddStatic(&OnImageMessage);
}

void MatchmakingManager::Reset() {
    // First of all, since a wait that resumed later would act on the state cleared below.
    StopWaiting();
    if (initialized) {
        Matchmaking::InvitationReceived.RemoveStatic(&OnHandshakeInvitationReceived);
        Matchmaking::InvitationAccepted.RemoveStatic(&OnHandshakeAccepted);
        Matchmaking::InvitationSucceeded.RemoveStatic(&OnHandshakeSucceeded);
        Matchmaking::InvitationFailed.RemoveStatic(&OnHandshakeFailed);
        Matchmaking::OpponentSettingsReceived.RemoveStatic(&OnOpponentSettings);
        MessageManager::TextMessageReceived.RemoveStatic(&OnTextMessage);
        MessageManager::ImageMessageReceived.RemoveStatic(&OnImageMessage);
    }
    Matchmaking::Reset();
    MatchmakingHandler = nullptr;
    leagueType = LeagueType::Standard;
    currentGame.reset();
    randomMode = false;
    initialized = false;
    opponentSettings.reset();
    isRematch = false;
    forceBot = false;
    connectionRequest.reset();
    drawOpponentOnReturnFromBackground = false;
    storedCategory.reset();
    storedEloCategory.reset();
}

std::optional<std::string> MatchmakingManager::GameMode() {
    return BettingManager::gameMode;
}

void MatchmakingManager::SetUserStatus(UserStatus status, std::optional<std::string> category) {
    if (Client* client = Client::Instance())
        client->SetStatus(status, std::move(category));
}

// --- Categories -------------------------------------------------------------------------------------------------

std::string MatchmakingManager::CreateCategoryString(const std::optional<std::string>& levelId,
                                                     const std::optional<std::string>& gameMode) {
    std::string level = levelId.value_or("");
    const std::string version = Betting::Config().gameVersion.value_or("");
    const std::string mode = gameMode.value_or("");
    if (mode.empty() && version.empty())
        return level;
    // The level stays the second part even without a mode: "classic", "gold" and "1.2" give
    // "classic__gold__1.2", and without the mode "__gold__1.2". With neither mode nor version the
    // bare level was returned above.
    std::string category = mode + std::string(separator) + level;
    if (!version.empty())
        category += std::string(separator) + version;
    return category;
}

// The stored category is a bare level id, not the joined string. The result is a copy, and empty
// if nothing is selected or the id is unknown.
std::optional<StakeLevel> MatchmakingManager::selectedLevel() {
    const StakeLevel* level = storedCategory ? BettingManager::GetStakeLevelWithID(*storedCategory) : nullptr;
    return level ? std::optional(*level) : std::nullopt;
}

bool MatchmakingManager::ForceBotForSelectedCategory() {
    const auto level = selectedLevel();
    return level && level->forceBot;
}

void MatchmakingManager::SelectCategory(std::optional<std::string> category, std::optional<std::string> eloCategory) {
    storedCategory = std::move(category);
    storedEloCategory = std::move(eloCategory);
    // Selecting a category drops the game at hand, so a caller that sets a new game has to do so
    // after this call.
    currentGame.reset();
    SetOpponentSettings(std::nullopt);
    // Comes after the new id is stored, because selectedLevel reads it from there. An unknown id
    // leaves no current level.
    BettingManager::currentLevel = selectedLevel();
}

// --- Random search --------------------------------------------------------------------------------------------

void MatchmakingManager::DrawRandomOpponent(const StakeLevel& level) {
    DrawRandomOpponent(level.levelId, std::nullopt);
}

void MatchmakingManager::DrawRandomOpponent(const std::string& category, std::optional<std::string> eloCategory) {
    SelectCategory(category, std::move(eloCategory));
    // A random search is never a friend's challenge, whatever challenge came before it.
    BettingManager::friendToChallenge.reset();
    BettingManager::isInvitationAccepted = false;
    StopWaiting();
    // Friends' invitations wait while the player searches.
    LockInvitations();
    // Set before the request goes out: an answer is dropped if the player's status is then neither
    // Waiting nor Offline.
    SetUserStatus(UserStatus::Waiting);
    if (!StakeForceBot() && !ForceBotForSelectedCategory() && NetworkReachable()) {
        // The first request of a search carries no rating category.
        SendConnectionRequest(false, CreateCategoryString(category, GameMode()), std::nullopt);
        return;
    }
    // When a bot is forced or the network is out of reach, the server is not asked; the player
    // waits the configured time instead.
    StartWaiting(BotWaitRoutine(Betting::Config().forcedBotWaitingTime));
}

void MatchmakingManager::SendConnectionRequest(bool force, const std::optional<std::string>& category,
                                               const std::optional<std::string>& eloCategory) {
    // From here on a failed pairing leads to a new request rather than to a report of failure.
    randomMode = true;
    Client* client = Client::Instance();
    if (!client) {
        engine::LogWarning("matchmaking: no server client, so no opponent can be searched for");
        OnSearchFailed("no server client");
        return;
    }
    const auto answered = [](const GameConnectionData& data) { OnGetConnectionSucceeded(data); };
    std::shared_ptr<QORVXRecordRequest<GameConnectionData>> request;
    if (Betting::Config().isLevellingEnabled)
        request = QORVXRequests::GetLeagueRandomConnection(answered, force, category, eloCategory, forceBot);
    else
        request = QORVXRequests::GetRandomConnection(answered, force, category, eloCategory, forceBot);
    request->errorHandlers.push_back(&MatchmakingManager::OnGetConnectionFailed);
    // Kept so that StopDrawing can withdraw this very search at the server and cancel the request.
    connectionRequest = request;
    client->requestQueue.Add(request);
}

void MatchmakingManager::OnGetConnectionSucceeded(const GameConnectionData& data) {
    StopWaiting();
    Client* client = Client::Instance();
    // Without a client the status counts as Offline, and an answer in that status is still used.
    const UserStatus status = client ? client->userStatus : UserStatus::Offline;
    // A search that was stopped meanwhile drops its late answer.
    if (status != UserStatus::Waiting && status != UserStatus::Offline)
        return;
    // Wait means no opponent yet: after the time-out the search is repeated with force. With Play
    // this player is the side that waits for the confirmation, and with Bot the server's record is
    // completed locally.
    switch (data.state) {
    case ConnectionState::Wait: StartWaiting(OpponentWaitRoutine(Betting::Config().waitingForOpponentTimeOut)); break;
    case ConnectionState::Play:
        OpponentFound.Raise();
        // The pairing waits a few seconds for the opponent's confirmation.
        if (Matchmaking* handshake = Handshake())
            handshake->SetPendingRandomInvitation(data, true);
        break;
    case ConnectionState::Bot: {
        // Made as a clan record, so that EstablishConnectionWithBot can add the bot's clan to it.
        auto bot = std::make_shared<BaseClanConnectionData>();
        static_cast<GameConnectionData&>(*bot) = data;
        EstablishConnectionWithBot(std::move(bot));
        break;
    }
    }
}

void MatchmakingManager::OnGetConnectionFailed(ErrorType, const std::string& message, Request&) {
    OnSearchFailed(message);
}

void MatchmakingManager::OnSearchFailed(const std::string& message) {
    StopWaiting();
    // A bot stands in for the missing opponent if the configuration allows it or the stake demands
    // it; otherwise the game is told of the failure.
    if (Betting::Config().isMatchmakingBotWithNoInternetEnabled || StakeForceBot())
        EstablishConnectionWithBot(nullptr);
    else if (MatchmakingHandler)
        MatchmakingHandler->OnConnectionFailed(message);
    StopDrawing();
}

// --- Waits ------------------------------------------------------------------------------------------------------

void MatchmakingManager::StopWaiting() {
    if (!waitForOpponentEnumerator)
        return;
    // Whichever object hosts it.
    waitForOpponentEnumerator.Stop();
    waitForOpponentEnumerator = {};
}

void MatchmakingManager::StartWaiting(engine::Routine routine) {
    // There is a single handle, so the earlier wait has to end before its handle is overwritten.
    StopWaiting();
    // Stored before the routine starts, because the routine empties the handle itself when its
    // time is up.
    waitForOpponentEnumerator = routine;
    // The framework's engine host, or the client's own object while the framework has none running.
    if (auto host = Velmoran::Core::EngineHost; host && host->StartRoutine(routine))
        return;
    if (Client* client = Client::Instance())
        client->StartRoutine(routine);
    else
        engine::LogError("matchmaking: nothing can run the wait for an opponent");
}

engine::Routine MatchmakingManager::BotWaitRoutine(float seconds) {
    co_await engine::RealSeconds(seconds);
    // The wait is over, so the handle is emptied before anything else; a StopWaiting further on
    // would otherwise stop the routine that is calling it.
    waitForOpponentEnumerator = {};
    // The null record makes the callee build one for the selected category.
    if (Betting::Config().isMatchmakingBotWithNoInternetEnabled || StakeForceBot())
        EstablishConnectionWithBot(nullptr);
    else if (MatchmakingHandler)
        MatchmakingHandler->OnConnectionFailed(std::nullopt);
}

engine::Routine MatchmakingManager::OpponentWaitRoutine(float seconds) {
    co_await engine::RealSeconds(seconds);
    waitForOpponentEnumerator = {};
    // The category is read now, not when the wait began. Unlike the first request, this one is
    // forced and carries the stored rating category.
    SendConnectionRequest(true, CreateCategoryString(storedCategory, GameMode()), storedEloCategory);
}

// --- Opponents --------------------------------------------------------------------------------------------------

void MatchmakingManager::EstablishConnectionWithBot(std::shared_ptr<GameConnectionData> data) {
    const BettingConfig& config = Betting::Config();
    // Without a server record the joined category is built here, in the form that
    // OnConnectionEstablished takes apart again.
    if (!data) {
        data = std::make_shared<BaseClanConnectionData>();
        data->state = ConnectionState::Bot;
        data->category = CreateCategoryString(storedCategory, GameMode());
    }
    std::string name = NameGenerator::GetName();
    int level = 1;
    // Draws from one below the player's level to three above, and at least 1. At level 5 that is 4
    // to 8; at level 1 it is 0 to 4, where 0 becomes 1, so 1 comes up twice as often as the
    // others.
    if (config.isLevellingEnabled)
        level = std::max(1, Draw(LevellingManager::level() - 1, LevellingManager::level() + 3));

    const auto& bots = MultiplayerState::avatarsForBots;
    // One of a hundred equally likely values, compared with the probability times 100: at 0.25 the
    // draws 0 to 24 take a listed bot, at 0 none does, at 1 each one does.
    const int draw = Draw(0, 99);
    std::string id;
    std::optional<std::string> clanName, clanBadge;
    // The bot list is there from the start, empty until it is downloaded.
    if (draw < config.botFbAvatarProbability * 100 && NetworkReachable()) {
        // An empty list gives index 0, which the check below rejects, so the bot keeps its
        // generated name and has no clan. Drawing from an empty list would ask for a number
        // between 0 and -1.
        const int index = bots.empty() ? 0 : Draw(0, static_cast<int>(bots.size()) - 1);
        // DownloadOpponentPicture recognises a listed bot by this prefix, so the two have to stay
        // the same.
        id = "g_fakebot&" + std::to_string(index);
        if (index < static_cast<int>(bots.size())) {
            const BotAvatar& bot = bots[static_cast<std::size_t>(index)];
            if (bot.name)
                name = *bot.name;
            clanName = bot.clanName;
            clanBadge = bot.clanBadge;
        }
    } else {
        id = "g_bot" + std::to_string(Draw(0, 998));
        name = config.dontUseFakeBotNames ? QORVXUtil::CreateGuestName() : NameGenerator::GetName();
    }
    // Copied before the next line replaces the whole opponent, so that what the server sent in the
    // user data survives.
    const UserData userData = data->storedOpponentData() ? data->storedOpponentData()->userData : UserData{};
    data->opponentData() = PlayerData(id, name, level, userData);
    // Only clan records have these fields; a plain connection record goes on without them.
    if (auto* clan = dynamic_cast<BaseClanConnectionData*>(data.get())) {
        clan->SetOpponentClanName(clanName);
        clan->SetOpponentClanBadge(clanBadge);
    }
    OnConnectionEstablished(std::move(data));
}

void MatchmakingManager::OnConnectionEstablished(std::shared_ptr<GameConnectionData> data) {
    if (!data)
        return;
    std::string category = data->category.value_or("");
    // "classic__gold__1.2" sets the game mode to "classic" and leaves "gold" as the level. With a
    // separator present there are at least two parts; a category without one leaves the game mode
    // unchanged.
    if (category.find(separator) != std::string::npos) {
        const auto parts = SplitCategory(category);
        BettingManager::gameMode = parts[0];
        category = parts[1];
    }
    SelectCategory(category, std::nullopt);
    randomMode = false;
    SetUserStatus(UserStatus::Playing);
    // Has to follow SelectCategory, which clears the current game.
    currentGame = data;
    // Invitations wait during the game.
    LockInvitations();

    const auto& opponent = data->storedOpponentData();
    const auto& previous = BettingManager::opponentData;
    // Compares with the opponent of the last game, so it must come before that one is overwritten
    // further down. An opponent without an id is not taken for a rematch.
    isRematch = opponent && previous && opponent->id && previous->id == opponent->id;
    if (isRematch) {
        Betting::OnRematched();
        if (MatchmakingHandler)
            MatchmakingHandler->OnRematchSucceeded();
    }
    BettingManager::opponentData = opponent;
    // The game is told once category, status, current game and opponent are all in place, since it
    // may start playing from within this call.
    if (MatchmakingHandler)
        MatchmakingHandler->OnConnectionEstablished(*data);
    // The shared pointer held here keeps the record alive even if the hook has replaced the
    // current game.
    DownloadOpponentPicture(data.get());
}

void MatchmakingManager::SetOpponentSettings(std::optional<std::string> settings) {
    // One change goes to three places: the copy here, the betting manager and the game. An empty
    // value clears the settings, as each new selection does.
    opponentSettings = settings;
    BettingManager::SetOpponentSettings(settings);
    if (MatchmakingHandler)
        MatchmakingHandler->OnOpponentSettingsReceived(settings);
}

void MatchmakingManager::ShowOpponentPicture(std::shared_ptr<engine::Sprite> picture) {
    // A null picture is passed on as well, so that the previous opponent's picture does not stay.
    if (MatchmakingHandler)
        MatchmakingHandler->SetOpponentAvatar(picture);
    Betting::opponentAvatar = picture;
}

void MatchmakingManager::DownloadOpponentPicture(const GameConnectionData* data) {
    if (!data)
        return;
    const PlayerData* opponent = data->storedOpponentData() ? &*data->storedOpponentData() : nullptr;
    std::optional<std::string> link;
    if (opponent && opponent->isFacebook()) {
        // With another avatarId no link is set, and a null picture is shown below.
        if (opponent->userData.avatarId == -1)
            link = QORVXUtil::GetPictureURL(opponent->facebookId);
    } else if (opponent && opponent->id && opponent->id->starts_with("g_fakebot&")) {
        // The bot's entry is found again by the name that was copied into the player data. If two
        // entries share a name, the first one decides.
        for (const BotAvatar& bot : MultiplayerState::avatarsForBots)
            if (bot.name == opponent->name) {
                link = bot.pictureLink;
                break;
            }
    }
    if (link) {
        // The picture arrives through the callbacks, which capture nothing and so do not depend on
        // the record. A failed download counts as no picture.
        PicturesCache::GetPicture(
            *link, [](const PicturesCache::Result& result) { ShowOpponentPicture(result.sprite); },
            [](const PicturesCache::Error&) { ShowOpponentPicture(nullptr); });
        return;
    }
    ShowOpponentPicture(nullptr);
}

std::shared_ptr<engine::Sprite> MatchmakingManager::GetOpponentPicture(const GameConnectionData& data) {
    const auto& opponent = data.storedOpponentData();
    // No opponent data or a negative avatarId leads to the default avatar for the player's id.
    if (!opponent || opponent->userData.avatarId < 0)
        return ResourcesManager::GetDefaultAvatarForPlayerID(opponent ? opponent->id : std::nullopt);
    const auto& group = Betting::Config().avatarsGroup;
    if (!group || group->items.empty())
        return nullptr;
    for (const auto& item : group->items)
        if (item && item->id == opponent->userData.avatarId)
            return item->itemSprite;
    // An avatarId that the group does not list falls back to the group's first item, and to null
    // if that slot is empty.
    return group->items.front() ? group->items.front()->itemSprite : nullptr;
}

// --- Friends --------------------------------------------------------------------------------------------------

void MatchmakingManager::SendInvitationToFriend(const Friend& friendRecord, const StakeLevel& level) {
    SendInvitationToFriend(friendRecord.GetPlayerData(), level.levelId);
}

void MatchmakingManager::SendInvitationToFriend(const PlayerData& friendData, const StakeLevel& level) {
    SendInvitationToFriend(friendData, level.levelId);
}

void MatchmakingManager::SendInvitationToFriend(const PlayerData& friendData, const std::string& category) {
    // A refusal by the friend must be reported, not answered with a new random search.
    randomMode = false;
    // OnMatchmakingFailed tells a failed challenge from a failed rematch by whether this is set.
    BettingManager::friendToChallenge = friendData;
    SelectCategory(category, std::nullopt);
    // The category string is built from the selection just stored, so the order matters. A friend
    // without an id gets no invitation, though the selection remains.
    if (Matchmaking* handshake = Handshake(); handshake && friendData.id)
        handshake->SendInvitation(*friendData.id, CreateCategoryString(storedCategory, GameMode()));
    if (const auto link = friendData.pictureLink(); link && friendData.userData.avatarId == -1)
        PicturesCache::GetPicture(*link,
                                  [](const PicturesCache::Result& result) { ShowOpponentPicture(result.sprite); });
}

void MatchmakingManager::OnFriendsInvitationReceived(const GameConnectionData& data) {
    engine::LogInfo("matchmaking: a friend's invitation to \"{}\"", data.category.value_or(""));
    randomMode = false;
    // With the popup for rematches switched off, the proposal is declined at once, so that the
    // friend need not wait for his time-out.
    if (data.rematch && !Betting::Config().displayInvitationPopupForRematches) {
        CancelInvitation();
        return;
    }
    // An incompatible invitation has already been declined by the check itself.
    if (!CheckCompatibility(data))
        return;
    // Where a window service runs, the window alone presents the invitation; the game's hook is
    // the way for a game without that service.
    if (WindowSystem()) {
        if (auto* window = InvitationWindow())
            window->Show(data.storedOpponentData() ? data.storedOpponentData()->name.value_or("") : std::string(),
                         data.category.value_or(""));
        else
            engine::LogError("cant display invitation from {} , AcceptInvitationWindowControl not available",
                             data.opponentId().value_or(""));
        return;
    }
    if (MatchmakingHandler)
        MatchmakingHandler->OnInvitationFromAFriendReceived(data);
}

bool MatchmakingManager::CheckCompatibility(const GameConnectionData& data) {
    const std::string category = data.category.value_or("");
    if (category.find(separator) == std::string::npos)
        return true;
    const auto parts = SplitCategory(category);
    const auto& version = Betting::Config().gameVersion;
    // Only a third part names a version. Against an own version of "1.3", "classic__gold" passes
    // and "classic__gold__1.2" is declined; an own version that is not set compares as empty.
    if (parts.size() <= 2 || parts[2] == version.value_or(""))
        return true;
    CancelInvitation();
    if (MatchmakingHandler)
        MatchmakingHandler->OnIncompatibileVersions(parts[2], version);
    return false;
}

void MatchmakingManager::OnMatchmakingFailed() {
    // In a random search a failed pairing is no end: the search goes on, this time forced, for the
    // same category.
    if (randomMode) {
        SendConnectionRequest(true, CreateCategoryString(storedCategory, GameMode()), storedEloCategory);
    } else {
        BettingManager::isInvitationAccepted = false;
        // Cleared before the hook runs, so that a hook which challenges another friend keeps its
        // new entry.
        if (BettingManager::friendToChallenge) {
            BettingManager::friendToChallenge.reset();
            if (MatchmakingHandler)
                MatchmakingHandler->OnFriendInvitationFailed();
        } else if (MatchmakingHandler) {
            MatchmakingHandler->OnRematchFailed();
        }
    }
    // The invitation's window must not outlive the invitation. One that only waits in the queue to
    // be shown is withdrawn as well, or it would open later for nothing.
    if (IAcceptInvitationWindow* invitation = InvitationWindow())
        if (auto* window = dynamic_cast<Velmoran::UI::Window*>(invitation))
            if (window->IsRegisteredInShowQueue() || window->IsShowing() || window->IsVisible())
                invitation->Withdraw();
}

// --- Ending -------------------------------------------------------------------------------------------------------

void MatchmakingManager::StopDrawing() {
    // Comes first, since CancelBattle drops the record that names the opponent. His side
    // recognises the key and the category in OnTextMessage; a bot needs no message.
    if (currentGame && !currentGame->IsOpponentBot())
        if (MessageManager* channel = Channel(); channel && currentGame->opponentId())
            channel->SendFirebaseTextMessage(*currentGame->opponentId(), std::string(exitGameKey),
                                             std::string(controlCategory));
    // Cleared so that a failure arriving after this does not start the search anew.
    randomMode = false;
    StopWaiting();
    if (connectionRequest) {
        if (Client* client = Client::Instance()) {
            // Names the withdrawn search twice over: to the server, which is asked to cancel its
            // slot, and in the list by which the handshake drops a late pairing.
            const auto past = connectionRequest->r();
            client->requestQueue.Add(QORVXRequests::CancelRandomSlot(nullptr, past, connectionRequest->adress));
            // A late pairing of the withdrawn search is dropped.
            if (past)
                Matchmaking::ignoredRequests.push_back(*past);
        }
        connectionRequest->Cancel();
    }
    CancelBattle();
}

void MatchmakingManager::CancelBattle() {
    // The head is cancelled while the queue is still locked, so the next invitation is announced
    // once, by the unlocking. The other way round, the head would be announced and then cancelled.
    CancelInvitation();
    UnlockInvitations();
    currentGame.reset();
    SetUserStatus(UserStatus::Active);
}

void MatchmakingManager::ReportResult() {
    // Invitations that waited during the game are announced now, and friends see the player free to be challenged
    // again; the game itself is kept, so that a rematch knows its opponent.
    UnlockInvitations();
    SetUserStatus(UserStatus::Active);
    engine::LogInfo("matchmaking: the game's result is in; the player has {} coins", BettingCoinsManager::coins());
}

void MatchmakingManager::SendMessage(DirectMessageType messageType, const std::string& messageId) {
    // A bot has nobody to read messages, so they end here.
    if (!currentGame || currentGame->state == ConnectionState::Bot)
        return;
    MessageManager* channel = Channel();
    const auto opponent = currentGame->opponentId();
    if (!channel || !opponent)
        return;
    // Emoticons travel as image messages and other types as text. The id is the number that the
    // receiving side parses, and the empty category marks it as chat rather than control.
    if (messageType == DirectMessageType::Emoticon)
        channel->SendFirebaseImageMessage(*opponent, messageId, std::nullopt);
    else
        channel->SendFirebaseTextMessage(*opponent, messageId, std::nullopt);
}

void MatchmakingManager::PlayWithOpponent(const GameConnectionData& data) {
    // Whoever hears of the agreed game first may start it, before this class has selected its category: the stake
    // paid is the one that the game's category names.
    if (data.state != ConnectionState::Bot && data.category) {
        // The level is the second part of a joined category and the only part of a bare one: both
        // "classic__gold" and "gold" give "gold". An unknown level leaves the current one in
        // place.
        const auto parts = SplitCategory(*data.category);
        const std::string& levelId = parts.size() > 1 ? parts[1] : parts[0];
        if (const StakeLevel* level = BettingManager::GetStakeLevelWithID(levelId))
            BettingManager::currentLevel = *level;
    }
    SetUserStatus(UserStatus::Playing, data.category);
    auto game = std::make_shared<BaseClanConnectionData>();
    static_cast<GameConnectionData&>(*game) = data;
    currentGame = game;
    if (data.state == ConnectionState::Bot) {
        // A game against a bot has no room or region, and its category comes from the player's own
        // selection instead of the record.
        OnMatchmakingDone(std::nullopt, std::nullopt, CreateCategoryString(storedCategory, GameMode()), isRematch);
    } else {
        engine::LogInfo("Connection Succesfull");
        OnMatchmakingDone(data.roomId, data.region, data.category, isRematch);
    }
}

void MatchmakingManager::OnMatchmakingDone(std::optional<std::string> roomId, std::optional<std::string> region,
                                           std::optional<std::string> levelId, bool isRematched) {
    Betting::OnMatchmakingDone(roomId, region, levelId, isRematched);
}

void MatchmakingManager::OnEnterBackground() {
    // Remembered before StopDrawing, which clears randomMode.
    drawOpponentOnReturnFromBackground = randomMode;
    if (randomMode)
        StopDrawing();
}

void MatchmakingManager::OnBackFromBackground() {
    // Starts a new search from the beginning; the stored categories outlast StopDrawing, so it
    // looks for the same game as before.
    if (drawOpponentOnReturnFromBackground)
        DrawRandomOpponent(storedCategory.value_or(""), storedEloCategory);
}

} // namespace QORVX
