#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Browser.h"
#include "platform/io/Deflate.h"
#include "platform/io/Jobs.h"
#include "platform/io/Png.h"
#include "platform/io/Preferences.h"
#include "platform/io/Resources.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {
fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("devezer-test-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}
void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
}  // namespace

TEST(BinaryReading, ValuesAndStringsRoundTrip) {
    BinaryWriter w;
    w.WriteU32(FourCC("BAS1"));
    w.WriteI16(-2);
    w.WriteF32(1.25f);
    w.WriteHalf(0.5f);
    w.WriteString(std::string(300, 'x'));  // a two-group length
    w.WriteString("שלום");
    w.WriteShortString("Ок");
    w.WriteF64(-3.5);
    BinaryReader r(w.Bytes());
    EXPECT_EQ(r.ReadU32(), FourCC("BAS1"));
    EXPECT_EQ(w.Bytes()[0], 'B');
    EXPECT_EQ(r.ReadI16(), -2);
    EXPECT_EQ(r.ReadF32(), 1.25f);
    EXPECT_EQ(r.ReadHalf(), 0.5f);
    EXPECT_EQ(r.ReadString(), std::string(300, 'x'));
    EXPECT_EQ(r.ReadString(), "שלום");
    EXPECT_EQ(r.ReadShortString(), "Ок");
    EXPECT_EQ(r.ReadF64(), -3.5);
    EXPECT_TRUE(r.AtEnd());
}

TEST(BinaryReading, NeverReadsPastTheEnd) {
    const std::vector<std::uint8_t> three = {1, 2, 3};
    struct Case {
        const char* what;
        std::function<void(BinaryReader&)> read;
    };
    const Case cases[] = {
        {"u32", [](BinaryReader& r) { r.ReadU32(); }},
        {"f64", [](BinaryReader& r) { r.ReadF64(); }},
        {"bytes", [](BinaryReader& r) { r.ReadBytes(4); }},
        {"skip", [](BinaryReader& r) { r.Skip(4); }},
        {"seek", [](BinaryReader& r) { r.Seek(4); }},
        {"string longer than data", [](BinaryReader& r) { r.ReadString(); }},  // length 1, then 2 bytes: fine... see below
    };
    for (const Case& c : cases) {
        if (std::string(c.what) == "string longer than data") continue;
        BinaryReader r(three);
        EXPECT_THROW(c.read(r), EndOfDataError) << c.what;
    }
    // A declared length beyond the data.
    const std::vector<std::uint8_t> longString = {0x05, 'a', 'b'};
    BinaryReader s(longString);
    EXPECT_THROW(s.ReadString(), EndOfDataError);
    // A length with too many groups.
    const std::vector<std::uint8_t> badLength = {0xff, 0xff, 0xff, 0xff, 0xff, 0x01};
    BinaryReader b(badLength);
    EXPECT_THROW(b.ReadString(), FormatError);
    // A huge length never allocates before checking.
    const std::vector<std::uint8_t> huge = {0xff, 0xff, 0xff, 0xff, 0x0f};
    BinaryReader h(huge);
    EXPECT_THROW(h.ReadString(), EndOfDataError);
    // Reads up to the end are fine, one more is not.
    BinaryReader exact(three);
    exact.ReadU16();
    exact.ReadU8();
    EXPECT_THROW(exact.ReadU8(), EndOfDataError);
}

TEST(Deflating, RoundTripsThroughZlib) {
    std::vector<std::uint8_t> data(300000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>((i * 7919) % 251 ^ (i >> 9));
    for (int level : {0, 1, 9}) {
        const auto packed = DeflateRaw(data, level);
        EXPECT_EQ(Inflate(packed), data) << level;
    }
    EXPECT_TRUE(Inflate(DeflateRaw({})).empty());
}

TEST(Deflating, CorruptOrTruncatedStreamsFail) {
    std::vector<std::uint8_t> data(5000, 42);
    auto packed = DeflateRaw(data);
    auto truncated = packed;
    truncated.resize(truncated.size() / 2);
    EXPECT_THROW(Inflate(truncated), InvalidDataError);
    const std::vector<std::uint8_t> junk = {0xff, 0xff, 0xff, 0xff};
    try {
        Inflate(junk);
        FAIL();
    } catch (const InvalidDataError& e) {
        EXPECT_STREQ(e.what(), "Corrupt deflate stream");
    }
}

TEST(PreferenceStoring, SavedAtOnceAndTyped) {
    const fs::path dir = FreshDir("prefs");
    const fs::path file = dir / "sub" / "preferences.json";
    {
        PreferenceStore store(file);
        store.SetInt("Devezer.CloseViews", 1);
        store.SetFloat("Devezer.Volume", 0.75f);
        store.SetString("Devezer.Name", "שלום");
        EXPECT_TRUE(fs::exists(file));
        EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    }
    PreferenceStore again(file);
    EXPECT_EQ(again.GetInt("Devezer.CloseViews", 0), 1);
    EXPECT_EQ(again.GetFloat("Devezer.Volume"), 0.75f);
    EXPECT_EQ(again.GetString("Devezer.Name"), "שלום");
    EXPECT_EQ(again.GetInt("Devezer.Volume", 7), 7);  // another type answers the default
    EXPECT_EQ(again.GetInt("Devezer.Missing", -3), -3);
    again.Delete("Devezer.CloseViews");
    EXPECT_FALSE(PreferenceStore(file).Has("Devezer.CloseViews"));
}

TEST(PreferenceStoring, AnInterruptedWriteLeavesTheLastGoodFile) {
    const fs::path dir = FreshDir("prefs-crash");
    const fs::path file = dir / "preferences.json";
    PreferenceStore(file).SetInt("Devezer.ImageDetail", 2);
    // A crash midway through the next save leaves a half-written temporary file behind.
    WriteText(fs::path(file.string() + ".tmp"), "{\"version\":1,\"values\":{\"Devezer.Ima");
    PreferenceStore after(file);
    EXPECT_EQ(after.GetInt("Devezer.ImageDetail", -1), 2);
    after.SetInt("Devezer.ImageDetail", 3);  // and the next save replaces it cleanly
    EXPECT_EQ(PreferenceStore(file).GetInt("Devezer.ImageDetail", -1), 3);
}

TEST(PreferenceStoring, ACorruptFileIsSetAsideWithAWarning) {
    const fs::path dir = FreshDir("prefs-corrupt");
    const fs::path file = dir / "preferences.json";
    WriteText(file, "not json at all");
    Log::Clear();
    PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("Devezer.Anything", 5), 5);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1);
    EXPECT_FALSE(fs::exists(file));
    int asides = 0;
    for (const auto& e : fs::directory_iterator(dir)) asides += e.path().filename().string().find(".corrupt-") != std::string::npos;
    EXPECT_EQ(asides, 1);
}

TEST(ResourceLookup, ByPathWithoutExtensionAndSafely) {
    const fs::path a = FreshDir("res-a"), b = FreshDir("res-b");
    WriteText(a / "Study" / "Lessons.txt", "\xEF\xBB\xBFline");
    WriteText(b / "Study" / "Lessons.txt", "shadowed");
    WriteText(b / "Interiors" / "BasinWalk.bytes", "BW");
    Resources::SetRoots({a, b});
    EXPECT_EQ(Resources::LoadText("Study/Lessons").value(), "line");  // first root wins, BOM dropped
    EXPECT_EQ(Resources::LoadBytes("Interiors/BasinWalk")->size(), 2u);
    EXPECT_TRUE(Resources::Exists("Interiors/BasinWalk"));
    EXPECT_FALSE(Resources::Exists("Interiors/Lens"));
    EXPECT_FALSE(Resources::LoadText("../res-a/Study/Lessons").has_value());
    EXPECT_FALSE(Resources::LoadText("/etc/passwd").has_value());
    Resources::SetRoots({});
}

TEST(JobRunning, ScheduledJobsCompleteWithOrWithoutAFlush) {
    JobSystem jobs(2);
    std::atomic<int> sum{0};
    std::vector<JobHandle> handles;
    for (int i = 1; i <= 4; ++i) handles.push_back(jobs.Schedule([&sum, i] { sum += i; }));
    jobs.Flush();
    for (auto& h : handles) jobs.Complete(h);
    EXPECT_EQ(sum.load(), 10);
    JobHandle unflushed = jobs.Schedule([&sum] { sum += 100; });
    jobs.Complete(unflushed);  // runs here
    EXPECT_EQ(sum.load(), 110);
    JobHandle failing = jobs.Schedule([] { throw std::runtime_error("panel"); });
    jobs.Flush();
    EXPECT_THROW(jobs.Complete(failing), std::runtime_error);
}

TEST(Browsing, OnlyWebAddressesAreOpened) {
    const std::pair<const char*, bool> cases[] = {
        {"https://www.sefaria.org/Shulchan_Arukh", true},
        {"http://example.org/a?b=c", true},
        {"HTTPS://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://exa mple.org", false},
        {"https://example.org/\n--help", false},
        {"https://", false},
        {"https://-x", false},
        {"ftp://example.org", false},
    };
    for (auto [url, ok] : cases) EXPECT_EQ(Browser::IsOpenableUrl(url), ok) << url;
    Browser::SetHeadless(true);
    EXPECT_TRUE(Browser::Open("https://example.org/x"));
    EXPECT_EQ(Browser::LastOpened(), "https://example.org/x");
    EXPECT_FALSE(Browser::Open("file:///etc/passwd"));
}

TEST(PngImages, EncodeDecodeRoundTrip) {
    Image img;
    img.width = 3;
    img.height = 2;
    img.rgba.resize(24);
    std::iota(img.rgba.begin(), img.rgba.end(), 10);
    const auto bytes = EncodePng(img);
    const Image back = DecodePng(bytes);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, img.rgba);
    const std::vector<std::uint8_t> junk = {1, 2, 3};
    EXPECT_THROW(DecodePng(junk), InvalidDataError);
}
