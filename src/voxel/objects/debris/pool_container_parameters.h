#pragma once

#include <memory>

namespace holdvane {

class VolumeCacheData;

/// What a pool container hands to all its copies; pools that share nothing have none.
class PoolContainerParameters {
public:
    virtual ~PoolContainerParameters() = default;
};

/// The voxel data that every pooled copy of one prop shares.
class VolumeCachePoolContainerParameters : public PoolContainerParameters {
public:
    explicit VolumeCachePoolContainerParameters(std::shared_ptr<VolumeCacheData> data = nullptr)
        : Data(std::move(data)) {}

    std::shared_ptr<VolumeCacheData> Data;
};

} // namespace holdvane
