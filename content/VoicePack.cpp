#include "content/VoicePack.h"

#include <algorithm>

#include "content/ContentErrors.h"
#include "platform/core/Errors.h"

namespace devezer {

using platform::BinaryReader;
using platform::InvalidDataError;

namespace {
constexpr std::uint8_t packMagic[] = {'O', 'R', 'V', '1'};

// The bytes of F frames, or what is left of them before the end.
std::span<const std::uint8_t> FramesOrRest(BinaryReader& in, std::int64_t frames, int frameBytes) {
    const std::uint64_t want =
        frames > 0 ? static_cast<std::uint64_t>(frames) * static_cast<std::uint64_t>(frameBytes) : 0;
    return in.ReadBytes(static_cast<std::size_t>(std::min<std::uint64_t>(want, in.Remaining())));
}
}  // namespace

std::string_view VoiceFolder(StudyLocale locale) {
    switch (locale) {
        case StudyLocale::English:
            return "Siddur/Voices/en/";
        case StudyLocale::Russian:
            return "Siddur/Voices/ru/";
        default:
            return "Siddur/Voices/he/";
    }
}

std::string_view LocaleName(StudyLocale locale) {
    switch (locale) {
        case StudyLocale::English:
            return "English";
        case StudyLocale::Russian:
            return "Russian";
        default:
            return "Hebrew";
    }
}

Curve WholeFrames(std::span<const std::uint8_t> bytes, int frameBytes) {
    const std::size_t whole =
        bytes.size() / static_cast<std::size_t>(frameBytes) * static_cast<std::size_t>(frameBytes);
    return Curve(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(whole));
}

VoiceTake::VoiceTake(const WordClock& book, StudyLocale language, BinaryReader& input)
    : clock(book, language, input) {
    const std::size_t frames = input.ReadU16();
    if (frames < 2 || input.Remaining() < frames * (ChannelsPerFrame + BreathsPerFrame))
        throw InvalidDataError("Incomplete voice animation");
    const auto m = input.ReadBytes(frames * ChannelsPerFrame);
    mouth.assign(m.begin(), m.end());
    const auto b = input.ReadBytes(frames * BreathsPerFrame);
    breathing.assign(b.begin(), b.end());
}

Articulation ReadArticulation(std::span<const std::uint8_t> bytes) {
    BinaryReader in(bytes);
    Articulation a;
    a.poseRate = in.ReadI32();
    a.count = in.ReadI32();
    for (std::int32_t i = 0; i < a.count; ++i) {
        std::string key = in.ReadString();
        const std::int32_t frames = in.ReadI32();
        // Only whole frames are kept, so no sampler reads past the curve's end.
        Curve curve = WholeFrames(FramesOrRest(in, frames, ChannelsPerFrame), ChannelsPerFrame);
        if (!curve.empty()) a.curves.insert_or_assign(std::move(key), std::move(curve));
    }
    return a;
}

std::map<std::string, Curve, std::less<>> ReadPhrasing(std::span<const std::uint8_t> bytes,
                                                       const Articulation& articulation) {
    std::map<std::string, Curve, std::less<>> curves;
    BinaryReader in(bytes);
    if (in.Remaining() < 4 || in.ReadI32() != articulation.poseRate) return curves;
    if (in.Remaining() < 4) return curves;
    const std::int32_t count = in.ReadI32();
    if (count != articulation.count) return curves;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string key;
        std::int32_t frames = 0;
        try {
            key = in.ReadString();
            frames = in.ReadI32();
        } catch (const platform::EndOfDataError&) {
            return curves;
        }
        const auto mouth = articulation.curves.find(key);
        if (mouth == articulation.curves.end() || frames < 0 ||
            static_cast<std::size_t>(frames) * ChannelsPerFrame != mouth->second.size()) {
            curves.clear();  // the built-in voice then breathes at rest
            return curves;
        }
        const std::size_t want = static_cast<std::size_t>(frames) * BreathsPerFrame;
        if (in.Remaining() < want) return curves;  // cut short by the end: not stored
        const auto b = in.ReadBytes(want);
        curves.insert_or_assign(std::move(key), Curve(b.begin(), b.end()));
    }
    return curves;
}

VoicePack ReadVoicePack(std::span<const std::uint8_t> bytes, StudyLocale locale, int poseRate,
                        const std::map<std::string, WordClock, std::less<>>& books) {
    const auto mismatched = [&] {
        return InvalidDataError("Mismatched voice pack for " + std::string(LocaleName(locale)));
    };
    BinaryReader in(bytes);
    // The magic, the locale, the pose rate and the count, each checked before the next is read.
    if (in.Remaining() < 1 + sizeof packMagic || in.ReadU8() != sizeof packMagic) throw mismatched();
    const auto magic = in.ReadBytes(sizeof packMagic);
    if (!std::equal(magic.begin(), magic.end(), std::begin(packMagic))) throw mismatched();
    if (in.Remaining() < 1 || in.ReadU8() != static_cast<std::uint8_t>(locale)) throw mismatched();
    if (in.Remaining() < 1 || in.ReadU8() != poseRate) throw mismatched();
    if (in.Remaining() < 2 || in.ReadU16() != books.size()) throw mismatched();

    VoicePack pack;
    for (std::size_t i = 0; i < books.size(); ++i) {
        std::string key = in.ReadString();
        const auto book = books.find(key);
        if (book == books.end()) throw MissingKeyError("No word cues for the voice take " + key);
        if (pack.count(key)) throw InvalidDataError("Voice take given twice: " + key);
        VoiceTake take(book->second, locale, in);
        pack.emplace(std::move(key), std::move(take));
    }
    if (!in.AtEnd())
        throw InvalidDataError("Unexpected extra voice data for " + std::string(LocaleName(locale)));
    return pack;
}

}  // namespace devezer
