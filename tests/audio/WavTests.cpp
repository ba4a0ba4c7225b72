#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Wav.h"
#include "platform/core/Errors.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Resources.h"
#include "tools/sounddump/WavWriter.h"
#include "tests/TempFolder.h"

using namespace platform;
using devezer::tools::EncodeWav;
using devezer::tools::WavSamples;

TEST(Wav, ReadsWhatTheWriterWrites) {
    const std::vector<float> stereo = {0, 0.5f, -0.5f, 1, -1, 0.25f, 0.75f, -0.125f};
    struct Case {
        WavSamples kind;
        float tolerance;
    };
    const Case cases[] = {{WavSamples::Pcm8, 1.0f / 120}, {WavSamples::Pcm16, 1.0f / 30000},
                          {WavSamples::Pcm24, 1e-6f}, {WavSamples::Float32, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const auto clip = ReadWav(EncodeWav(stereo, 2, 22050, c.kind), "pair");
        EXPECT_EQ(clip->Name(), "pair");
        EXPECT_EQ(clip->Channels(), 2);
        EXPECT_EQ(clip->Samples(), 4);
        EXPECT_EQ(clip->Frequency(), 22050);
        for (std::size_t i = 0; i < stereo.size(); ++i) EXPECT_NEAR(clip->Data()[i], stereo[i], c.tolerance) << i;
    }
}

TEST(Wav, SkipsOtherChunksAndReadsTheExtensibleForm) {
    // An odd-sized chunk (padded) before an extensible float "fmt ", then the data.
    BinaryWriter w;
    w.WriteU32(FourCC("RIFF"));
    w.WriteU32(0);
    w.WriteU32(FourCC("WAVE"));
    w.WriteU32(FourCC("LIST"));
    w.WriteU32(3);
    w.WriteBytes(std::vector<std::uint8_t>{1, 2, 3, 0});
    w.WriteU32(FourCC("fmt "));
    w.WriteU32(40);
    w.WriteU16(0xFFFE);
    w.WriteU16(1);
    w.WriteU32(32000);
    w.WriteU32(128000);
    w.WriteU16(4);
    w.WriteU16(32);
    w.WriteU16(22);
    w.WriteU16(32);
    w.WriteU32(4);
    w.WriteU16(3);  // the sub-format: float
    w.WriteBytes(std::vector<std::uint8_t>(14, 0));
    w.WriteU32(FourCC("data"));
    w.WriteU32(8);
    w.WriteF32(0.5f);
    w.WriteF32(-0.25f);
    const auto clip = ReadWav(w.Bytes(), "x");
    ASSERT_EQ(clip->Samples(), 2);
    EXPECT_EQ(clip->Frequency(), 32000);
    EXPECT_FLOAT_EQ(clip->Data()[1], -0.25f);
}

TEST(Wav, BrokenFilesFailWithTheirMessage) {
    const std::vector<float> mono = {0.1f, 0.2f, 0.3f, 0.4f};
    const auto good = EncodeWav(mono, 1, 8000, WavSamples::Pcm16);
    auto notRiff = good;
    notRiff[0] = 'X';
    auto adpcm = good;
    adpcm[20] = 2;  // the format kind
    auto cut = good;
    cut.resize(cut.size() - 3);  // the data chunk says more than there is
    std::vector<std::uint8_t> dataFirst(good.begin(), good.begin() + 12);
    dataFirst.insert(dataFirst.end(), good.begin() + 36, good.end());
    // Float samples that are not numbers, then infinite.
    auto nan = EncodeWav(mono, 1, 8000, WavSamples::Float32), infinite = nan;
    const std::size_t data = nan.size() - 16;
    for (auto [bytes, bits] : {std::pair{&nan, 0x7FC00000u}, std::pair{&infinite, 0xFF800000u}})
        for (int k = 0; k < 4; ++k) (*bytes)[data + 8 + k] = static_cast<std::uint8_t>(bits >> (8 * k));
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {{notRiff, "Expected RIFF WAVE"},
                          {{'R', 'I'}, "Expected RIFF WAVE"},
                          {adpcm, "Unsupported audio format"},
                          {cut, "Incomplete audio data"},
                          {dataFirst, "Incomplete audio data"},
                          {nan, "Audio sample that is not a finite number"},
                          {infinite, "Audio sample that is not a finite number"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            ReadWav(c.bytes, "bad");
            ADD_FAILURE() << "no error";
        } catch (const InvalidDataError& e) {
            EXPECT_EQ(e.what(), "bad: " + std::string(c.message)) << "named by the clip";
        }
    }
}

TEST(Wav, LoadsByResourcePath) {
    const devezer::testing::TempFolder root("wav-test");
    std::filesystem::create_directories(root / "Siddur");
    ASSERT_TRUE(devezer::tools::WriteWav(root / "Siddur" / "Modeh.wav", std::vector<float>{0.5f, -0.5f}, 1, 16000));
    const auto roots = Resources::Roots();
    Resources::SetRoots({root.Path()});
    const auto clip = LoadClip("Siddur/Modeh");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "Modeh");
    EXPECT_EQ(clip->Samples(), 2);
    EXPECT_EQ(LoadClip("Siddur/Missing"), nullptr);
    std::ofstream(root / "Siddur" / "Cut.wav", std::ios::binary) << "RIFF";
    try {
        LoadClip("Siddur/Cut");
        ADD_FAILURE() << "no error";
    } catch (const InvalidDataError& e) {
        EXPECT_EQ(e.what(), (root / "Siddur" / "Cut.wav").string() + ": Expected RIFF WAVE") << "named by its file";
    }
    Resources::SetRoots(roots);
}
