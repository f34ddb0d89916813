#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace holdvane {

/// The one way out of a load that cannot go on: a level file that is missing or damaged, a match scene that cannot
/// be read, a connection lost on the way. It ends the load, takes the player back to the menu and leaves a notice
/// there, which the menu shows in its message dialog once it is up. Nothing that the player owns is touched on the
/// way: a match counts, pays and records nothing before it has loaded, and a failed one never gets that far.
class LoadFailure {
public:
    /// What the menu tells the player: keys of the game's texts, read when the notice shows.
    struct Notice {
        std::string titleKey;
        std::string messageKey;
    };

    /// A level whose file is missing or damaged.
    static Notice LevelNotice();
    /// A scene that every match needs cannot be read.
    static Notice MatchSceneNotice();

    /// Logs `reason`, ends the load and switches to the menu, once any state switch under way has ended; the notice
    /// waits for the menu. Already in the menu, the notice shows at once. A second failure before the menu has shown
    /// the first keeps the first notice, since it says why the load was left.
    static void ReturnToMenu(Notice notice, std::string_view reason);
    /// A notice is waiting for the menu.
    static bool Pending() { return pending.has_value(); }
    /// The waiting notice, taken once.
    static std::optional<Notice> TakeNotice();
    /// Shows the waiting notice, if any, in the message dialog; false when there is none or no dialog to show it in.
    static bool ShowPendingNotice();
    /// Forgets a waiting notice, for a process that starts the game again.
    static void ResetForRestart() { pending.reset(); }

private:
    static inline std::optional<Notice> pending;
};

} // namespace holdvane
