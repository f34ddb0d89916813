/*
 * Registers the asset base with the type system as shared between copies of an object, and text
 * files as an asset type whose loader takes the file's bytes unchanged.
 */
#include "engine/resources/asset.h"

#include "engine/reflect/copy.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/json_value.h"

#include <fstream>
#include <iterator>

namespace engine {

void Asset::Describe(TypeBuilder<Asset>& type) {
    type.Attribute(SharedByCopies{});
}

void TextAsset::Describe(TypeBuilder<TextAsset>& type) {
    type.Base<Asset>().Field("contents", &TextAsset::contents);
    type.Attribute(AssetFiles{{".txt", ".json", ".xml", ".csv", ".bytes"}, [](const std::filesystem::path& file) {
                                  std::ifstream stream(file, std::ios::binary);
                                  auto asset = std::make_shared<TextAsset>();
                                  asset->contents.assign(std::istreambuf_iterator<char>(stream), {});
                                  // Tested after the read, since a stream that never opened yields
                                  // no characters and would pass for an empty file. A file that
                                  // really is empty loads with empty contents.
                                  if (!stream.is_open() || stream.bad())
                                      throw ContentError("cannot be read");
                                  return asset;
                              }});
}

} // namespace engine
