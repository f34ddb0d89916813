#pragma once

#include "async/client/data_records.h"
#include "async/modes/betting_windows.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "ui/core/window.h"
#include "ui/lists/scrollable_list.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {
class Button;
class Image;
class SceneObject;
class Sprite;
} // namespace engine
namespace Velmoran::UI {
class Label;
}

namespace QORVX {

class Request;
struct GetFriendsArgs;

/// A gift or a request as an inbox row.
struct GiftEntry : Velmoran::UI::ListEntry {
    explicit GiftEntry(GiftMessage message) : message(std::move(message)) {}
    GiftMessage message;
};

/// A server reward waiting in the stored list, as an inbox row.
struct RewardEntry : Velmoran::UI::ListEntry {
    explicit RewardEntry(Reward reward) : reward(std::move(reward)) {}
    Reward reward;
};

/// A friend as a row of the send page.
struct FriendEntry : Velmoran::UI::ListEntry {
    explicit FriendEntry(Friend value) : value(std::move(value)) {}
    Friend value;
};

/// Free coins between friends: an inbox of the gifts and requests that friends sent, under the server rewards that
/// wait to be collected, and a send page that lists the friends, each with a button that sends a gift or asks for
/// one. The window remembers its page from one showing to the next; the first showing opens the send page.
///
/// Messages from senders that are not among the known friends yet stay stored and out of the inbox until a friend
/// list names them. A server reward leaves the stored list only once its collect button has granted it.
class GiftsWindowControl : public Velmoran::UI::StandardWindow, public IGiftsWindow {
public:
    enum class State : std::int32_t { Inbox = 0, SendGifts = 1, SendingGifts = 2, RequestingGifts = 3 };

    void Show(Velmoran::UI::ShowArgs args) override;
    void Hide(Velmoran::UI::HideArgs args) override;
    using StandardWindow::Hide;
    using StandardWindow::Show;

    virtual void SendGiftTabButton();
    virtual void InboxTabButton();
    virtual void OnGiftReceived(const GiftMessage& message);

    /// The friend rows with a send button.
    void SendMoney();
    /// The friend rows with a request button.
    void SendMoneyRequest();
    void AcceptGift(const GiftMessage& message);
    /// Sends a gift to the one who asked and drops the request.
    void SendBack(const GiftMessage& message);
    /// Grants a stored reward (its coins) and only then removes it from the stored list; a reward no longer
    /// stored gives nothing.
    void CollectReward(const Reward& reward);
    void ShowLoading();

    /// Fills the inbox from the stored messages, merged.
    void LoadMessages();
    /// Merges the stored messages per sender and kind and writes them back; returns those whose sender is a known
    /// friend, requests first, each with the friend's record. The others stay stored as they were.
    static std::vector<GiftMessage> SortMessages();
    void RefreshState();

    /// The friends sent a gift or asked for one since the page opened, so that a row that comes round again says so.
    std::map<std::string, GiftMessage::Type> doneThisVisit;

    State state() const { return currentState; }
    void SetState(State value) { currentState = value; }
    State previousState = State::SendGifts;

    /// Stored gift messages whose sender is known, plus the rewards that wait.
    std::int32_t unreadMessages() const;

    void OnGetFriendsSuccessful(const std::shared_ptr<const GetFriendsArgs>& answer);
    void OnGetFriendsFailed() {}

    /// Shared by every gifts window for the whole run; replaced by each friend list that the server returns.
    static inline std::vector<Friend> friends;

    engine::Ref<Velmoran::UI::ScrollableList> giftsList;
    engine::Ref<Velmoran::UI::ScrollableList> friendsList;
    engine::Ref<engine::SceneObject> inboxFrame;
    engine::Ref<engine::SceneObject> sendGiftsFrame;
    engine::Ref<engine::SceneObject> loadingObject;
    engine::Ref<engine::SceneObject> buttonsFrame;
    engine::Ref<engine::SceneObject> friendsListFrame;
    engine::Ref<engine::Button> sendGiftsTabButton;
    engine::Ref<engine::Button> inboxTabButton;
    engine::Ref<engine::SceneObject> sendGiftsTabActive;
    engine::Ref<engine::SceneObject> inboxTabActive;
    /// Shown over the inbox while it is empty.
    engine::Ref<engine::SceneObject> emptyInboxLabel;
    /// Shown over the friend rows while there is no friend to send to or ask.
    engine::Ref<engine::SceneObject> noFriendsLabel;

    static void Describe(engine::TypeBuilder<GiftsWindowControl>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    /// Hands a built request to the client's queue.
    virtual void EnqueueRequest(const std::shared_ptr<Request>& request);

private:
    State currentState = State::SendGifts;
};

/// The game's gifts window.
class GiftsWindowControlExtension : public GiftsWindowControl {
public:
    // The menu's button shows the window by this key; the stake facade's ShowGiftsWindow finds it by its contract.
    static constexpr std::string_view WindowKey = "Gifts";
    static void Describe(engine::TypeBuilder<GiftsWindowControlExtension>& type);
};

/// An inbox row: a gift to accept, a request to answer with a gift, or a server reward to collect.
class GiftPanel : public Velmoran::UI::IScrollableElement {
public:
    void DisplayValue(const Velmoran::UI::ListEntryPtr& value) override;
    virtual void SetPicture(const Friend& sender);
    void SetPicture(const std::shared_ptr<engine::Sprite>& sprite);

    void AcceptButton();
    void SendButton();
    void CollectButton();

    GiftMessage displayedMessage;
    std::optional<Reward> displayedReward;
    engine::Ref<engine::Image> backgroundImage;
    /// 0 for a gift, 1 for a request.
    std::vector<std::shared_ptr<engine::Sprite>> backgroundSprites;
    engine::Ref<engine::SceneObject> acceptButton;
    engine::Ref<engine::SceneObject> sendButton;
    engine::Ref<engine::SceneObject> collectButton;
    engine::Ref<Velmoran::UI::Label> messageLabel;
    engine::Ref<Velmoran::UI::Label> nameLabel;
    engine::Ref<engine::Image> playerAvatar;
    /// Shown in the avatar's place on a reward's row.
    std::shared_ptr<engine::Sprite> rewardSprite;

    static void Describe(engine::TypeBuilder<GiftPanel>& type);
};

/// A friend row of the send page, with a send or a request button after the page.
class FriendPanel : public Velmoran::UI::IScrollableElement {
public:
    void DisplayValue(const Velmoran::UI::ListEntryPtr& value) override;
    virtual void SetPicture(const Friend& value);
    void SetPicture(const std::shared_ptr<engine::Sprite>& sprite);

    void SendButton();
    void RequestButton();

    Friend displayedFriend;
    engine::Ref<engine::SceneObject> requestButton;
    engine::Ref<engine::SceneObject> sendButton;
    /// Takes the button's place once the gift went or the request was made: "Sent" or "Asked".
    engine::Ref<Velmoran::UI::Label> doneLabel;
    engine::Ref<Velmoran::UI::Label> nameLabel;
    engine::Ref<engine::Image> playerAvatar;

    static void Describe(engine::TypeBuilder<FriendPanel>& type);

private:
    /// The row says what went to the friend, in place of its buttons.
    void ShowDone(GiftMessage::Type type);
};

/// The mark of a control that opens the gifts: shown, with their count, while gifts, requests or server rewards
/// wait for the player.
class GiftsBadge : public engine::Component {
public:
    /// Stored gifts and requests (from known friends once the friend list has come) and server rewards.
    static std::int32_t Waiting();

    engine::Ref<engine::SceneObject> badge;
    engine::Ref<Velmoran::UI::Label> countLabel;
    float refreshInterval = 0.5f; ///< s of real time; gifts arrive and go through several stores

    static void Describe(engine::TypeBuilder<GiftsBadge>& type);

protected:
    void OnEnable() override;

private:
    engine::Routine Refresh();
    void Show();
};

void Describe(engine::TypeBuilder<GiftsWindowControl::State>& type);

} // namespace QORVX
