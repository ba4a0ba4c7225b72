#include "clothing/Linen.h"

namespace devezer {

void Linen::Hang(bool force) {
    if (moved || force) moved = false;
}

}  // namespace devezer
