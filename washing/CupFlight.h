#pragma once
// The flight of one pour's water from the cup lip to the receiving palm. Once per pour, 67 water
// parcels leaving the lip at evenly spaced moments of the water window get ballistic flights
// that end on the palm; every later question (where is the water that left at moment τ, when
// does water reach the hand, how much has arrived) is answered from these tables.
//
// A pour lasts 1.47 s of progress 0..1; water leaves the cup from progress 0.31 to 0.64 (0.4851
// s) at the rate 6x(1 - x)/0.4851 per second, downward at 0.42 m/s, and then falls freely. The
// stream time t = (progress - 0.31) * 1.47 counts seconds since water began to leave.
//
// What the washing rig supplies, as inputs, so that a test or a fixed scene can drive the water
// just as the rig does: the cup's lip at a fraction of the water window (PourSource) and the
// receiving palm's course over the pour (ReceiverCourse), both in the water component's space.
// The flight keeps a pointer to the course it was prepared with: the rig keeps that course for
// as long as the flight. Main thread only.
#include <array>

#include "platform/math/Vector.h"
#include "washing/PalmContact.h"
#include "washing/WashingWater.h"

namespace devezer {

// The cup as the rig tilts it through a pour.
class PourSource {
public:
    virtual ~PourSource() = default;
    // The cup's lip at fraction u (0..1) of pour index's water window (progress 0.31 + 0.33u).
    virtual WashingWater::Lip ReleaseAt(int index, float u) const = 0;
};

// The receiving palm's course over a pour.
class ReceiverCourse {
public:
    virtual ~ReceiverCourse() = default;
    // Where the stream meets the palm at pour progress t.
    virtual platform::Vector3 Aim(float t) const = 0;
    // Where the water sheet leaves the palm's negative (side < 0) or positive side at t.
    virtual platform::Vector3 Outside(float t, int side) const = 0;
};

class CupFlight {
public:
    static constexpr int Segments = 66;
    static constexpr float Speed = 0.42f;     // m/s, downward at the lip
    static constexpr float Drop = 4.905f;     // m/s², half of g
    static constexpr float Duration = 1.47f;  // s, one pour
    static constexpr float Run = 0.4851f;     // s, the water window
    static constexpr float Opens = 0.31f;     // progress at which the water starts to leave

    CupFlight() = default;

    // Builds the tables for pour index; does nothing when index is already prepared.
    void Prepare(const PourSource& pose, int index, const ReceiverCourse& arm);
    bool Ready(int index) const { return index == prepared; }

    float FirstFlight() const { return durations[0]; }
    float LastFlight() const { return durations[Segments]; }
    // From the first to the last arrival at the hand, seconds.
    float Span() const { return LastFlight() + Run - FirstFlight(); }

    // The pour progress elapsed seconds after the first water reached the hand.
    float Phase(float elapsed) const;
    // Where water leaves the palm's side then, and the horizontal outward direction there.
    platform::Vector3 Side(float elapsed, int side, platform::Vector3& outward) const;
    // The contact at the last arrival (no profiles).
    PalmContact::Contact End() const;
    // Fraction 0..1 of the pour's water that has reached the hand when seconds after the first
    // arrival, and its rate per second.
    float Received(float when, float& flow) const;
    // The parcel interval of release moment when (stream time), and the fraction u within it.
    static int Index(float when, float& u);
    // The release moment (stream time) of the water at height height now.
    float HandTime(int index, float progress, float height) const;
    // Where the water that left at stream time seconds - age is, age seconds later; along is
    // the fraction of its flight done.
    platform::Vector3 Parcel(float seconds, float age, float& along) const;

    const WashingWater::Lip& LastRim() const { return lastRim; }
    void SetLastRim(const WashingWater::Lip& rim) { lastRim = rim; }
    const ReceiverCourse* Hand() const { return hand; }

private:
    std::array<platform::Vector3, Segments + 1> starts{};
    std::array<platform::Vector3, Segments + 1> jets{};
    std::array<float, Segments + 1> durations{};
    int prepared = -1;
    WashingWater::Lip lastRim;
    const ReceiverCourse* hand = nullptr;
    std::array<float, Segments + 1> receiving{};
};

}  // namespace devezer
