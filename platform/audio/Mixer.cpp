#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
std::size_t PowerOfTwoAtLeast(int n) {
    std::size_t c = 16;
    while (c < static_cast<std::size_t>(std::max(n, 1))) c <<= 1;
    return c;
}
}  // namespace

Mixer::Mixer(int rateHz, int voiceTotal, int audibleVoices, int queueCapacity)
    : rate(rateHz),
      audible(std::max(1, audibleVoices)),
      voiceCount(std::max(1, voiceTotal)),
      voices(std::make_unique<Voice[]>(static_cast<std::size_t>(std::max(1, voiceTotal)))),
      order(static_cast<std::size_t>(std::max(1, voiceTotal))),
      heard(static_cast<std::size_t>(std::max(1, voiceTotal))),
      queue(PowerOfTwoAtLeast(queueCapacity)),
      mask(queue.size() - 1) {}

bool Mixer::Send(const MixCommand& command) {
    const std::size_t t = tail.load(std::memory_order_relaxed);
    const std::size_t h = head.load(std::memory_order_acquire);
    if (t - h >= queue.size()) return false;
    queue[t & mask] = command;
    tail.store(t + 1, std::memory_order_release);
    return true;
}

void Mixer::ApplyCommands() {
    std::size_t h = head.load(std::memory_order_relaxed);
    const std::size_t t = tail.load(std::memory_order_acquire);
    if (h == t) return;
    const std::int64_t now = rendered.load(std::memory_order_relaxed);
    std::uint64_t last = 0;
    for (; h != t; ++h) {
        const MixCommand& c = queue[h & mask];
        Apply(c, now);
        last = c.serial;
    }
    head.store(h, std::memory_order_release);
    applied.store(last, std::memory_order_release);
}

void Mixer::Apply(const MixCommand& c, std::int64_t now) {
    if (c.slot < 0 || c.slot >= voiceCount) return;
    Voice& v = voices[c.slot];
    auto clampPosition = [&](double p) {
        if (!(p > 0)) return 0.0;
        return v.frames > 0 ? std::min(p, static_cast<double>(v.frames) - 1) : 0.0;
    };
    switch (c.kind) {
        case MixCommandKind::Start:
            v.data = c.data;
            v.frames = c.frames;
            v.channels = std::max(1, c.channels);
            v.active = c.data != nullptr && c.frames > 0;
            v.position = clampPosition(c.position);
            v.waiting = v.active;
            v.startDsp = c.startDsp < 0 ? now : c.startDsp;
            v.endDsp = c.endDsp;
            v.fresh = true;
            if (!v.active) Finish(v);
            break;
        case MixCommandKind::Stop: Finish(v); break;
        case MixCommandKind::Seek: v.position = clampPosition(c.position); break;
        case MixCommandKind::SetEnd: v.endDsp = c.endDsp; break;
    }
    v.report.position.store(v.position, std::memory_order_relaxed);
    v.report.active.store(v.active, std::memory_order_relaxed);
    v.report.applied.store(c.serial, std::memory_order_release);
}

void Mixer::Finish(Voice& v) {
    v.active = false;
    v.waiting = false;
    v.position = 0;
    v.data = nullptr;
    v.frames = 0;
    v.endDsp = INT64_MAX;
}

// When more voices are active than can be heard, the most important (lowest priority value,
// then lowest slot, which is the older allocation) are mixed; the rest advance in silence so
// that they are in the right place when they become audible again.
void Mixer::ChooseAudible() {
    int n = 0;
    for (int i = 0; i < voiceCount; ++i) {
        heard[i] = 0;
        if (voices[i].active && !voices[i].control.paused.load(std::memory_order_relaxed)) order[n++] = i;
    }
    if (n <= audible) {
        for (int k = 0; k < n; ++k) heard[order[k]] = 1;
        return;
    }
    auto less = [&](int a, int b) {
        const int pa = voices[a].control.priority.load(std::memory_order_relaxed);
        const int pb = voices[b].control.priority.load(std::memory_order_relaxed);
        return pa != pb ? pa < pb : a < b;
    };
    for (int k = 1; k < n; ++k) {  // insertion sort: small n, no allocation
        const int x = order[k];
        int j = k - 1;
        while (j >= 0 && less(x, order[j])) {
            order[j + 1] = order[j];
            --j;
        }
        order[j + 1] = x;
    }
    for (int k = 0; k < audible; ++k) heard[order[k]] = 1;
}

void Mixer::MixVoice(Voice& v, float* out, int frames, std::int64_t blockStart, bool isHeard) {
    if (!v.active || v.control.paused.load(std::memory_order_relaxed)) return;
    const std::int64_t blockEnd = blockStart + frames;
    int begin = 0;
    if (v.waiting) {
        if (v.startDsp >= blockEnd) return;
        begin = static_cast<int>(std::max<std::int64_t>(0, v.startDsp - blockStart));
        v.waiting = false;
    }
    int end = frames;
    const bool reachesEnd = v.endDsp <= blockEnd;
    if (reachesEnd) end = static_cast<int>(std::clamp<std::int64_t>(v.endDsp - blockStart, begin, frames));

    const float targetLeft = isHeard ? v.control.gainLeft.load(std::memory_order_relaxed) : 0.0f;
    const float targetRight = isHeard ? v.control.gainRight.load(std::memory_order_relaxed) : 0.0f;
    if (v.fresh) {
        v.currentLeft = targetLeft;
        v.currentRight = targetRight;
        v.fresh = false;
    }
    const double step = std::max(0.0, v.control.step.load(std::memory_order_relaxed));
    const bool loop = v.control.loop.load(std::memory_order_relaxed);
    const int n = end - begin;
    // A gain change is spread over the block so it does not click.
    const bool ramp = v.currentLeft != targetLeft || v.currentRight != targetRight;
    const float fromLeft = v.currentLeft, fromRight = v.currentRight;
    const int len = v.frames, ch = v.channels;
    const float* data = v.data;
    double pos = v.position;
    bool ended = false;
    for (int i = begin; i < end; ++i) {
        float gl = targetLeft, gr = targetRight;
        if (ramp) {
            const float t = static_cast<float>(i - begin + 1) / static_cast<float>(n);
            gl = fromLeft + (targetLeft - fromLeft) * t;
            gr = fromRight + (targetRight - fromRight) * t;
        }
        if (gl != 0.0f || gr != 0.0f) {
            const int i0 = static_cast<int>(pos);
            const float frac = static_cast<float>(pos - i0);
            int i1 = i0 + 1;
            const bool hasNext = i1 < len || loop;
            if (i1 >= len) i1 = 0;
            const float* a = data + static_cast<std::size_t>(i0) * ch;
            const float* b = data + static_cast<std::size_t>(i1) * ch;
            const float a0 = a[0], b0 = hasNext ? b[0] : 0.0f;
            const float left = frac == 0.0f ? a0 : a0 + (b0 - a0) * frac;
            float right = left;
            if (ch > 1) {
                const float a1 = a[1], b1 = hasNext ? b[1] : 0.0f;
                right = frac == 0.0f ? a1 : a1 + (b1 - a1) * frac;
            }
            out[2 * i] += gl * left;
            out[2 * i + 1] += gr * right;
        }
        pos += step;
        if (pos >= len) {
            if (!loop) {
                ended = true;
                break;
            }
            pos = std::fmod(pos, static_cast<double>(len));
        }
    }
    v.currentLeft = targetLeft;
    v.currentRight = targetRight;
    v.position = pos;
    if (ended || reachesEnd) Finish(v);
}

void Mixer::Render(float* out, int frames) {
    ApplyCommands();
    const std::int64_t blockStart = rendered.load(std::memory_order_relaxed);
    std::fill(out, out + 2 * static_cast<std::size_t>(std::max(frames, 0)), 0.0f);
    if (frames <= 0) return;
    if (!paused.load(std::memory_order_relaxed)) {
        ChooseAudible();
        for (int i = 0; i < voiceCount; ++i) MixVoice(voices[i], out, frames, blockStart, heard[i] != 0);
        for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
    for (int i = 0; i < voiceCount; ++i) {
        voices[i].report.position.store(voices[i].position, std::memory_order_relaxed);
        voices[i].report.active.store(voices[i].active, std::memory_order_relaxed);
    }
    rendered.store(blockStart + frames, std::memory_order_release);
}

}  // namespace platform
