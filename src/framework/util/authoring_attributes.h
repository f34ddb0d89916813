#pragma once

#include "engine/math/color.h"

#include <string>
#include <vector>

namespace engine {
struct TypeInfo;
}

namespace Velmoran {

// Markers on described fields (added with `TypeBuilder::With`) that tell the authoring tools how to draw and check a
// field. While the game runs they are data only; the few that compute something do so from the type registry.

/// A value chosen from a list.
struct SelectorAttribute {
    bool DisplayLabel = true;
    bool AllowEmpty = false;
    bool AllowManualInput = false;
    bool AllowSearch = true;
    bool SearchCaseSensitive = false;
    std::string EmptyLabel = "<Empty>";
    std::string UndefinedItemsWarning = "No items found";
    std::vector<std::string> InsertElements;
};

/// A type name: the registered types that derive from `BaseType`.
struct TypeSelectorAttribute : SelectorAttribute {
    explicit TypeSelectorAttribute(std::string baseType) : BaseType(std::move(baseType)) { AllowSearch = false; }

    std::string BaseType;
    bool IncludeBaseType = false;
    std::string ExcludeDerivingFrom;
    bool ShortenTypeNames = false;

    /// Full names, in the order of registration; the base itself only with `IncludeBaseType`. Found once.
    const std::vector<std::string>& AllTypes() const;
    /// `AllTypes`, or with `ShortenTypeNames` each one's last name part, a generic shown as "Name<>".
    std::vector<std::string> Elements() const;
    static std::string ShortTypeName(std::string_view fullName);

private:
    mutable std::vector<std::string> allTypes;
    mutable bool found = false;
};

/// A scene, by name, path or id; the lists are the authoring tool's.
struct SceneSelectorAttribute : SelectorAttribute {
    enum class SelectionMode : std::int32_t { Name = 0, Path = 1, Guid = 2 };
    SelectionMode Mode = SelectionMode::Name;
};

/// A value picked from the content of another field.
struct SelectFromContentAttribute {
    enum class SelectionMode : std::int32_t { Content = 0, Index = 1 };
    SelectionMode Mode = SelectionMode::Content;
    std::string FieldName;
};

/// A path to an asset.
struct AssetPathAttribute {
    std::string ObjectType = "engine.Asset";
    bool ConsumeDragAndDropEvent = true;
    bool IncludeExtension = true;
    std::vector<std::string> StripFromPath;
    std::vector<std::string> SearchedDirectories;
    bool AllowEmpty = false;
    bool AllowSearch = true;
};
/// A path to an object template.
struct TemplatePathAttribute : AssetPathAttribute {
    TemplatePathAttribute() {
        ObjectType = "engine.SceneObject";
        IncludeExtension = false;
    }
};
/// A path inside the resources.
struct ResourceObjectPathAttribute : AssetPathAttribute {
    ResourceObjectPathAttribute() { IncludeExtension = false; }
};
struct DirectoryPathAttribute : AssetPathAttribute {};
struct StreamingAssetsPathAttribute {};

/// A header drawn in a colour.
struct ColoredHeaderAttribute {
    engine::Color Color = engine::Color::white;
    std::string Label;

    const std::string& HexColor() const { return hexColor; }
    /// An HTML colour, with or without the leading "#"; one that does not parse leaves the colour as it was.
    void SetHexColor(std::string text);

private:
    std::string hexColor;
};

/// Shown highlighted while empty, or with `HighlightIfCorrect` while filled.
struct HighlightIfNullOrEmptyAttribute {
    bool HighlightIfCorrect = false;
};
struct DisableEditAttribute {};
struct DisplayAsLabelAttribute {};
struct DateTimeFormatAttribute {};
struct TimeSpanFormatAttribute {};

/// How a list is drawn.
struct ListDrawerConfigurationAttribute {
    enum class ListButtons : std::int32_t { Swap = 0, Remove = 1, Both = 2, None = 3 };

    bool IncludeElementsCount = true;
    bool IncludeSearchBar = true;
    int ItemsPerPage = 5;
    bool DrawAddButton = true;
    ListButtons FunctionalButtons = ListButtons::Both;
    bool EnableFoldout = true;

    const std::string& ModificationHandlerType() const { return modificationHandlerType; }
    /// Must name a registered type that implements `Velmoran.IListModificationHandler`; anything else is logged
    /// and not kept.
    void SetModificationHandlerType(std::string typeName);

private:
    std::string modificationHandlerType;
};

/// Told by the authoring tool's list drawer when a list was edited.
class IListModificationHandler {
public:
    virtual ~IListModificationHandler() = default;
};

/// Left out when a configuration node is written.
struct DontSerializeToConfig {};

/// A resource or variant identifier of the assets settings.
struct AssetsResourceSelectorAttribute {};
struct AssetsResourceVariantSelectorAttribute {
    /// Filled by the authoring tool.
    std::vector<std::string> variantNames;
};

} // namespace Velmoran
