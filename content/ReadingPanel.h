#pragma once
// The reading panel's state as the controller holds it: the text area of the prayer card that
// shows the passage being recited in the chosen script, its composed lines (cached by passage,
// area and script), the pointed-word atlas, the word commentary and the hovered selection.
//
// The controller derives from this class, so these fields are its own. Composing, drawing and
// pointing are the controller's operations (content/RuzuvodPlayer_ReadingPanel.cpp), the note
// panel and its buttons too (content/RuzuvodPlayer_Commentary.cpp); the pure line breaking and
// hit testing are here.
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "content/Commentary.h"
#include "content/PointedHebrew.h"
#include "platform/gui/Gui.h"
#include "platform/math/Vector.h"

namespace devezer {

// One laid-out line of the reading panel.
struct ReadingLine {
    int from = 0;      // the line's first word, in the shown script's word list
    std::string text;  // its words joined by single blanks, in display order (reversed for Hebrew)
    float x = 0;       // its left edge from the area's left edge, GUI units
    // Per word in reading order: its left and right edge from the line's left edge, GUI units.
    std::vector<platform::Vector2> bounds;
};

class ReadingPanel {
public:
    // --- The composed layout and its cache key ------------------------------------------------------
    bool styled = false;                 // readingStyle has been set up
    platform::TextStyle readingStyle{};  // middle left, no wrap, Paper; font and size by the composer
    std::string previousText;
    float lastWidth = 0;
    bool lastHebrew = false, lastPointed = false;
    int fittedSize = 0;  // the area height truncated; an infinite one gives INT_MIN
    std::vector<ReadingLine> captionLines;
    float leading = 0;  // GUI units, the line height

    // --- The pointed words ------------------------------------------------------------------------
    std::unique_ptr<PointedHebrew> vowels;  // made on the first pointed layout
    bool vowelsFailed = false;              // missing or unreadable: plain font from then on
    // The atlas read and prepared on a thread of its own from the first layout of any script on,
    // so that the first pointed layout only makes its texture.
    std::future<PointedHebrew::Contents> vowelsAhead;
    const std::vector<PointedHebrew::Word>* pointedWords = nullptr;  // of the shown passage, or none

    // --- The commentary ---------------------------------------------------------------------------
    CommentaryBook commentary;              // by passage key, read once at creation
    platform::Vector2Int hoverSelection{};  // the Hebrew words under the mouse (first, last)

    // The area height as the cache keeps it: truncated toward zero, INT_MIN when not finite or
    // beyond int's range.
    static int FittedSize(float height);
    // The line ends of a greedy layout of `count` words: each line takes the longest run whose
    // span fits in limit, but at least one word. span(start, n) measures n words from start.
    static std::vector<int> GreedyBreaks(int count, float limit, const std::function<float(int, int)>& span);
    // The line ends of the balanced layout of `words` in an area `width` wide (see the source).
    static std::vector<int> BalancedBreaks(const std::vector<std::string_view>& words, float width,
                                           const std::function<float(int, int)>& span);
    // The word of row under x (from the line's left edge), or −1; a point in the gap between two
    // words goes to the nearer one, the midpoint to the right-hand word.
    static int HitWord(const ReadingLine& row, float x, bool rightToLeft);
};

}  // namespace devezer
