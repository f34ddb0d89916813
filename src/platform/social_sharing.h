#pragma once

#include "engine/core/event.h"
#include "engine/engine.h"

#include <optional>
#include <string>
#include <vector>

namespace holdvane::platform {

/// The device's ways out of the game: the share panel, the store's rating page, other apps and web pages, and
/// whether the internet can be reached.
class ISocialSharing {
public:
    virtual ~ISocialSharing() = default;

    /// The messages go to whatever the player picks; `x`, `y` is the screen point the panel points at.
    virtual void OpenSharePanel(const std::vector<std::string>& messages, const std::string& mailTitle, float x,
                                float y) = 0;
    virtual void OpenRatePage() = 0;
    /// A web address or an app link.
    virtual void OpenAddress(const std::string& address) = 0;
    virtual bool IsInternetReachable() const = 0;

    /// The player rated the game from the rating page.
    engine::Event<> RatingSuccess;

    /// The one that the game uses: the desktop stand-in of the running engine.
    static ISocialSharing& Shared();
};

/// The desktop stand-in. Web addresses open in the desktop's browser when the game runs in real time; app links,
/// the share panel and the rating page have no desktop counterpart and are log lines. The internet counts as
/// reachable while a network interface other than loopback is up.
class DesktopSocialSharing : public engine::EngineSystem, public ISocialSharing {
public:
    void OpenSharePanel(const std::vector<std::string>& messages, const std::string& mailTitle, float x,
                        float y) override;
    void OpenRatePage() override;
    void OpenAddress(const std::string& address) override;
    bool IsInternetReachable() const override;

    /// Every address asked for, in order.
    const std::vector<std::string>& OpenedAddresses() const { return opened; }
    /// The messages of the last share panel.
    const std::vector<std::string>& SharedMessages() const { return shared; }
    /// Takes the place of the interfaces' answer; none goes back to it.
    void SimulateReachability(std::optional<bool> reachable) { simulated = reachable; }

private:
    std::vector<std::string> opened;
    std::vector<std::string> shared;
    std::optional<bool> simulated;
};

} // namespace holdvane::platform
