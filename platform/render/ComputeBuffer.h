#pragma once
// A structured buffer on the device: count elements of stride bytes, read and written by compute
// shaders (and fragment shaders where the device allows it) as a GLSL buffer block of the same
// name as the property it is bound to. SetData writes from the CPU; GetData reads back
// synchronously, waiting for the device.
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/render/GpuResource.h"

namespace platform {

class ComputeBuffer final : public GpuResource {
public:
    // Throws std::invalid_argument for a count or stride below 1 or a stride not a multiple of 4.
    ComputeBuffer(int count, int stride);
    ~ComputeBuffer() override;

    int Count() const { return count; }
    int Stride() const { return stride; }
    std::size_t SizeBytes() const { return static_cast<std::size_t>(count) * stride; }

    // Writes bytes at a byte offset; throws std::out_of_range past the end.
    void SetData(std::span<const std::uint8_t> bytes, std::size_t byteOffset = 0);
    template <class T>
    void SetData(std::span<const T> values, std::size_t firstElement = 0) {
        SetData(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(values.data()),
                                              values.size() * sizeof(T)),
                firstElement * static_cast<std::size_t>(stride));
    }
    // Reads the whole buffer back (waits for the device).
    std::vector<std::uint8_t> GetData() const;
    template <class T>
    std::vector<T> GetData() const {
        const std::vector<std::uint8_t> bytes = GetData();
        std::vector<T> out(bytes.size() / sizeof(T));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
        return out;
    }
    // Frees the buffer's device storage early (it is also freed by the destructor).
    void Release() { ReleaseNative(); }

private:
    int count, stride;
};

}  // namespace platform
