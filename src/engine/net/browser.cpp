/*
 * Checks an address against a short list of schemes, then gives it to the interceptor if one is
 * set, or else to xdg-open as a separate process. Started processes are handed to Openers, which
 * collects their exit states at the start of each frame.
 */
#include "engine/net/browser.h"

#include "engine/core/log.h"
#include "engine/engine.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace engine {
namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // Only `text` is folded, by setting bit 0x20 ('H' 0x48 becomes 'h' 0x68), so `prefix` must be
    // in lower case.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) { return a == (b | 0x20); });
}

bool IsAllowed(std::string_view url) {
    if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return false;
    for (const std::string_view scheme : {"http://", "https://"})
        if (StartsWithIgnoringCase(url, scheme))
            return url.size() > scheme.size() && url[scheme.size()] != '/';
    return StartsWithIgnoringCase(url, "mailto:") && url.size() > 7;
}

std::function<void(std::string_view)>& Interceptor() {
    static std::function<void(std::string_view)> opener;
    return opener;
}

/// Collects the openers that have finished, so that none is left behind as a zombie.
class Openers : public EngineSystem {
public:
    void Add(pid_t child) { children.push_back(child); }
    void BeginFrame() override {
        // With WNOHANG, waitpid gives 0 while the child still runs. Its id (finished) or -1
        // (nothing to wait for) both end the watch.
        std::erase_if(children, [](pid_t child) { return ::waitpid(child, nullptr, WNOHANG) != 0; });
    }

private:
    std::vector<pid_t> children;
};

} // namespace

bool OpenInBrowser(std::string_view url) {
    if (!IsAllowed(url)) {
        LogError("Only http, https and mailto addresses are opened, not \"{}\"", url);
        return false;
    }
    if (const auto& opener = Interceptor()) {
        opener(url);
        return true;
    }
    std::string program = "xdg-open", argument(url);
    char* arguments[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp returns the error number itself instead of setting errno.
    if (const int error = ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ)) {
        LogError("The address {} cannot be opened: xdg-open does not start ({})", url, std::strerror(error));
        return false;
    }
    if (Engine::Exists())
        Engine::System<Openers>().Add(child);
    return true;
}

void InterceptBrowser(std::function<void(std::string_view)> opener) {
    Interceptor() = std::move(opener);
}

bool IsBrowserIntercepted() {
    return static_cast<bool>(Interceptor());
}

} // namespace engine
