/*
 * Plays the part of a games service on the desktop: sign-in, achievements and scores, kept in a
 * text file under the data folder. Load fills the members at construction, and each accepted
 * achievement step or score writes the whole file anew through Store. Answers are not given inside
 * the asking call: they go through Later, and BeginFrame runs those that wait. Steps and scores
 * are accepted only while signed in, which takes effect when Authenticate's answer runs, not when
 * it is called.
 */
#include "platform/games_platform.h"

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "platform/saved_games.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <utility>

namespace holdvane::platform {

namespace {

std::filesystem::path StateFile() {
    return engine::Engine::Options().dataFolder / "GamesPlatform" / "player.txt";
}

// The id holds no spaces, so that Load reads it back whole as one word.
std::string NewPlayerId() {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id = "desktop-";
    for (int i = 0; i < 16; ++i)
        id += "0123456789abcdef"[digit(device)];
    return id;
}

void Say(std::string_view line) {
    engine::WriteLog(engine::LogLevel::Info, "Games platform: " + std::string(line));
}

} // namespace

std::string_view NameOf(SignInStatus status) {
    switch (status) {
    case SignInStatus::Success: return "Success";
    case SignInStatus::InternalError: return "InternalError";
    case SignInStatus::Canceled: return "Canceled";
    }
    // For a value that none of the cases names.
    return "Unknown";
}

// Null until Activate has been called, and whenever there is no engine to ask for the system.
IGamesPlatform* IGamesPlatform::Instance() {
    if (!engine::Engine::Exists())
        return nullptr;
    auto& platform = engine::Engine::System<DesktopGamesPlatform>();
    return platform.active ? &platform : nullptr;
}

IGamesPlatform& IGamesPlatform::Activate() {
    auto& platform = engine::Engine::System<DesktopGamesPlatform>();
    platform.active = true;
    return platform;
}

DesktopGamesPlatform::DesktopGamesPlatform() {
    Load();
}

// Reads one record per line: a kind, then its values. A missing file is no damage: it leads to a
// new player id and a first Store.
void DesktopGamesPlatform::Load() {
    const std::filesystem::path file = StateFile();
    std::error_code error;
    const bool exists = std::filesystem::exists(file, error);
    const auto text = engine::ReadFile(file, &error);
    std::string damage = exists && !text ? error.message() : std::string();
    std::istringstream lines(text.value_or(""));
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        // A blank line counts as read; an unknown kind does not, and marks the file as damaged.
        bool read = kind.empty();
        if (kind == "player") {
            read = static_cast<bool>(words >> playerId);
        } else if (kind == "achievement" || kind == "score") {
            long long value = 0;
            std::string id;
            // The id is the rest of the line, so it may hold spaces: "score 120 my board" gives
            // 120 and "my board". It stays empty when the number cannot be read.
            if (words >> value)
                std::getline(words >> std::ws, id);
            read = !id.empty();
            if (read) {
                if (kind == "achievement")
                    achievementSteps[id] = static_cast<int>(std::clamp(value, 0LL, 100LL));
                else
                    bestScores[id] = value;
            }
        }
        // Only the first damage is reported, but the lines after it are still read.
        if (!read && damage.empty())
            damage = "line " + std::to_string(number) + " cannot be read";
    }
    if (exists && playerId.empty() && damage.empty())
        damage = "it names no player";
    if (!damage.empty()) {
        // What could be read is kept; the file itself goes aside, so that storing the state anew loses nothing.
        const auto aside = engine::MoveBrokenFileAside(file);
        engine::WriteLog(engine::LogLevel::Error, "Games platform: the player's state in " + file.string() +
                                                      " is damaged (" + damage + "); " +
                                                      (aside ? "it is kept as " + aside->filename().string() + ", and "
                                                             : std::string("it cannot be moved aside, and ")) +
                                                      "the game goes on with what could be read");
        // The damaged file is still in its place, and storing here would overwrite it, so the
        // state stays in memory only.
        if (!aside) {
            if (playerId.empty())
                playerId = NewPlayerId();
            return;
        }
    }
    if (playerId.empty() || !damage.empty()) {
        if (playerId.empty())
            playerId = NewPlayerId();
        Store();
    }
}

// Writes the id last on its line, as Load expects. False when the file could not be written; the
// members keep their new values even then.
bool DesktopGamesPlatform::Store() const {
    std::string text = "player " + playerId + "\n";
    for (const auto& [id, steps] : achievementSteps)
        text += "achievement " + std::to_string(steps) + " " + id + "\n";
    for (const auto& [id, score] : bestScores)
        text += "score " + std::to_string(score) + " " + id + "\n";
    if (const std::error_code error = engine::WriteFileAtomically(StateFile(), text)) {
        engine::WriteLog(engine::LogLevel::Error,
                         "Games platform: cannot store the player's state: " + error.message());
        return false;
    }
    return true;
}

void DesktopGamesPlatform::BeginFrame() {
    // The list is emptied before any answer runs, so an answer that asks for something new does
    // not change the list being walked; its own answer waits for a later frame.
    const auto answering = std::exchange(answers, {});
    for (const auto& answer : answering)
        answer();
}

void DesktopGamesPlatform::Authenticate(bool interactive, std::function<void(SignInStatus)> answer) {
    if (debugLogging)
        Say(interactive ? "interactive sign-in" : "automatic sign-in");
    Later([this, answer] {
        // Set before the caller's answer runs, so that it can already report scores. An
        // unsuccessful sign-in also ends an earlier one.
        authenticated = signInAnswer == SignInStatus::Success;
        if (answer)
            answer(signInAnswer);
    });
}

std::string DesktopGamesPlatform::DisplayName() const {
    const char* user = std::getenv("USER");
    return user && *user ? user : "Player";
}

std::string DesktopGamesPlatform::PlayerId() const {
    return playerId;
}

// The sign-in is looked at when the answer runs; without one the code is empty.
void DesktopGamesPlatform::RequestServerSideAccess(bool /*forceRefreshToken*/,
                                                   std::function<void(std::string)> answer) {
    Later([this, answer] {
        if (answer)
            answer(authenticated ? "desktop-code-" + playerId : std::string());
    });
}

void DesktopGamesPlatform::LoadAchievements(std::function<void(std::vector<PlatformAchievementState>)> answer) {
    Later([this, answer] {
        std::vector<PlatformAchievementState> states;
        // Lists only achievements that have an entry; 100 steps count as unlocked.
        for (const auto& [id, steps] : achievementSteps)
            states.push_back({id, steps >= 100});
        if (answer)
            answer(std::move(states));
    });
}

// Decided and stored at once; only the answer waits. A refused call writes nothing and answers
// false.
void DesktopGamesPlatform::IncrementAchievement(const std::string& id, int steps, std::function<void(bool)> answer) {
    const bool accepted = authenticated && steps > 0;
    if (accepted) {
        int& reached = achievementSteps[id];
        // Steps are capped before the sum, which thus stays at 200 or less and cannot overflow: 95
        // reached and 20 more give 115, kept as 100.
        reached = std::min(100, reached + std::min(steps, 100));
    }
    const bool stored = accepted && Store();
    Later([answer, stored] {
        if (answer)
            answer(stored);
    });
}

void DesktopGamesPlatform::ShowAchievements() {
    Say("the achievements screen");
}

void DesktopGamesPlatform::ReportScore(long long score, const std::string& leaderboardId,
                                       std::function<void(bool)> answer) {
    bool stored = false;
    if (authenticated) {
        // A first score is taken as it is, even below zero: -5 stays -5, where a default entry of
        // 0 would have won.
        auto [entry, added] = bestScores.try_emplace(leaderboardId, score);
        if (!added)
            entry->second = std::max(entry->second, score);
        // A score below the best is stored and answered like any other; the best just stays.
        stored = Store();
    }
    Later([answer, stored] {
        if (answer)
            answer(stored);
    });
}

void DesktopGamesPlatform::ShowLeaderboard(const std::string& leaderboardId) {
    Say("the leaderboard " + leaderboardId);
}

void DesktopGamesPlatform::ShowAllLeaderboards() {
    Say("all leaderboards");
}

ISavedGames& DesktopGamesPlatform::SavedGames() {
    return ISavedGames::Shared();
}

// Uses find, so that asking about an unknown achievement gives 0 without adding an entry that
// Store would write.
int DesktopGamesPlatform::StepsOf(const std::string& achievementId) const {
    const auto found = achievementSteps.find(achievementId);
    return found == achievementSteps.end() ? 0 : found->second;
}

// Empty when no score was ever kept, which differs from a best score of 0.
std::optional<long long> DesktopGamesPlatform::BestScore(const std::string& leaderboardId) const {
    const auto found = bestScores.find(leaderboardId);
    return found == bestScores.end() ? std::nullopt : std::optional(found->second);
}

} // namespace holdvane::platform
