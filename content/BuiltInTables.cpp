#include "content/BuiltInTables.h"

#include "content/VisualLine.h"

namespace devezer {

const std::array<Page, 3>& BuiltInTables::RuzuvodPages() {
    static const std::array<Page, 3> pages = {{
        {6, "Birkot HaShachar   /   1 of 3", "Discernment, sight, freedom, standing upright and clothing."},
        {6, "Birkot HaShachar   /   2 of 3", "Strength, solid ground, footsteps and daily needs."},
        {6, "Birkot HaShachar   /   3 of 3", "Dignity, identity and the gift of waking. Ask for a good day."},
    }};
    return pages;
}

const platform::Quaternion& BuiltInTables::SeatGrain() {
    static const platform::Quaternion grain = platform::Quaternion::Euler(0, 173, 0);
    return grain;
}

const std::string& BuiltInTables::HebrewSupport() {
    static const std::string line =
        std::string(MakerDomain) + " " + VisualLine("אם תרצו לתמוך ביוצר המשחק, אפשר לתרום באתר");
    return line;
}

const std::string& BuiltInTables::HebrewContinue() {
    static const std::string line = VisualLine("לחצו על E כדי להמשיך");
    return line;
}

}  // namespace devezer
