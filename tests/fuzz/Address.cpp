// Web addresses handed to the browser.
#include "platform/io/Browser.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    platform::Browser::IsOpenableUrl(devezer::fuzz::Text(data, size));
    return 0;
}
