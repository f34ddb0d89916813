#pragma once

#include "engine/reflect/type_builder.h"
#include "engine/resources/asset.h"
#include "engine/resources/json_value.h"

namespace engine {

class Component;
class SceneObject;

/// The shipped content, by path without extension: "Prefabs/Multiplayer/Player". A path that is absolute or holds ".."
/// finds nothing. What is missing gives null; what is broken also logs an error that names the file and the field.
/// Loading a path again gives the same object. Main thread only.
class Resources {
public:
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(Load(path, TypeOf<T>()));
    }
    static std::shared_ptr<Asset> Load(std::string_view path, const TypeInfo& type);
    /// Throws `ContentError` instead of giving null.
    static std::shared_ptr<Asset> Require(std::string_view path, const TypeInfo& type);

    /// An object tree that belongs to no scene and never runs; `Instantiate` makes live copies of it.
    static Ref<SceneObject> LoadTemplate(std::string_view path);
    static SceneObject& RequireTemplate(std::string_view path);
    /// The scene "Scenes/<name>" as a template whose children are the scene's root objects. Null when there is none.
    static Ref<SceneObject> LoadSceneTemplate(std::string_view name);

    /// The assets of that type in a folder and below, in the order of their paths.
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
        std::vector<std::shared_ptr<T>> assets;
        for (const std::string& path : List(folder))
            if (auto asset = Load<T>(path))
                assets.push_back(std::move(asset));
        return assets;
    }
    /// The paths of everything in a folder and below, sorted; with an extension, only of such files.
    static std::vector<std::string> List(std::string_view folder, std::string_view extension = {});

    /// The baked file, for whoever streams or parses it itself.
    static std::optional<std::filesystem::path> FindFile(std::string_view path, std::string_view extension);

    /// Forgets an asset; it goes when its last holder lets go.
    static void Unload(const Asset& asset);
    /// Destroys the templates read from a folder and below, and forgets them: the next load reads them anew. Live
    /// copies made of them stay; handles to the templates themselves test false from then on. The assets that only
    /// they held go with the next `UnloadUnused`.
    static void UnloadTemplates(std::string_view folder);
    /// Forgets the templates of the scenes whose names start with `prefix`; scenes loaded from them stay.
    static void UnloadScenes(std::string_view prefix);
    /// Templates whose paths start with `prefix` ("Prefabs/PerLevel/", "Scenes/game") are released after each match,
    /// so they are built in the match's memory (`MatchMemory`); every other template is built outside it, as the
    /// store keeps it.
    static void KeepInMatchMemory(std::string_view prefix);
    /// Frees the assets that nobody holds.
    static void UnloadUnused();

    /// How many assets and templates are loaded now.
    struct Counts {
        std::size_t assets = 0;
        std::size_t templates = 0;
    };
    static Counts Loaded();

    /// Makes reading run each field's `FieldCheck` too. For the baker.
    static void EnableFieldChecks();
    static bool FieldChecksEnabled();
};

/// For a text field that holds a resource's path: the baker refuses one that names nothing. Empty is allowed.
FieldCheck ResourcePath(std::string prefix = {});

} // namespace engine
