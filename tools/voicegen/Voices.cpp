#include "tools/voicegen/Voices.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <numeric>
#include <span>
#include <stdexcept>
#include <thread>

#include "content/TextRows.h"
#include "content/VoicePack.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Wav.h"
#include "tools/bake/Writers.h"
#include "tools/sounddump/WavWriter.h"
#include "tools/voicegen/Curves.h"
#include "tools/voicegen/Recording.h"
#include "tools/voicegen/SpokenForms.h"

namespace voicegen {

using devezer::Script;
using devezer::StudyLocale;

namespace {

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t blank = text.find(' ', start);
        words.push_back(text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) return words;
        start = blank + 1;
    }
}

std::vector<int> Counts(const std::string& cell, const std::string& key) {
    std::vector<int> counts;
    for (const std::string& word : Words(cell)) {
        try {
            counts.push_back(std::stoi(word));
        } catch (const std::exception&) {
            throw std::runtime_error(key + ": the phrase group \"" + word + "\" is not a number");
        }
    }
    return counts;
}

int Sum(const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); }

// Group ends from words per group.
std::vector<std::uint8_t> Ends(const std::vector<int>& counts) {
    std::vector<std::uint8_t> ends;
    int sum = 0;
    for (int c : counts) ends.push_back(static_cast<std::uint8_t>(sum += c));
    return ends;
}

std::string Recording(const Speaker& s, const std::string& key) { return s.folder + key + ".wav"; }

// The break after each word of a run, and the silence that cuts a run apart: far longer than
// any pause inside a word, far shorter than the break.
constexpr int breakMs = 1000;
constexpr float cutSeconds = 0.5f;

// Runs job(i) for i in 0..count-1 on up to `threads` threads; the first exception is rethrown.
template <class Job>
void Parallel(std::size_t count, int threads, Job job) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failed;
    auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                job(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failed);
                if (!failure) failure = std::current_exception();
                next = count;
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < std::max(1, threads); ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::vector<Prayer> ReadPrayers() {
    std::map<std::string, devezer::Row, std::less<>> russian;
    for (const devezer::Row& row : devezer::TextRows("Siddur/PrayersRu"))
        if (row.size() >= 4) russian.emplace(row[0], row);
    const devezer::PhraseCounts phrases = devezer::ReadPhraseCounts();

    std::vector<Prayer> prayers;
    for (const devezer::Row& row : devezer::TextRows("Siddur/Prayers")) {
        const std::string& key = row.size() > 1 ? row[1] : row[0];
        if (row.size() < 9)
            throw std::runtime_error(key + ": the prayer row has no pointed text and phrase groups");
        const auto ru = russian.find(key);
        const auto counts = phrases.find(key);
        if (ru == russian.end() || counts == phrases.end())
            throw std::runtime_error(key + ": no Russian text or Russian phrase counts");
        Prayer p{devezer::Passage(row, ru->second), Words(row[6]), Counts(row[7], key), Counts(row[8], key),
                 counts->second};
        const auto words = [&](Script s) { return devezer::WordCount(p.passage.words[static_cast<int>(s)]); };
        const std::size_t groups = p.hebrewGroups.size();
        if (static_cast<int>(p.pointed.size()) != words(Script::Hebrew))
            throw std::runtime_error(key + ": the pointed text does not have the Hebrew text's words");
        if (p.englishGroups.size() != groups || p.russianGroups.size() != groups)
            throw std::runtime_error(key + ": the languages do not have the same phrase groups");
        if (Sum(p.hebrewGroups) != words(Script::Hebrew) || Sum(p.englishGroups) != words(Script::English) ||
            Sum(p.russianGroups) != words(Script::Russian))
            throw std::runtime_error(key + ": the phrase groups do not cover the words of their text");
        prayers.push_back(std::move(p));
    }
    return prayers;
}

const std::vector<Speaker>& Speakers() {
    // The built-in voice reads slowly and low, as one reads from the book; the Hebrew pack is a
    // second reader at the pace of the other languages.
    static const std::vector<Speaker> speakers = {
        {"Siddur/", {"he", 125, 40}, Script::Hebrew, -1},
        {std::string(devezer::VoiceFolder(StudyLocale::English)), {"en-us", 150, 45}, Script::English, 0},
        {std::string(devezer::VoiceFolder(StudyLocale::Hebrew)), {"he+m3", 140, 50}, Script::Hebrew, 1},
        {std::string(devezer::VoiceFolder(StudyLocale::Russian)), {"ru", 145, 45}, Script::Russian, 2},
    };
    return speakers;
}

std::vector<std::string> SpokenWords(const Speaker& speaker, const Prayer& prayer) {
    std::vector<std::string> out;
    switch (speaker.script) {
        case Script::English:
            for (const std::string& w : Words(prayer.passage.words[static_cast<int>(Script::English)]))
                out.push_back(SpokenEnglish(w));
            break;
        case Script::Russian:
            for (const std::string& w : Words(prayer.passage.words[static_cast<int>(Script::Russian)]))
                out.push_back(SpokenRussian(w));
            break;
        default:
            for (const std::string& w : prayer.pointed) out.push_back(SpokenHebrew(w));
            break;
    }
    return out;
}

std::map<std::string, Bytes> MakeVoices(const std::vector<Prayer>& prayers, int threads) {
    const std::vector<Speaker>& speakers = Speakers();

    // Every passage of every speaker: the recording, its onsets and its curves. The words are
    // spoken in one run with a long break after each and cut apart at the breaks; a passage
    // that does not cut into one piece per word has its words spoken one run each.
    struct Take {
        SpokenPassage spoken;
        FaceCurves curves;
        Bytes wav;
    };
    std::vector<Take> takes(speakers.size() * prayers.size());
    Parallel(takes.size(), threads, [&](std::size_t i) {
        const Speaker& speaker = speakers[i / prayers.size()];
        const std::vector<std::string> words = SpokenWords(speaker, prayers[i % prayers.size()]);
        std::vector<char> after;
        for (const std::string& w : words) after.push_back(Punctuation(w));
        const std::vector<float> run = Speak(speaker.voice, WordsWithBreaks(words, breakMs), true);
        std::vector<std::span<const float>> pieces = SplitAtSilences(run, cutSeconds);
        std::vector<std::vector<float>> apart;
        if (pieces.size() != words.size()) {
            pieces.clear();
            for (const std::string& w : words) apart.push_back(Speak(speaker.voice, w));
            for (const auto& a : apart) pieces.emplace_back(a);
        }
        Take& t = takes[i];
        t.spoken = Join(pieces, after);
        t.curves = MeasureCurves(t.spoken.samples, SpeechRate, PoseRate);
        t.wav = devezer::tools::EncodeWav(t.spoken.samples, 1, SpeechRate);
    });

    std::map<std::string, Bytes> files;
    std::vector<bake::WordCue> cues;
    std::vector<bake::MouthCurve> mouths, breaths;
    std::vector<bake::VoicePackFile> packs(3);
    for (std::size_t s = 0; s < speakers.size(); ++s) {
        const Speaker& speaker = speakers[s];
        for (std::size_t k = 0; k < prayers.size(); ++k) {
            Take& t = takes[s * prayers.size() + k];
            const std::string& key = prayers[k].passage.key;
            files[Recording(speaker, key)] = std::move(t.wav);
            if (speaker.locale < 0) {
                bake::WordCue cue{key, t.spoken.times, {}};
                const auto he = Ends(prayers[k].hebrewGroups), en = Ends(prayers[k].englishGroups);
                for (std::size_t g = 0; g < he.size(); ++g) cue.groups.push_back({he[g], en[g]});
                cues.push_back(std::move(cue));
                mouths.push_back({key, t.curves.frames, t.curves.mouth});
                breaths.push_back({key, t.curves.frames, t.curves.breathing});
            } else {
                bake::VoicePackFile& pack = packs[static_cast<std::size_t>(speaker.locale)];
                pack.locale = static_cast<std::uint8_t>(speaker.locale);
                pack.poseRate = PoseRate;
                pack.count = static_cast<std::uint16_t>(prayers.size());
                pack.takes.push_back({key, t.spoken.times, static_cast<std::uint16_t>(t.curves.frames),
                                      t.curves.mouth, t.curves.breathing});
            }
        }
    }
    files["Study/WordCues"] = bake::WriteWordCues(cues);
    files["Character/Articulation"] = bake::WriteArticulation(PoseRate, mouths);
    files["Character/Phrasing"] = bake::WritePhrasing(PoseRate, breaths);
    for (const bake::VoicePackFile& pack : packs)
        files[std::string(devezer::VoiceFolder(static_cast<StudyLocale>(pack.locale))) + "Performance"] =
            bake::WriteVoicePack(pack);
    return files;
}

std::vector<std::string> CheckVoices(const std::map<std::string, Bytes>& files,
                                     const std::vector<Prayer>& prayers) {
    std::vector<std::string> problems;
    const auto file = [&](const std::string& path) -> const Bytes& {
        static const Bytes none;
        const auto f = files.find(path);
        if (f == files.end()) problems.push_back(path + ": not made");
        return f == files.end() ? none : f->second;
    };
    // A recording's length in ms, or -1 when it does not read.
    const auto length = [&](const std::string& path) {
        try {
            const auto clip = platform::ReadWav(file(path), path);
            return static_cast<double>(clip->Samples()) * 1000.0 / clip->Frequency();
        } catch (const std::exception& e) {
            problems.push_back(path + ": " + e.what());
            return -1.0;
        }
    };
    try {
        const devezer::BookClocks books =
            devezer::ReadWordCues(file("Study/WordCues"), devezer::ReadPhraseCounts());
        for (const Prayer& p : prayers) {
            const auto book = books.find(p.passage.key);
            if (book == books.end()) {
                problems.push_back("Study/WordCues: no clock for " + p.passage.key);
                continue;
            }
            book->second.CheckAgainst(p.passage);
            if (book->second.Count() != static_cast<int>(p.pointed.size()) + 1)
                problems.push_back("Study/WordCues: " + p.passage.key + " does not time every Hebrew word");
            if (length("Siddur/" + p.passage.key + ".wav") < book->second.time.back())
                problems.push_back("Siddur/" + p.passage.key + ": shorter than its word cues");
        }
        const devezer::Articulation articulation = devezer::ReadArticulation(file("Character/Articulation"));
        const auto breathing = devezer::ReadPhrasing(file("Character/Phrasing"), articulation);
        if (articulation.curves.size() != prayers.size() || breathing.size() != prayers.size())
            problems.push_back(
                "Character/Articulation and Character/Phrasing: not a curve for every passage");
        for (StudyLocale locale : {StudyLocale::English, StudyLocale::Hebrew, StudyLocale::Russian}) {
            const std::string folder(devezer::VoiceFolder(locale));
            const devezer::VoicePack pack =
                devezer::ReadVoicePack(file(folder + "Performance"), locale, PoseRate, books);
            for (const auto& [key, take] : pack) {
                const double ms = length(folder + key + ".wav");
                if (ms < take.clock.time.back())
                    problems.push_back(folder + key + ": shorter than its word clock");
                if (take.mouth.size() / devezer::ChannelsPerFrame < ms * PoseRate / 1000)
                    problems.push_back(folder + key + ": the curves end before the recording");
            }
        }
    } catch (const std::exception& e) {
        problems.push_back(std::string("reading the voices back: ") + e.what());
    }
    return problems;
}

}  // namespace voicegen
