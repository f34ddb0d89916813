#include "drive/display_input.h"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace drive {

namespace {

/// Runs the sender with these words and waits for it. Its arguments go straight to it, never through a shell.
std::optional<std::string> Send(std::vector<std::string> words) {
    words.insert(words.begin(), "xdotool");
    std::vector<char*> arguments;
    arguments.reserve(words.size() + 1);
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    pid_t child = 0;
    if (const int error = posix_spawnp(&child, "xdotool", nullptr, nullptr, arguments.data(), environ); error != 0)
        return fmt::format("xdotool could not be started (error {})", error);
    int status = 0;
    if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return fmt::format("xdotool {} failed", words[1]);
    return std::nullopt;
}

} // namespace

std::optional<std::string> DisplayInput::KeyName(std::string_view key) {
    if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0])))
        return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(key[0]))));
    if (key.size() == 6 && key.starts_with("Digit") && std::isdigit(static_cast<unsigned char>(key[5])))
        return std::string(1, key[5]);
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' && std::isdigit(static_cast<unsigned char>(key[1])))
        return std::string(key);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> named{{
        {"Space", "space"},
        {"Enter", "Return"},
        {"Escape", "Escape"},
        {"Tab", "Tab"},
        {"Backspace", "BackSpace"},
        {"LeftArrow", "Left"},
        {"RightArrow", "Right"},
        {"UpArrow", "Up"},
        {"DownArrow", "Down"},
        {"LeftShift", "Shift_L"},
        {"RightShift", "Shift_R"},
        {"LeftCtrl", "Control_L"},
        {"RightCtrl", "Control_R"},
        {"LeftAlt", "Alt_L"},
        {"RightAlt", "Alt_R"},
        {"Minus", "minus"},
        {"Equals", "equal"},
        {"Comma", "comma"},
    }};
    for (const auto& [game, display] : named)
        if (game == key)
            return std::string(display);
    return std::nullopt;
}

std::optional<std::string> DisplayInput::Key(std::string_view displayKey, bool down) {
    return Send({down ? "keydown" : "keyup", std::string(displayKey)});
}

namespace {
// Nobody else moves the pointer of the scenario's display.
std::optional<std::pair<int, int>> placed;
} // namespace

std::optional<std::pair<int, int>> DisplayInput::PointerPlace() {
    return placed;
}

std::optional<std::string> DisplayInput::MovePointer(int x, int y) {
    // A move to where it stands already is skipped: the display reports no motion for it, and the sender would wait
    // for one for many seconds, holding every key as long while the game runs on.
    if (placed == std::pair{x, y})
        return std::nullopt;
    if (auto failure = Send({"mousemove", "--sync", std::to_string(x), std::to_string(y)}))
        return failure;
    placed = std::pair{x, y};
    return std::nullopt;
}

std::optional<std::string> DisplayInput::Wheel(bool away) {
    // The display's buttons 4 and 5 are the wheel's notches up and down.
    return Send({"click", away ? "4" : "5"});
}

std::optional<std::string> DisplayInput::LeftButton(bool down) {
    return Send({down ? "mousedown" : "mouseup", "1"});
}

} // namespace drive
