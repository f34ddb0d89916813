/*
 * Finds content by path in the engine's content folders and their bundles, loads it as assets or
 * templates, and remembers the results in one `ResourceStore`. An asset request checks that store
 * first, then a lookup the type may bring, then each folder with each file kind the type can come
 * from. A template request parses JSON and hands it to `TemplateBuilder`, which may call back in
 * here for the templates it extends. The calls that demand a result throw `ContentError`, while
 * the others log what is broken and give null. Unloading drops the store's own hold on assets, but
 * destroys templates outright.
 */
#include "engine/resources/resources.h"

#include "engine/core/function_ref.h"
#include "engine/core/match_memory.h"
#include "engine/engine.h"
#include "engine/reflect/copy.h"
#include "engine/resources/bundle.h"
#include "engine/resources/content_reader.h"
#include "engine/resources/content_source.h"
#include "engine/resources/template_builder.h"
#include "engine/scene/scene_object.h"

#include <malloc.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace engine {
namespace {

// Lives outside the store, so it is not tied to an engine. Once set, nothing sets it back to
// false.
bool fieldChecks = false;

/// What the engine has loaded, which lives and dies with it.
class ResourceStore final : public EngineSystem {
public:
    // The overload with an error code reports a failure instead of throwing, which a destructor
    // must not do. `extracted` stays empty unless a bundled entry had to be written out as a file.
    ~ResourceStore() override {
        std::error_code ignored;
        if (!extracted.empty())
            std::filesystem::remove_all(extracted, ignored);
    }

    /// Several assets of different types may share a path.
    std::unordered_map<std::string, std::vector<std::shared_ptr<Asset>>> assets;
    // Keyed by path with extension, such as "Prefabs/Player.template" or "Scenes/Intro.scene",
    // whereas `assets` is keyed without one. A handle in here can test false after its template
    // was destroyed; `LoadTemplateFile` then reads the file again and replaces it.
    std::unordered_map<std::string, Ref<SceneObject>> templates;
    std::set<std::string, std::less<>> templatesBeingRead;
    /// The starts of the paths of the templates that go with the match that read them.
    std::vector<std::string> matchPrefixes;
    // Keyed by the component's slot. The token beside the label tells whether the entry belongs to
    // the component asked about or to another one that had the slot.
    std::unordered_map<std::uint32_t, std::pair<LifeToken, std::string>> labels;
    /// The bundles of each content folder, read when first needed.
    std::map<std::filesystem::path, std::vector<Bundle>> bundles;
    /// Where entries of bundles are written for loaders that read files.
    std::filesystem::path extracted;
};

ResourceStore& Store() {
    return Engine::System<ResourceStore>();
}

/// Destroys and forgets the templates whose keys are `chosen`.
void Release(FunctionRef<bool(std::string_view)> chosen) {
    // The roots are moved out of the map first and destroyed only after `erase_if` is done. Code
    // that runs during the destruction therefore never meets a map in the middle of being changed,
    // and no longer finds these templates in it.
    std::vector<Ref<SceneObject>> released;
    std::erase_if(Store().templates, [&](const auto& entry) {
        if (!chosen(entry.first))
            return false;
        released.push_back(entry.second);
        return true;
    });
    for (const Ref<SceneObject>& root : released)
        DestroyImmediately(root);
}

// Without an engine there are no folders, so searches that loop over them simply find nothing.
std::span<const std::filesystem::path> ContentFolders() {
    if (!Engine::Exists())
        return {};
    return Engine::Options().contentFolders;
}

// Opens a folder's bundles at the first call and returns the same list from then on.
// `ContentSource` keeps pointers into that list, which holds because the vector no longer changes
// after this call and a `std::map` does not move its values.
const std::vector<Bundle>& BundlesIn(const std::filesystem::path& folder) {
    ResourceStore& store = Store();
    const auto found = store.bundles.find(folder);
    if (found != store.bundles.end())
        return found->second;
    // The entry is made before anything is read, so a folder that has no bundles, or does not
    // exist, is also remembered and not searched again.
    std::vector<Bundle>& bundles = store.bundles[folder];
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == Bundle::extension)
            files.push_back(entry.path());
    // Directory iteration has no defined order. Sorting makes the bundle that wins, when two
    // contain the same name, depend on file names alone.
    std::ranges::sort(files);
    for (const std::filesystem::path& file : files) {
        try {
            bundles.push_back(Bundle::Open(file));
        } catch (const ContentError& problem) {
            // A bundle that cannot be opened is logged and left out; the others in the folder
            // still count.
            LogError("{}", problem.what());
        }
    }
    return bundles;
}

// Takes an extension with or without its dot: "png" and ".png" both give ".png", and empty stays
// empty.
std::string Normalized(std::string_view extension) {
    return extension.empty() || extension.starts_with('.') ? std::string(extension) : "." + std::string(extension);
}

std::string LastPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace

// Every part between slashes must be a real name, which keeps a path below the folder it is joined
// to. Backslashes are refused so that "/" is the only separator.
bool IsResourcePath(std::string_view path) {
    if (path.empty() || path.starts_with('/') || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    // The `<=` lets the loop see an empty last part: for "a/" the first round ends at 1, `start`
    // becomes 2, which equals the size, and the empty part there refuses the path. For "a/b"
    // `start` ends at 4 and the path passes.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// An earlier content folder wins over a later one, and within a folder a loose file wins over a
// bundled one. The name with extension serves both as the name shown in errors and as the key into
// the bundle.
std::optional<ContentSource> FindContent(std::string_view path, std::string_view extension) {
    if (!IsResourcePath(path))
        return std::nullopt;
    const std::string withExtension = std::string(path) + Normalized(extension);
    for (const std::filesystem::path& folder : ContentFolders()) {
        std::error_code error;
        const std::filesystem::path file = folder / withExtension;
        if (std::filesystem::is_regular_file(file, error))
            return ContentSource{withExtension, file, nullptr};
        for (const Bundle& bundle : BundlesIn(folder))
            if (bundle.Contains(withExtension))
                return ContentSource{withExtension, {}, &bundle};
    }
    return std::nullopt;
}

std::string ContentSource::Read() const {
    if (bundle)
        return bundle->Read(shownAs);
    std::ifstream stream(file, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(stream), {});
    if (!stream.is_open() || stream.bad())
        throw ContentError(fmt::format("{}: cannot be read", shownAs));
    return text;
}

// Gives a real file for loaders that cannot read from a bundle. A loose file is returned as it is;
// a bundled entry is written below a temporary directory the first time and found there
// afterwards.
std::filesystem::path ContentSource::File() const {
    if (!bundle)
        return file;
    ResourceStore& store = Store();
    if (store.extracted.empty()) {
        // The store's address is part of the name, so two stores alive in one process do not share
        // a directory.
        store.extracted = std::filesystem::temp_directory_path() /
                          fmt::format("holdvane-bundle-{}", static_cast<const void*>(&store));
    }
    std::filesystem::path target = store.extracted / shownAs;
    std::error_code error;
    if (!std::filesystem::is_regular_file(target, error)) {
        // Entry names hold slashes, as in "Textures/Wall.png", so the directories between must
        // exist before the file can be opened for writing.
        std::filesystem::create_directories(target.parent_path());
        const std::string contents = Read();
        std::ofstream stream(target, std::ios::binary);
        if (!stream.write(contents.data(), static_cast<std::streamsize>(contents.size())))
            throw ContentError(fmt::format("{}: cannot be unpacked to {}", shownAs, target.string()));
    }
    return target;
}

JsonValue ContentSource::ReadJson() const {
    try {
        return JsonValue::Parse(Read());
    } catch (const PlacedContentError&) {
        // This error already names its file and passes unchanged; the handler below puts the name
        // in front of the others.
        throw;
    } catch (const ContentError& problem) {
        throw ContentError(fmt::format("{}: {}", shownAs, problem.what()));
    }
}

namespace {

struct FileKind {
    std::string extension;
    const TypeInfo* type;
    const AssetFiles* files; ///< Null for a ".asset" of JSON.
};

/// The file kinds that can give a `type`, in the order to try them.
std::vector<FileKind> KindsOf(const TypeInfo& type) {
    // The order decides which file is used when several exist for one path: first the extensions
    // the type itself has or inherits, then those of registered types derived from it, last
    // ".asset". An extension that comes up twice keeps its first loader.
    std::vector<FileKind> kinds;
    const auto add = [&](const TypeInfo& kind, const AssetFiles& files) {
        for (const std::string& extension : files.extensions)
            if (std::ranges::none_of(kinds, [&](const FileKind& known) { return known.extension == extension; }))
                kinds.push_back({extension, &kind, &files});
    };
    if (const auto* own = type.FindInherited<AssetFiles>())
        add(type, *own);
    for (const TypeInfo* registered : TypeRegistry::All())
        if (registered != &type && registered->Is(type))
            if (const auto* files = registered->attributes.Find<AssetFiles>())
                add(*registered, *files);
    kinds.push_back({".asset", &type, nullptr});
    return kinds;
}

// Runs the kind's loader on a file, or reads the ".asset" JSON as an object of `type`. Failures
// come out as exceptions that name the source.
std::shared_ptr<Asset> LoadFrom(const ContentSource& source, const FileKind& kind, const TypeInfo& type) {
    std::shared_ptr<Asset> asset;
    if (kind.files) {
        try {
            asset = kind.files->load(source.File());
        } catch (const PlacedContentError&) {
            throw;
        } catch (const std::exception& problem) {
            throw ContentError(fmt::format("{}: {}", source.shownAs, problem.what()));
        }
    } else {
        ContentReader reader(source.shownAs);
        const JsonValue json = source.ReadJson();
        Boxed object;
        reader.Within("", [&] { object = reader.ReadObject(json, type); });
        asset = object.ShareAs<Asset>();
    }
    if (!asset)
        throw ContentError(fmt::format("{}: gave no asset", source.shownAs));
    // A loader found by extension may give another type than the one asked for.
    // `Resources::Load<T>` casts the result with `static_pointer_cast`, which checks nothing
    // itself, so the check has to happen here.
    if (!TypeOf<Asset>().MostDerived(asset.get()).type->Is(type))
        throw ContentError(fmt::format("{}: is no {}", source.shownAs, type.name));
    return asset;
}

// Null means that nothing was found; a file that is found but broken throws. A type's
// `AssetLookup` goes first and can answer without any file.
std::shared_ptr<Asset> LoadUncached(std::string_view path, const TypeInfo& type) {
    if (const auto* lookup = type.FindInherited<AssetLookup>())
        if (auto found = lookup->find(path))
            return found;
    const std::vector<FileKind> kinds = KindsOf(type);
    const std::string withoutExtension(path);
    // Folders are the outer loop, so an earlier folder wins whatever the kind: with kinds ".png"
    // and ".asset", an "x.asset" in the first folder is taken before an "x.png" in the second.
    // Within one folder the kind decides, and a bundled ".png" is taken before a loose ".asset".
    for (const std::filesystem::path& folder : ContentFolders()) {
        for (const FileKind& kind : kinds) {
            const std::string file = withoutExtension + kind.extension;
            std::error_code error;
            if (std::filesystem::is_regular_file(folder / file, error))
                return LoadFrom({file, folder / file, nullptr}, kind, type);
            for (const Bundle& bundle : BundlesIn(folder))
                if (bundle.Contains(file))
                    return LoadFrom({file, {}, &bundle}, kind, type);
        }
    }
    return nullptr;
}

// Compares the real type of the object, so an asset loaded as a derived type also answers a
// request for its base.
bool Fits(const std::shared_ptr<Asset>& asset, const TypeInfo& type) {
    try {
        return TypeOf<Asset>().MostDerived(asset.get()).type->Is(type);
    } catch (const TypeError&) {
        return false;
    }
}

std::shared_ptr<Asset> LoadAsset(std::string_view path, const TypeInfo& type, bool required) {
    if (!IsResourcePath(path)) {
        if (required)
            throw ContentError(fmt::format("\"{}\" is no resource path: it is empty, absolute or holds \"..\"", path));
        return nullptr;
    }
    // Asking for a type that is no asset is a mistake in the calling code, not in the content, so
    // it throws even when `required` is false.
    if (!type.Is(TypeOf<Asset>()))
        throw TypeError(fmt::format("{} is no asset type", type.name));
    if (!Engine::Exists()) {
        if (required)
            throw ContentError(fmt::format("\"{}\" cannot be loaded while no engine runs", path));
        return nullptr;
    }
    // Creates an empty list for a path seen for the first time. A failed load leaves it empty, so
    // the next request searches again; `UnloadUnused` clears such entries away.
    std::vector<std::shared_ptr<Asset>>& cached = Store().assets[std::string(path)];
    for (const std::shared_ptr<Asset>& asset : cached)
        if (Fits(asset, type))
            return asset;
    std::shared_ptr<Asset> asset;
    try {
        asset = LoadUncached(path, type);
    } catch (const std::exception& problem) {
        if (required)
            throw ContentError(problem.what());
        LogError("{}", problem.what());
        return nullptr;
    }
    if (!asset) {
        if (required)
            throw ContentError(fmt::format("there is no {} \"{}\"", type.name, path));
        return nullptr;
    }
    if (asset->Name().empty())
        asset->SetName(LastPart(path));
    // A lookup or a nested load may have added it meanwhile.
    std::vector<std::shared_ptr<Asset>>& entry = Store().assets[std::string(path)];
    if (std::ranges::find(entry, asset) == entry.end())
        entry.push_back(asset);
    return asset;
}

Ref<SceneObject> LoadTemplateFile(std::string_view path, std::string_view extension, bool required) {
    if (!Engine::Exists()) {
        if (required)
            throw ContentError(fmt::format("\"{}\" cannot be loaded while no engine runs", path));
        return {};
    }
    const std::string key = std::string(path) + std::string(extension);
    ResourceStore& store = Store();
    // A template destroyed since it was read leaves a handle that tests false, and is then read
    // again.
    if (const auto found = store.templates.find(key); found != store.templates.end() && found->second)
        return found->second;
    // The store keeps a template beyond the match that read it, unless it goes with the match.
    const bool goesWithMatch =
        std::ranges::any_of(store.matchPrefixes, [&](const std::string& prefix) { return key.starts_with(prefix); });
    // Takes effect until the function returns, so it covers the whole build below.
    const MatchMemory::Outside keptOutside(!goesWithMatch);
    const std::optional<ContentSource> source = FindContent(path, extension);
    if (!source) {
        if (required)
            throw ContentError(fmt::format("there is no template \"{}\"", path));
        return {};
    }
    if (store.templatesBeingRead.contains(key))
        throw ContentError(fmt::format("{}: extends or includes itself", source->shownAs));
    // Guards against endless recursion, since the build comes back here for each "extends". If A
    // extends B and B extends A, the third call finds A's key still in the set and throws. Both
    // ways out of the `try` must erase the key, or every later load of this template would be
    // reported as extending itself.
    store.templatesBeingRead.insert(key);
    try {
        // The parsed JSON is a temporary that lives until `Build` has returned. That is long
        // enough for the builder, which keeps pointers into it for its second pass.
        SceneObject& root = TemplateBuilder(source->shownAs).Build(source->ReadJson(), LastPart(path));
        store.templatesBeingRead.erase(key);
        store.templates[key] = root;
        return root;
    } catch (const std::exception& problem) {
        store.templatesBeingRead.erase(key);
        if (required)
            throw ContentError(problem.what());
        LogError("{}", problem.what());
        return {};
    }
}

} // namespace

std::shared_ptr<Asset> Resources::Load(std::string_view path, const TypeInfo& type) {
    return LoadAsset(path, type, false);
}

std::shared_ptr<Asset> Resources::Require(std::string_view path, const TypeInfo& type) {
    return LoadAsset(path, type, true);
}

Ref<SceneObject> Resources::LoadTemplate(std::string_view path) {
    if (!IsResourcePath(path))
        return {};
    return LoadTemplateFile(path, ".template", false);
}

SceneObject& Resources::RequireTemplate(std::string_view path) {
    if (!IsResourcePath(path))
        throw ContentError(fmt::format("\"{}\" is no resource path: it is empty, absolute or holds \"..\"", path));
    // With `required` set, the call throws rather than return null, so the handle can be
    // dereferenced.
    return *LoadTemplateFile(path, ".template", true);
}

Ref<SceneObject> Resources::LoadSceneTemplate(std::string_view name) {
    if (!IsResourcePath(name))
        return {};
    // The name is checked before "Scenes/" goes in front, so it cannot lead out of that folder.
    // "Intro" gets the key "Scenes/Intro.scene", the form `UnloadScenes` looks for.
    return LoadTemplateFile(fmt::format("Scenes/{}", name), ".scene", false);
}

std::vector<std::string> Resources::List(std::string_view folder, std::string_view extension) {
    if (!folder.empty() && !IsResourcePath(folder))
        return {};
    const std::string wanted = Normalized(extension);
    const std::string prefix = folder.empty() ? std::string() : std::string(folder) + "/";
    // A set, because the extension is cut off and folders can overlap: "UI/Icon.png" and
    // "UI/Icon.asset", or the same file in two folders, give "UI/Icon" once. It also yields the
    // sorted order.
    std::set<std::string> paths;
    const auto add = [&](std::string_view file) {
        const std::filesystem::path relative(file);
        if (!wanted.empty() && relative.extension() != wanted)
            return;
        // Bundles lie among the content but are containers; their entries are listed below
        // instead.
        if (relative.extension() == Bundle::extension)
            return;
        paths.insert(relative.parent_path().empty() ? relative.stem().string()
                                                    : (relative.parent_path() / relative.stem()).generic_string());
    };
    for (const std::filesystem::path& root : ContentFolders()) {
        std::error_code error;
        const std::filesystem::path start = root / prefix;
        if (std::filesystem::is_directory(start, error))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(start, error))
                if (entry.is_regular_file())
                    add(std::filesystem::relative(entry.path(), root).generic_string());
        for (const Bundle& bundle : BundlesIn(root))
            for (const std::string& name : bundle.Names())
                if (name.starts_with(prefix))
                    add(name);
    }
    return {paths.begin(), paths.end()};
}

// For bundled content this writes the entry to the temporary directory and returns that path,
// which is valid only as long as the store lives.
std::optional<std::filesystem::path> Resources::FindFile(std::string_view path, std::string_view extension) {
    const std::optional<ContentSource> source = FindContent(path, extension);
    if (!source)
        return std::nullopt;
    return source->File();
}

void Resources::Unload(const Asset& asset) {
    // An asset can be listed under more than one path, so every list is searched. Only the store's
    // hold is dropped: if it was the last, `asset` is gone when this returns.
    for (auto& [path, assets] : Store().assets)
        std::erase_if(assets, [&](const std::shared_ptr<Asset>& held) { return held.get() == &asset; });
}

// Applies to templates read after this call; one already loaded stays where it was built. The
// prefix is compared with the plain start of the key and need not end at a slash.
void Resources::KeepInMatchMemory(std::string_view prefix) {
    if (!Engine::Exists())
        return;
    if (std::ranges::find(Store().matchPrefixes, prefix) == Store().matchPrefixes.end())
        Store().matchPrefixes.emplace_back(prefix);
}

void Resources::UnloadTemplates(std::string_view folder) {
    // The slash is taken off because `IsResourcePath` refuses a trailing one, and put back for the
    // comparison so that "Prefabs/Car" does not also release "Prefabs/Cargo/Box.template".
    if (folder.ends_with('/'))
        folder.remove_suffix(1);
    if (!Engine::Exists() || !IsResourcePath(folder))
        return;
    Release([prefix = std::string(folder) + "/"](std::string_view key) { return key.starts_with(prefix); });
}

void Resources::UnloadScenes(std::string_view prefix) {
    if (!Engine::Exists() || !IsResourcePath(prefix))
        return;
    // Here the start of a name is enough: "game" releases both "Scenes/game1.scene" and
    // "Scenes/game/boss.scene".
    Release([start = fmt::format("Scenes/{}", prefix)](std::string_view key) {
        return key.starts_with(start) && key.ends_with(".scene");
    });
}

void Resources::UnloadUnused() {
    // Freeing one asset can leave another that only it held.
    for (bool freed = true; freed;) {
        freed = false;
        for (auto& [path, assets] : Store().assets)
            freed |=
                std::erase_if(assets, [](const std::shared_ptr<Asset>& held) { return held.use_count() == 1; }) > 0;
    }
    std::erase_if(Store().assets, [](const auto& entry) { return entry.second.empty(); });
    // What a level held is freed into the allocator's heaps, which keep it, split among the threads that used it:
    // handed back to the system, it does not pile up from one match to the next.
    malloc_trim(0);
    MatchMemory::Trim();
}

Resources::Counts Resources::Loaded() {
    Counts counts;
    for (const auto& [path, assets] : Store().assets)
        counts.assets += assets.size();
    counts.templates = Store().templates.size();
    return counts;
}

void Resources::EnableFieldChecks() {
    fieldChecks = true;
}

bool Resources::FieldChecksEnabled() {
    return fieldChecks;
}

// Accepts any extension. For "UI/Icon" a loose file counts when its name without extension is
// "Icon"; a bundled one must start with "UI/Icon." and have no further slash, which rules out
// "UI/Icons.png" and "UI/Icon.d/Big.png".
bool ResourceExists(std::string_view path) {
    if (!IsResourcePath(path))
        return false;
    const std::filesystem::path wanted(path);
    for (const std::filesystem::path& root : ContentFolders()) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(root / wanted.parent_path(), error))
            if (entry.is_regular_file() && entry.path().stem() == wanted.filename())
                return true;
        const std::string prefix = std::string(path) + ".";
        for (const Bundle& bundle : BundlesIn(root))
            for (const std::string& name : bundle.Names())
                if (name.starts_with(prefix) && name.find('/', prefix.size()) == std::string::npos)
                    return true;
    }
    return false;
}

// The check receives the field's address and reads it as a `std::string`, so it belongs on fields
// of that type only. The prefix is joined as it stands and must bring its own slash: "Prefabs/"
// and "Player" look for "Prefabs/Player".
FieldCheck ResourcePath(std::string prefix) {
    return {[prefix = std::move(prefix)](const void* value) {
        const std::string& path = *static_cast<const std::string*>(value);
        if (!path.empty() && !ResourceExists(prefix + path))
            throw ContentError(fmt::format("there is no resource \"{}\"", prefix + path));
    }};
}

// Gives an empty text for a component without a label. The reference points into the store, so
// copy the text if it must outlast a change of the label.
const std::string& ComponentLabel(const Component& component) {
    static const std::string none;
    if (!Engine::Exists())
        return none;
    const ResourceStore& store = Store();
    const LifeToken life = component.Life();
    const auto found = store.labels.find(life.slot);
    return found != store.labels.end() && found->second.first == life ? found->second.second : none;
}

// Takes the label by value because callers pass the result of `ComponentLabel`, a reference into
// the very map changed here. An empty label removes the entry.
void SetComponentLabel(const Component& component, std::string label) {
    ResourceStore& store = Store();
    const LifeToken life = component.Life();
    if (label.empty())
        store.labels.erase(life.slot);
    else
        store.labels[life.slot] = {life, std::move(label)};
}

} // namespace engine
