#pragma once

#include "async/client/data_records.h"
#include "async/client/firebase_manager.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace QORVX {

/// What a push notification tells the player.
enum class NotificationType { PushWon = 0, PushLost = 1, PushTurn = 2, Info = 3, Warning = 4 };

/// The channel of short messages between players: invitations and their answers, a player's settings, text and
/// picture messages, gift notes. It sends through the message back end and reads what the player's inbox, push
/// notifications and cloud messages bring, raising one event per kind of message on the main thread.
///
/// A message's sender is the one that the server stamped into it ("from", with his nickname in "from_name"), never
/// what the body says: a message without that stamp, or whose body names another sender, is refused. Only the
/// server's own channels (its message box, the pushes and cloud messages that it sends) carry the stamp.
///
/// A component of the client's persistent object, made when the client starts and living as long.
class MessageManager : public engine::Component {
public:
    /// The key of the server-stamped sender and of his nickname.
    static constexpr std::string_view senderKey = "from";
    static constexpr std::string_view senderNameKey = "from_name";

    /// The channel made last; none before one is made and after it has gone.
    static MessageManager* Instance() { return instance.Get(); }
    /// The back end. Unset, the first listener set-up or send stores one that drops everything.
    static inline std::shared_ptr<IFirebaseManager> firebaseManager;

    std::shared_ptr<IFirebaseNode> firebaseNode;
    /// Application id + "/" + player id of the inbox listened to.
    std::optional<std::string> firebaseNodeUrl;

    static inline engine::Event<const GameConnectionData&> DirectInvitationReceived;
    static inline engine::Event<const GameConnectionData&, bool> InvitationResponseReceived;
    static inline engine::Event<const GameConnectionData&, bool> InvitationConfirmReceived;
    static inline engine::Event<const GameConnectionData&> RandomInvitationReceived;
    /// Id, name and settings of the sender.
    static inline engine::Event<const std::string&, const std::string&, const std::string&> PlayerSettingsReceived;
    /// Key, category, sender's name and sender's id.
    static inline engine::Event<const std::string&, const std::string&, const std::string&, const std::string&>
        TextMessageReceived, ImageMessageReceived;
    /// The push's text, its kind, and its sender and category when it names them.
    engine::Event<const std::string&, NotificationType, const std::optional<std::string>&,
                  const std::optional<std::string>&>
        NotificationReceived;
    engine::Event<> RewardReceived;

    /// Connects the player's inbox, unless it is connected already for this application and player.
    void SetFirebaseListener();
    /// The one way out: logs the message and hands it to the back end.
    void SendFirebaseMessage(const std::string& receiver, const MessageDictionary& message);
    void SendUserMessage(const std::string& type, const std::string& receiverId, const std::string& key,
                         const std::optional<std::string>& category);
    void SendFirebaseTextMessage(const std::string& receiverId, const std::string& key,
                                 const std::optional<std::string>& category);
    void SendFirebaseImageMessage(const std::string& receiverId, const std::string& key,
                                  const std::optional<std::string>& category);
    void SendPlayerSettings(const std::string& receiver, const std::string& settings);
    /// A "direct" message; a confirmation carries only the type, request, result, receiver, room and sender.
    void SendFirebaseInvitation(const std::string& receiver, const std::string& requestType,
                                const GameConnectionData& data, const PlayerData& playerData,
                                std::optional<bool> result = std::nullopt);
    void SendFirebaseResponse(const GameConnectionData& data, bool result);
    void SendFirebaseConfirmation(const GameConnectionData& data, bool result);
    void SendFirebaseRematchProposal(const GameConnectionData& data);

    /// The player as others see him in an invitation.
    static PlayerData GetPlayerData();
    /// The invitation that this player would send to the opponent, read back as the record he would get.
    static std::shared_ptr<GameConnectionData>
    GetFirebaseInvitation(const std::string& opponentId, const std::optional<std::string>& category, bool rematch);
    /// The same on both players' devices: MD5 of the two ids, the smaller first, and the category.
    static std::string GetRoomId(const std::string& opponentId, const std::optional<std::string>& category);

    /// The inbox's handler; any thread. The message waits for the next frame.
    void OnFirebaseMessageReceived(const MessageDictionary& message, const std::string& messageId);
    /// The native push bridge's entry point.
    void PushReceivedWithParam(const std::string& message, const std::string& param, const std::string& type);
    /// A cloud message as JSON text, read a quarter of a second later.
    void ReadQuarnelCloudMessage(const std::string& message);
    /// Dispatches one message by its "type"; none is ignored.
    void ReadMessage(const MessageDictionary* message);

    /// The record of a "direct" or "random" message; none when a number in it is no whole number.
    static std::shared_ptr<GameConnectionData> GetConnectionData(const MessageDictionary& message);
    /// The sender as the message describes him. Throws `JsonMappingError` for a level that is no whole number.
    static PlayerData GetPlayerData(const MessageDictionary& message);

    static void Describe(engine::TypeBuilder<MessageManager>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnFrame() override;
    /// Puts the stamped sender in the places of the sender that the body names; false to refuse the message.
    static bool TakeStampedSender(MessageDictionary& message);
    engine::Routine ReadLater(MessageDictionary message);

    static inline engine::Ref<MessageManager> instance;
    /// What the inbox brought and the next frame reads, oldest first.
    std::deque<MessageDictionary> messages;
    std::mutex thisLock;
};

} // namespace QORVX
