#pragma once
// The live instances of a kind of render component (cameras, lights, renderers, volumes), in the
// order they were enabled. A component enlists when enabled and leaves when disabled or destroyed.
#include <algorithm>
#include <vector>

namespace platform {

template <class T>
std::vector<T*>& Enlisted() {
    static std::vector<T*> all;
    return all;
}

// Puts t on (or takes it off) its kind's list; `listed` is t's own record of being on it.
template <class T>
void Enlist(T* t, bool& listed, bool on) {
    if (on && !listed) Enlisted<T>().push_back(t);
    if (!on && listed) std::erase(Enlisted<T>(), t);
    listed = on;
}

}  // namespace platform
