#pragma once

#include "engine/core/event.h"

#include <array>
#include <string_view>

namespace Velmoran {

/// The platform that the build was made for, as the build step writes it into the text resource
/// "Core/BuildDefines/platformInfo" (a bare number).
class Platform {
public:
    static constexpr int MissingPlatformFile = -2;
    static constexpr int Unknown = 0;
    static constexpr int iOS = 1;
    static constexpr int tvOS = 2;
    static constexpr int Android = 3;
    static constexpr int Amazon = 4;
    static constexpr int Windows = 5;
    static constexpr int WSAPlayer = 5;
    static constexpr int macOS = 7;
    static constexpr int WindowsStandalone = 8;
    static constexpr int Linux = 9;
    static constexpr int WebGL = 10;
    static constexpr int SamsungTV = 11;
    static constexpr int Switch = 12;
    static constexpr int DedicatedServer = 13;

    static constexpr std::string_view CoreResourcesPath = "Assets/Core/Resources/";
    static constexpr std::string_view PlatformFileResourcePath = "Core/BuildDefines/platformInfo";
    static constexpr std::array<int, 12> AllPlatforms{
        iOS,   tvOS,  Amazon,    Android, Windows,        macOS, WindowsStandalone,
        Linux, WebGL, SamsungTV, Switch,  DedicatedServer};

    /// Read on first use. A missing file is looked for again on every read, since its value is negative.
    static int Current();
    static void ReloadCurrentPlatformFile();
    /// The file's number; 0 when its text is no number, `MissingPlatformFile` when there is no such resource.
    static int ReadPlatformFile();
    /// "Unknown" for any value outside 1 to 13, and for 6, which names nothing.
    static std::string_view GetPlatformName(int platform);
    static std::string_view CurrentPlatformName() { return GetPlatformName(Current()); }

    /// Declared for listeners; nothing raises it, since the platform of a build never changes while it runs.
    static inline engine::Event<int> platformChanged;

    /// Forgets the value read, for a process that starts the framework again.
    static void Reset() { current = -1; }

private:
    static inline int current = -1;
};

} // namespace Velmoran
