#include "clothing/Dressing.h"

#include <cassert>

namespace devezer {

using G = Dressing::Garment;
using M = Dressing::Motion;

constexpr std::array<Dressing::Step, 15> Dressing::Steps = {{
    {G::NightSocks, M::Remove, false, "Take off the left sock", "Cover your feet first. Start on the left."},
    {G::NightSocks, M::Remove, true, "Take off the right sock", "Keep your feet under the sheet."},
    {G::Bottoms, M::Remove, false, "Slip out of the left pant leg", "Keep covered as you take off your pajamas."},
    {G::Bottoms, M::Remove, true, "Slip out of the right pant leg", "Set the pajama bottoms aside."},
    {G::Top, M::Remove, false, "Slip out of the left sleeve", "Your kippah and tallit katan stay on."},
    {G::Top, M::Remove, true, "Slip out of the right sleeve", "Set the pajama shirt aside."},
    {G::Shirt, M::Gather, true, "Take the shirt in your right hand",
     "Gather both sides. Pass the left side behind you."},
    {G::Shirt, M::PutOn, true, "Put on the right sleeve", "Begin with the right arm."},
    {G::Shirt, M::PutOn, false, "Put on the left sleeve", "Finish the shirt before taking the trousers."},
    {G::Shirt, M::Button, true, "Fasten right over left", "Overlap the right side, then button the shirt."},
    {G::Pants, M::Gather, true, "Take trousers in your right hand", "Check the seams. Gather both sides together."},
    {G::Pants, M::PutOn, true, "Step into the right pant leg", "Put your right foot through first."},
    {G::Pants, M::PutOn, false, "Step into the left pant leg", "Finish putting on the trousers."},
    {G::Socks, M::PutOn, true, "Put on the right sock", "Keep your feet covered. One sock at a time."},
    {G::Socks, M::PutOn, false, "Put on the left sock", "Finish under the sheet, then wash your hands and check the tzitzit."},
}};

const Dressing::Step& Dressing::At(int index) {
    assert(index >= 0 && index < Count);
    return Steps[static_cast<std::size_t>(index)];
}

float Dressing::Duration(int index) {
    switch (At(index).motion) {
        case M::Gather: return 3.74f;
        case M::Button: return 2.84f;
        case M::Remove:
        case M::PutOn: break;
    }
    return 1.55f;
}

}  // namespace devezer
