#include "tools/sounddump/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/io/BinaryReader.h"

namespace devezer::tools {

std::vector<std::uint8_t> EncodeWav(std::span<const float> in, int channels, int rate, WavSamples kind) {
    const int bits = kind == WavSamples::Pcm8 ? 8 : kind == WavSamples::Pcm16 ? 16 : kind == WavSamples::Pcm24 ? 24 : 32;
    const int width = bits / 8;
    const auto dataBytes = static_cast<std::uint32_t>(in.size() * static_cast<std::size_t>(width));
    platform::BinaryWriter w;
    w.WriteU32(platform::FourCC("RIFF"));
    w.WriteU32(36 + dataBytes + (dataBytes & 1));
    w.WriteU32(platform::FourCC("WAVE"));
    w.WriteU32(platform::FourCC("fmt "));
    w.WriteU32(16);
    w.WriteU16(kind == WavSamples::Float32 ? 3 : 1);
    w.WriteU16(static_cast<std::uint16_t>(channels));
    w.WriteU32(static_cast<std::uint32_t>(rate));
    w.WriteU32(static_cast<std::uint32_t>(rate * channels * width));
    w.WriteU16(static_cast<std::uint16_t>(channels * width));
    w.WriteU16(static_cast<std::uint16_t>(bits));
    w.WriteU32(platform::FourCC("data"));
    w.WriteU32(dataBytes);
    for (float x : in) {
        const float c = std::clamp(x, -1.0f, 1.0f);
        switch (kind) {
            case WavSamples::Pcm8: w.WriteU8(static_cast<std::uint8_t>(std::lround(c * 127.0f) + 128)); break;
            case WavSamples::Pcm16: w.WriteI16(static_cast<std::int16_t>(std::lround(c * 32767.0f))); break;
            case WavSamples::Pcm24: {
                const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(c * 8388607.0f)));
                w.WriteU8(static_cast<std::uint8_t>(v));
                w.WriteU8(static_cast<std::uint8_t>(v >> 8));
                w.WriteU8(static_cast<std::uint8_t>(v >> 16));
                break;
            }
            case WavSamples::Float32: w.WriteF32(x); break;
        }
    }
    if (dataBytes & 1) w.WriteU8(0);
    return w.Take();
}

bool WriteWav(const std::filesystem::path& file, std::span<const float> in, int channels, int rate, WavSamples kind) {
    const auto bytes = EncodeWav(in, channels, rate, kind);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace devezer::tools
