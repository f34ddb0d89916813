/*
 * Runs a window that lists pending rewards and friends' messages, and lets the player send money
 * to friends or ask them for it. Buttons set the current state, and RefreshState turns that state
 * into visible frames. The friend list is static: a request made on showing fills it, and the
 * inbox, its counts and the badge look senders up in it. Rows find their window through WindowOf
 * and hand actions to it or to GiftManager; inbox actions change the stored lists first and
 * rebuild the inbox afterwards. The badge polls the same stored data on its own.
 */
#include "async/screens/gifts/gifts_window.h"

#include "async/client/client.h"
#include "async/client/qorvx_requests.h"
#include "async/client/response_records.h"
#include "async/client/reward_manager.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/vanity_item.h"
#include "async/screens/common/sound_manager.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_object_utility.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"

#include <algorithm>
#include <string>

namespace QORVX {

namespace {

void SetInteractable(const engine::Ref<engine::Button>& button, bool interactable) {
    if (button)
        button->SetInteractable(interactable);
}

const Friend* KnownFriend(const std::optional<std::string>& id) {
    // A missing id must stop here: two empty optionals compare equal, so a message without a
    // sender id would otherwise match a friend without one. The pointer returned leads into the
    // static list and is good only until that list is replaced.
    if (!id)
        return nullptr;
    const auto& friends = GiftsWindowControl::friends;
    const auto found = std::ranges::find(friends, id, &Friend::id);
    return found == friends.end() ? nullptr : &*found;
}

/// The avatar that the friend chose, else the first of the group.
std::shared_ptr<engine::Sprite> AvatarOf(const Friend& value) {
    const auto& group = Betting::Config().avatarsGroup;
    if (!group || group->items.empty())
        return nullptr;
    // A friend without user data gets -1, which falls back to the first item unless some item has
    // that id. Items can be null, so both the search and the final return test for it.
    const int avatarId = value.userData ? value.userData->avatarId : -1;
    const auto found =
        std::ranges::find_if(group->items, [&](const auto& item) { return item && item->id == avatarId; });
    const auto& item = found == group->items.end() ? group->items.front() : *found;
    return item ? item->itemSprite : nullptr;
}

/// The window that holds the row, else the one that the window system knows.
GiftsWindowControl* WindowOf(const engine::Component& row) {
    // Inactive objects are included because the rows' buttons switch their own row off before they
    // look for the window.
    if (const auto own = row.GetComponentInParent<GiftsWindowControl>(engine::Inactive::Include))
        return own.Get();
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    return ui ? ui->GetWindow<GiftsWindowControl>() : nullptr;
}

/// One entry of the friends' list for each friend, in order.
std::vector<Velmoran::UI::ListEntryPtr> FriendEntries(const std::vector<Friend>& list) {
    std::vector<Velmoran::UI::ListEntryPtr> entries;
    entries.reserve(list.size());
    for (const Friend& value : list)
        entries.push_back(std::make_shared<FriendEntry>(value));
    return entries;
}
} // namespace

void Describe(engine::TypeBuilder<GiftsWindowControl::State>& type) {
    using S = GiftsWindowControl::State;
    type.Name("QORVX.GiftsWindowControl.State");
    type.Value("Inbox", S::Inbox)
        .Value("SendGifts", S::SendGifts)
        .Value("SendingGifts", S::SendingGifts)
        .Value("RequestingGifts", S::RequestingGifts);
}

void GiftsWindowControl::OnCreate() {
    StandardWindow::OnCreate();
    // The event is static and outlives the window, so OnDestroy has to take this handler off
    // again.
    GiftManager::GiftRecieved.Add(this, &GiftsWindowControl::OnGiftReceived);
}

void GiftsWindowControl::OnDestroy() {
    GiftManager::GiftRecieved.RemoveAll(this);
    StandardWindow::OnDestroy();
}

void GiftsWindowControl::Show(Velmoran::UI::ShowArgs args) {
    StandardWindow::Show(std::move(args));
    // The page left by the last Hide is opened again; before any Hide it is the registered value
    // of `previousState`.
    currentState = previousState;
    // The answer can come after the window is gone, so both handlers hold a Ref and test it before
    // they use the window.
    const engine::Ref<GiftsWindowControl> self(this);
    auto request = QORVXRequests::GetFriends([self](const GetFriendsArgs& answer) {
        if (self)
            self->OnGetFriendsSuccessful(std::make_shared<const GetFriendsArgs>(answer));
    });
    // Added before the request is queued, so that no failure can come while nobody listens.
    request->RequestFailed.Add([self] {
        if (self)
            self->OnGetFriendsFailed();
    });
    EnqueueRequest(request);
    // The page is drawn without waiting for the answer, with the friends known from an earlier
    // visit; the answer fills the inbox again when it comes.
    RefreshState();
}

void GiftsWindowControl::Hide(Velmoran::UI::HideArgs args) {
    StandardWindow::Hide(std::move(args));
    previousState = currentState;
}

void GiftsWindowControl::EnqueueRequest(const std::shared_ptr<Request>& request) {
    Client* client = Client::Instance();
    // Having no client ends in the same handler as a request that fails on its way.
    if (!client) {
        engine::LogWarning("GiftsWindowControl: no game server client to ask for the friends");
        OnGetFriendsFailed();
        return;
    }
    client->requestQueue.Add(request);
}

void GiftsWindowControl::OnGetFriendsSuccessful(const std::shared_ptr<const GetFriendsArgs>& answer) {
    // An answer without a list empties the friends. As the list is static, this also changes what
    // KnownFriend finds for the badge and for the unread count.
    friends = answer && answer->friends ? *answer->friends : std::vector<Friend>{};
    // Messages of senders that this list names for the first time come into view.
    if (IsActiveAndEnabled() && currentState == State::Inbox)
        LoadMessages();
}

std::int32_t GiftsWindowControl::unreadMessages() const {
    // This counts stored messages, not rows: two gifts of one known friend count as two until
    // SortMessages has merged them. Each pending reward adds one, and no reward list adds nothing.
    const auto pending = RewardManager::Rewards();
    const auto gifts = GiftManager::gifts();
    const auto known = std::ranges::count_if(gifts, [](const GiftMessage& m) { return KnownFriend(m.sender.id); });
    return static_cast<std::int32_t>(known) + static_cast<std::int32_t>(pending ? pending->size() : 0);
}

void GiftsWindowControl::SendGiftTabButton() {
    SoundManager::ButtonSound();
    currentState = State::SendGifts;
    RefreshState();
}

void GiftsWindowControl::InboxTabButton() {
    SoundManager::ButtonSound();
    currentState = State::Inbox;
    // Showing the inbox fills it.
    RefreshState();
}

void GiftsWindowControl::SendMoney() {
    SoundManager::ButtonSound();
    currentState = State::SendingGifts;
    // The state and the cleared marks must be in place before the list is filled, because
    // FriendPanel::DisplayValue reads both to choose between its buttons and the done label.
    doneThisVisit.clear();
    RefreshState();
    if (friendsList) {
        friendsList->SetValue(FriendEntries(friends));
    }
}

void GiftsWindowControl::SendMoneyRequest() {
    SoundManager::ButtonSound();
    // This differs from SendMoney in the state alone, which makes the rows offer the request
    // button instead of the send button.
    currentState = State::RequestingGifts;
    doneThisVisit.clear();
    RefreshState();
    if (friendsList) {
        friendsList->SetValue(FriendEntries(friends));
    }
}

void GiftsWindowControl::OnGiftReceived(const GiftMessage&) {
    // The message itself is not needed, as LoadMessages reads the stored list again. On another
    // page nothing is done, because RefreshState loads the inbox when the player turns to it.
    if (IsActiveAndEnabled() && currentState == State::Inbox)
        LoadMessages();
}

void GiftsWindowControl::AcceptGift(const GiftMessage& message) {
    GiftManager::AcceptGift(message);
    LoadMessages();
}

void GiftsWindowControl::SendBack(const GiftMessage& message) {
    // A request is answered with a standard gift to its sender. Without a sender id nothing is
    // sent, but the message still leaves the list below.
    if (message.sender.id)
        GiftManager::Send(GiftMessage::Type::Standard, *message.sender.id);
    // The list is changed as a copy and stored whole. Only the first equal message is erased, and
    // when none is found the stored list is not written.
    std::vector<GiftMessage> list = GiftManager::gifts();
    if (const auto found = std::ranges::find(list, message); found != list.end()) {
        list.erase(found);
        GiftManager::SetGifts(list);
    }
    LoadMessages();
}

void GiftsWindowControl::CollectReward(const Reward& reward) {
    const auto pending = RewardManager::Rewards();
    if (!pending)
        return;
    // The reward is looked up again by value, so one that has already left the list is not granted
    // a second time. Of equal rewards the first is taken: in A, B, B, collecting B removes index
    // 1.
    const auto found = std::ranges::find(*pending, reward);
    if (found == pending->end())
        return;
    if (const auto& store = Velmoran::Core::Store) {
        const auto& primary = Betting::Config().bettingCurrency;
        const auto& secondary = Betting::Config().bettingSecondaryCurrency;
        for (const auto& [item, amount] : reward.items) {
            if (amount == 0)
                continue;
            // COINS go to the configured betting currency, or to the store's default when none is
            // set. COINS2 has no such fallback: without a secondary currency it ends in the
            // warning, like an unknown item.
            if (item == "COINS")
                store->AddCurrency(primary && !primary->empty() ? *primary : store->DefaultCurrency(), amount);
            else if (item == "COINS2" && secondary && !secondary->empty())
                store->AddCurrency(*secondary, amount);
            else
                engine::LogWarning("GiftsWindowControl: the reward's item {} has no currency and is not given", item);
        }
    }
    // Granted first: a reward leaves the stored list only once the player has it.
    RewardManager::RemoveReward(static_cast<std::int32_t>(found - pending->begin()));
    LoadMessages();
}

void GiftsWindowControl::ShowLoading() {
    if (!loadingObject) {
        engine::LogWarning("GiftsWindowControl: the loading object is missing; add one to the window");
        return;
    }
    loadingObject->SetActive(true);
}

std::vector<GiftMessage> GiftsWindowControl::SortMessages() {
    // Requests are gathered first, then gifts, with one message for each sender and kind. A gift
    // of 100 from A, a request from B and a gift of 50 from A become B's request and A's gift of
    // 150. Repeated requests shrink to the first, and their amounts are not added.
    const std::vector<GiftMessage> stored = GiftManager::gifts();
    std::vector<GiftMessage> merged;
    for (const GiftMessage::Type type : {GiftMessage::Type::Request, GiftMessage::Type::Standard}) {
        // Marks where this kind begins in the merged list. The search starts here, so a gift is
        // not added to a request from the same sender.
        const auto first = merged.size();
        for (const GiftMessage& message : stored) {
            if (message.type != type)
                continue;
            const auto group = std::find_if(merged.begin() + static_cast<std::ptrdiff_t>(first), merged.end(),
                                            [&](const GiftMessage& m) { return m.sender.id == message.sender.id; });
            if (group == merged.end())
                merged.push_back(message);
            else if (type == GiftMessage::Type::Standard)
                group->giftAmount += message.giftAmount;
        }
    }
    std::vector<GiftMessage> shown;
    for (GiftMessage& message : merged) {
        // A sender not known yet keeps the message as it came, until a friend list names him.
        if (const Friend* known = KnownFriend(message.sender.id)) {
            // The sender is replaced in the merged list itself, not just in the copy to show. The
            // stored message and the shown one thus stay alike, which SendBack needs to find it by
            // equality.
            message.sender = *known;
            shown.push_back(message);
        }
    }
    // The whole merged list is stored, unknown senders included, so a message that cannot be shown
    // yet is kept. Running this again on the merged list adds nothing twice.
    GiftManager::SetGifts(merged);
    return shown;
}

void GiftsWindowControl::LoadMessages() {
    // This call also rewrites the stored messages in merged form, so loading the inbox is more
    // than a read. Rewards come before messages in the list.
    const std::vector<GiftMessage> shown = SortMessages();
    std::vector<Velmoran::UI::ListEntryPtr> entries;
    if (const auto pending = RewardManager::Rewards())
        for (const Reward& reward : *pending)
            entries.push_back(std::make_shared<RewardEntry>(reward));
    for (const GiftMessage& message : shown)
        entries.push_back(std::make_shared<GiftEntry>(message));
    // Set before the early return below, so the label is right even when the list itself cannot be
    // filled yet.
    SetActive(emptyInboxLabel, entries.empty());
    // A list that has never been shown fills when its page is shown.
    if (!giftsList || (inboxFrame && !inboxFrame->ActiveInHierarchy()))
        return;
    giftsList->Object().SetActive(true);
    giftsList->SetValue(std::move(entries));
}

void GiftsWindowControl::RefreshState() {
    const State s = currentState;
    const bool inbox = s == State::Inbox;
    const bool sendPage = s == State::SendGifts || s == State::SendingGifts || s == State::RequestingGifts;
    const bool friendRows = s == State::SendingGifts || s == State::RequestingGifts;
    // The open page's own tab button is disabled and the other one enabled. In SendingGifts, for
    // example, only the inbox tab can be pressed, the send frame and the friend list are on, and
    // the two choice buttons are off.
    SetInteractable(sendGiftsTabButton, inbox);
    SetInteractable(inboxTabButton, sendPage);
    SetActive(inboxFrame, inbox);
    SetActive(inboxTabActive, inbox);
    SetActive(friendsListFrame, friendRows);
    SetActive(sendGiftsFrame, sendPage);
    SetActive(sendGiftsTabActive, sendPage);
    SetActive(buttonsFrame, s == State::SendGifts);
    SetActive(noFriendsLabel, friendRows && friends.empty());
    // This has to follow the activation of the inbox frame, since LoadMessages does not fill the
    // list while that frame is inactive.
    if (inbox)
        LoadMessages();
}

void GiftsWindowControl::Describe(engine::TypeBuilder<GiftsWindowControl>& type) {
    using W = GiftsWindowControl;
    type.Name("QORVX.GiftsWindowControl");
    type.Base<Velmoran::UI::StandardWindow>();
    // The current state is not registered, as Show overwrites it from this field; the value set
    // here thus decides the page of the first visit.
    type.Field("previousState", &W::previousState);
    type.Field("giftsList", &W::giftsList);
    type.Field("friendsList", &W::friendsList);
    type.Field("inboxFrame", &W::inboxFrame);
    type.Field("sendGiftsFrame", &W::sendGiftsFrame);
    type.Field("loadingObject", &W::loadingObject);
    type.Field("buttonsFrame", &W::buttonsFrame);
    type.Field("friendsListFrame", &W::friendsListFrame);
    type.Field("sendGiftsTabButton", &W::sendGiftsTabButton);
    type.Field("inboxTabButton", &W::inboxTabButton);
    type.Field("sendGiftsTabActive", &W::sendGiftsTabActive);
    type.Field("inboxTabActive", &W::inboxTabActive);
    type.Field("emptyInboxLabel", &W::emptyInboxLabel);
    type.Field("noFriendsLabel", &W::noFriendsLabel);
    type.Command("SendGiftTabButton", &W::SendGiftTabButton);
    type.Command("InboxTabButton", &W::InboxTabButton);
    type.Command("SendMoney", &W::SendMoney);
    type.Command("SendMoneyRequest", &W::SendMoneyRequest);
}

// Registers a second type name on top of the window and adds no fields or commands of its own.
void GiftsWindowControlExtension::Describe(engine::TypeBuilder<GiftsWindowControlExtension>& type) {
    type.Name("QORVX.GiftsWindowControlExtension");
    type.Base<GiftsWindowControl>();
}

void GiftPanel::DisplayValue(const Velmoran::UI::ListEntryPtr& value) {
    if (!value) {
        Object().SetActive(false);
        return;
    }
    Object().SetActive(true);
    // A panel can be given one entry after another. Clearing the reward keeps CollectButton from
    // acting on the one shown before when the new entry is a message.
    displayedReward.reset();
    if (const auto* reward = dynamic_cast<const RewardEntry*>(value.get())) {
        displayedReward = reward->reward;
        SetActive(acceptButton, false);
        SetActive(sendButton, false);
        SetActive(collectButton, true);
        if (nameLabel)
            nameLabel->SetText("gifts_reward_title");
        if (messageLabel)
            messageLabel->SetTextDirectly("+" + std::to_string(reward->reward.primaryCurrencyAmount()));
        if (backgroundImage && !backgroundSprites.empty())
            backgroundImage->SetSprite(backgroundSprites.front());
        SetPicture(rewardSprite);
        // The label's first child is on for rewards and gifts and off for requests. Both branches
        // set it, because the panel may have shown another kind before.
        if (messageLabel) {
            auto& label = messageLabel->Object().GetTransform();
            if (label.ChildCount() > 0)
                label.Child(0).Object().SetActive(true);
        }
        return;
    }
    const auto* gift = dynamic_cast<const GiftEntry*>(value.get());
    if (!gift)
        return;
    displayedMessage = gift->message;
    SetPicture(displayedMessage.sender);
    // A sender without a name clears the label, so the name of the entry shown before does not
    // stay.
    if (nameLabel)
        nameLabel->SetTextDirectly(displayedMessage.sender.name.value_or(std::string()));
    const bool isGift = displayedMessage.type == GiftMessage::Type::Standard;
    // Gifts use the first background, as rewards do, and requests the second. With fewer sprites
    // than that, the panel keeps the background it has.
    const std::size_t sprite = isGift ? 0 : 1;
    if (backgroundImage && sprite < backgroundSprites.size())
        backgroundImage->SetSprite(backgroundSprites[sprite]);
    // Of the three buttons just one is on for each kind of entry: accept for a gift, send for a
    // request, collect for a reward.
    SetActive(acceptButton, isGift);
    SetActive(sendButton, !isGift);
    SetActive(collectButton, false);
    if (messageLabel) {
        if (isGift)
            messageLabel->SetText("gifts_sent_you", {std::to_string(displayedMessage.giftAmount)});
        else
            messageLabel->SetText("gifts_needs_cash");
        auto& label = messageLabel->Object().GetTransform();
        if (label.ChildCount() > 0)
            label.Child(0).Object().SetActive(isGift);
    }
}

void GiftPanel::SetPicture(const Friend& sender) {
    SetPicture(AvatarOf(sender));
}

void GiftPanel::SetPicture(const std::shared_ptr<engine::Sprite>& sprite) {
    if (playerAvatar)
        playerAvatar->SetSprite(sprite);
}

void GiftPanel::AcceptButton() {
    SoundManager::ButtonSound();
    // The row goes off before the inbox is loaded, since loading can give this same panel a new
    // entry and switch it on; hiding it afterwards would hide that entry.
    Object().SetActive(false);
    GiftManager::AcceptGift(displayedMessage);
    if (GiftsWindowControl* window = WindowOf(*this))
        window->LoadMessages();
}

void GiftPanel::SendButton() {
    SoundManager::ButtonSound();
    Object().SetActive(false);
    // SendBack gets a reference to this panel's own message. It must finish with it before it
    // loads the inbox, which can put another message in its place.
    if (GiftsWindowControl* window = WindowOf(*this))
        window->SendBack(displayedMessage);
}

void GiftPanel::CollectButton() {
    if (!displayedReward)
        return;
    SoundManager::ButtonSound();
    Object().SetActive(false);
    // A copy is passed because CollectReward ends by loading the inbox, and a new entry in this
    // panel would reset the displayed reward under a reference.
    const Reward reward = *displayedReward;
    if (GiftsWindowControl* window = WindowOf(*this))
        window->CollectReward(reward);
}

void GiftPanel::Describe(engine::TypeBuilder<GiftPanel>& type) {
    type.Name("QORVX.GiftPanel");
    type.Base<Velmoran::UI::IScrollableElement>();
    type.Field("backgroundImage", &GiftPanel::backgroundImage);
    type.Field("backgroundSprites", &GiftPanel::backgroundSprites);
    type.Field("acceptButton", &GiftPanel::acceptButton);
    type.Field("sendButton", &GiftPanel::sendButton);
    type.Field("collectButton", &GiftPanel::collectButton);
    type.Field("messageLabel", &GiftPanel::messageLabel);
    type.Field("nameLabel", &GiftPanel::nameLabel);
    type.Field("playerAvatar", &GiftPanel::playerAvatar);
    type.Field("rewardSprite", &GiftPanel::rewardSprite);
    type.Command("AcceptButton", &GiftPanel::AcceptButton);
    type.Command("SendButton", &GiftPanel::SendButton);
    type.Command("CollectButton", &GiftPanel::CollectButton);
}

void FriendPanel::DisplayValue(const Velmoran::UI::ListEntryPtr& value) {
    // The cast gives null for a null value as well as for another kind of entry, so in both cases
    // the row is switched off.
    const auto* entry = dynamic_cast<const FriendEntry*>(value.get());
    Object().SetActive(entry != nullptr);
    if (!entry)
        return;
    displayedFriend = entry->value;
    SetPicture(displayedFriend);
    if (nameLabel)
        nameLabel->SetTextDirectly(displayedFriend.name.value_or(std::string()));
    const GiftsWindowControl* window = WindowOf(*this);
    // Without a window the row falls back to the send button.
    const bool requesting = window && window->state() == GiftsWindowControl::State::RequestingGifts;
    SetActive(requestButton, requesting);
    SetActive(sendButton, !requesting);
    if (doneLabel)
        doneLabel->Object().SetActive(false);
    // What was done is kept in the window by friend id, not in the row, so a row that shows the
    // friend again gets its done label back. This comes last because ShowDone overrides the
    // buttons set above.
    if (window && displayedFriend.id)
        if (const auto done = window->doneThisVisit.find(*displayedFriend.id); done != window->doneThisVisit.end())
            ShowDone(done->second);
}

void FriendPanel::ShowDone(GiftMessage::Type type) {
    // Both buttons go off even when there is no label to show, so the row cannot send or ask
    // twice.
    SetActive(requestButton, false);
    SetActive(sendButton, false);
    if (!doneLabel)
        return;
    doneLabel->SetText(type == GiftMessage::Type::Request ? "gifts_asked_done" : "gifts_sent_done");
    doneLabel->Object().SetActive(true);
}

void FriendPanel::SetPicture(const Friend& value) {
    SetPicture(AvatarOf(value));
}

void FriendPanel::SetPicture(const std::shared_ptr<engine::Sprite>& sprite) {
    if (playerAvatar)
        playerAvatar->SetSprite(sprite);
}

void FriendPanel::SendButton() {
    SoundManager::ButtonSound();
    if (!displayedFriend.id)
        return;
    GiftManager::Send(GiftMessage::Type::Standard, *displayedFriend.id);
    // The mark is kept for rows filled later; this row shows it at once through ShowDone, even
    // when no window is found.
    if (GiftsWindowControl* window = WindowOf(*this))
        window->doneThisVisit[*displayedFriend.id] = GiftMessage::Type::Standard;
    ShowDone(GiftMessage::Type::Standard);
}

void FriendPanel::RequestButton() {
    SoundManager::ButtonSound();
    if (!displayedFriend.id)
        return;
    GiftManager::Send(GiftMessage::Type::Request, *displayedFriend.id);
    // The marks hold one kind for each friend. SendMoney and SendMoneyRequest both clear them, so
    // a gift sent on one page does not show as done on the other.
    if (GiftsWindowControl* window = WindowOf(*this))
        window->doneThisVisit[*displayedFriend.id] = GiftMessage::Type::Request;
    ShowDone(GiftMessage::Type::Request);
}

void FriendPanel::Describe(engine::TypeBuilder<FriendPanel>& type) {
    type.Name("QORVX.FriendPanel");
    type.Base<Velmoran::UI::IScrollableElement>();
    type.Field("requestButton", &FriendPanel::requestButton);
    type.Field("sendButton", &FriendPanel::sendButton);
    type.Field("doneLabel", &FriendPanel::doneLabel);
    type.Field("nameLabel", &FriendPanel::nameLabel);
    type.Field("playerAvatar", &FriendPanel::playerAvatar);
    type.Command("SendButton", &FriendPanel::SendButton);
    type.Command("RequestButton", &FriendPanel::RequestButton);
}

// --- The badge of the gifts' button ----------------------------------------------------------------------------

std::int32_t GiftsBadge::Waiting() {
    // With three stored messages, two of them from known friends, and one reward, the result is 3;
    // while the friend list is empty it is 4.
    const auto gifts = GiftManager::gifts();
    // Before the friend list has come every stored message counts; afterwards only those that the inbox shows.
    const auto shown =
        GiftsWindowControl::friends.empty()
            ? static_cast<std::ptrdiff_t>(gifts.size())
            : std::ranges::count_if(gifts, [](const GiftMessage& m) { return KnownFriend(m.sender.id); });
    const auto pending = RewardManager::Rewards();
    return static_cast<std::int32_t>(shown) + static_cast<std::int32_t>(pending ? pending->size() : 0);
}

void GiftsBadge::OnEnable() {
    Show();
    // The old loop is stopped by its name before a new one starts, so enabling the badge again
    // does not leave two running.
    StopRoutine("Refresh");
    StartRoutine(Refresh());
}

engine::Routine GiftsBadge::Refresh() {
    for (;;) {
        // The badge listens to no event, so a change can show up to one interval late. The
        // interval is read anew in each round, and a changed value counts from the next wait.
        co_await engine::RealSeconds(refreshInterval);
        Show();
    }
}

void GiftsBadge::Show() {
    const std::int32_t waiting = Waiting();
    SetActive(badge, waiting > 0);
    // 99 is shown as it is, and 100 becomes 99+. At zero the badge goes off and the text is left
    // alone, to be set again before the next count is seen.
    if (countLabel && waiting > 0)
        countLabel->SetTextDirectly(waiting > 99 ? std::string("99+") : std::to_string(waiting));
}

void GiftsBadge::Describe(engine::TypeBuilder<GiftsBadge>& type) {
    type.Name("QORVX.GiftsBadge");
    type.Base<engine::Component>();
    type.Field("badge", &GiftsBadge::badge);
    type.Field("countLabel", &GiftsBadge::countLabel);
    type.Field("refreshInterval", &GiftsBadge::refreshInterval);
}

} // namespace QORVX
