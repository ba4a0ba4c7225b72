#pragma once
// The state of the recitation as the controller holds it: the loaded voices and curves, the
// voice bound to the passage being recited, the playback clock that follows the audio output,
// and the face values that follow the voice (lips, consonants, breathing, phrasing).
//
// The controller derives from this class, so these fields are its own. Its operations are the
// controller's (content/RuzuvodPlayer_Recitation.cpp drives the voice, content/
// RuzuvodPlayer_Speech.cpp turns the curves into face values); the pure helpers are here.
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "content/BuiltInTables.h"
#include "content/VoicePack.h"
#include "content/WordClock.h"
#include "controller/Enumerations.h"
#include "platform/core/Object.h"
#include "platform/math/Vector.h"

namespace platform {
class AudioClip;
class AudioSource;
}  // namespace platform

namespace devezer {

class Recitation {
public:
    static constexpr float SpaceAfter = 0.35f;  // s of silence after a passage before the next
    static constexpr const char* VoicePreference = "Devezer.VoiceLanguage";

    // --- Voices and curves, loaded once at creation -----------------------------------------
    int poseRate = 0;                                       // frames per second of every curve
    std::map<std::string, Curve, std::less<>> performance;  // mouth curves of the built-in voice
    std::map<std::string, Curve, std::less<>> prosody;      // breathing curves of the built-in voice
    std::map<StudyLocale, VoicePack> voicePacks;            // the packs present, by locale
    StudyLocale voiceLanguage = StudyLocale::English;       // the chosen voice

    // --- The voice bound to the passage being recited (none outside a recitation) -----------
    platform::Handle<platform::AudioSource> voice;  // the recitation's voice, on the controller
    const WordClock* timeline = nullptr;            // its word clock, or none
    const Curve* currentMouth = nullptr;            // its mouth curve, or none
    const Curve* currentBreathing = nullptr;        // its breathing curve, or none
    bool builtInBound = true;  // the built-in Hebrew voice speaks the passage (not a pack's take)
    int line = 0;              // the passage of the reading list being recited
    bool paused = false;       // the player paused the recitation
    bool atEnd = false;        // the last passage has ended; the recitation waits
    float voiceElapsed = 0;    // s, the voice clock
    int chosenWord = 0;        // the spoken word the player picked in the reading panel
    std::set<std::string, std::less<>> brokenRecordings;  // read once and found broken
    std::string boundRecording;  // the recording the voice holds ("" none)

    // --- The recording heard next, read ahead ---------------------------------------------------
    // The next passage's recording (or, between recitations, the next recitation's first) is
    // read and decoded on a thread of its own while the morning goes on, so that the frame a
    // passage starts in does not read its file; BindVoice takes it when it names that recording.
    // One read at a time; aheadFor is what it was last chosen for (stage, step, reading, line,
    // voice), so that the choice is made again only when one of them changes.
    std::string aheadRecording;
    std::future<std::shared_ptr<platform::AudioClip>> aheadClip;
    std::tuple<int, int, const void*, int, int> aheadFor{-1, -1, nullptr, -1, -1};

    // --- The playback clock -------------------------------------------------------------------
    float lastSampleTime = 0;  // s, the voice's position as last read
    float blockSeconds = 0;    // s, the audio output's block, 0.002..0.045
    bool clockMoving = false;  // the audio was seen moving since the last reset

    // --- The commentary's word pronunciation --------------------------------------------------
    platform::Handle<platform::AudioSource> pronunciation;  // made on first use, or none

    // --- Face values that follow the voice (written by Speech and Phrasing only) --------------
    platform::Vector3 previousLips{};                           // "Open", "Rounded", "Wide", 0..1
    platform::Vector3 consonants{};                             // "Labial", "Lift", "Fricative", 0..1
    platform::Vector3 cadence = BuiltInTables::RestingContour;  // breathing: chest, two brow lifts
    platform::Vector3 lipOnset{}, consonantOnset{};             // where the blend after a jump starts
    float release = 0.091f;              // s since the last jump; the blend runs while below 0.091
    const Curve* spokenCurve = nullptr;  // the mouth curve seen in the previous frame
    float lastCursor = 0;                // s, the voice clock seen in the previous frame
    float throat = 0, intention = 0;     // phrasing of the thanks prayer, about -1..1
    platform::Vector3 phraseTilt{};      // degrees, the head's tilt with the phrases
    float vocalNod = 0;                  // degrees, the small nod that follows the breathing
    float pulse = 0;                     // the lip opening as the posing smooths it, 0..1

    // One channel of a curve between two frames: a monotone cubic through every frame value,
    // flat at every peak and trough, never overshooting. keys: the curve; sample: the byte of
    // the channel in the current frame; stop: the byte of the same channel in the last frame;
    // u: 0..1 toward the next frame; h: bytes per frame. Result 0..1. Pure.
    static float OralSample(const Curve& keys, int sample, int stop, float u, int h);
    // The tangent of the sampler at a frame: 0 when the neighbouring differences do not share a
    // sign, else their harmonic mean 2·previous·next / (previous + next). Pure.
    static float SpeechTangent(float previous, float next);
};

}  // namespace devezer
