#pragma once

#include "platform/stand_in.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace holdvane::platform {

/// The consent-management platform of the device: its banner (the first layer) and its detailed screen (the second
/// layer). It keeps the player's decisions itself and answers every show exactly once, on a later frame, with JSON
/// text `{"consents": [{"templateId": …, "status": true}], "shouldCollectConsent": …}` or with an error text.
class IConsentPlatform {
public:
    using Received = std::function<void(const std::string& responseJson)>;
    using Failed = std::function<void(const std::string& errorMessage)>;

    virtual ~IConsentPlatform() = default;
    /// The banner, when the player has not decided yet or `forcePopupDisplay`; the answer comes either way.
    virtual void ShowFirstLayerIfNeeded(bool shouldPause, int popupLayout, bool forcePopupDisplay, Received received,
                                        Failed failed) = 0;
    virtual void ShowSecondLayer(bool shouldPause, Received received, Failed failed) = 0;
    virtual void Reinitialize(const std::string& alternativeRuleSetId) = 0;

    static IConsentPlatform& Instance();
};

/// Where the desktop's consent platform shows its two layers: windows of the game with two buttons each, the banner's
/// "Accept all" and "More options", the detailed screen's "Accept all" and "Deny all".
class IConsentWindows {
public:
    virtual ~IConsentWindows() = default;
    /// Whether the player can answer a window now.
    virtual bool CanShow() const = 0;
    /// What the player has chosen so far, which the detailed screen shows.
    enum class Chosen { Nothing, AllAccepted, AllDenied, Some };
    /// Shows the window of layer 1 or 2; `pressed` hears 0 for "Accept all", 1 for the other button, and when the
    /// window is closed without a press 1 for the banner and `Closed` for the detailed screen. Gives the window's
    /// key.
    virtual std::string Show(int layer, Chosen chosen, std::function<void(int)> pressed) = 0;
    static constexpr int Closed = 2;
    /// Keeps the window in front of the game's own; false once it is gone.
    virtual bool KeepInFront(const std::string& key) = 0;
};

/// The desktop stand-in. It manages the services of its template ids, and a player who is not shown the dialog
/// chooses as its unseen choice says. The decisions are kept in the data folder. While windows are shown, and the
/// game draws, the banner and the detailed screen are windows of the game.
class DesktopConsentPlatform : public StandIn, public IConsentPlatform {
public:
    DesktopConsentPlatform();
    ~DesktopConsentPlatform() override;

    void ShowFirstLayerIfNeeded(bool shouldPause, int popupLayout, bool forcePopupDisplay, Received received,
                                Failed failed) override;
    void ShowSecondLayer(bool shouldPause, Received received, Failed failed) override;
    void Reinitialize(const std::string& alternativeRuleSetId) override;

    /// The game's windows for the two layers; without them the platform answers unseen.
    static void SetWindows(std::shared_ptr<IConsentWindows> windows);
    void SetTemplateIds(std::vector<std::string> ids) { templateIds = std::move(ids); }
    const std::vector<std::string>& TemplateIds() const { return templateIds; }
    /// "acceptAll" or "denyAll".
    void SetUnseenChoice(std::string choice) { unseenChoice = std::move(choice); }
    /// Whether the player has decided, as kept in the data folder.
    bool HasDecided() const;
    /// A window's button, or the player's choice where no window is shown.
    void Choose(const std::string& choice);
    /// The decision for one service, the switches of the detailed screen; stored with the next `Choose("save")`.
    void Toggle(const std::string& templateId, bool granted);
    /// Which layer is open: 0 none, 1 the banner, 2 the detailed screen.
    int OpenLayer() const { return openLayer; }
    /// Whether its window is on the screen.
    bool WindowShown() const { return !windowKey.empty(); }
    bool Decision(const std::string& templateId) const;

    /// Keeps an open consent window in front of the game's own, as the platform's would be.
    void BeginFrame() override;

private:
    void Open(int layer, Received received, Failed failed);
    void Settle(const std::vector<std::pair<std::string, bool>>& decisions);
    std::string Answer(bool shouldCollect) const;
    void ShowWindow(int layer);
    IConsentWindows::Chosen ChosenSoFar() const;

    std::vector<std::string> templateIds;
    std::string unseenChoice = "acceptAll";
    std::vector<std::pair<std::string, bool>> draft;
    std::string windowKey;
    int openLayer = 0;
    /// The detailed screen was reached from the banner, to which closing it goes back.
    bool fromBanner = false;
    Received pendingReceived;
    Failed pendingFailed;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace holdvane::platform
