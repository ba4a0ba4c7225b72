#include "platform/io/BinaryReader.h"

#include <cstring>
#include <stdexcept>

#include "platform/core/Errors.h"
#include "platform/math/MathUtil.h"

namespace platform {

void BinaryReader::Need(std::size_t count) const {
    if (count > data.size() - position) throw EndOfDataError();
}

void BinaryReader::Seek(std::size_t offset) {
    if (offset > data.size()) throw EndOfDataError();
    position = offset;
}

void BinaryReader::Skip(std::size_t count) {
    Need(count);
    position += count;
}

std::uint8_t BinaryReader::ReadU8() {
    Need(1);
    return data[position++];
}

std::uint16_t BinaryReader::ReadU16() {
    Need(2);
    const std::uint16_t v = static_cast<std::uint16_t>(data[position] | (data[position + 1] << 8));
    position += 2;
    return v;
}

std::uint32_t BinaryReader::ReadU32() {
    Need(4);
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | data[position + i];
    position += 4;
    return v;
}

std::uint64_t BinaryReader::ReadU64() {
    Need(8);
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | data[position + i];
    position += 8;
    return v;
}

float BinaryReader::ReadF32() {
    const std::uint32_t bits = ReadU32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

double BinaryReader::ReadF64() {
    const std::uint64_t bits = ReadU64();
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

float BinaryReader::ReadHalf() { return HalfToFloat(ReadU16()); }

std::uint32_t BinaryReader::Read7BitLength() {
    std::uint32_t value = 0;
    for (int group = 0; group < 5; ++group) {
        const std::uint8_t b = ReadU8();
        if (group == 4 && (b & 0xF0)) throw FormatError("Bad string length");
        value |= static_cast<std::uint32_t>(b & 0x7F) << (7 * group);
        if (!(b & 0x80)) return value;
    }
    throw FormatError("Bad string length");
}

std::string BinaryReader::ReadString() {
    const std::uint32_t length = Read7BitLength();
    const auto bytes = ReadBytes(length);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string BinaryReader::ReadShortString() {
    const std::uint8_t length = ReadU8();
    const auto bytes = ReadBytes(length);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::span<const std::uint8_t> BinaryReader::ReadBytes(std::size_t count) {
    Need(count);
    const auto out = data.subspan(position, count);
    position += count;
    return out;
}

void BinaryWriter::WriteU16(std::uint16_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
}

void BinaryWriter::WriteU32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void BinaryWriter::WriteU64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void BinaryWriter::WriteF32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    WriteU32(bits);
}

void BinaryWriter::WriteF64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    WriteU64(bits);
}

void BinaryWriter::WriteHalf(float v) { WriteU16(FloatToHalf(v)); }

void BinaryWriter::Write7BitLength(std::uint32_t length) {
    while (length >= 0x80) {
        bytes.push_back(static_cast<std::uint8_t>(length | 0x80));
        length >>= 7;
    }
    bytes.push_back(static_cast<std::uint8_t>(length));
}

void BinaryWriter::WriteString(const std::string& s) {
    Write7BitLength(static_cast<std::uint32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
}

void BinaryWriter::WriteShortString(const std::string& s) {
    if (s.size() > 255) throw std::length_error("A short string holds at most 255 bytes");
    WriteU8(static_cast<std::uint8_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
}

}  // namespace platform
