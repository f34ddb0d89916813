#pragma once

#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <string>
#include <vector>

namespace holdvane {

/// Loads and compiles the listed shaders once the start-up has handed over to the menu, so that the first match
/// does not stall on them.
class ShaderWarmer : public engine::Component {
public:
    static engine::Ref<ShaderWarmer> Instance() { return instance; }
    static bool Initialized() { return initialized; }

    /// Waits for the end of the start-up and ten frames more, then warms every listed shader once.
    engine::Routine Initialize();

    std::vector<std::string> collections; ///< shader names, as materials give them

    /// A length of time as the warm-up reports it: "00:00:01.2500000".
    static std::string ElapsedText(double seconds);

    static void Describe(engine::TypeBuilder<ShaderWarmer>& type);

private:
    void OnCreate() override;
    void OnStart() override;

    static inline engine::Ref<ShaderWarmer> instance;
    static inline bool initialized = false;
};

} // namespace holdvane
