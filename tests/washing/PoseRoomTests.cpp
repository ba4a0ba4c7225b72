// Posing the six pours at the bedside, and the basin's carry and emptying and the washes under
// the tap at the washstand, allocates nothing once each has been posed: every allocation of this
// test's thread is counted. On the OpenGL ES device, whose ripple dispatches are the game's.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/render/gles/GlesBackend.h"
#include "tests/washing/BedsideFixture.h"
#include "tests/washing/CountAllocations.h"
#include "washing/WashingWater.h"

namespace devezer {
namespace {

// What another thread of the process allocates meanwhile (a decoder, a reader, the driver) is not
// the measured frame's: counted, it failed these tests now and then on a busy machine.
TEST(PoseRoom, OnlyTheMeasuringThreadsAllocationsCount) {
    std::atomic<bool> go{false}, done{false};
    std::vector<std::unique_ptr<int>> kept;
    std::thread other([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < 100; ++i) kept.push_back(std::make_unique<int>(i));
        done = true;
    });
    const long before = counting::allocations.load();
    go = true;
    while (!done) std::this_thread::yield();
    EXPECT_EQ(counting::allocations.load() - before, 0);
    other.join();
    EXPECT_EQ(kept.size(), 100u);
}

// The hands' contacts and paths are made on first need, the water's lists keep their room.
TEST(PoseRoom, PosingTheSixPoursAllocatesNothing) {
    fixture::Bedside bedside(true, platform::CreateGlesBackend({.window = nullptr, .width = 64, .height = 48}));
    for (int round = 0; round < 2; ++round) {
        const long before = counting::allocations.load();
        for (int p = 0; p < 6; ++p)
            for (int f = 0; f <= 88; ++f) bedside.Pour(p, std::min(static_cast<float>(f) / 88, 1.0f), 1.0f / 60);
        if (round == 1) {
            EXPECT_EQ(counting::allocations.load() - before, 0);
        }
    }
}

// The palm relief is read, and the lists of the basin's and the tap's water take their room, the
// first time round.
TEST(PoseRoom, TheBasinEmptiedAndTheWashesUnderTheTapAllocateNothing) {
    fixture::Standing standing(platform::CreateGlesBackend({.window = nullptr, .width = 64, .height = 48}));
    WashingPose& rig = *standing.rig;
    WashingWater* tap = standing.bedside.scene.CreateObject("Faucet stream")->AddComponent<WashingWater>();
    tap->Initialize(nullptr);
    constexpr float frame = 1.0f / 60;
    for (int round = 0; round < 2; ++round) {
        const long before = counting::allocations.load();
        for (int f = 0; f <= 233; ++f) {
            standing.Step(frame);
            rig.Carry(static_cast<float>(f) / 233);
        }
        for (int step : {0, 1}) {
            const float length = WashingWater::LengthOfWash(step == 0);
            for (float s = 0; s < length; s += frame) {
                standing.Step(frame);
                rig.Rinse(s / length, true, step);
                rig.TapWater(tap, s, step == 0);
            }
        }
        if (round == 1) {
            EXPECT_EQ(counting::allocations.load() - before, 0);
        }
    }
    EXPECT_GT(tap->Kept(), 0) << "the washes ran under the tap";
}

}  // namespace
}  // namespace devezer
