#include "platform/stand_in.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/io/files.h"
#include "engine/resources/json_value.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace holdvane::platform {

namespace {

bool windowsShown = true;

} // namespace

// ParseStandInOutcome compares against these words, so changing one here also changes what the
// settings accept.
std::string_view NameOf(StandInOutcome outcome) {
    switch (outcome) {
    case StandInOutcome::Success: return "success";
    case StandInOutcome::Failure: return "failure";
    case StandInOutcome::Late: return "late";
    }
    return "unknown";
}

std::optional<StandInOutcome> ParseStandInOutcome(std::string_view text) {
    // A new outcome has to join this list as well as the enum and NameOf, or its word is refused.
    // The match is exact: "Late" gives none.
    for (const StandInOutcome outcome : {StandInOutcome::Success, StandInOutcome::Failure, StandInOutcome::Late})
        if (text == NameOf(outcome))
            return outcome;
    return std::nullopt;
}

StandIn::StandIn(std::string standInName) : name(std::move(standInName)) {}

StandIn::~StandIn() = default;

// Members are applied one after the other, so when a later one throws, the earlier ones stay set.
// A member left out keeps its present value, and so do calls set earlier but not named here.
void StandIn::Configure(const engine::JsonValue& settings) {
    const auto outcome = [&](const engine::JsonValue& value, std::string_view member) {
        const auto parsed = ParseStandInOutcome(value.AsText());
        if (!parsed)
            throw engine::ContentError(
                fmt::format("{}: \"{}\" is no outcome (success, failure or late)", member, value.AsText()));
        return *parsed;
    };
    if (const auto* value = settings.Find("outcome"))
        defaultOutcome = outcome(*value, "outcome");
    if (const auto* value = settings.Find("calls"))
        for (const auto& [call, text] : value->AsObject())
            outcomes[call] = outcome(text, "calls." + call);
    const auto seconds = [](const engine::JsonValue& value, std::string_view member) {
        const double number = value.AsNumber();
        if (number < 0)
            throw engine::ContentError(fmt::format("{}: a delay is not negative", member));
        return number;
    };
    if (const auto* value = settings.Find("delay"))
        answerDelay = seconds(*value, "delay");
    if (const auto* value = settings.Find("lateDelay"))
        lateDelay = seconds(*value, "lateDelay");
}

StandInOutcome StandIn::OutcomeOf(std::string_view call) const {
    const auto found = outcomes.find(call);
    return found == outcomes.end() ? defaultOutcome : found->second;
}

void StandIn::SetOutcome(std::string call, StandInOutcome outcome) {
    if (call.empty()) {
        defaultOutcome = outcome;
        // Outcomes set for single calls would win over the new default in OutcomeOf, so they go.
        outcomes.clear();
    } else {
        outcomes[std::move(call)] = outcome;
    }
}

// A negative delay becomes zero here, where Configure throws.
void StandIn::SetDelays(double answerSeconds, double lateSeconds) {
    answerDelay = std::max(0.0, answerSeconds);
    lateDelay = std::max(0.0, lateSeconds);
}

void StandIn::Later(std::function<void()> answer, double seconds) {
    // The frame number keeps a zero delay from being answered too early: queued in frame 10, it
    // runs in frame 11 at the soonest.
    answers.push_back(
        {engine::Time::PreciseUnscaledNow() + std::max(0.0, seconds), engine::Time::FrameCount(), std::move(answer)});
}

void StandIn::Answer(std::string call, std::function<void()> succeed, std::function<void()> fail, std::string detail) {
    // Looked up first, since the next line moves the name away.
    const StandInOutcome outcome = OutcomeOf(call);
    Record(std::move(call), std::move(detail));
    switch (outcome) {
    case StandInOutcome::Success: Later(std::move(succeed), answerDelay); break;
    case StandInOutcome::Late: Later(std::move(succeed), lateDelay); break;
    case StandInOutcome::Failure: Later(std::move(fail), answerDelay); break;
    }
}

void StandIn::Record(std::string call, std::string detail) {
    calls.push_back({engine::Time::PreciseUnscaledNow(), std::move(call), std::move(detail)});
}

int StandIn::CountOf(std::string_view call) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.call == call; }));
}

void StandIn::BeginFrame() {
    const double now = engine::Time::PreciseUnscaledNow();
    const int frame = engine::Time::FrameCount();
    // What comes due is taken out before it runs, so that an answer that calls again queues for a later frame.
    std::vector<PendingAnswer> due;
    // Waiting answers move to the front and due ones to the back, both in the order they were
    // queued. Two that come due in the same frame run in that order, even if the second had the
    // shorter delay.
    auto waiting = std::stable_partition(answers.begin(), answers.end(),
                                         [&](const PendingAnswer& a) { return a.queuedFrame >= frame || a.due > now; });
    due.assign(std::make_move_iterator(waiting), std::make_move_iterator(answers.end()));
    answers.erase(waiting, answers.end());
    for (PendingAnswer& answer : due)
        if (answer.run)
            answer.run();
}

std::filesystem::path StandIn::KeptFile() const {
    return engine::Engine::Options().dataFolder / "Platform" / (name + ".json");
}

std::optional<std::string> StandIn::Kept(std::string_view key) const {
    const_cast<StandIn*>(this)->LoadKept();
    const auto found = kept.find(key);
    return found == kept.end() ? std::nullopt : std::optional(found->second);
}

bool StandIn::Keep(std::string key, std::string value) {
    LoadKept();
    // The new value stays in memory even if the write fails, and the next successful write takes
    // it along.
    kept[std::move(key)] = std::move(value);
    return StoreKept();
}

bool StandIn::Forget(std::string_view key) {
    LoadKept();
    const auto found = kept.find(key);
    // An absent key counts as forgotten, and nothing is written.
    if (found == kept.end())
        return true;
    kept.erase(found);
    return StoreKept();
}

void StandIn::LoadKept() {
    if (keptLoaded)
        return;
    // Set before reading, so the file is tried once per instance, whether it is absent, damaged or
    // good.
    keptLoaded = true;
    const std::filesystem::path file = KeptFile();
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return;
    const auto text = engine::ReadFile(file, &error);
    std::string why;
    if (!text) {
        why = error.message();
    } else {
        try {
            const engine::JsonValue parsed = engine::JsonValue::Parse(*text);
            // Members read before a bad one are already in the map when this throws, which is why
            // the map is cleared below.
            for (const auto& [key, value] : parsed.AsObject())
                kept[key] = value.AsText();
            return;
        } catch (const engine::ContentError& damage) {
            why = damage.what();
        }
    }
    // A damaged file is set aside rather than overwritten, so that what it held can still be looked at.
    kept.clear();
    std::filesystem::path aside = file;
    aside += ".damaged";
    std::filesystem::rename(file, aside, error);
    Warn(fmt::format("{} cannot be read ({}); starting afresh, the file kept as {}", file.string(), why,
                     aside.filename().string()));
}

bool StandIn::StoreKept() {
    engine::JsonValue::Members members;
    for (const auto& [key, value] : kept)
        members.emplace_back(key, engine::JsonValue(value));
    const std::filesystem::path file = KeptFile();
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    error = engine::WriteFileAtomically(file, engine::JsonValue(std::move(members)).ToText());
    if (error) {
        Warn(fmt::format("{} cannot be written: {}", file.string(), error.message()));
        return false;
    }
    return true;
}

bool StandIn::WindowsShown() {
    return windowsShown;
}

void StandIn::SetWindowsShown(bool shown) {
    windowsShown = shown;
}

bool StandIn::IsLoopbackAddress(std::string_view address) {
    std::string_view rest;
    if (address.starts_with("http://"))
        rest = address.substr(7);
    else if (address.starts_with("https://"))
        rest = address.substr(8);
    else
        return false;
    const std::size_t end = rest.find_first_of("/?#");
    // "localhost:8080/x" leaves "localhost:8080" here. Without a separator `end` is npos and the
    // whole rest is taken.
    std::string_view authority = rest.substr(0, end);
    // What stands before an @ is user information and the real host follows it, so
    // "localhost@other" must not pass for localhost.
    if (authority.find('@') != std::string_view::npos)
        return false;
    const std::size_t colon = authority.rfind(':');
    std::string_view host = authority;
    // A bracketed IPv6 address has colons of its own, so the last one need not begin a port and
    // the split is skipped. "localhost:8080" splits into "localhost" and "8080", while
    // "localhost:" is refused for its empty port.
    if (colon != std::string_view::npos && authority.find(']') == std::string_view::npos) {
        host = authority.substr(0, colon);
        const std::string_view port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
    }
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || authority == "[::1]" ||
           authority.starts_with("[::1]:");
}

void StandIn::Say(std::string_view line) const {
    engine::WriteLog(engine::LogLevel::Info, fmt::format("{} (stand-in): {}", name, line));
}

void StandIn::Warn(std::string_view line) const {
    engine::WriteLog(engine::LogLevel::Warning, fmt::format("{} (stand-in): {}", name, line));
}

} // namespace holdvane::platform
