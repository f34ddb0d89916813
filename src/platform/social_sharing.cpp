/*
 * Logs share and rating requests, hands web addresses to the desktop's opener and judges
 * reachability from the state of the network interfaces. The shared instance is a system of the
 * engine, and it stores each address and the last shared messages before anything else happens, so
 * tests can read them back even where nothing was opened.
 */
#include "platform/social_sharing.h"

#include "engine/core/log.h"
#include "engine/core/time.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace holdvane::platform {

ISocialSharing& ISocialSharing::Shared() {
    return engine::Engine::System<DesktopSocialSharing>();
}

void DesktopSocialSharing::OpenSharePanel(const std::vector<std::string>& messages, const std::string& mailTitle,
                                          float x, float y) {
    shared = messages;
    engine::LogInfo("Share panel at ({}, {}): \"{}\", {} message(s)", x, y, mailTitle, messages.size());
}

void DesktopSocialSharing::OpenRatePage() {
    engine::LogInfo("Rate page opened");
}

void DesktopSocialSharing::OpenAddress(const std::string& address) {
    opened.push_back(address);
    engine::LogInfo("Opening {}", address);
    const bool web = address.starts_with("https://") || address.starts_with("http://");
    // A run on simulated time is a test or a recording: nothing may leave the process.
    if (!web || engine::Time::IsSimulated())
        return;
    // The address is an argument of its own and no shell parses it, so characters such as & stay
    // part of it. The null ends the list.
    const char* arguments[] = {"xdg-open", address.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, const_cast<char* const*>(arguments), environ) != 0)
        engine::LogWarning("The browser could not be started for {}", address);
    else
        waitpid(child, nullptr, WNOHANG);
}

bool DesktopSocialSharing::IsInternetReachable() const {
    if (simulated)
        return *simulated;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    bool reachable = false;
    // An interface without an address is passed over, and one that is up but has no carrier lacks
    // IFF_RUNNING. The first match ends the loop.
    for (const ifaddrs* entry = interfaces; entry && !reachable; entry = entry->ifa_next)
        reachable = entry->ifa_addr && (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING) &&
                    !(entry->ifa_flags & IFF_LOOPBACK);
    freeifaddrs(interfaces);
    return reachable;
}

} // namespace holdvane::platform
