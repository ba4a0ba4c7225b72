// Shader files.
#include "platform/render/Shader.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect([&] { platform::Shader::Parse(devezer::fuzz::Text(data, size), "fuzz"); });
}
