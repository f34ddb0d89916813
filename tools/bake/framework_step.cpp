#include "bake/bake_step.h"
#include "engine/io/crypto.h"
#include "engine/resources/json_value.h"

namespace bake {

/// The game's configuration, compacted, and beside the main one the checksum of its baked text, by which the game
/// tells whether it runs on the configuration that it was built with.
BakeStep ConfigStep() {
    return {"config", ".json", [](BakeJob& job) {
                const std::string text = engine::JsonValue::Parse(job.ReadSource()).ToText();
                job.Write(job.ResourcePath() + ".json", text);
                if (job.ResourcePath() == "Core/config")
                    job.Write("Core/ConfigHash.txt", engine::Md5Hex(text));
            }};
}

} // namespace bake
