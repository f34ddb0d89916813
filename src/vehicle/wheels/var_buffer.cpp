/*
 * Averages the latest values in a ring buffer, with Push doing the work for floats and vectors
 * alike and one write position shared by both.
 */
#include "vehicle/wheels/var_buffer.h"

namespace holdvane {

namespace {

template <class T>
bool Push(std::vector<T>& buffer, int& frame, const T& value, int size, T& mean) {
    if (size <= 0)
        return false;
    // A window of 3 fed a steady 9 is sized on the first call, then averages 3, 6 and 9 as the
    // zeros are replaced.
    if (static_cast<int>(buffer.size()) != size) {
        buffer.assign(static_cast<std::size_t>(size), T(0));
        frame = 0;
        return false;
    }
    buffer[static_cast<std::size_t>(frame)] = value;
    T sum(0);
    for (const T& slot : buffer)
        sum += slot;
    mean = sum / static_cast<float>(size);
    frame = (frame + 1) % size;
    return true;
}

} // namespace

float VarBuffer::Average_Float(float value, int interpolation) {
    float mean = 0;
    return Push(buffer_float, m_frame, value, interpolation, mean) ? mean : value;
}

engine::Vector3 VarBuffer::Average_Vector3(const engine::Vector3& value, int interpolation) {
    engine::Vector3 mean(0);
    return Push(buffer_vec3, m_frame, value, interpolation, mean) ? mean : engine::Vector3(0);
}

} // namespace holdvane
