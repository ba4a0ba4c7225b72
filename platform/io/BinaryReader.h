#pragma once
// Little-endian reading of a byte buffer that never reads past its end: every read that would
// throws EndOfDataError. The buffer must outlive the reader.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// "ABCD" as the little-endian u32 a file starting with those four bytes holds.
constexpr std::uint32_t FourCC(const char (&tag)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(tag[0])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(tag[1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(tag[2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(tag[3])) << 24);
}

class BinaryReader {
public:
    explicit BinaryReader(std::span<const std::uint8_t> bytes) : data(bytes) {}

    std::size_t Position() const { return position; }
    std::size_t Length() const { return data.size(); }
    std::size_t Remaining() const { return data.size() - position; }
    bool AtEnd() const { return position == data.size(); }
    void Seek(std::size_t offset);
    void Skip(std::size_t count);

    std::uint8_t ReadU8();
    std::int8_t ReadI8() { return static_cast<std::int8_t>(ReadU8()); }
    bool ReadBool() { return ReadU8() != 0; }
    std::uint16_t ReadU16();
    std::int16_t ReadI16() { return static_cast<std::int16_t>(ReadU16()); }
    std::uint32_t ReadU32();
    std::int32_t ReadI32() { return static_cast<std::int32_t>(ReadU32()); }
    std::uint64_t ReadU64();
    std::int64_t ReadI64() { return static_cast<std::int64_t>(ReadU64()); }
    float ReadF32();
    double ReadF64();
    float ReadHalf();
    // A length in 7-bit groups (low group first, high bit set when more follow; at most five
    // groups), then that many UTF-8 bytes.
    std::string ReadString();
    // A one-byte length, then that many bytes.
    std::string ReadShortString();
    std::span<const std::uint8_t> ReadBytes(std::size_t count);
    std::uint32_t Read7BitLength();

private:
    void Need(std::size_t count) const;

    std::span<const std::uint8_t> data;
    std::size_t position = 0;
};

// The writer of the same format, for tools and test fixtures.
class BinaryWriter {
public:
    void WriteU8(std::uint8_t v) { bytes.push_back(v); }
    void WriteI8(std::int8_t v) { WriteU8(static_cast<std::uint8_t>(v)); }
    void WriteBool(bool v) { WriteU8(v ? 1 : 0); }
    void WriteU16(std::uint16_t v);
    void WriteI16(std::int16_t v) { WriteU16(static_cast<std::uint16_t>(v)); }
    void WriteU32(std::uint32_t v);
    void WriteI32(std::int32_t v) { WriteU32(static_cast<std::uint32_t>(v)); }
    void WriteU64(std::uint64_t v);
    void WriteI64(std::int64_t v) { WriteU64(static_cast<std::uint64_t>(v)); }
    void WriteF32(float v);
    void WriteF64(double v);
    void WriteHalf(float v);
    void Write7BitLength(std::uint32_t length);
    void WriteString(const std::string& s);
    void WriteShortString(const std::string& s);
    void WriteBytes(std::span<const std::uint8_t> b) { bytes.insert(bytes.end(), b.begin(), b.end()); }

    const std::vector<std::uint8_t>& Bytes() const { return bytes; }
    std::vector<std::uint8_t> Take() { return std::move(bytes); }
    std::size_t Size() const { return bytes.size(); }

private:
    std::vector<std::uint8_t> bytes;
};

}  // namespace platform
