// The recitation: the voices and curves loaded at creation, the voice bound to each passage,
// the playback clock that follows the audio output, the recitation's commands every frame, and
// the voice handler of the dispatch chain.
//
// Sections: creation; passages, binding and seeking; the playback clock; the frame; the voice
// handler.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "controller/RuzuvodPlayer.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Wav.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/io/Preferences.h"
#include "platform/io/Resources.h"

namespace devezer {

using C = Command;

namespace {
constexpr float voiceVolume = 0.86f;
constexpr int voicePriority = 12;
constexpr float charactersPerSecond = 15;  // the frame clock's reading pace without a recording
constexpr float shortestPassage = 3;       // s
constexpr float smoothing = 0.148f;        // s, the clock's pull toward the audio position
constexpr float jumpBack = 0.0005f;        // s, an audio move back beyond this is a seek
constexpr float stillAudio = 0.0002f;      // s, an audio move below this is not playing
constexpr float driftBlocks = 2.5f;        // an advance this many blocks off the frame step resyncs
constexpr float driftFloor = 0.082f;       // s, ... and never less than this
constexpr float leashBlocks = 0.84f;       // the clock stays this many blocks from the audio

// Code points of UTF-8 text.
int Characters(std::string_view text) {
    return static_cast<int>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
}  // namespace

// --- Creation -----------------------------------------------------------------------------------

void RuzuvodPlayer::CreateVoice() {
    voice = Owner().AddComponent<platform::AudioSource>();
    voice->SetPriority(voicePriority);
    voice->SetSpatialBlend(0);
    voice->SetVolume(voiceVolume);
}

void RuzuvodPlayer::LoadPerformance() {
    const auto bytes = platform::Resources::LoadBytes("Character/Articulation");
    if (!bytes) throw platform::InvalidDataError("Missing resource Character/Articulation");
    Articulation articulation =
        platform::Resources::Reading("Character/Articulation", [&] { return ReadArticulation(*bytes); });
    poseRate = articulation.poseRate;
    prosody.clear();
    if (const auto phrasing = platform::Resources::LoadBytes("Character/Phrasing"))
        prosody = platform::Resources::Reading("Character/Phrasing", [&] { return ReadPhrasing(*phrasing, articulation); });
    performance = std::move(articulation.curves);
}

void RuzuvodPlayer::LoadVoiceLanguages() {
    voicePacks.clear();
    // A study voice's pack is optional: one that is missing, broken or made for other word cues
    // leaves that voice out, with one message naming its file and language. Without the word
    // cues no pack's words have times: all are left out, with one message naming the cues.
    if (wordTimes.empty()) {
        platform::Log::Warning("The study voices are left out: their words are timed by Study/WordCues, which is missing");
        RestoreVoicePreference();
        return;
    }
    for (StudyLocale locale : {StudyLocale::English, StudyLocale::Hebrew, StudyLocale::Russian}) {
        const std::string path = std::string(VoiceFolder(locale)) + "Performance";
        const auto bytes = platform::Resources::LoadBytes(path);
        if (!bytes) continue;
        const std::string leftOut = "The " + std::string(LocaleName(locale)) + " study voice is left out. ";
        try {
            voicePacks.emplace(locale, platform::Resources::Reading(path, [&] {
                                   return ReadVoicePack(*bytes, locale, poseRate, wordTimes);
                               }));
        } catch (const platform::InvalidDataError& e) {
            platform::Log::Warning(leftOut + e.what());
        }
    }
    RestoreVoicePreference();
}

bool RuzuvodPlayer::HasVoice(StudyLocale language) const {
    return language == StudyLocale::Hebrew || voicePacks.count(language) > 0;
}

void RuzuvodPlayer::RestoreVoicePreference() {
    const int stored = platform::Preferences::GetInt(VoicePreference, static_cast<int>(StudyLocale::Hebrew));
    const auto wanted = static_cast<StudyLocale>(stored);
    voiceLanguage = stored >= 0 && stored <= 2 && HasVoice(wanted) ? wanted : StudyLocale::Hebrew;
}

// --- Passages, binding and seeking ------------------------------------------------------------------

const Passage& RuzuvodPlayer::Spoken() const {
    if (!reading || line < 0 || line >= static_cast<int>(reading->size()))
        throw std::out_of_range("No passage is being recited");
    return (*reading)[static_cast<std::size_t>(line)];
}

bool RuzuvodPlayer::BeginRecitation() {
    const auto section = sections.find({stage, count});
    if (section == sections.end()) return false;
    reading = &section->second;
    PlayPassage(0);
    SoundRecitationStart();
    return true;
}

void RuzuvodPlayer::PlayPassage(int index) {
    CloseCommentary();
    line = index;
    paused = atEnd = false;
    voiceElapsed = elapsed = 0;
    ResetPlaybackClock(0);
    BindVoice();
    if (voice && voice->Clip()) {
        voice->Play();
        UpdateVoicePause();
    }
}

// A pack chosen for a passage it has no take of leaves that passage to the built-in voice, so
// every passage is heard and timed.
std::string RuzuvodPlayer::RecordingOf(const Passage& passage, const VoiceTake** take) const {
    const VoiceTake* found = nullptr;
    if (const auto pack = voicePacks.find(voiceLanguage); pack != voicePacks.end())
        if (const auto it = pack->second.find(passage.key); it != pack->second.end()) found = &it->second;
    if (take) *take = found;
    return found ? std::string(VoiceFolder(voiceLanguage)) + passage.key : "Siddur/" + passage.key;
}

std::shared_ptr<platform::AudioClip> RuzuvodPlayer::Recording(const std::string& path) {
    if (aheadClip.valid() && aheadRecording == path) {
        aheadRecording.clear();
        return aheadClip.get();  // waits for the read when it is still going on
    }
    if (voice && voice->Clip() && boundRecording == path) return voice->Clip();
    return platform::LoadClip(path);
}

void RuzuvodPlayer::ReadAhead() {
    const bool reciting = Reciting();
    const std::tuple<int, int, const void*, int, int> now{static_cast<int>(stage), count, reciting ? reading : nullptr,
                                                          reciting ? line : -1, static_cast<int>(voiceLanguage)};
    if (now == aheadFor) return;
    // One read at a time: a choice made while one is going on waits for it to end.
    if (aheadClip.valid() && aheadClip.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    aheadFor = now;
    // The next passage of this reading, else the first of the next reading.
    const Passage* next = nullptr;
    if (reciting && line + 1 < static_cast<int>(reading->size())) {
        next = &(*reading)[static_cast<std::size_t>(line + 1)];
    } else {
        const auto key = std::make_pair(stage, count);
        const auto section = reciting ? sections.upper_bound(key) : sections.lower_bound(key);
        if (section != sections.end() && !section->second.empty()) next = &section->second.front();
    }
    if (!next) return;
    std::string path = RecordingOf(*next);
    if (path == boundRecording || brokenRecordings.count(path) || (aheadClip.valid() && path == aheadRecording))
        return;
    aheadRecording = path;
    aheadClip = std::async(std::launch::async, [path = std::move(path)] { return platform::LoadClip(path); });
}

void RuzuvodPlayer::BindVoice() {
    if (voice) voice->Stop();
    const Passage& passage = Spoken();
    const VoiceTake* take = nullptr;
    const std::string recording = RecordingOf(passage, &take);
    builtInBound = take == nullptr;

    if (take) {
        timeline = &take->clock;
        currentMouth = &take->mouth;
        currentBreathing = &take->breathing;
    } else {
        const auto clock = wordTimes.find(passage.key);
        timeline = clock != wordTimes.end() ? &clock->second : nullptr;
        const auto mouth = performance.find(passage.key);
        currentMouth = mouth != performance.end() ? &mouth->second : nullptr;
        const auto breathing = prosody.find(passage.key);
        currentBreathing = breathing != prosody.end() ? &breathing->second : nullptr;
    }

    std::shared_ptr<platform::AudioClip> clip;
    if (!brokenRecordings.count(recording)) {
        try {
            clip = Recording(recording);
        } catch (const std::exception& e) {
            // A broken recording is said once and then read out on the frame clock, like a
            // missing one.
            brokenRecordings.insert(recording);
            platform::Log::Warning("The recording " + recording + " could not be played: " + e.what());
        }
    }
    if (voice) voice->SetClip(clip);
    boundRecording = clip ? recording : std::string();
    const float estimate = static_cast<float>(Characters(passage.words[static_cast<int>(Script::English)])) /
                           charactersPerSecond;
    duration = clip ? clip->Length() : std::max(shortestPassage, estimate);
}

void RuzuvodPlayer::ResumeAt(float at, bool hold) {
    at = std::clamp(at, 0.0f, std::max(duration, 0.0f));
    voiceElapsed = elapsed = at;
    ResetPlaybackClock(at);
    atEnd = false;
    paused = hold;
    if (!voice || !voice->Clip()) return;
    const platform::AudioClip& clip = *voice->Clip();
    voice->Stop();
    const double sample = std::nearbyint(static_cast<double>(at) * clip.Frequency());  // ties to even
    voice->SetTimeSamples(static_cast<int>(std::min(sample, static_cast<double>(clip.Samples() - 1))));
    voice->Play();
    UpdateVoicePause();
}

void RuzuvodPlayer::ResumeWord(int index, bool hold) {
    if (timeline) ResumeAt(timeline->Onset(index), hold);
}

void RuzuvodPlayer::CloseCommentary() {
    if (pronunciation) pronunciation->Stop();
    commentaryHeld = commentaryOpen = commentaryHover = false;
}

// --- The playback clock ---------------------------------------------------------------------------

void RuzuvodPlayer::ResetPlaybackClock(float at) {
    const int rate = platform::Audio::OutputRate();
    const float samplesPerSecond = rate < 2 ? 1.0f : static_cast<float>(rate);
    blockSeconds =
        std::clamp(static_cast<float>(platform::Audio::BufferLength()) / samplesPerSecond, 0.002f, 0.045f);
    lastSampleTime = at;
    clockMoving = false;
}

// The audio output moves the voice's position in whole blocks, so the position alone steps
// unevenly from frame to frame. While the audio is seen to advance about as much as the frame,
// the clock runs on the frame step and is pulled toward the audio, never further than most of a
// block from it; after a seek, a pause or a stall it takes the audio position as it is.
float RuzuvodPlayer::PerformanceTime(float dt) {
    const platform::AudioClip* clip = voice ? voice->Clip().get() : nullptr;
    if (!clip) return voiceElapsed + dt;
    const float audio = static_cast<float>(static_cast<double>(voice->TimeSamples()) / clip->Frequency());
    const float previous = lastSampleTime;
    lastSampleTime = audio;
    const float advance = audio - previous;
    if (advance >= -jumpBack && dt > 0 && clockMoving &&
        std::abs(advance - dt) <= std::max(driftBlocks * blockSeconds, driftFloor)) {
        const float predicted = voiceElapsed + dt;
        float t = predicted + platform::Clamp01(1 - std::exp(-dt / smoothing)) * (audio - predicted);
        const float leash = leashBlocks * blockSeconds;
        t = std::clamp(t, audio - leash, audio + leash);
        return std::min(duration, std::max(voiceElapsed, t));
    }
    clockMoving = advance > stillAudio;
    return audio;
}

// --- The frame ------------------------------------------------------------------------------------

void RuzuvodPlayer::UpdateRecitation(Command cmd) {
    switch (cmd) {
        case C::Use:
            if (LastOfReading(reading, line)) {
                if (voice) {
                    voice->Stop();
                    voice->SetClip(nullptr);
                }
                reading = nullptr;
                Finish();
            } else {
                PlayPassage(line + 1);
            }
            return;
        case C::Left:
            PlayPassage(std::max(line - 1, 0));
            return;
        case C::Guide:
            if (atEnd) {
                PlayPassage(line);
            } else {
                paused = !paused;
                UpdateVoicePause();
            }
            return;
        case C::Restart:
            PlayPassage(line);
            return;
        case C::PlayWord:
            if (!timeline) break;
            ResumeWord(chosenWord, false);
            return;
        case C::WordLeft:
        case C::WordRight: {
            if (!timeline) break;
            // Hebrew is read right to left: the right arrow goes back.
            int step = cmd == C::WordLeft ? -1 : 1;
            if (script == Script::Hebrew) step = -step;
            ResumeWord(timeline->Move(timeline->Word(elapsed), step, script), paused);
            return;
        }
        default:
            break;
    }
    if (paused || atEnd) return;

    const bool playing = voice && voice->IsPlaying();
    const float step = UnscaledStep();
    voiceElapsed = playing ? PerformanceTime(step) : voiceElapsed + step;
    elapsed = std::min(voiceElapsed, duration);
    if (!playing && voiceElapsed >= duration + SpaceAfter) {
        if (LastOfReading(reading, line)) {
            atEnd = true;
        } else {
            PlayPassage(line + 1);
        }
    }
}

// --- The voice handler ------------------------------------------------------------------------------

// A change of voice keeps the place: through the Hebrew word being spoken when both voices have
// a word clock, else at the same fraction of the passage.
bool RuzuvodPlayer::VoiceCommand(Command cmd) {
    StudyLocale wanted;
    switch (cmd) {
        case C::VoiceEnglish:
            wanted = StudyLocale::English;
            break;
        case C::VoiceHebrew:
            wanted = StudyLocale::Hebrew;
            break;
        case C::VoiceRussian:
            wanted = StudyLocale::Russian;
            break;
        case C::NextVoice: {
            int next = static_cast<int>(voiceLanguage);
            do {
                next = (next + 1) % 3;
            } while (!HasVoice(static_cast<StudyLocale>(next)));
            wanted = static_cast<StudyLocale>(next);
            break;
        }
        default:
            return false;
    }
    if (wanted == voiceLanguage || !HasVoice(wanted)) return true;
    voiceLanguage = wanted;
    platform::Preferences::SetInt(VoicePreference, static_cast<int>(wanted));  // the store saves at once

    if (reading) {
        const WordClock* before = timeline;
        const int printed = before ? before->BookWord(before->Word(elapsed)) : 0;
        const float fraction = duration > 0 ? platform::Clamp01(elapsed / duration) : 0;
        BindVoice();
        if (atEnd) {
            voiceElapsed = elapsed = duration;
        } else if (before && timeline) {
            ResumeWord(timeline->SpokenWord(printed, Script::Hebrew), paused);
        } else {
            ResumeAt(fraction * duration, paused);
        }
    }
    return true;
}

}  // namespace devezer
