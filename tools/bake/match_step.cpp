/*
 * Compiles the JSON under levels/ into binary objects, choosing the root type by the first folder
 * of the path. Levels and sceneries take a longer way than the configuration: TakeBlobs sets the
 * "$blob" parameters aside, the content reader fills the root from what is left, PutBlobs adds
 * those parameters back as serialized bytes, and CheckTemplates looks at the finished elements.
 * That order matters, since PutBlobs finds its records by their place in the elements already
 * read. Faults leave as exceptions before the job writes its output.
 */
#include "app/persistence/resources_data_manager.h"
#include "bake/bake_step.h"
#include "bake/blobs.h"
#include "engine/reflect/type_of.h"
#include "engine/resources/content_reader.h"
#include "engine/resources/json_value.h"
#include "framework/serialization/binary_serializer.h"
#include "match/game_config.h"
#include "match/level_data.h"
#include "match/level_data_manager.h"

#include <fmt/format.h>

#include <filesystem>

namespace bake {

namespace {

/// Every placed element must name a template that exists, so that a typo fails the bake and not the match. The
/// vehicle placement is made from the vehicle and difficulty of the match, so it names none of its own.
void CheckTemplates(BakeJob& job, const holdvane::LevelElementsMap& elements) {
    for (const auto& [path, placed] : elements) {
        // Matched by its ending, so the placement may stand under any folder; the null check below
        // is skipped for it too.
        if (path.ends_with(holdvane::LevelDataManager::VehiclePlacementID))
            continue;
        // Nothing is put between the folder constant and the path, so a separator has to come from
        // one of the two.
        const std::string source =
            fmt::format("templates/{}{}.json", holdvane::LevelDataManager::TemplatesFolder, path);
        // Tested before the read, so that a missing template is reported as a fault of Elements,
        // with the file that was looked for.
        if (!std::filesystem::exists(job.SourceRoot() / source))
            throw engine::ContentError(fmt::format("Elements: no template {}", source));
        job.Read(source);
        for (std::size_t index = 0; index < placed.size(); ++index)
            if (!placed[index])
                throw engine::ContentError(fmt::format("Elements.{}[{}]: null", path, index));
    }
}

/// A parameter written as {"$blob": value} is stored as the bytes of that value in the binary object format, as
/// the element reads it: a voxel container's props are written as {"$blob": {"$type": "List<...>", "$value": [...]}}.
struct Blob {
    // The member name under Elements, which is also the key in the map that the reader fills.
    std::string path;
    // The place in that path's list. It holds for the read elements too, because TakeBlobs passes
    // on one record for each that it gets, in order.
    std::size_t index;
    std::string key;
    // What stood under "$blob", without the wrapper.
    engine::JsonValue value;
};

/// The elements without their blob parameters, which go to `blobs`.
engine::JsonValue TakeBlobs(const engine::JsonValue& elements, std::vector<Blob>& blobs) {
    // Unexpected shapes, here and below, are passed on as they are, so that judging them is left
    // to the content reader.
    if (!elements.IsObject())
        return elements;
    engine::JsonValue::Members paths;
    for (const auto& [path, placed] : elements.AsObject()) {
        if (!placed.IsArray()) {
            paths.emplace_back(path, placed);
            continue;
        }
        engine::JsonValue::Array records;
        for (std::size_t index = 0; index < placed.AsArray().size(); ++index) {
            const engine::JsonValue& record = placed.AsArray()[index];
            const engine::JsonValue* parameters = record.Find("ElementParameters");
            if (!parameters || !parameters->IsObject()) {
                records.push_back(record);
                continue;
            }
            // With {"a": 1, "b": {"$blob": V}} the record keeps {"a": 1}, and V goes to `blobs`
            // under the key "b". If each parameter is a blob, an empty object stays behind.
            engine::JsonValue::Members kept;
            for (const auto& [key, value] : parameters->AsObject()) {
                if (const engine::JsonValue* blob = value.Find("$blob"))
                    blobs.push_back({path, index, key, *blob});
                else
                    kept.emplace_back(key, value);
            }
            // The record is rebuilt with its members in the same order; ElementParameters alone is
            // replaced.
            engine::JsonValue::Members members;
            for (const auto& [name, member] : record.AsObject())
                members.emplace_back(name, name == "ElementParameters" ? engine::JsonValue(kept) : member);
            records.emplace_back(std::move(members));
        }
        paths.emplace_back(path, std::move(records));
    }
    return engine::JsonValue(std::move(paths));
}

// Reads each value that was set aside and stores its bytes under its old key. `elements` must come
// from the same JSON that TakeBlobs split, or the paths and indexes point elsewhere.
void PutBlobs(BakeJob& job, const std::vector<Blob>& blobs, holdvane::LevelElementsMap& elements) {
    engine::ContentReader reader(job.Source().string());
    for (const Blob& blob : blobs) {
        // The type is known only from the JSON, so the value is read into a box and serialized
        // below through its type and address.
        engine::Boxed value;
        reader.Within(fmt::format("Elements.{}[{}].ElementParameters.{}.$blob", blob.path, blob.index, blob.key),
                      [&] { reader.Read(InlineBlobs(reader, blob.value), engine::TypeOf<engine::Boxed>(), &value); });
        // An empty box has no type to serialize by, so it has to be refused before Type() is
        // dereferenced.
        if (!value)
            throw engine::ContentError(
                fmt::format("Elements.{}[{}]: the blob {} is empty", blob.path, blob.index, blob.key));
        // With at(), a path or index that the read elements lack throws instead of adding a new
        // entry.
        auto& record = elements.at(blob.path).at(blob.index);
        if (!record->ElementParameters)
            record->ElementParameters.emplace();
        (*record->ElementParameters)[engine::Boxed::Of(blob.key)] =
            engine::Boxed::Of(Velmoran::BinarySerializer::Serialize(*value.Type(), value.Address()));
    }
}

// Reads `json` as a Root and returns its binary form. Root is the configuration or a type with an
// Elements map.
template <class Root>
engine::Bytes Compile(BakeJob& job, const engine::JsonValue& json) {
    Root root;
    // Decided at compile time, so the configuration needs no Elements member for the other branch
    // to compile.
    if constexpr (std::is_same_v<Root, holdvane::GameConfig>) {
        engine::ContentReader(job.Source().string()).Read(json, root);
    } else {
        std::vector<Blob> blobs;
        engine::JsonValue::Members members;
        for (const auto& [name, member] : json.AsObject())
            members.emplace_back(name, name == "Elements" ? TakeBlobs(member, blobs) : member);
        // The reader gets the members without blobs, since a "$blob" wrapper is not the form in
        // which the parameter is stored.
        engine::ContentReader(job.Source().string()).Read(engine::JsonValue(std::move(members)), root);
        PutBlobs(job, blobs, root.Elements);
        CheckTemplates(job, root.Elements);
    }
    return Velmoran::BinarySerializer::Serialize(root);
}

} // namespace

/// Text levels, sceneries and the game configuration under content/levels/ become the binary data files that the
/// match reads: levels/Levels/Single_DeathMatch/level10.json is "Levels/Single_DeathMatch/level10".
BakeStep MatchStep() {
    return {"levels", ".json",
            [](BakeJob& job) {
                const engine::JsonValue json = engine::JsonValue::Parse(job.ReadSource());
                const std::string& path = job.ResourcePath();
                // "Levels/Single_DeathMatch/level10" gives "Levels". Without a slash, find returns
                // npos and the whole path is taken, so "notes" is refused below.
                const std::string folder = path.substr(0, path.find('/'));
                engine::Bytes bytes;
                if (folder == "Levels")
                    bytes = Compile<holdvane::LevelData>(job, json);
                else if (folder == "Sceneries")
                    bytes = Compile<holdvane::SceneryData>(job, json);
                else if (folder == "GameConfig")
                    bytes = Compile<holdvane::GameConfig>(job, json);
                else
                    throw engine::ContentError("levels/ holds only Levels/, Sceneries/ and GameConfig/");
                // The size is passed along because binary data may hold zero bytes, and the view
                // is valid only while `bytes` lives.
                job.Write(fmt::format("{}{}", path, holdvane::BinaryDataObject::DataExtension),
                          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            },
            3, true};
}

} // namespace bake
