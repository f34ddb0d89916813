#pragma once

#include "bake/bake_step.h"
#include "bake/baker.h"

#include <span>
#include <string>
#include <vector>

namespace bake {

/// Runs each check on the baked files of its extension, inside a running engine. What a check throws, and every error
/// or fault logged while it runs, is a failure, named after the source file.
std::vector<std::string> RunChecks(const Baker& baker, std::span<const CheckStep> checks);

} // namespace bake
