// The apartment camera field ("Interiors/Lens").
#include "character/CameraRoom.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect([&] {
        const devezer::CameraRoom room(devezer::fuzz::Bytes(data, size), "fuzz");
        for (float x : {-8.0f, -2.0f, 0.0f, 3.0f})
            for (float y : {0.0f, 1.2f, 2.6f}) {
                room.Distance({x, y, 0.5f});
                room.Trace({x, y, 0.5f}, {0, 0, 1}, 3, 0.2f);
            }
    });
}
