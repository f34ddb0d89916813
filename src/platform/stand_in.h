#pragma once

#include "engine/engine.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class JsonValue;
}

namespace holdvane::platform {

/// How a desktop stand-in answers a call of the platform's interface.
enum class StandInOutcome {
    Success,
    Failure,
    Late, ///< Succeeds, but only after the late delay, as a slow device or network would.
};
std::string_view NameOf(StandInOutcome outcome);
/// "success", "failure" or "late"; none for anything else.
std::optional<StandInOutcome> ParseStandInOutcome(std::string_view text);

/// One call that a stand-in took, for tests and for the tester's panels. Its detail never holds an id or a token.
struct StandInCall {
    double time = 0; ///< Unscaled seconds.
    std::string call;
    std::string detail;
};

/// What the desktop stand-ins of the phone's vendor services share. An answer never comes within the call: it comes
/// on a later frame, on the main thread, after a delay of the unscaled clock (so that simulated runs repeat), and it
/// always comes, as a success or a failure, as the settings choose. Each call is recorded; what the platform keeps
/// between runs (decisions, ids, tokens) is kept in "Platform/NAME.json" of the data folder. What a vendor's SDK would
/// show is shown as a canvas window only while `WindowsShown`, which the scenario player turns off unless a scenario
/// asks for the windows.
class StandIn : public engine::EngineSystem {
public:
    /// `name` names the kept file and begins the stand-in's log lines; a plain word such as "Consent".
    explicit StandIn(std::string name);
    ~StandIn() override;

    const std::string& Name() const { return name; }

    /// Takes its outcomes and delays from a settings object, every member optional:
    /// `{"outcome": "success", "calls": {"Show": "failure"}, "delay": 0.2, "lateDelay": 5}`. Throws
    /// `engine::ContentError` naming the member that cannot be used.
    void Configure(const engine::JsonValue& settings);
    /// The outcome of `call`: its own if one was set, else the stand-in's default.
    StandInOutcome OutcomeOf(std::string_view call) const;
    /// An empty call sets the default of every call.
    void SetOutcome(std::string call, StandInOutcome outcome);
    void SetDelays(double answerSeconds, double lateSeconds);
    double AnswerDelay() const { return answerDelay; }
    double LateDelay() const { return lateDelay; }

    /// Runs `answer` on a frame after this one, once `seconds` of the unscaled clock have passed.
    void Later(std::function<void()> answer, double seconds = 0);
    /// Records `call`, then answers it by its outcome on a later frame: `succeed` after the answer delay (or the late
    /// delay), else `fail`.
    void Answer(std::string call, std::function<void()> succeed, std::function<void()> fail, std::string detail = {});
    /// Answers that have not come yet.
    std::size_t Pending() const { return answers.size(); }

    void Record(std::string call, std::string detail = {});
    const std::vector<StandInCall>& Calls() const { return calls; }
    int CountOf(std::string_view call) const;
    void ClearCalls() { calls.clear(); }

    /// What the platform keeps between runs.
    std::optional<std::string> Kept(std::string_view key) const;
    /// Written at once; false, with an error in the log, when the file cannot be written.
    bool Keep(std::string key, std::string value);
    bool Forget(std::string_view key);
    std::filesystem::path KeptFile() const;

    /// Whether the stand-ins show what the vendor's SDK would show; otherwise they answer as if the player had
    /// chosen the settings' outcome.
    static bool WindowsShown();
    static void SetWindowsShown(bool shown);

    /// Only the loopback host may be reached by a stand-in: "http(s)://127.0.0.1[:port]/..." or "localhost".
    static bool IsLoopbackAddress(std::string_view address);

    void BeginFrame() override;

protected:
    void Say(std::string_view line) const;
    void Warn(std::string_view line) const;

private:
    struct PendingAnswer {
        double due = 0;
        int queuedFrame = 0;
        std::function<void()> run;
    };

    void LoadKept();
    bool StoreKept();

    std::string name;
    StandInOutcome defaultOutcome = StandInOutcome::Success;
    std::map<std::string, StandInOutcome, std::less<>> outcomes;
    double answerDelay = 0.1;
    double lateDelay = 5;
    std::vector<PendingAnswer> answers;
    std::vector<StandInCall> calls;
    std::map<std::string, std::string, std::less<>> kept;
    bool keptLoaded = false;
};

} // namespace holdvane::platform
