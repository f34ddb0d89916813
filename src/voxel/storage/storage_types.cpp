/*
 * Describes the storage enums, the volume configuration and the two scene components to the
 * engine's type system, pairing each name string with a value, member or method. The `Describe`
 * overloads only fill the builder they are given; `RegisterVoxelStorageTypes` is where the six
 * types are handed to the registry. The strings are separate from the C++ identifiers, so renaming
 * a member does not rename its entry.
 */
#include "engine/reflect/type_builder.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_config.h"
#include "voxel/voxel_types.h"

namespace holdvane {

// Names are paired with enumerators one by one, so reordering the enum leaves them right, but a
// new enumerator has no name until it is added here.
void Describe(engine::TypeBuilder<MeshGenerationType>& type) {
    type.Value("GreedyMesh", MeshGenerationType::GreedyMesh)
        .Value("MarchingCubes", MeshGenerationType::MarchingCubes)
        .Value("MarchingTetrahedrons", MeshGenerationType::MarchingTetrahedrons)
        .Value("Hexagonal", MeshGenerationType::Hexagonal)
        .Value("GreedyMarching", MeshGenerationType::GreedyMarching);
}

void Describe(engine::TypeBuilder<OclussionType>& type) {
    type.Value("Inner", OclussionType::Inner).Value("Outer", OclussionType::Outer).Value("Both", OclussionType::Both);
}

void Describe(engine::TypeBuilder<MeshTypeOverride>& type) {
    type.Value("None", MeshTypeOverride::None)
        .Value("Cube", MeshTypeOverride::Cube)
        .Value("Marching", MeshTypeOverride::Marching)
        .Value("MarchingSmooth", MeshTypeOverride::MarchingSmooth)
        .Value("Hexagonal", MeshTypeOverride::Hexagonal);
}

// The strings repeat the members' spelling exactly, including `tilseSizeX` and
// `ambientOcclussionStrength`; code that looks a field up by name has to use the same spelling.
void VolumeConfig::Describe(engine::TypeBuilder<VolumeConfig>& type) {
    type.Field("meshType", &VolumeConfig::meshType);
    type.Field("volumeWorldSize", &VolumeConfig::volumeWorldSize);
    type.Field("convexColliders", &VolumeConfig::convexColliders);
    type.Field("useAmbientOclussion", &VolumeConfig::useAmbientOclussion);
    type.Field("oclussionShadeColor", &VolumeConfig::oclussionShadeColor);
    type.Field("oclussionOuterColor", &VolumeConfig::oclussionOuterColor);
    type.Field("oclussionType", &VolumeConfig::oclussionType);
    type.Field("xSize", &VolumeConfig::xSize);
    type.Field("ySize", &VolumeConfig::ySize);
    type.Field("zSize", &VolumeConfig::zSize);
    type.Field("isDynamic", &VolumeConfig::isDynamic);
    type.Field("maxChunkSize", &VolumeConfig::maxChunkSize);
    type.Field("chunkSizeX", &VolumeConfig::chunkSizeX);
    type.Field("chunkSizeY", &VolumeConfig::chunkSizeY);
    type.Field("chunkSizeZ", &VolumeConfig::chunkSizeZ);
    type.Field("tilseSizeX", &VolumeConfig::tilseSizeX);
    type.Field("tilseSizeY", &VolumeConfig::tilseSizeY);
    type.Field("tilseSizeZ", &VolumeConfig::tilseSizeZ);
    type.Field("useInnerFaceCulling", &VolumeConfig::useInnerFaceCulling);
    type.Field("showTop", &VolumeConfig::showTop);
    type.Field("showBot", &VolumeConfig::showBot);
    type.Field("showBot0", &VolumeConfig::showBot0);
    type.Field("showWest", &VolumeConfig::showWest);
    type.Field("showEast", &VolumeConfig::showEast);
    type.Field("showSouth", &VolumeConfig::showSouth);
    type.Field("showNorth", &VolumeConfig::showNorth);
    type.Field("ambientOcclussionStrength", &VolumeConfig::ambientOcclussionStrength);
    type.Field("useNavMesh", &VolumeConfig::useNavMesh);
    type.Field("isMap", &VolumeConfig::isMap);
    type.Field("isMainMap", &VolumeConfig::isMainMap);
}

// Only a command is described and no field, so the chunk's voxels and links are not part of its
// description.
void Chunk::Describe(engine::TypeBuilder<Chunk>& type) {
    type.Base<engine::Component>();
    type.Command("SetMeshTypeOverride", &Chunk::SetMeshTypeOverride);
}

// `asyncAlloc` is the one member described; the grid, the chunk list and the cache reference are
// left out.
void Volume::Describe(engine::TypeBuilder<Volume>& type) {
    type.Base<engine::Component>();
    type.Field("asyncAlloc", &Volume::asyncAlloc);
}

// A type with a new `Describe` also has to be added to this list, as describing it does not
// register it.
void RegisterVoxelStorageTypes() {
    engine::TypeRegistry::Add<MeshGenerationType, OclussionType, MeshTypeOverride, VolumeConfig, Chunk, Volume>();
}

} // namespace holdvane
