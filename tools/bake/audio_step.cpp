/*
 * Supplies the bake step for sounds: the job's source is parsed, synthesized into a clip, encoded
 * and handed back to the job to write.
 */
#include "bake/bake_step.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/sound_recipe.h"

#include <fmt/format.h>

namespace bake {

/// Sound recipes become WAV files: content/sounds/Cars/Horn.sound is the clip "Sounds/Cars/Horn".
BakeStep AudioStep() {
    return {"sounds", ".sound", [](BakeJob& job) {
                const auto recipe = engine::SoundRecipe::Parse(job.ReadSource());
                const auto clip = recipe.Synthesize(job.ResourcePath());
                const auto bytes = clip->EncodeWav();
                // The view borrows the encoded bytes, which live until Write returns.
                job.Write(fmt::format("Sounds/{}.wav", job.ResourcePath()),
                          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            }};
}

} // namespace bake
