#pragma once

#include "ui/core/window.h"

#include <cstdint>
#include <string>

namespace holdvane {

/// A modal window that pauses the match and offers to go on for a rewarded video or for currency. What going on
/// means is the kind's own: one more life, or more time.
class ContinueModalWindow : public Velmoran::UI::ModalWindow {
public:
    /// Shows the rewarded video; the window closes on a video watched to the end, and stays open otherwise.
    void WatchVideoForExtraTime();
    /// Pays `currencyCost` of `currencyID`; the window stays open when the player cannot pay.
    void TryGetExtraTimeForCurrency();

    std::string videoSequence = "crash"; ///< the rewarded-video placement
    std::string currencyID;
    std::int64_t currencyCost = 3;

    static void Describe(engine::TypeBuilder<ContinueModalWindow>& type);

protected:
    virtual void GrantContinuation() = 0;
    void OnWillShow() override;
    void OnHidden() override;

private:
    void Continue();
};

/// Offered when the local car has no lives left: one more life and a respawn.
class OutOfLivesModalWindow : public ContinueModalWindow {
public:
    static void Describe(engine::TypeBuilder<OutOfLivesModalWindow>& type);

protected:
    void GrantContinuation() override;
};

/// Offered when the match's time is up: `bonusTime` more seconds.
class OutOfTimeModalWindow : public ContinueModalWindow {
public:
    float bonusTime = 60; ///< s

    static void Describe(engine::TypeBuilder<OutOfTimeModalWindow>& type);

protected:
    void GrantContinuation() override;
};

} // namespace holdvane
