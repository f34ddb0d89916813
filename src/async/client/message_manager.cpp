/*
 * Exchanges messages between players through per-player inboxes: it builds outgoing messages as
 * key-value dictionaries and turns incoming ones into events. Incoming messages reach ReadMessage
 * by three ways: the listener's queue, which OnFrame empties; a push whose parameter is itself a
 * message; and a cloud message, read after a short delay. ReadMessage checks the type, then the
 * sender, parses a connection record where the type calls for one, and raises at most one event.
 * The queue is shared with the thread that delivers messages, so a lock guards it. The inbox is
 * connected when the client reports its player data, and again when the player changes.
 */
#include "async/client/message_manager.h"

#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/forms.h"
#include "async/client/multiplayer_state.h"
#include "async/client/player_profile.h"
#include "async/client/qorvx_handler.h"
#include "async/client/qorvx_util.h"
#include "engine/core/time.h"
#include "engine/scene/scene_object.h"
#include "framework/logging/log.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace QORVX {

namespace {

// An absent key and an empty text give the same result; a caller that must tell them apart asks
// FindEntry or OptionalText.
std::string Text(const MessageDictionary& message, std::string_view key) {
    const JsonValue* value = FindEntry(message, key);
    return value ? value->Text() : std::string();
}

// Keeps "absent" apart from "empty": no entry gives nullopt, an entry holding "" gives an empty
// string. GetConnectionData relies on this to leave a record's defaults alone.
std::optional<std::string> OptionalText(const MessageDictionary& message, std::string_view key) {
    const JsonValue* value = FindEntry(message, key);
    return value ? std::optional(value->Text()) : std::nullopt;
}

/// An absent value leaves the key out, since a message holds only texts, flags and numbers.
void Put(MessageDictionary& message, std::string key, const std::optional<std::string>& value) {
    // A text that is present but empty is still written, so the receiver finds the key.
    if (value)
        message.emplace_back(std::move(key), *value);
}

/// A whole number of 32 bits, as a number or as its text; anything else fails the message's parse.
std::int32_t WholeNumber(const JsonValue& value, std::string_view key) {
    std::int64_t number = 0;
    // Stays false for kinds that no branch below takes, such as a flag or null, so they end in the
    // throw.
    bool whole = false;
    if (value.IsInteger()) {
        number = value.AsInteger();
        whole = true;
    } else if (value.IsDouble() && std::trunc(value.AsDouble()) == value.AsDouble() &&
               std::abs(value.AsDouble()) < 1e10) {
        // The 1e10 bound keeps this cast defined, since a huge double or an infinity does not fit
        // 64 bits. It is wider than 32 bits, so 3e9 passes here and is refused by the range test
        // below. 4.0 becomes 4, while 4.5 and NaN fail the comparison with their truncated value.
        number = static_cast<std::int64_t>(value.AsDouble());
        whole = true;
    } else if (value.IsString()) {
        const std::string& text = value.AsString();
        // from_chars skips no spaces and takes no plus sign, so " 5" and "+5" fail. It stops at
        // the first foreign character, hence the test of the end: "12a" reads 12 but leaves the
        // "a", and is refused.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        whole = error == std::errc() && end == text.data() + text.size() && !text.empty();
    }
    // 2147483647 passes and 2147483648 throws, so the narrowing cast below loses nothing.
    if (!whole || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
        throw JsonMappingError(fmt::format("\"{}\" is not a whole number: {}", key, value.Text()));
    return static_cast<std::int32_t>(number);
}

/// A flag as a flag or as its text in any letter case; anything else counts as false.
bool Flag(const JsonValue* value) {
    // Null stands for an absent entry, so callers can hand over FindEntry's result unchecked.
    if (!value)
        return false;
    if (value->IsBool())
        return value->AsBool();
    // A number leaves the text empty, so 1 counts as false, while "True" counts as true.
    std::string text = value->IsString() ? value->AsString() : std::string();
    // The parameter is an unsigned char because tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text == "true";
}

// Matches part of the text, case-sensitively: "your_turn" contains "turn", "Turn" does not. An
// unset text contains nothing.
bool Contains(const std::optional<std::string>& text, std::string_view part) {
    return text && text->find(part) != std::string::npos;
}

// Works in two passes: the values of private fields are replaced by their key, then MaskSecrets
// goes over the whole text, other values included.
std::string EntriesText(std::string text, const MessageDictionary& message) {
    for (const auto& [key, value] : message)
        text += "\n" + key + " " + (IsPrivateField(key) ? std::string("***") : value.Text());
    return MaskSecrets(text);
}

// Empty while no player id is set, so comparisons with it need care: the text of an absent key is
// empty too.
std::string OwnId() {
    return Configuration::PlayerId.value_or("");
}

std::string Directory() {
    return MultiplayerSettings::firebaseDirectory.value_or("");
}

std::string ApplicationId() {
    return MultiplayerSettings::applicationId.value_or("");
}

} // namespace

// Without a Client on hand nothing here connects the inbox. With one, each raise of PlayerDataSet
// runs SetFirebaseListener, which ignores repeats for the same player.
void MessageManager::OnCreate() {
    instance = this;
    if (auto client = GetComponent<Client>())
        client->PlayerDataSet.Add(this, [this] { SetFirebaseListener(); });
}

// The handler is removed before the disconnect, so a message arriving meanwhile is not delivered
// to an object that is going away.
void MessageManager::OnDestroy() {
    if (firebaseNode) {
        firebaseNode->MessageReceived.RemoveAll(this);
        firebaseNode->Disconnect();
        firebaseNode.reset();
    }
    // Cleared only while it still points here, so that a newer manager which has taken the place
    // keeps it.
    if (instance.Get() == this)
        instance = nullptr;
}

// Connects the inbox of the current application and player. It may be called repeatedly: the same
// pair returns early, while a new player id drops the old node before the new one is connected, so
// messages for the previous player stop coming.
void MessageManager::SetFirebaseListener() {
    if (!firebaseManager)
        firebaseManager = std::make_shared<DummyFirebaseManager>();
    Velmoran::Log::Info("setting up firebase");
    const std::string applicationId = ApplicationId(), playerId = OwnId();
    const std::string url = applicationId + "/" + playerId;
    if (firebaseNodeUrl == url)
        return;
    firebaseNodeUrl = url;
    if (firebaseNode) {
        firebaseNode->MessageReceived.RemoveAll(this);
        firebaseNode->Disconnect();
    }
    firebaseNode = firebaseManager->Connect(Directory(), applicationId, playerId, true);
    // Connect may give no node; then nothing is received, but sending still works, since it goes
    // through the manager and not the node.
    if (firebaseNode)
        firebaseNode->MessageReceived.Add(this, &MessageManager::OnFirebaseMessageReceived);
    Velmoran::Log::Info("firebase listener set for " + Directory() + "/" + applicationId + "/***");
}

// Every message sent from here passes through this method. It needs no connected inbox: when no
// manager was set, the dummy one is created on the spot, as in SetFirebaseListener.
void MessageManager::SendFirebaseMessage(const std::string& receiver, const MessageDictionary& message) {
    if (!firebaseManager)
        firebaseManager = std::make_shared<DummyFirebaseManager>();
    Velmoran::Log::Info(EntriesText("firebase message sent", message));
    firebaseManager->Send(Directory(), ApplicationId(), receiver, message);
}

// Shared by text and image messages, which differ in their type alone. The key names the content
// and does not carry it. An unset category goes out as an empty text, and the receiving side's
// event gets it as such.
void MessageManager::SendUserMessage(const std::string& type, const std::string& receiverId, const std::string& key,
                                     const std::optional<std::string>& category) {
    const MessageDictionary message{{"type", type},
                                    {"key", key},
                                    {"id", OwnId()},
                                    {"name", PlayerProfile::myNickname()},
                                    {"category", category.value_or("")}};
    SendFirebaseMessage(receiverId, message);
}

void MessageManager::SendFirebaseTextMessage(const std::string& receiverId, const std::string& key,
                                             const std::optional<std::string>& category) {
    SendUserMessage("text", receiverId, key, category);
}

void MessageManager::SendFirebaseImageMessage(const std::string& receiverId, const std::string& key,
                                              const std::optional<std::string>& category) {
    SendUserMessage("image", receiverId, key, category);
}

// The settings travel as one text that is not interpreted here; on the other side ReadMessage
// hands them to PlayerSettingsReceived with the sender's id and name.
void MessageManager::SendPlayerSettings(const std::string& receiver, const std::string& settings) {
    const MessageDictionary message{{"id", OwnId()},
                                    {"name", PlayerProfile::myNickname()},
                                    {"settings", settings},
                                    {"receiver", receiver},
                                    {"type", "playerSettings"}};
    SendFirebaseMessage(receiver, message);
}

// Builds all three steps of an invitation: "request", "response" and "confirm". The player data is
// the sender's own, because the receiver's GetConnectionData stores it as its opponent.
void MessageManager::SendFirebaseInvitation(const std::string& receiver, const std::string& requestType,
                                            const GameConnectionData& data, const PlayerData& playerData,
                                            std::optional<bool> result) {
    MessageDictionary message{{"type", "direct"}, {"request", requestType}};
    // A proposal has no result and leaves the key out; the reader takes an absent flag as false.
    if (result)
        message.emplace_back("result", *result);
    message.emplace_back("receiver", receiver);
    Put(message, "room", data.roomId);
    Put(message, "id", playerData.id);
    // A confirmation carries just the room, the sender's id, the receiver and the result. The
    // record read from it therefore has no category, region or name from these keys, and its
    // handler has to know the game already.
    if (requestType != "confirm") {
        Put(message, "category", data.category);
        Put(message, "region", data.region);
        Put(message, "name", playerData.name);
        if (playerData.level)
            message.emplace_back("level", *playerData.level);
        message.emplace_back("ud", playerData.userData.ToString());
        Put(message, "fb_id", playerData.facebookId);
        // Written only when true; otherwise the receiver's record keeps its default.
        if (data.rematch)
            message.emplace_back("rematch", true);
    }
    SendFirebaseMessage(receiver, message);
}

void MessageManager::SendFirebaseResponse(const GameConnectionData& data, bool result) {
    SendFirebaseInvitation(data.opponentId().value_or(""), "response", data, GetPlayerData(), result);
}

void MessageManager::SendFirebaseConfirmation(const GameConnectionData& data, bool result) {
    SendFirebaseInvitation(data.opponentId().value_or(""), "confirm", data, GetPlayerData(), result);
}

// Goes out as an ordinary "request". The receiver sees a rematch only if data.rematch is set,
// since nothing here sets it.
void MessageManager::SendFirebaseRematchProposal(const GameConnectionData& data) {
    SendFirebaseInvitation(data.opponentId().value_or(""), "request", data, GetPlayerData());
}

PlayerData MessageManager::GetPlayerData() {
    // The level is kept from 0, as the records count it.
    return PlayerData(OwnId(), PlayerProfile::myNickname(), PlayerProfile::level() - 1, PlayerProfile::userData(),
                      PlayerProfile::facebookId());
}

// Sends nothing. The record is built by way of a message, so it has the shape of a received one
// and describes the game from the invited side: opponentData() and sender hold this player,
// receiver holds the friend. An unset category is written as "open", but the room is still
// computed from the category as given, that is, from an empty text.
std::shared_ptr<GameConnectionData> MessageManager::GetFirebaseInvitation(const std::string& opponentId,
                                                                          const std::optional<std::string>& category,
                                                                          bool rematch) {
    // A forced region wins; otherwise the region follows from the country, upper-cased first, so
    // "pl" is looked up as "PL".
    std::string region = MultiplayerState::forcedRegion;
    if (region.empty()) {
        std::string country = PlayerProfile::country();
        std::transform(country.begin(), country.end(), country.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        region = RegionCode::GetRegion(country);
    }
    // GetPlayerData passes a level in every case, which the dereference of own.level below depends
    // on.
    const PlayerData own = GetPlayerData();
    MessageDictionary message{{"type", "direct"},
                              {"request", "request"},
                              {"category", category.value_or("open")},
                              {"receiver", opponentId},
                              {"room", GetRoomId(opponentId, category)},
                              {"region", region},
                              {"id", OwnId()},
                              {"name", PlayerProfile::myNickname()},
                              {"level", *own.level},
                              {"ud", own.userData.ToString()},
                              {"fb_id", PlayerProfile::facebookId()}};
    if (rematch)
        message.emplace_back("rematch", true);
    return GetConnectionData(message);
}

std::string MessageManager::GetRoomId(const std::string& opponentId, const std::optional<std::string>& category) {
    // Both players order the two ids alike, so both arrive at the same room.
    const std::string own = OwnId();
    // With the ids "a7" and "b2", one player computes own + opponent and the other opponent + own,
    // and both get "a7b2".
    const std::string joined = own < opponentId ? own + opponentId : opponentId + own;
    // The category is part of the hash, so one pair has a different room in each category, and a
    // rematch in the same category leads back to the same room.
    return AnonymousFormBase::GetMd5Hash(joined + category.value_or(""));
}

// --- Receiving --------------------------------------------------------------------------------------------------

namespace {

/// Lines that the messages read in one frame may add to the log: the first of a server's thousand show what came,
/// and the rest fill no log.
constexpr int MessageLinesPerFrame = 12;

/// Whether one more line about a received message may go into the log in this frame; says so once when not.
bool MayLogMessage() {
    // Kept between calls without a lock, so all callers must run on one thread.
    static int frame = -1;
    static int lines = 0;
    if (engine::Time::FrameCount() != frame) {
        frame = engine::Time::FrameCount();
        lines = 0;
    }
    // Each call uses up one line, whether or not it is allowed: calls 1 to 12 return true, the
    // 13th writes this notice, and later ones are silent until the frame number changes.
    if (++lines == MessageLinesPerFrame + 1)
        Velmoran::Log::Info("the further messages of this frame are read without a line in the log");
    return lines <= MessageLinesPerFrame;
}

} // namespace

// Copies the message into the queue and returns at once; no event is raised on the caller's
// thread. The second argument is not used.
void MessageManager::OnFirebaseMessageReceived(const MessageDictionary& message, const std::string&) {
    std::lock_guard guard(thisLock);
    messages.push_back(message);
}

void MessageManager::OnFrame() {
    // The waiting messages are taken out under the lock and read after it is let go, so that a handler may post
    // again (the next frame reads what it posted) and the inbox's thread never waits for the game's handlers.
    std::deque<MessageDictionary> arrived;
    {
        std::lock_guard guard(thisLock);
        arrived.swap(messages);
    }
    // Messages are read in the order of their arrival.
    for (const MessageDictionary& message : arrived)
        ReadMessage(&message);
}

// Handles two shapes of push. One with "P" is a notice for that player and becomes a notification
// or a reward event; one without it may be a whole message, which goes through ReadMessage and its
// checks. The type selects which notices are raised.
void MessageManager::PushReceivedWithParam(const std::string& message, const std::string& param,
                                           const std::string& type) {
    Velmoran::Log::Info("PUSH RECEIVED");
    Velmoran::Log::Info(MaskSecrets("message: " + message + "; param: " + param + "; type: " + type));
    // The parameter is the inside of a JSON object, so the braces are added here: "type":"turn"
    // becomes {"type":"turn"}. An empty parameter gives an empty object, which raises nothing.
    const auto parsed = JsonText::Parse("{" + param + "}");
    if (!parsed || !parsed->IsObject())
        return;
    // Refers into parsed, which must therefore live as long as push is used.
    const MessageDictionary& push = parsed->AsObject();
    if (FindEntry(push, "P")) {
        // A notice for a player other than the current one is dropped.
        if (Text(push, "P") != OwnId())
            return;
        const auto opponent = OptionalText(push, "O"), category = OptionalText(push, "C");
        const auto kind = OptionalText(push, "type");
        if (opponent && kind)
            Velmoran::Log::Info("pushType: " + *kind);
        if (!kind)
            return;
        if (type == "QORVX_BACKGROUND" || type == "QORVX_START") {
            // A turn or poke lacking its opponent or category fails this test and goes on to the
            // next, so it raises nothing unless its kind also contains "reward".
            if ((Contains(kind, "turn") || Contains(kind, "poke")) && opponent && category) {
                if (type == "QORVX_BACKGROUND" &&
                    QORVXHandler::Parameter("QORVX_ALLOW_OPENING_BATTLES_FROM_NOTIFICATIONS") != "TRUE")
                    NotificationReceived.Raise(message, NotificationType::PushTurn, opponent, category);
            } else if (Contains(kind, "reward")) {
                RewardReceived.Raise();
            }
        } else if (type == "QORVX_NORMAL") {
            // Opponent and category are not required here, unlike above, so a handler of this
            // event must expect either to be unset.
            if (Contains(kind, "round_play") || Contains(kind, "turn") || Contains(kind, "poke")) {
                NotificationReceived.Raise(message, NotificationType::PushTurn, opponent, category);
            } else {
                // The first match wins: a kind containing both "won" and "lost" counts as won.
                // Whatever matches neither, a reward included, is shown as Info.
                const NotificationType shown = Contains(kind, "won")    ? NotificationType::PushWon
                                               : Contains(kind, "lost") ? NotificationType::PushLost
                                                                        : NotificationType::Info;
                NotificationReceived.Raise(message, shown, std::nullopt, std::nullopt);
            }
        }
        // A push with "P" ends here and is not read as a message, even if it names a receiver.
        return;
    }
    // The presence of the receiver is tested separately because Text gives "" for an absent key,
    // which would equal an own id that is not set.
    if (type.find("QORVX") != std::string::npos && FindEntry(push, "receiver") && Text(push, "receiver") == OwnId())
        ReadMessage(&push);
}

// Brings the values to the forms a message holds: flags stay flags, nulls are dropped so that they
// count as absent, and the rest become texts. {"level":4,"rematch":true,"room":null} is read as
// level "4" and rematch true, with no room. WholeNumber accepts a number in text form, so nothing
// is lost for the parse.
void MessageManager::ReadQuarnelCloudMessage(const std::string& message) {
    const auto parsed = JsonText::Parse(message);
    if (!parsed || !parsed->IsObject())
        return;
    MessageDictionary read;
    for (const auto& [key, value] : parsed->AsObject()) {
        if (value.IsNull())
            continue;
        read.emplace_back(key, value.IsBool() ? value : JsonValue(value.Text()));
    }
    StartRoutine(ReadLater(std::move(read)));
}

// Takes the message by value so that the coroutine keeps its own copy; a reference would dangle,
// because the caller returns before the wait is over.
engine::Routine MessageManager::ReadLater(MessageDictionary message) {
    co_await engine::RealSeconds(0.25f);
    ReadMessage(&message);
}

// Replaces what a message says about its sender with what the server stamped on it. False means
// the message must be dropped; in that case it is left unchanged, since both checks come before
// the first write.
bool MessageManager::TakeStampedSender(MessageDictionary& message) {
    const JsonValue* stamped = FindEntry(message, senderKey);
    if (!stamped || !stamped->IsString() || stamped->AsString().empty()) {
        if (MayLogMessage())
            Velmoran::Log::Warning("a message without the server's sender is refused");
        return false;
    }
    // Copied out because the pointer leads into the message, whose entries are changed below.
    const std::string sender = stamped->AsString();
    // A message without an "id" passes and receives the stamped one; a claimed id has to match it
    // exactly as text.
    if (const JsonValue* claimed = FindEntry(message, "id"); claimed && claimed->Text() != sender) {
        if (MayLogMessage())
            Velmoran::Log::Warning("a message that claims to come from another player than its sender is refused");
        return false;
    }
    SetEntry(message, "id", sender);
    // The name follows the same rule: without a stamped name, the claimed one is removed rather
    // than shown, and the player data read later has no name.
    if (const JsonValue* name = FindEntry(message, senderNameKey))
        SetEntry(message, "name", name->Text());
    else
        RemoveEntry(message, "name");
    return true;
}

// Order matters here: the stamped sender is settled before anything is parsed, so the ids and
// names that reach the events are the server's. A message that fails a step raises nothing.
void MessageManager::ReadMessage(const MessageDictionary* received) {
    if (!received)
        return;
    // Logged ahead of the checks, so refused messages leave a trace too, within the frame's limit.
    if (MayLogMessage())
        Velmoran::Log::Info(EntriesText("message received", *received));
    const JsonValue* typeEntry = FindEntry(*received, "type");
    if (!typeEntry)
        return;
    const std::string type = typeEntry->Text();
    if (type != "random" && type != "direct" && type != "text" && type != "image" && type != "playerSettings")
        return;
    // A copy, because TakeStampedSender rewrites entries and the caller's message must stay as it
    // was.
    MessageDictionary message = *received;
    if (!TakeStampedSender(message))
        return;

    if (type == "random" || type == "direct") {
        const auto record = GetConnectionData(message);
        if (!record)
            return;
        if (type == "random") {
            RandomInvitationReceived.Raise(*record);
            return;
        }
        // A direct message with no request, or with one not named below, is ignored.
        if (!FindEntry(message, "request"))
            return;
        const std::string request = Text(message, "request");
        // False when absent; a plain "request" does not use it.
        const bool result = Flag(FindEntry(message, "result"));
        if (request == "request")
            DirectInvitationReceived.Raise(*record);
        else if (request == "response")
            InvitationResponseReceived.Raise(*record, result);
        else if (request == "confirm")
            InvitationConfirmReceived.Raise(*record, result);
    } else if (type == "text" || type == "image") {
        // An absent entry arrives at the handlers as an empty text.
        const std::string key = Text(message, "key"), id = Text(message, "id"), name = Text(message, "name"),
                          category = Text(message, "category");
        (type == "text" ? TextMessageReceived : ImageMessageReceived).Raise(key, category, name, id);
    } else {
        PlayerSettingsReceived.Raise(Text(message, "id"), Text(message, "name"), Text(message, "settings"));
    }
}

// --- Parsing ----------------------------------------------------------------------------------------------------

PlayerData MessageManager::GetPlayerData(const MessageDictionary& message) {
    // Reads the sender's side of a message. A malformed level throws, so the call belongs inside a
    // try, as in GetConnectionData.
    PlayerData data;
    data.name = OptionalText(message, "name");
    data.id = OptionalText(message, "id");
    // Counted from 0, as the sending side wrote it.
    if (const JsonValue* level = FindEntry(message, "level"))
        data.level = WholeNumber(*level, "level");
    if (const auto ud = OptionalText(message, "ud"))
        data.userData = UserData::FromString(*ud);
    if (const auto facebookId = OptionalText(message, "fb_id"))
        data.facebookId = facebookId;
    return data;
}

// Turns a message into a record, or returns null when a value does not parse, which ReadMessage
// tests for. Entries that are absent leave the record's defaults in place.
std::shared_ptr<GameConnectionData> MessageManager::GetConnectionData(const MessageDictionary& message) {
    try {
        std::shared_ptr<BaseClanConnectionData> record;
        // Points to the same object as record when the message carries rating points, and stays
        // null otherwise.
        std::shared_ptr<EloConnectionData> elo;
        // This key alone decides the record's type: the other three point values are ignored
        // without it.
        if (FindEntry(message, "my_win_points"))
            record = elo = std::make_shared<EloConnectionData>();
        else
            record = std::make_shared<BaseClanConnectionData>();
        record->state = ConnectionState::Play;
        // The message describes its sender, who is the opponent from the reader's point of view.
        record->opponentData() = GetPlayerData(message);
        if (const auto room = OptionalText(message, "room"))
            record->roomId = room;
        if (const auto id = OptionalText(message, "id"))
            record->sender = id;
        if (const auto name = OptionalText(message, "name"))
            record->opponentData().name = name;
        if (const auto category = OptionalText(message, "category"))
            record->category = category;
        if (const auto region = OptionalText(message, "region"))
            record->region = region;
        if (const auto receiver = OptionalText(message, "receiver"))
            record->receiver = receiver;
        if (const JsonValue* rematch = FindEntry(message, "rematch"))
            record->rematch = Flag(rematch);
        if (const auto requestId = OptionalText(message, "ReqId"))
            record->r = requestId;

        if (const auto clanId = OptionalText(message, "pa_c_id"))
            record->clanId = clanId;
        if (const auto clanName = OptionalText(message, "pa_c_name"))
            record->clanName = clanName;
        if (const auto clanBadge = OptionalText(message, "pa_c_badge"))
            record->clanBadge = clanBadge;
        if (const auto opponentClanId = OptionalText(message, "pb_c_id"))
            record->opponentClanId = opponentClanId;
        if (const auto opponentClanName = OptionalText(message, "pb_c_name"))
            record->SetOpponentClanName(opponentClanName);
        if (const auto opponentClanBadge = OptionalText(message, "pb_c_badge"))
            record->SetOpponentClanBadge(opponentClanBadge);
        if (const JsonValue* points = FindEntry(message, "opp_current_points"))
            record->currentOpponentPoints = WholeNumber(*points, "opp_current_points");

        if (elo) {
            // Pairs each key with the member it fills, so one loop reads all four; a missing key
            // leaves its member at the default.
            const std::pair<const char*, std::int32_t EloConnectionData::*> stakes[] = {
                {"my_win_points", &EloConnectionData::winPoints},
                {"my_loose_points", &EloConnectionData::losePoints},
                {"opponent_win_points", &EloConnectionData::opponentWinPoints},
                {"opponent_loose_points", &EloConnectionData::opponentLosePoints}};
            for (const auto& [key, member] : stakes)
                if (const JsonValue* value = FindEntry(message, key))
                    (*elo).*member = WholeNumber(*value, key);
        }
        return record;
    } catch (const std::exception& error) {
        // A failure halfway discards the partly filled record: one bad number, such as a level of
        // "abc", costs the whole message, and no handler sees half of it.
        Velmoran::Log::Warning(std::string("a message that does not read is ignored: ") + error.what());
        return nullptr;
    }
}

} // namespace QORVX
