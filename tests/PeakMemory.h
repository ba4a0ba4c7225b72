#pragma once
// The most memory the test process has held at once, in kilobytes: a reader that once allocated
// gigabytes for a hostile file is checked by how far this grows while it reads the file.
#include <sys/resource.h>

namespace devezer::testing {

inline long PeakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace devezer::testing
