#pragma once
// A component that plays clips at its object's place. It has one clip of its own (Play, with
// looping, a start scheduled on the DSP clock and a scheduled end) and any number of one-shots
// on top (PlayOneShot). Every voice of the source follows its volume, pitch, mute, pause and
// position as they change.
//
// Spatial sources (spatial blend 1) are attenuated linearly with the distance to the listener:
// full volume up to the minimum distance, silent from the maximum distance on; a source to the
// side is heard mainly, never only, in the near ear. Blends between 0 and 1 mix the two.
//
// A source never plays on creation. Disabling it, or deactivating its object, stops it.
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"

namespace platform {

class AudioClip;
class AudioSystem;

class AudioSource final : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    // Changing the clip stops the source's own clip (one-shots play on).
    void SetClip(std::shared_ptr<AudioClip> clip);
    const std::shared_ptr<AudioClip>& Clip() const { return clip; }

    float Volume() const { return volume; }
    void SetVolume(float value);      // 0..1
    float Pitch() const { return pitch; }
    void SetPitch(float value);       // playback speed, 0..3; 1 plays the clip as recorded
    bool Loop() const { return loop; }
    void SetLoop(bool value);
    int Priority() const { return priority; }
    void SetPriority(int value);      // 0 (most important) .. 256; 128 by default
    bool Mute() const { return mute; }
    void SetMute(bool value);         // silent, but playing on
    float SpatialBlend() const { return spatialBlend; }
    void SetSpatialBlend(float value);  // 0 plain stereo .. 1 fully spatial
    float MinDistance() const { return minDistance; }
    void SetMinDistance(float metres);
    float MaxDistance() const { return maxDistance; }
    void SetMaxDistance(float metres);

    // Starts the clip now from the position set since the source last played or stopped (the
    // start otherwise); a source already playing starts again. Nothing without a clip or
    // while the component is not active and enabled.
    void Play();
    // Starts the clip when the DSP clock reaches `dspTime` (seconds), exact to the output
    // sample; a time already passed starts it at once. It counts as playing while it waits.
    void PlayScheduled(double dspTime);
    // Stops the clip when the DSP clock reaches `dspTime`; only for a clip playing or waiting.
    void SetScheduledEndTime(double dspTime);
    // Plays `clip` once on top of whatever plays, at `volumeScale` times the source's volume.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);
    // Stops the clip and every one-shot; the position returns to the start.
    void Stop();
    // Holds the clip and every one-shot where they are (one-shots started meanwhile wait too).
    void Pause();
    void UnPause();
    bool Paused() const { return paused; }
    // The clip is playing or waiting for its scheduled start, and not paused.
    bool IsPlaying() const;
    // One-shots started on this source that have not finished (paused ones included).
    int OneShots() const;

    // The position in the clip, in samples per channel or seconds. Writing it moves a playing
    // clip there and is where the next Play starts.
    int TimeSamples() const;
    void SetTimeSamples(int samples);
    float Time() const;
    void SetTime(float seconds);

    void OnDisable() override { Stop(); }
    void CloneTo(SceneObject& target, const CloneMap& map) const override;

private:
    friend class AudioSystem;
    void Changed();
    double Position() const;
    void StartClip(std::int64_t startDsp);

    AudioSystem* system = nullptr;
    int voice = -1;                 // the clip's voice, kept once acquired
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    int priority = 128;
    bool mute = false;
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
    bool paused = false;
    double startAt = 0;             // frames: where the next Play starts
};

}  // namespace platform
