#pragma once

// State of the drawing that several files of this folder share.

#include "engine/render/material.h"

#include <string>
#include <vector>

namespace engine::detail {

/// Property names by id.
std::vector<std::string>& PropertyNames();
/// What `Shader::SetGlobal...` set.
ShaderProperties& GlobalProperties();

} // namespace engine::detail

namespace engine {
class Flare;
}

namespace engine::detail {

std::vector<Flare*>& EnabledFlares();

} // namespace engine::detail
