#pragma once

#include "framework/events/inspector_event.h"

#include <string>

namespace holdvane {

/// A level group that a button hands to its commands.
class LevelGroupParam : public Velmoran::Events::EventParameterComponent {
public:
    std::string levelGroup;

    static void Describe(engine::TypeBuilder<LevelGroupParam>& type);
};

} // namespace holdvane
