// The player's general preferences, the sound mix and the voice's pause, and the learning
// commands that open the settings and the study book, hold an action, and flip or store a
// choice. Each stored choice is written and saved in the same call.
#include <algorithm>

#include "controller/RuzuvodPlayer.h"
#include "interface/PreferenceKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/io/Preferences.h"

namespace devezer {

using C = Command;
using platform::Preferences;

namespace {
bool ReadFlag(std::string_view key) { return Preferences::GetInt(key, prefs::Fallback(key)) != 0; }
}  // namespace

void RuzuvodPlayer::LoadPreferences() {
    objectGlow = ReadFlag(prefs::InteractionGlow);
    closeViews = ReadFlag(prefs::CloseViews);
    slowActions = ReadFlag(prefs::SlowActions);
    followWords = ReadFlag(prefs::FollowWords);
    mix = std::clamp(Preferences::GetInt(prefs::AudioMix, prefs::Fallback(prefs::AudioMix)), 0, 2);
    ApplyMix(ReadFlag(prefs::Muted));
}

void RuzuvodPlayer::ApplyMix(bool mute) {
    const bool effects = mute || mix == 1;
    voiceMuted = mute || mix == 2;
    if (sounds) sounds->SetMuted(effects);
    if (voice) voice->SetMute(voiceMuted);
}

bool RuzuvodPlayer::Silent() const { return voiceMuted && (!sounds || sounds->Muted()); }

void RuzuvodPlayer::UpdateVoicePause() {
    if (!Reciting() || atEnd || !voice) return;
    if (journal || paused)
        voice->Pause();
    else
        voice->UnPause();
}

void RuzuvodPlayer::Flip(std::string_view key, bool& flag) {
    flag = !flag;
    Preferences::SetInt(key, flag ? 1 : 0);
}

bool RuzuvodPlayer::Demonstrating() const { return duration > 0 && !Reciting() && !approach; }

bool RuzuvodPlayer::LearningCommand(Command cmd) {
    // Opening or closing a page pauses or resumes the morning and taps.
    auto turned = [this] {
        Freeze();
        if (sounds) sounds->Play(RuzuvodAudio::Cue::Tap, 1);
        return true;
    };
    auto openSettings = [this] {
        returnToBook = journal;
        options = true;
        journal = true;  // the morning pauses as it does in the study book
    };
    auto closeSettings = [this] {
        options = false;
        journal = returnToBook;
    };

    if (cmd == C::Settings || (cmd == C::Journal && options)) {
        if (platform::Application::IsPhone() && options && aboutPhone) {
            aboutPhone = false;  // back from the about page to the settings, quietly
            return true;
        }
        aboutPhone = false;
        if (options)
            closeSettings();
        else
            openSettings();
        return turned();
    }
    switch (cmd) {
        case C::Guide:
            if (journal || duration <= 0 || Reciting() || approach) return false;
            actionHeld = !actionHeld;
            Freeze();
            return true;
        case C::Journal:
            journal = !journal;
            if (journal) {
                foldPlaying = foldSliding = false;
                foldLeaf = -1;
                selected = bookmark = LivePage(stage, count, line, Reciting(), WardrobeOpen());
                inspecting = contents = sourcePage = false;
            }
            return turned();
        case C::Mute: {
            const bool mute = !Silent();
            ApplyMix(mute);
            Preferences::SetInt(prefs::Muted, mute ? 1 : 0);
            return false;
        }
        case C::CloseViews:
            Flip(prefs::CloseViews, closeViews);
            return false;
        case C::Slower:
            Flip(prefs::SlowActions, slowActions);
            return false;
        case C::Follow:
            Flip(prefs::FollowWords, followWords);
            return false;
        case C::ToggleGlow:
            Flip(prefs::InteractionGlow, objectGlow);
            return false;
        case C::AllSound:
        case C::VoiceOnly:
        case C::RoomOnly:
            mix = cmd == C::AllSound ? 0 : cmd == C::VoiceOnly ? 1 : 2;
            ApplyMix(false);
            Preferences::SetInt(prefs::AudioMix, mix);
            if (Preferences::Has(prefs::Muted)) Preferences::SetInt(prefs::Muted, 0);
            return false;
        case C::Vowels:
            if (!options && !(Reciting() && !journal)) return false;
            if (script != Script::Hebrew) {
                SelectText(C::Hebrew);
                if (pointed) return false;  // Hebrew comes with the vowels already on
            }
            Flip(prefs::Vowels, pointed);
            return false;
        default:
            return false;
    }
}

void RuzuvodPlayer::SelectText(Command cmd) {
    switch (cmd) {
        case C::English:
            script = Script::English;
            break;
        case C::Hebrew:
            script = Script::Hebrew;
            break;
        case C::Transliteration:
            script = Script::Transliteration;
            break;
        case C::Russian:
            script = Script::Russian;
            break;
        case C::Cyrillic:
            script = Script::Cyrillic;
            break;
        default:
            script = static_cast<Script>((static_cast<int>(script) + 1) % ScriptCount);
            break;
    }
    Preferences::SetInt(prefs::PrayerScript, static_cast<int>(script));
}

}  // namespace devezer
