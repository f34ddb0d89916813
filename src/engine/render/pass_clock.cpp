/*
 * Charges processor time to named passes and logs the averages once enough frames were shown. Each
 * mark waits for the GL work, reads the time used so far by the main thread and by the software
 * renderer's threads, and books the difference since the mark before it under its own name, so a
 * mark belongs at the end of its pass. One clock is shared by all marks, and its totals start
 * again after a report. An environment variable gives the number of frames in a report.
 */
#include "engine/render/internal/pass_clock.h"

#include "engine/core/log.h"

#include <GLES3/gl3.h>
#include <dirent.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace engine::detail {

namespace {

int FramesFromEnvironment() {
    const char* text = std::getenv("HOLDVANE_PASS_TIMES");
    if (!text || !*text)
        return 0;
    const int frames = std::atoi(text);
    // atoi gives 0 for text without a leading number, so "abc", "0" and "-3" all end here, while
    // "60 frames" counts as 60.
    if (frames <= 0) {
        LogWarning("HOLDVANE_PASS_TIMES is a number of frames above 0, not \"{}\": passes are not timed", text);
        return 0;
    }
    return frames;
}

double MainThreadMs() {
    // This clock counts the time the calling thread ran, not the time it waited, so it has to be
    // read on the thread that draws.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// The processor time of the software renderer's threads (Mesa names them "llvmpipe-N"), in ms.
double RendererThreadsMs() {
    static const double tick = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    double total = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(fmt::format("/proc/self/task/{}/stat", entry->d_name));
        std::string line;
        std::getline(stat, line);
        // The name between the brackets may hold spaces and brackets of its own, so its end is the
        // last ")" of the line.
        const std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || line.compare(open + 1, 8, "llvmpipe") != 0)
            continue;
        // After the name: state, then eleven fields before the user and system ticks.
        const char* at = line.c_str() + close + 2;
        for (int field = 0; field < 11 && at; ++field) {
            at = std::strchr(at, ' ');
            if (at)
                ++at;
        }
        if (!at)
            continue;
        char* end = nullptr;
        const double user = std::strtod(at, &end);
        const double system = std::strtod(end, nullptr);
        total += (user + system) * tick;
    }
    closedir(tasks);
    return total;
}

struct Pass {
    // Kept as a pointer, so the text must outlive the clock's totals, as a string literal does.
    const char* name;
    double renderer = 0, main = 0;
};

struct Clock {
    std::vector<Pass> passes;
    double renderer = 0, main = 0;
    bool started = false;
    int shown = 0;

    void Take(const char* name) {
        const double mainNow = MainThreadMs();
        const double rendererNow = RendererThreadsMs();
        // The first call has no earlier mark to measure from and only sets the starting point.
        if (started) {
            Pass* pass = nullptr;
            for (Pass& known : passes)
                if (std::strcmp(known.name, name) == 0)
                    pass = &known;
            if (!pass)
                pass = &passes.emplace_back(Pass{name});
            pass->renderer += rendererNow - renderer;
            pass->main += mainNow - main;
        }
        started = true;
        renderer = rendererNow;
        // Reading the threads' times is the clock's own work, and no pass's.
        main = MainThreadMs();
    }
};

Clock& TheClock() {
    static Clock clock;
    return clock;
}

} // namespace

int PassClock::frames = FramesFromEnvironment();

void PassClock::Record(const char* pass) {
    // Without the wait, work still queued would be booked to whichever pass is marked next.
    glFinish();
    TheClock().Take(pass);
}

void PassClock::Shown() {
    Clock& clock = TheClock();
    glFinish();
    clock.Take("showing the frame");
    if (++clock.shown < frames)
        return;
    std::string line =
        fmt::format("pass times over {} frames, processor ms a frame (renderer's threads / main thread):", clock.shown);
    double renderer = 0, main = 0;
    for (const Pass& pass : clock.passes) {
        line += fmt::format(" {} {:.2f} / {:.2f};", pass.name, pass.renderer / clock.shown, pass.main / clock.shown);
        renderer += pass.renderer;
        main += pass.main;
    }
    line += fmt::format(" all {:.2f} / {:.2f}", renderer / clock.shown, main / clock.shown);
    LogInfo("{}", line);
    clock.passes.clear();
    clock.shown = 0;
}

} // namespace engine::detail
