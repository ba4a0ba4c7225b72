#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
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
#include "tests/TempFolder.h"

using namespace platform;
namespace fs = std::filesystem;

using devezer::testing::TempFolder;

namespace {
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
    const TempFolder dir("prefs");
    const fs::path file = dir / "sub" / "preferences.json";
    {
        PreferenceStore store(file);
        store.SetInt("Devezer.CloseViews", 1);
        store.SetFloat("Devezer.Volume", 0.75f);
        store.SetString("Devezer.Name", "שלום");
        EXPECT_TRUE(fs::exists(file));
        for (const auto& e : fs::directory_iterator(file.parent_path()))
            EXPECT_EQ(e.path(), file) << "no temporary file is left beside it";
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
    const TempFolder dir("prefs-crash");
    const fs::path file = dir / "preferences.json";
    PreferenceStore(file).SetInt("Devezer.ImageDetail", 2);
    // A crash midway through the next save leaves a half-written temporary file behind.
    WriteText(fs::path(file.string() + ".tmp"), "{\"version\":1,\"values\":{\"Devezer.Ima");
    PreferenceStore after(file);
    EXPECT_EQ(after.GetInt("Devezer.ImageDetail", -1), 2);
    after.SetInt("Devezer.ImageDetail", 3);  // and the next save replaces it cleanly
    EXPECT_EQ(PreferenceStore(file).GetInt("Devezer.ImageDetail", -1), 3);
}

std::vector<fs::path> SetAside(const fs::path& dir) {
    std::vector<fs::path> asides;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) asides.push_back(e.path());
    return asides;
}

std::string LastWarning() {
    std::string text;
    for (const LogEntry& e : Log::Entries())
        if (e.level == LogLevel::Warning) text = e.message;
    return text;
}

TEST(PreferenceStoring, AFileThatIsNotAStoreIsSetAsideWithAWarning) {
    const TempFolder dir("prefs-corrupt");
    const fs::path file = dir / "preferences.json";
    struct Case {
        const char* what;
        std::string text;
        const char* said;
    } cases[] = {
        {"not JSON", "not json at all", "parse error"},
        {"a whole number far out of range", R"({"values":{"k":{"i":1e300}}})", "\"k\" is not a whole number"},
        {"a whole number beyond int", R"({"values":{"k":{"i":4294967296}}})", "\"k\" is out of range"},
        {"a float beyond float", R"({"values":{"k":{"f":1e300}}})", "\"k\" is out of range"},
        {"a float written as null", R"({"values":{"k":{"f":null}}})", "\"k\" is not a number"},
        {"text that is a number", R"({"values":{"k":{"s":3}}})", "\"k\" is not text"},
        {"values that are a list", R"({"values":[1,2]})", "no \"values\" object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(file, c.text);
        Log::Clear();
        PreferenceStore store(file);
        EXPECT_FALSE(store.Has("k"));
        EXPECT_TRUE(store.Writable());
        ASSERT_EQ(Log::Count(LogLevel::Warning), 1);
        EXPECT_NE(LastWarning().find(file.string()), std::string::npos) << LastWarning();
        EXPECT_NE(LastWarning().find("set aside"), std::string::npos) << LastWarning();
        EXPECT_NE(LastWarning().find(c.said), std::string::npos) << LastWarning();
        EXPECT_FALSE(fs::exists(file));
        // The next save starts a new file; the bad one stays where it was set aside.
        store.SetInt("Devezer.ImageDetail", 1);
        EXPECT_EQ(PreferenceStore(file).GetInt("Devezer.ImageDetail"), 1);
        fs::remove(file);
    }
    const auto asides = SetAside(dir);
    EXPECT_EQ(asides.size(), std::size(cases)) << "several in one second: none over another";
}

// Runs body as an unprivileged user when the tests run as root, so permissions hold.
void AsPlainUser(const std::function<void()>& body) {
    if (::geteuid() != 0) return body();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged part failed";
}

TEST(PreferenceStoring, APathThatCannotBeUsedIsLeftAloneAndNothingIsWritten) {
    const TempFolder dir("prefs-alone");
    fs::permissions(dir.Path(), fs::perms::all);  // the plain user may work in it
    const fs::path folder = dir / "a folder";
    fs::create_directories(folder / "inside");
    const fs::path unreadable = dir / "unreadable.json";
    WriteText(unreadable, R"({"values":{"k":{"i":4}}})");
    fs::permissions(unreadable, fs::perms::none);
    const fs::path locked = dir / "locked" / "preferences.json";
    WriteText(locked, "not json");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(locked.parent_path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                              fs::perms::group_exec | fs::perms::others_read |
                                              fs::perms::others_exec);
    struct Case {
        const char* what;
        fs::path file;
        const char* said;
    } cases[] = {
        {"a folder", folder, "is a folder"},
        {"a file that cannot be read", unreadable, "could not be read (Permission denied)"},
        {"a bad file in a read-only folder", locked, "could not be set aside (Permission denied)"},
    };
    AsPlainUser([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Log::Clear();
            PreferenceStore store(c.file);
            EXPECT_FALSE(store.Writable());
            ASSERT_EQ(Log::Count(LogLevel::Warning), 1);
            EXPECT_NE(LastWarning().find(c.file.string()), std::string::npos) << LastWarning();
            EXPECT_NE(LastWarning().find(c.said), std::string::npos) << LastWarning();
            EXPECT_NE(LastWarning().find("nothing is saved"), std::string::npos) << LastWarning();
            EXPECT_EQ(LastWarning().find("set aside as"), std::string::npos) << "nothing claims to be set aside";
            // Values are kept for the run, but never written there.
            store.SetInt("Devezer.ImageDetail", 2);
            EXPECT_EQ(store.GetInt("Devezer.ImageDetail"), 2);
            EXPECT_FALSE(store.LastSaveSucceeded());
            EXPECT_EQ(Log::Count(LogLevel::Warning), 1) << "said once";
        }
    });
    EXPECT_TRUE(fs::is_directory(folder / "inside")) << "the folder is left as it was";
    EXPECT_EQ(fs::status(unreadable).permissions(), fs::perms::none);
    std::ifstream in(locked);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not json") << "the bad file is not written over";
    EXPECT_TRUE(SetAside(locked.parent_path()).empty());
    EXPECT_FALSE(fs::exists(locked.string() + ".tmp"));
}

// Two games on one file: each save keeps what the other saved since, and neither deletes nor
// empties the other's choices.
TEST(PreferenceStoring, TwoStoresOnOneFileKeepEachOthersChoices) {
    const TempFolder dir("prefs-two");
    const fs::path file = dir / "preferences.json";
    PreferenceStore first(file), second(file);
    first.SetInt("Devezer.SlowActions", 1);
    second.SetInt("Devezer.CloseViews", 0);
    first.SetString("Devezer.Name", "a");
    second.Delete("Devezer.Name");  // second never had it: nothing of first's goes
    second.SetFloat("Devezer.Volume", 0.25f);
    first.Delete("Devezer.SlowActions");
    const PreferenceStore next(file);
    EXPECT_FALSE(next.Has("Devezer.SlowActions"));
    EXPECT_EQ(next.GetInt("Devezer.CloseViews", -1), 0);
    EXPECT_EQ(next.GetString("Devezer.Name"), "a");
    EXPECT_EQ(next.GetFloat("Devezer.Volume"), 0.25f);
}

// Two games toggle their settings as fast as they can while a third starts again and again:
// no start ever finds the file empty, cut or set aside, and at the end the file holds the last
// choice of each and the player's choice that was there before.
TEST(PreferenceStoring, TwoGamesTogglingWhileAThirdStartsLoseNothing) {
    const TempFolder dir("prefs-race");
    const fs::path file = dir / "preferences.json";
    PreferenceStore(file).SetInt("Devezer.Study.Hebrew", 2);
    constexpr int toggles = 200;
    const char* keys[] = {"Devezer.SlowActions", "Devezer.CloseViews"};
    std::vector<pid_t> games;
    for (const char* key : keys) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::SetEcho(false);
            Log::Clear();  // what the parent logged before
            PreferenceStore game(file);
            for (int i = 0; i < toggles; ++i) {
                game.SetInt(key, i % 2);
                game.SetInt(std::string(key) + ".Count", i + 1);
            }
            ::_exit(game.LastSaveSucceeded() && Log::Count(LogLevel::Warning) == 0 ? 0 : 1);
        }
        games.push_back(child);
    }
    // Still running: not yet exited (looked at, not reaped).
    auto anyRunning = [&] {
        for (pid_t g : games) {
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(g), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0)
                return true;
        }
        return false;
    };
    Log::Clear();
    int starts = 0;
    do {
        const PreferenceStore third(file);
        ++starts;
        EXPECT_EQ(third.GetInt("Devezer.Study.Hebrew", -1), 2) << "start " << starts << " lost the player's choice";
        EXPECT_EQ(Log::Count(LogLevel::Warning), 0) << LastWarning();
        if (::testing::Test::HasFailure()) break;
    } while (anyRunning());
    for (pid_t g : games) {
        int status = 0;
        ::waitpid(g, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a toggling game saw a failure";
    }
    EXPECT_GT(starts, 0);
    const PreferenceStore after(file);
    EXPECT_EQ(after.GetInt("Devezer.Study.Hebrew", -1), 2);
    for (const char* key : keys) {
        EXPECT_EQ(after.GetInt(key, -1), (toggles - 1) % 2) << key;
        EXPECT_EQ(after.GetInt(std::string(key) + ".Count", -1), toggles) << key;
    }
    EXPECT_TRUE(SetAside(dir).empty());
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path(), file) << "left behind";
}

// A store the next start would refuse as too large is never written: the file keeps the last
// store that fits, which the next start reads without a word.
TEST(PreferenceStoring, WhatTheNextStartWouldRefuseIsNotWritten) {
    const TempFolder dir("prefs-large");
    const fs::path file = dir / "preferences.json";
    PreferenceStore store(file);
    const std::string long_(900'000, 'x');
    Log::Clear();
    int refused = -1;
    for (int i = 0; i < 6; ++i) {
        store.SetString("Devezer.Note" + std::to_string(i), long_);
        EXPECT_LE(fs::file_size(file), PreferenceStore::LargestFile);
        if (!store.LastSaveSucceeded() && refused < 0) refused = i;
    }
    ASSERT_EQ(refused, 4) << "four notes fit in 4 MiB, not five";
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1) << "said once";
    EXPECT_NE(LastWarning().find("more than the 4194304"), std::string::npos) << LastWarning();
    Log::Clear();
    const PreferenceStore next(file);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0) << LastWarning();
    EXPECT_TRUE(next.Has("Devezer.Note3"));
    EXPECT_FALSE(next.Has("Devezer.Note4"));
    EXPECT_TRUE(SetAside(dir).empty());
}

TEST(PreferenceStoring, AFloatThatIsNotFiniteIsRefused) {
    const TempFolder dir("prefs-float");
    const fs::path file = dir / "preferences.json";
    PreferenceStore store(file);
    store.SetFloat("Devezer.Volume", 0.5f);
    Log::Clear();
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        store.SetFloat("Devezer.Volume", bad);
        store.SetFloat("Devezer.Other", bad);
    }
    EXPECT_EQ(Log::Count(LogLevel::Warning), 6);
    EXPECT_FALSE(store.Has("Devezer.Other"));
    const PreferenceStore again(file);
    EXPECT_EQ(again.GetFloat("Devezer.Volume"), 0.5f) << "the next start keeps every preference";
    EXPECT_EQ(Log::Count(LogLevel::Warning), 6);
}

TEST(ResourceLookup, ByPathWithoutExtensionAndSafely) {
    const TempFolder a("res-a"), b("res-b");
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

// A reader's error names the resource it read, keeps its kind, and is left alone when a reader of
// another resource it read in turn has named that one already.
TEST(ResourceLookup, AReadersErrorsNameTheResource) {
    auto thrown = [](const std::function<void()>& read) -> std::string {
        try {
            Resources::Reading("Character/Groom", read);
        } catch (const EndOfDataError& e) {
            return std::string("end: ") + e.what();
        } catch (const InvalidDataError& e) {
            return std::string("invalid: ") + e.what();
        } catch (const FormatError& e) {
            return std::string("format: ") + e.what();
        }
        return "";
    };
    EXPECT_EQ(thrown([] { throw EndOfDataError(); }), "end: Character/Groom: Unexpected end of data");
    EXPECT_EQ(thrown([] { throw InvalidDataError("Bad portrait fibre version"); }),
              "invalid: Character/Groom: Bad portrait fibre version");
    EXPECT_EQ(thrown([] { throw FormatError("Expected a number"); }), "format: Character/Groom: Expected a number");
    EXPECT_EQ(thrown([] { throw InvalidDataError("Character/HandFibre: Trailing hand data"); }),
              "invalid: Character/HandFibre: Trailing hand data");
    EXPECT_EQ(thrown([] { throw InvalidDataError("Mismatched hand shape Grip: rebake"); }),
              "invalid: Character/Groom: Mismatched hand shape Grip: rebake");
    EXPECT_EQ(Resources::Reading("Character/Groom", [] { return 7; }), 7);
    EXPECT_EQ(thrown([] {}), "");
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
        {"https://he.wikisource.org/wiki/שולחן_ערוך", true},
        {"https://example.org/\u0085next", false},       // a C1 control (next line)
        {"https://example.org/\u202Egnp.exe", false},    // a right-to-left override
        {"https://example.org/\u200Fa", false},          // a right-to-left mark
        {"https://example.org/\u2067a\u2069", false},    // an isolate
        {"https://example.org/\u00A0a", false},          // a no-break space
        {"https://example.org/\xC0\xAF", false},          // not UTF-8 (an overlong slash)
        {"https://example.org/\xE2\x80", false},          // cut short
        {"https://exa\u034Fmple.org", false},              // a combining grapheme joiner
        {"https://example.org/\u180Ea", false},            // a Mongolian vowel separator
        {"https://example.org/a\U000E0041", false},        // a tag character
        {"https://example.org/a\U000E007F", false},        // the cancel tag, the last of them
        {"https://example.org/a\U000E0001", false},        // the language tag, the first in use
        {"https://example.org/a\U000E0080", true},         // past the tags
    };
    for (auto [url, ok] : cases) EXPECT_EQ(Browser::IsOpenableUrl(url), ok) << url;
    Browser::SetHeadless(true);
    EXPECT_TRUE(Browser::Open("https://example.org/x"));
    EXPECT_EQ(Browser::LastOpened(), "https://example.org/x");

    // A refusal says why, and never writes the address out.
    const std::pair<const char*, const char*> refused[] = {
        {"file:///etc/passwd", "Refused to open an address: it is not an http or https address."},
        {"https:///x", "Refused to open an address: it names no host after its scheme."},
        {"https://example.org/\xC0\xAF", "Refused to open an address: it is not valid UTF-8 (at byte 20)."},
        {"https://example.org/a\U000E0041",
         "Refused to open an address: it holds U+E0041 at byte 21, a space, control or invisible character that "
         "changes how it reads."},
        {"https://exa\u034Fmple.org",
         "Refused to open an address: it holds U+034F at byte 11, a space, control or invisible character that "
         "changes how it reads."},
    };
    for (auto [url, message] : refused) {
        Log::Clear();
        EXPECT_FALSE(Browser::Open(url)) << url;
        ASSERT_FALSE(Log::Entries().empty()) << url;
        EXPECT_EQ(Log::Entries().back().message, message);
    }
    Log::Clear();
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

// Headers that ask for gigabytes: refused from the header alone, before anything is made, with
// the file's name.
TEST(PngImages, HugeHeadersAreRefusedBeforeAnythingIsAllocated) {
    const fs::path folder = fs::path(DEVEZER_SOURCE_DIR) / "tests/fuzz/reproducers/png";
    const std::pair<const char*, const char*> cases[] = {
        {"big-1000000x1000-grey.png", "1000000 x 1000"},
        {"big-32767x32767-grey1bit.png", "32767 x 32767"},
        {"big-32767x32767-rgba.png", "32767 x 32767"},
        {"wrap-65536x16385.png", "65536 x 16385"},
        // A valid 33 KB picture that would decode to a gigabyte, and a bit depth of 0.
        {"valid-1bit-grey-16384x16384.png", "16384 x 16384"},
        {"bit-depth-0.png", "16384 x 16384"},
        {"bit-depth-0-short.png", "16384 x 13568"},
    };
    for (const auto& [file, why] : cases) {
        std::ifstream in(folder / file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(bytes.empty()) << file;
        try {
            DecodePng(bytes, file);
            ADD_FAILURE() << file;
        } catch (const InvalidDataError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string(file) + ": Invalid PNG image (" + why + " pixels, more than 4096 a side)");
        }
    }
    // Within the sides but far more rows than the bytes could ever unpack to.
    Image wide;
    wide.width = 4096;
    wide.height = 2;
    wide.rgba.assign(4096 * 2 * 4, 0);
    std::vector<std::uint8_t> cut = EncodePng(wide);
    cut[22] = 0x10;  // the height, big-endian: 2 becomes 4096
    cut[23] = 0x00;
    try {
        DecodePng(cut, "tall");
        ADD_FAILURE();
    } catch (const InvalidDataError& e) {
        EXPECT_NE(std::string(e.what()).find("bytes of data can hold"), std::string::npos) << e.what();
    }
}

// A bit depth or colour type PNG does not have is refused from the header, before its rows are
// sized from it (a depth of 0 made 4,096 rows of one byte look small enough to allocate).
TEST(PngImages, UnknownDepthsAndColourTypesAreRefusedFromTheHeader) {
    Image square;
    square.width = square.height = 2;
    square.rgba.assign(16, 0);
    const std::vector<std::uint8_t> good = EncodePng(square);
    const struct {
        int depth, colour;
        const char* why;
    } cases[] = {
        {0, 6, "bit depth 0 for colour type 6"},  {0, 0, "bit depth 0 for colour type 0"},
        {3, 0, "bit depth 3 for colour type 0"},  {4, 6, "bit depth 4 for colour type 6"},
        {16, 3, "bit depth 16 for colour type 3"}, {8, 5, "colour type 5"},
        {8, 7, "colour type 7"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        bytes[18] = bytes[22] = 0x10;  // 4096 x 4096
        bytes[19] = bytes[23] = 0x00;
        bytes[24] = static_cast<std::uint8_t>(c.depth);
        bytes[25] = static_cast<std::uint8_t>(c.colour);
        try {
            (void)ReadPngSize(bytes, "odd.png");
            ADD_FAILURE() << c.why;
        } catch (const InvalidDataError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("odd.png: Invalid PNG image (") + c.why + ")");
        }
    }
    // The depths PNG allows still read: grey at 1, 2, 4 and 16 bits.
    for (int depth : {1, 2, 4, 16}) {
        std::vector<std::uint8_t> bytes = good;
        bytes[24] = static_cast<std::uint8_t>(depth);
        bytes[25] = 0;
        EXPECT_EQ(ReadPngSize(bytes).width, 2) << depth;
    }
}
