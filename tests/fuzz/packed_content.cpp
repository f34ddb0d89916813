// Reads arbitrary bytes as the two kinds of packed content: a baked voxel model (".voxmodel") and the compressed
// configuration that the game falls back on when its plain one is missing. Bytes that are no GZip stream are packed
// first, so that the fuzzer reaches what lies inside as well as the unpacking itself.
//
// A model must be refused with a reason or be one whose voxels fill its size, and pack again into a file that reads to
// the same model. The configuration must be refused, with the error of a configuration that is no JSON or the
// property tree's own error of a key given twice, or give a tree.

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/io/compression.h"
#include "engine/resources/resources.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/exceptions.h"
#include "framework/serialization/binary_serializer.h"
#include "framework/serialization/json.h"
#include "game_types.h"
#include "voxel/objects/shapes/shape_model.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

void Model(engine::ByteSpan bytes) {
    std::shared_ptr<holdvane::ShapeModel> model;
    try {
        model = holdvane::ShapeModel::Decode(bytes);
    } catch (const Velmoran::SerializationError&) {
        return;
    } catch (const std::runtime_error& error) {
        if (std::string_view(error.what()).empty())
            std::abort();
        return;
    }
    const std::vector<std::uint8_t> packed = model->Encode();
    if (holdvane::ShapeModel::Decode(packed)->Encode() != packed)
        std::abort();
}

void Configuration(const fs::path& content, engine::ByteSpan bytes) {
    {
        const fs::path file = content / "Core" / "compressed_config.bytes";
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const auto text = Velmoran::Config::ConfigTools::LoadConfigText(false);
    try {
        if (!Velmoran::Config::ConfigTools::LoadConfig(text))
            std::abort();
    } catch (const Velmoran::InvalidJsonFormatException&) {
    } catch (const Velmoran::ArgumentError&) {
    }
    engine::Resources::UnloadUnused();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path root = fs::temp_directory_path() / ("fuzz-packed-content-" + std::to_string(getpid()));
    static engine::Engine* running = [] {
        engine::SetTerminalLogLevel(engine::LogLevel::Fault);
        holdvane::RegisterGameTypes();
        Velmoran::Exceptions::Initialize(nullptr);
        engine::EngineOptions options;
        options.video = engine::EngineOptions::Video::None;
        options.sound = engine::EngineOptions::Sound::None;
        options.simulatedTime = true;
        options.contentFolders = {root / "content"};
        options.dataFolder = root / "data";
        return new engine::Engine(options);
    }();
    (void)running;
    engine::ByteSpan bytes(data, size);
    engine::Bytes packed;
    if (size < 2 || data[0] != 0x1f || data[1] != 0x8b) {
        packed = engine::GZip(bytes, 1);
        bytes = packed;
    }
    Model(bytes);
    Configuration(root / "content", bytes);
    return 0;
}
