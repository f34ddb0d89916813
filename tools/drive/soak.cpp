#include "drive/soak.h"

#include "engine/math/random.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace drive {

namespace {

/// How a match is started: a mode and level chosen by command, or the menu's own battle button.
struct Course {
    std::string_view mode; ///< Empty for the menu's battle button.
    std::string_view level;
};

/// Each mode's levels; the first list is the menu's battle button, which starts a deathmatch on a level of its own.
const std::array<std::vector<Course>, 6> coursesByMode = {{
    {{"", ""}},
    {{"DeathMatch", "Single_DeathMatch/level01"},
     {"DeathMatch", "Single_DeathMatch/level07"},
     {"DeathMatch", "Single_DeathMatch/level10"},
     {"DeathMatch", "Single_DeathMatch/level18"}},
    {{"Race", "Single_Race/level01"}, {"Race", "Single_Race/level02"}},
    {{"Score", "Single_Score/level01"}, {"Score", "Single_Score/level02"}},
    {{"Challenge", "Challenges/challenge01"}, {"Challenge", "Challenges/challenge02"}},
    {{"FreeDrive", "Freedrive/level01"}, {"FreeDrive", "Freedrive/level02"}},
}};

enum class Ending { WhileLoading, FromPause, AfterRestart, DuringDestruction };

/// A place of the menu that a player looks in between matches.
enum class Page { Garage, Store, Rankings, Settings, LevelLists, Achievements };

constexpr std::array pages = {Page::Garage,   Page::Store,      Page::Rankings,
                              Page::Settings, Page::LevelLists, Page::Achievements};

constexpr std::array endings = {Ending::WhileLoading, Ending::FromPause, Ending::AfterRestart,
                                Ending::DuringDestruction};

std::string_view EndingText(Ending ending) {
    switch (ending) {
    case Ending::WhileLoading: return "left while it loads";
    case Ending::FromPause: return "left from the pause window";
    case Ending::AfterRestart: return "restarted, then left";
    case Ending::DuringDestruction: return "left in the middle of heavy destruction";
    }
    return "";
}

/// Hands out the items of a list in an order shuffled anew each time the list has been gone through, so that a short
/// run still meets as many different ones as it has turns.
template <class Item>
class Deck {
public:
    Deck(std::vector<Item> items, engine::Random& random)
        : items(std::move(items)), random(random), next(this->items.size()) {}

    Item Next() {
        if (next == items.size()) {
            for (std::size_t i = items.size(); i > 1; --i)
                std::swap(items[i - 1], items[static_cast<std::size_t>(random.Range(0, static_cast<int>(i)))]);
            next = 0;
        }
        return items[next++];
    }

private:
    std::vector<Item> items;
    engine::Random& random;
    std::size_t next;
};

/// Writes the steps of one run, line by line.
class Writer {
public:
    explicit Writer(std::uint32_t seed) : random(seed) {}

    template <class... Args>
    void Line(fmt::format_string<Args...> format, Args&&... args) {
        fmt::format_to(std::back_inserter(text), format, std::forward<Args>(args)...);
        text += '\n';
    }

    /// A time to one decimal, as a scenario reads best.
    std::string Seconds(float min, float max) { return fmt::format("{:.1f}", random.Range(min, max)); }

    void Start(const Course& course) {
        if (course.mode.empty()) {
            Line("click Start");
            return;
        }
        Line("call GameRulesCommands.SetGameModeType {}", course.mode);
        Line("call GameplayCommands.UseLevel {}", course.level);
        Line("call Velmoran.States.StateCommands.SwitchState gameplay");
    }

    void WaitForPlay() {
        Line("wait Match:GameManager.LoadingProgress == 100 within 90");
        Line("wait Match:GameManager.State == Playing within 30");
        Line("wait Match:GameManager.IsPaused == false within 10");
    }

    /// Drives at random for a few seconds: throttle, brake, steering, jumps, nitro and the power-up, from the
    /// keyboard and a pad, and sometimes a pause that is taken back.
    void Drive() {
        const int stretches = random.Range(3, 7);
        for (int stretch = 0; stretch < stretches; ++stretch) {
            std::vector<std::string_view> held;
            const auto hold = [&](std::string_view key) {
                Line("key down {}", key);
                held.push_back(key);
            };
            if (random.Chance(0.75f))
                hold(random.Chance(0.85f) ? "W" : "S");
            if (random.Chance(0.6f))
                hold(random.Chance(0.5f) ? "A" : "D");
            if (random.Chance(0.2f))
                hold("LeftShift");
            if (random.Chance(0.15f))
                hold("C");
            if (random.Chance(0.25f))
                Line("key press Space");
            if (random.Chance(0.3f))
                Line("key press E");
            if (random.Chance(0.25f)) {
                Line("pad axis LeftX {:.2f}", random.Range(-1.f, 1.f));
                Line("pad axis RightTrigger {:.2f}", random.Range(0.f, 1.f));
            }
            Line("seconds {}", Seconds(0.3f, 2.f));
            for (std::string_view key : held)
                Line("key up {}", key);
            if (random.Chance(0.2f))
                Pause();
        }
        Line("pad axis LeftX 0");
        Line("pad axis RightTrigger 0");
    }

    /// Pauses with the back key, then does what one of the pause window's answers does. The answers are called
    /// rather than clicked, and the pause is not waited for: a wrecked car's offer of another life, or the end of
    /// the match, may stand in the pause window's place, which a run of random driving must take in its stride.
    void AnswerPause(std::span<const std::string_view> commands) {
        Line("key press Escape");
        Line("seconds {}", Seconds(0.3f, 1.f));
        Line("call Velmoran.UI.UICommands.HideWindow Pause");
        for (std::string_view command : commands)
            Line("{}", command);
    }

    void Pause() {
        AnswerPause({});
        // The window takes a moment to go; the back key would close it again rather than open it.
        Line("seconds 0.7");
    }

    void Leave() {
        constexpr std::string_view leave[] = {"call Velmoran.States.StateCommands.SwitchState menu"};
        AnswerPause(leave);
    }

    void Restart() {
        constexpr std::string_view restart[] = {"call Holdvane.UI.HUDCommands.RestartLevel"};
        AnswerPause(restart);
    }

    /// Meteors and cluster bombs rain on the arena, with the bots' own fire beside them.
    void Destroy() {
        Line("call WeaponsModule.GiveLocalPlayerPowerUp MeteorShower");
        Line("seconds 1");
        Line("call WeaponsModule.GiveLocalPlayerPowerUp Launcher_Cluster");
        Line("seconds 1.2");
        for (int shot = 0, shots = random.Range(2, 5); shot < shots; ++shot) {
            Line("call WeaponsModule.FireLocalPlayersWeapon");
            Line("frames {}", random.Range(5, 30));
        }
        Line("seconds {}", Seconds(0.2f, 1.5f));
    }

    /// Whatever the menu put up on the way back (an offer, a reward, a new league) goes with the back key, as a
    /// player sends it away; where nothing stood over the menu the key asks whether to leave the game, and that
    /// question is put away unanswered. Twice, for a second window that waited behind the first.
    void ClearPopups() {
        for (int round = 0; round < 2; ++round) {
            Line("key press Escape");
            Line("seconds 0.8");
            Line("call Velmoran.UI.UICommands.HideWindow LeaveGame");
            Line("seconds 0.6");
        }
    }

    /// Opens a page of the menu by its own button, looks round it for a moment and leaves it again as a player does,
    /// by the back key or the battle page's tab.
    void Visit(Page page) {
        const auto tab = [&](std::string_view name, int index) {
            Line("click Tabs/{}", name);
            Line("wait Pages:Holdvane.UI.ScrollRectWindow.SnapIndex == {} within 5", index);
            Line("seconds {}", Seconds(0.3f, 1.5f));
        };
        switch (page) {
        case Page::Garage:
            Line("click Tabs/Garage");
            Line("wait PlayGarage:Holdvane.GarageWindow.IsVisible == true within 10");
            Line("seconds {}", Seconds(0.5f, 1.5f));
            for (int turn = 0, turns = random.Range(0, 3); turn < turns; ++turn) {
                Line("click Next");
                Line("seconds {}", Seconds(0.3f, 1.f));
            }
            Line("key press Escape");
            Line("wait MainMenu:Velmoran.UI.UIElement.IsVisible == true within 10");
            break;
        case Page::Store:
            Line("click Shop/Store");
            Line("wait CoinsStore:Velmoran.EntityWindow.IsCurrentWindow == true within 5");
            Line("seconds {}", Seconds(0.5f, 2.f));
            Line("key press Escape");
            Line("wait CoinsStore:Velmoran.EntityWindow.IsCurrentWindow == false within 5");
            break;
        case Page::Rankings:
            // With the servers up the boards load their rows; once they are stopped the window says so.
            Line("click Safe/Leaderboards");
            Line("wait BoardsLeaderboards:Velmoran.EntityWindow.IsCurrentWindow == true within 5");
            Line("seconds {}", Seconds(1.f, 3.f));
            Line("key press Escape");
            Line("wait BoardsLeaderboards:Velmoran.EntityWindow.IsCurrentWindow == false within 5");
            break;
        case Page::LevelLists:
            // The sceneries, one scenery's levels, and back out by the back key, a screen at a time.
            Line("click LevelLists");
            Line("wait ScenerySelect:Velmoran.EntityWindow.IsCurrentWindow == true within 5");
            Line("seconds {}", Seconds(0.5f, 1.5f));
            Line("click Content/DeathMatch");
            Line("wait Levels2:Velmoran.EntityWindow.IsCurrentWindow == true within 5");
            Line("seconds {}", Seconds(0.5f, 1.5f));
            Line("key press Escape");
            Line("wait ScenerySelect:Velmoran.EntityWindow.IsCurrentWindow == true within 5");
            Line("seconds 0.5");
            Line("key press Escape");
            Line("wait MainMenu:Velmoran.UI.UIElement.IsVisible == true within 30");
            break;
        case Page::Settings: tab("Settings", 1); break;
        case Page::Achievements: tab("Achievements", 4); break;
        }
        if (page == Page::Settings || page == Page::Achievements)
            tab("Play", 0);
        Line("seconds 0.5");
    }

    void BackInMenu() {
        Line("wait MainMenu:Velmoran.UI.UIElement.IsVisible == true within 60");
        Line("seconds 1");
    }

    void Play(const Course& course, Ending ending) {
        Start(course);
        if (ending == Ending::WhileLoading) {
            // The level loads on after the match's state has been entered; only then does the state machine let
            // the game leave it. The back key does nothing yet, and the leave is what the pause window's would do.
            Line("wait object Gameplay within 60");
            Line("frames {}", random.Range(1, 20));
            Line("key press Escape");
            Line("frames 1");
            Line("call Velmoran.States.StateCommands.SwitchState menu");
            return;
        }
        WaitForPlay();
        Drive();
        if (ending == Ending::AfterRestart) {
            Restart();
            Line("wait Match:GameManager.State != Playing within 5");
            WaitForPlay();
            Drive();
        }
        if (ending == Ending::DuringDestruction) {
            // Straight out while the blasts go on: the player's car may be among the wrecks by now, and the window
            // that offers it another life stands where the pause would.
            Destroy();
            Line("call Velmoran.States.StateCommands.SwitchState menu");
            return;
        }
        Leave();
    }

    std::string text;
    engine::Random random;
};

std::string CourseText(const Course& course) {
    return course.mode.empty() ? std::string("the menu's battle") : fmt::format("{} on {}", course.mode, course.level);
}

} // namespace

std::string SoakScenario(const SoakPlan& plan) {
    Writer writer(plan.seed);
    writer.Line("# {} matches in a row, made from the seed {}.", plan.matches, plan.seed);
    writer.Line("size 1280x720");
    // Every frame is drawn, as in play: what the device is handed counts in the memory that the soak watches.
    writer.Line("draw every");
    writer.Line("wait object MainMenu within 60");
    // A new player's first day opens with the daily rewards over the menu.
    writer.Line("wait DailyRewardPopup:Velmoran.EntityWindow.IsCurrentWindow == true within 20");
    writer.Line("seconds 0.5");
    writer.Line("click DailyRewardPopup/Window/Answers/Confirm");
    writer.Line("wait DailyRewardPopup:Velmoran.EntityWindow.IsCurrentWindow == false within 3");
    writer.Line("seconds 1");
    std::vector<std::size_t> modes(coursesByMode.size());
    for (std::size_t mode = 0; mode < modes.size(); ++mode)
        modes[mode] = mode;
    Deck<std::size_t> modeDeck(modes, writer.random);
    Deck<Ending> endingDeck({endings.begin(), endings.end()}, writer.random);
    Deck<Page> pageDeck({pages.begin(), pages.end()}, writer.random);
    const auto nextCourse = [&] {
        const std::vector<Course>& courses = coursesByMode[modeDeck.Next()];
        return courses[static_cast<std::size_t>(writer.random.Range(0, static_cast<int>(courses.size())))];
    };
    for (int match = 1; match <= plan.matches; ++match) {
        const Course course = nextCourse();
        const Ending ending = endingDeck.Next();
        writer.Line("# Match {}: {}, {}.", match, CourseText(course), EndingText(ending));
        writer.Play(course, ending);
        writer.BackInMenu();
        // Read before the visits, so that each reading finds the menu alike whichever pages come next; what a visit
        // leaves behind shows in the next one.
        writer.Line("memory");
        writer.ClearPopups();
        for (int visit = 0, visits = writer.random.Range(1, 3); visit < visits; ++visit)
            writer.Visit(pageDeck.Next());
    }
    // The program ends with a match still loading or breaking apart, as when a player closes the game.
    const Course course = nextCourse();
    const bool whileLoading = writer.random.Chance(0.5f);
    writer.Line("# Last: {}, and the game closes {}.", CourseText(course),
                whileLoading ? "while it loads" : "in the middle of heavy destruction");
    writer.Start(course);
    if (whileLoading) {
        writer.Line("frames {}", writer.random.Range(1, 40));
    } else {
        writer.WaitForPlay();
        writer.Drive();
        writer.Destroy();
    }
    return std::move(writer.text);
}

std::optional<std::string> MemoryGrowthFailure(std::span<const double> readings, double allowedGrowth) {
    if (readings.size() < 4)
        return std::nullopt;
    const double third = readings[2];
    const double last = readings.back();
    if (last <= third * (1 + allowedGrowth))
        return std::nullopt;
    return fmt::format("the resident memory grew from {:.1f} MB after match 3 to {:.1f} MB after match {} (+{:.1f} %, "
                       "more than {:.0f} %)",
                       third, last, readings.size(), (last / third - 1) * 100, allowedGrowth * 100);
}

} // namespace drive
