#pragma once

#include "engine/core/log.h"

#include <fmt/format.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

/// Tells each kind of line once, so that what repeats by the thousand (a hostile answer's every entry, a peer's
/// every object) costs the log a line or two. The first line of a kind is written whole; the next ones of the kind
/// give one short line ending in "(told before)" with how many came since, at most once a stretch; the rest are only
/// counted. Past `maxKinds` kinds, a new kind is told in its short form only. Callable from any thread.
class KindsTold {
public:
    enum class Telling {
        Whole, ///< the first of its kind: write it all
        Again, ///< write its short form, with `Count` and "(told before)"
        Quiet, ///< counted only
    };
    static constexpr std::size_t maxKinds = 256;

    explicit KindsTold(double stretchSeconds = 60) : stretch(stretchSeconds) {}

    struct Line {
        Telling telling = Telling::Whole;
        std::size_t count = 1; ///< for `Again`: lines of the kind since its last line was written, this one included
    };
    /// How the line of `kind` that comes now is told.
    Line Next(std::string_view kind);
    /// Writes the line of `kind` as `Next` says: `whole()` in full, or `brief()` with the count and "(told before)".
    template <class WholeText, class BriefText>
    void Tell(LogLevel level, std::string_view kind, WholeText&& whole, BriefText&& brief) {
        const Line line = Next(kind);
        if (line.telling == Telling::Whole)
            WriteLog(level, whole());
        else if (line.telling == Telling::Again)
            WriteLog(level, Brief(brief(), line.count));
    }
    /// The short form of a line told again, for callers that write through a log of their own.
    static std::string Brief(std::string_view brief, std::size_t count) {
        return count > 1 ? fmt::format("{} ({} times since; told before)", brief, count)
                         : fmt::format("{} (told before)", brief);
    }
    void Forget();

private:
    struct Kind {
        double told = 0;       ///< when its last line was written, s on the steady clock
        std::size_t since = 0; ///< lines of it not written since then
        bool againTold = false;
    };
    double stretch;
    mutable std::mutex mutex;
    std::unordered_map<std::string, Kind> kinds;
};

} // namespace engine
