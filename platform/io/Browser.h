#pragma once
// Opening a web address in the user's browser.
#include <string>
#include <string_view>

namespace platform {

class Browser {
public:
    // Only absolute http and https addresses of valid UTF-8 are accepted, and none that holds
    // white space, a control character (C0, DEL or C1), an invisible break or joiner, a
    // bidirectional mark, embedding, override or isolate, or a tag character (such characters
    // change how an address reads).
    static bool IsOpenableUrl(std::string_view url);
    // Why the address is refused, in a few words; empty when it may be opened.
    static std::string Refusal(std::string_view url);
    // Opens the address: the desktop opener is spawned directly with the address as its one
    // argument, never through a shell. With no display (headless runs) the address is logged
    // instead. Returns false when the address was refused (the warning says why) or could not
    // be handed over.
    static bool Open(std::string_view url);
    // Headless runs set this; every address is then logged, not opened.
    static void SetHeadless(bool headless);
    // The last address handed over or logged (for tests).
    static const std::string& LastOpened();
};

}  // namespace platform
