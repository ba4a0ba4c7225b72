// The preference store's file.
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/io/Preferences.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    // The store sets any file it cannot read aside; these are the errors it answers that way.
    return devezer::fuzz::Expect<std::runtime_error, nlohmann::json::exception>(
        [&] { platform::PreferenceStore::ReadValues(devezer::fuzz::Text(data, size)); });
}
