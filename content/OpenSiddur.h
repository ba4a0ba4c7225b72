#pragma once
// The printed prayer book lying open on the reading desk. It shows one of three printed
// two-page spreads on the book's pages, turns a single leaf from the left-hand page over to the
// right-hand page when the reading moves on to the next spread (a Hebrew book is read from right
// to left), and marks the printed line and word the voice is saying. The controller makes it
// once (Fit) and keeps it; the desk's posing starts turns, bends the leaf frame by frame, moves
// the hand along the leaf's corner and asks every frame which word to mark (Follow).
//
// World metres, y up. The spine runs along z at x = −7.2; each page is Radius wide; the pages run
// from z = 2.73 (the reader's edge) to z = 2.998. Page coordinates: u from −1 (outer edge of the
// left page) through 0 (the spine) to +1 (outer edge of the right page); v from 0 (the reader's
// edge) to 1 (the far edge). Across a spread picture and in a line's extents, horizontal
// positions run 0..1 over both pages with the spine at 0.5.
//
// Printed line table "Study/PrintedLines" (binary, little-endian; strings are a 7-bit length then
// UTF-8):
//   i32 count; count × { string key; i32 spread (0..2); f32 mark[4]; i32 n; n × (f32 from, f32 to) }
// A passage's lines are stored in reading order (keys may interleave); bytes after the last line
// are ignored. mark = (the line's bottom v, page side: 0 left or 1 right, the line's middle v, its
// top v) as the paper shader takes it; the words' extents run across the spread.
//
// Paper shader "Study/SiddurPaper": on the open pages ("Printed siddur") "_Current" is the
// shown spread and "_More" the one a turn reveals under the lifted leaf, "_Roll" 1 during a
// turn, "_Marker" the marked line (Clear: none) and "_Word" (from, to, 0, 0) the marked word; on
// the turning leaf ("Overleaf", "_Sheet" 1) the face that lay on the left page shows "_Current"
// and its back the destination's right-hand page from "_More".
#include <array>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Vector.h"
#include "platform/render/Renderer.h"

namespace platform {
class Material;
class Mesh;
class Scene;
class Texture2D;
}  // namespace platform

namespace devezer {

// One printed line of the book.
struct PrintedLine {
    int spread = 0;                        // 0..2
    std::vector<platform::Vector2> words;  // per printed word in reading order: (from, to)
    platform::Vector4 mark{};              // the line's highlight, as the paper shader takes it
};
using PrintedLines = std::map<std::string, std::vector<PrintedLine>, std::less<>>;

// Reads a printed line table. Throws EndOfDataError when it ends inside a line or before the
// lines or words its counts give ("The table ends before its " + count + " lines", "The line " +
// key + " ends before its " + n + " words"), InvalidDataError "Invalid printed line count" for a
// negative count (of lines or of a line's words).
PrintedLines ReadPrintedLines(std::span<const std::uint8_t> bytes);

class OpenSiddur final : public platform::Component {
public:
    static constexpr int Cols = 37, Rows = 17;  // the leaf's vertex grid: spine..outer edge, reader..far edge
    static constexpr float Radius = 0.198f;     // m, one page's width
    static constexpr int Vertices = Cols * Rows;
    static constexpr platform::Vector4 Clear{0, 0, -1, 0};  // "_Marker" without a highlight
    static constexpr const char* PagesObject = "SiddurPages";
    static constexpr const char* PaperShader = "Study/SiddurPaper";
    static constexpr const char* LinesResource = "Study/PrintedLines";

    OpenSiddur();
    ~OpenSiddur() override;

    // Builds the book on the scene's "SiddurPages": nullptr, leaving nothing behind, when that
    // object (or an enabled renderer on it), the paper shader (or its support on this device),
    // the printed line table or one of the spreads "Study/Reading0".."2" is missing. A table that
    // does not read is logged once as a warning and gives no book. Otherwise the book shows
    // spread 0, unmarked, the leaf hidden, on the new object "Reading desk pages".
    static platform::Handle<OpenSiddur> Fit(platform::Scene& scene);

    int Spread() const { return spread; }
    // Shows spread value (0..2) at once, ending any turn; other values change nothing.
    void SetSpread(int value);
    bool Turning() const { return spread != next; }
    // The leaf's outer edge near the reader (row 2, column 36), world; the turning hand follows it.
    platform::Vector3 PageCorner() const { return curl[110]; }
    // Unit normal of the leaf near that corner and unit direction from the leaf's outer edge
    // toward the spine there, after the last Bend.
    platform::Vector3 PageNormal{0, 1, 0};
    platform::Vector3 PageInward{1, 0, 0};

    // Starts a turn to spread destination; false, changing nothing, when it is not 0..2 or is
    // the shown spread (also during a turn to another one).
    bool Prepare(int destination);
    // Shapes the leaf for a turn amount 0 (on the left page) .. 1 (on the right page).
    void Bend(float turnAmount);
    // Ends a turn: the destination is shown, the leaf hidden, the highlight cleared.
    void Settle();
    // Has the spread after the shown one read from its file ahead of the turn to it, so the turn
    // does not wait for it; a spread at hand already costs nothing, so it may be asked every frame.
    void ReadAhead();
    // The resting surface of the open book at page coordinates (u, v), world.
    static platform::Vector3 OnPaper(float u, float v);
    void HideMarker();
    // Marks printed word `word` of passage key (its line only when show): true with side (+1
    // right page, −1 left), location (the line's middle v) and horizontal (the word's centre
    // across the spread). False, leaving the paper as it was, when the passage has no printed
    // lines, its first line is not on the shown spread, or word is negative or past its words;
    // side, location and horizontal are then 1, 0.5 and 0.5.
    bool Follow(std::string_view key, int word, bool show, int& side, float& location, float& horizontal);

    // The book's parts, for the posing and the tests.
    const PrintedLines& Lines() const { return byPassage; }
    const std::array<platform::Vector3, Vertices>& Curl() const { return curl; }
    platform::Material* Flat() const { return flat.get(); }
    platform::Material* Turn() const { return turn.get(); }
    platform::MeshRenderer* Leaf() const { return leaf.Get(); }
    const platform::Texture2D* SpreadPicture(int i) const {
        return spreads[static_cast<std::size_t>(i)].get();
    }

    void OnDestroy() override;

private:
    void Bind();

    PrintedLines byPassage;
    std::array<std::unique_ptr<platform::Texture2D>, 3> spreads;
    std::array<platform::Vector3, Vertices> curl{};
    std::array<platform::Vector4, Vertices> paper{};  // per vertex: left and right slope angles and lengths
    std::unique_ptr<platform::Mesh> sheet;            // "Bound paper"
    platform::Handle<platform::MeshRenderer> leaf;
    std::unique_ptr<platform::Material> flat;  // "Printed siddur"
    std::unique_ptr<platform::Material> turn;  // "Overleaf"
    int spread = 0, next = 0;
};

}  // namespace devezer
