#include "platform/render/ComputeBuffer.h"

#include <string>

#include "platform/render/Backend.h"
#include "platform/render/Graphics.h"

namespace platform {

ComputeBuffer::ComputeBuffer(int c, int s) : count(c), stride(s) {
    if (c < 1 || s < 1 || s % 4 != 0)
        throw std::invalid_argument(
            "A compute buffer needs a count of at least 1 and a stride of 4n bytes, not " +
            std::to_string(c) + " x " + std::to_string(s));
}

ComputeBuffer::~ComputeBuffer() = default;

void ComputeBuffer::SetData(std::span<const std::uint8_t> bytes, std::size_t byteOffset) {
    if (byteOffset > SizeBytes() || bytes.size() > SizeBytes() - byteOffset)
        throw std::out_of_range("ComputeBuffer::SetData: " + std::to_string(bytes.size()) + " bytes at " +
                                std::to_string(byteOffset) + " leave a buffer of " +
                                std::to_string(SizeBytes()));
    Graphics::Current().WriteBuffer(*this, byteOffset, bytes);
}

std::vector<std::uint8_t> ComputeBuffer::GetData() const { return Graphics::Current().ReadBuffer(*this); }

}  // namespace platform
