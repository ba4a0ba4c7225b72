#include "tools/assetgen/Generator.h"

namespace assetgen {

Outputs GenerateAll() {
    Outputs out;
    return out;
}

}  // namespace assetgen
