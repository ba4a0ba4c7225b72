// The carry clearance fields of the basin and the bag ("Interiors/BasinWalk", "Interiors/BagWalk").
#include "character/CarryRoom.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect([&] {
        const devezer::CarryRoom room(devezer::fuzz::Bytes(data, size), size % 2 == 1, "fuzz");
        // Looked up where the walk looks: inside, on the edges and far outside the grid.
        for (float x : {-10.0f, -3.0f, 0.0f, 0.37f, 5.0f})
            for (float z : {-4.0f, 0.0f, 1.5f, 1e9f}) room.Gap({x, 0, z}, {0, 0, 1});
    });
}
