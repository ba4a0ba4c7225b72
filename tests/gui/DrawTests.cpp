// Drawing: the recorded list and geometry of turned rounded panels, textured quads, clips and
// the glyph atlas.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include "GuiFixture.h"
#include "platform/gui/Font.h"
#include "platform/gui/GlyphAtlas.h"
#include "platform/gui/GuiPainter.h"

using namespace platform;
using devezer_test::GuiFixture;
using devezer_test::Ink;

namespace {
Vector2 Map(const Matrix4x4& m, Vector2 p) { return m.MultiplyPoint3x4(Vector3(p, 0)).XY(); }

bool Near(Vector2 a, Vector2 b, float tolerance = 1e-3f) { return (a - b).Magnitude() <= tolerance; }

// A texture pointer for calls that only pass it on.
const Texture* FakeTexture(int& token) { return reinterpret_cast<const Texture*>(&token); }
}  // namespace

TEST_F(GuiFixture, TurnedRoundedPanelIsRecordedAndDrawnInItsTurnedShape) {
    GuiRecorder recorder;
    context.SetRecorder(&recorder);
    const Color parchment{1, 0.974f, 0.912f, 1}, shade{0.008f, 0.035f, 0.06f, 0.23f};
    const Rect body{60, 50, 80, 60};
    const Vector2 pivot{100, 80};
    Gui::Scale({1.5f, 1.5f});  // the interface's unit scale
    Matrix4x4 turned;
    {
        MatrixScope keep;
        Gui::RotateAroundPivot(10, pivot);
        turned = Gui::Matrix();
        Gui::DrawRect({body.x - 3, body.y + 6, body.width + 6, body.height + 2}, shade, 15);
        Gui::DrawRect(body, parchment, 12);
    }
    EXPECT_EQ(Gui::Matrix(), Matrix4x4::Scale({1.5f, 1.5f, 1})) << "the scope restores the matrix";
    Gui::DrawRect({0, 0, 10, 10}, parchment, 0);

    // The matrix: the pivot stays (scaled); +x turns 10 degrees toward +y, clockwise on screen.
    EXPECT_TRUE(Near(Map(turned, pivot), pivot * 1.5f));
    const float a = 10 * Deg2Rad;
    EXPECT_TRUE(Near(Map(turned, pivot + Vector2{10, 0}), (pivot + Vector2{10 * std::cos(a), 10 * std::sin(a)}) * 1.5f));

    const auto fills = recorder.Of(GuiRecord::Kind::Fill);
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0].color, shade);
    EXPECT_EQ(fills[0].radius, 15);
    EXPECT_EQ(fills[1].rect, body);
    EXPECT_EQ(fills[1].radius, 12);
    EXPECT_EQ(fills[1].color, parchment);
    EXPECT_EQ(fills[1].matrix, turned);
    EXPECT_EQ(fills[2].matrix, Matrix4x4::Scale({1.5f, 1.5f, 1}));

    // Geometry: back in the panel's own units every vertex lies on the rounded shape, within
    // the soft edge's half pixel.
    context.BeginFrame();
    Gui::SetMatrix(turned);
    Gui::DrawRect(body, Color::White(), 12);
    const Matrix4x4 back = turned.Inverse();
    const float slack = 0.6f / 1.5f;  // half a pixel, a little more at mitred arc points
    for (const OverlayVertex& v : context.Overlay().vertices) {
        const Vector2 p = Map(back, v.position);
        ASSERT_GE(p.x, body.x - slack);
        ASSERT_LE(p.x, body.XMax() + slack);
        ASSERT_GE(p.y, body.y - slack);
        ASSERT_LE(p.y, body.YMax() + slack);
        const Vector2 c{std::clamp(p.x, body.x + 12, body.XMax() - 12), std::clamp(p.y, body.y + 12, body.YMax() - 12)};
        ASSERT_LE((p - c).Magnitude(), 12 + slack) << "outside a corner arc";
    }
    // Painted: the middle is covered, the square corners are not.
    const Image image = Paint(260, 220, {0, 0, 0, 255});
    auto covered = [&](Vector2 local) {
        const Vector2 s = Map(turned, local);
        return image.rgba[static_cast<std::size_t>((static_cast<int>(s.y) * image.width + static_cast<int>(s.x)) * 4)];
    };
    EXPECT_EQ(covered(body.Center()), 255);
    EXPECT_EQ(covered({body.x + 14, body.y + 14}), 255);
    for (Vector2 corner : {Vector2{body.x + 1.5f, body.y + 1.5f}, Vector2{body.XMax() - 1.5f, body.y + 1.5f},
                           Vector2{body.XMax() - 1.5f, body.YMax() - 1.5f}, Vector2{body.x + 1.5f, body.YMax() - 1.5f}})
        EXPECT_EQ(covered(corner), 0) << corner.x << "," << corner.y;
}

TEST_F(GuiFixture, AFillDrawnAgainUnchangedGivesTheSameTrianglesWhereverItLands) {
    const Rect panel{30, 40, 120, 70};
    auto own = [&] {
        const OverlayBatch& b = context.Overlay();
        std::vector<OverlayVertex> v(b.vertices.begin(), b.vertices.end());
        std::vector<std::uint32_t> i(b.indices.begin(), b.indices.end());
        return std::pair{v, i};
    };
    Gui::DrawRect(panel, {0.2f, 0.4f, 0.6f, 1}, 14);
    const auto [vertices, indices] = own();
    ASSERT_FALSE(indices.empty());

    // The next frame draws another shape first, so the same panel's triangles start later.
    context.BeginFrame();
    Gui::DrawRect({0, 0, 20, 10}, Color::White(), 3);
    const OverlayBatch& b = context.Overlay();
    const std::size_t firstVertex = b.vertices.size(), firstIndex = b.indices.size();
    Gui::DrawRect(panel, {0.2f, 0.4f, 0.6f, 1}, 14);
    ASSERT_EQ(b.vertices.size() - firstVertex, vertices.size());
    ASSERT_EQ(b.indices.size() - firstIndex, indices.size());
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        EXPECT_EQ(b.vertices[firstVertex + k].position, vertices[k].position);
        EXPECT_EQ(b.vertices[firstVertex + k].color, vertices[k].color);
    }
    for (std::size_t k = 0; k < indices.size(); ++k)
        ASSERT_EQ(b.indices[firstIndex + k], indices[k] + firstVertex);
    EXPECT_EQ(b.commands.back().firstIndex + b.commands.back().indexCount, b.indices.size());

    // Changed in colour or place, it is drawn as it now is.
    context.BeginFrame();
    Gui::DrawRect(panel, {1, 0, 0, 1}, 14);
    Gui::DrawRect({panel.x + 5, panel.y, panel.width, panel.height}, {0.2f, 0.4f, 0.6f, 1}, 14);
    const std::size_t n = vertices.size();
    ASSERT_EQ(b.vertices.size(), 2 * n);
    EXPECT_EQ(b.vertices[0].color, Color32(255, 0, 0, 255));
    EXPECT_TRUE(Near(b.vertices[n].position, vertices[0].position + Vector2{5, 0}));
}

TEST_F(GuiFixture, TexturedQuadsShowTheirUvRectUprightWithTheTint) {
    int token = 0;
    const Texture* picture = FakeTexture(token);
    Gui::SetColor({1, 1, 1, 0.5f});
    Gui::DrawTexture({10, 20, 100, 50}, picture, {0.25f, 0.5f, 0.5f, 0.25f}, {1, 0.5f, 0, 1});
    const OverlayBatch& batch = context.Overlay();
    ASSERT_EQ(batch.commands.size(), 1u);
    EXPECT_EQ(batch.commands[0].texture, picture);
    EXPECT_FALSE(batch.commands[0].alphaOnly);
    // The vertices nearest the rect's top-left and bottom-right corners carry the uv rect's
    // top-left (v up: y + height) and bottom-right.
    auto nearest = [&](Vector2 p) {
        return *std::min_element(batch.vertices.begin(), batch.vertices.end(), [&](const auto& a, const auto& b) {
            return (a.position - p).SqrMagnitude() < (b.position - p).SqrMagnitude();
        });
    };
    EXPECT_TRUE(Near(nearest({10, 20}).uv, {0.25f, 0.75f}));
    EXPECT_TRUE(Near(nearest({110, 70}).uv, {0.75f, 0.5f}));
    EXPECT_EQ(nearest({60, 45}).color, Color32(255, 128, 0, 128));
    // A missing texture draws nothing.
    const std::size_t before = batch.vertices.size();
    Gui::DrawTexture({0, 0, 10, 10}, nullptr);
    EXPECT_EQ(batch.vertices.size(), before);
}

TEST_F(GuiFixture, NothingIsDrawnOutsideTheClips) {
    const Color32 ground{0, 0, 0, 255};
    auto font = LoadFont("Study/BayitText");
    Gui::PushClip({20, 20, 50, 30});
    Gui::DrawRect({0, 0, 200, 100}, Color::White());
    Gui::PushClip({60, 0, 100, 100});  // nested: only x 60..70 remains
    Gui::DrawRect({0, 60, 200, 40}, Color::White());  // outside the outer clip: nothing
    Gui::PopClip();
    Gui::PushClip({100, 0, 20, 20});  // disjoint from the outer clip: nothing at all
    const std::size_t before = context.Overlay().indices.size();
    Gui::DrawRect({0, 0, 200, 100}, Color::White());
    Gui::Label({0, 0, 200, 100}, "Nothing", {.font = font.get(), .fontSize = 20});
    EXPECT_EQ(context.Overlay().indices.size(), before);
    Gui::PopClip();
    Gui::PopClip();
    // A label that clips itself, under a doubled scale: its rect is 20..60 x 120..140 on screen.
    Gui::Scale({2, 2});
    Gui::Label({10, 60, 20, 10}, "Clipped label that overflows", {.font = font.get(), .fontSize = 14, .clipping = true});
    Gui::SetMatrix(Matrix4x4::Identity());

    ASSERT_FALSE(context.Overlay().commands.empty());
    EXPECT_EQ(context.Overlay().commands[0].clip, (RectInt{20, 20, 50, 30}));
    const Image image = Paint(200, 160, ground);
    EXPECT_GT(Ink(image, 20, 20, 70, 50, ground), 50 * 30 - 1);
    EXPECT_EQ(Ink(image, 0, 0, 200, 20, ground), 0);
    EXPECT_EQ(Ink(image, 0, 50, 200, 120, ground), 0);
    EXPECT_EQ(Ink(image, 70, 0, 200, 120, ground), 0);
    EXPECT_GT(Ink(image, 20, 120, 60, 140, ground), 20);
    EXPECT_EQ(Ink(image, 60, 110, 200, 160, ground), 0) << "the label's overflow is cut at its rect";
    EXPECT_EQ(Ink(image, 0, 140, 200, 160, ground), 0);
}

TEST_F(GuiFixture, GlyphsAreRenderedOnceAndAtlasPagesStartAgainWhenFull) {
    auto font = LoadFont("Study/BayitText");
    TextStyle style{.font = font.get(), .fontSize = 18};
    Gui::Label({0, 0, 300, 30}, "Rise and wash", style);
    context.EndFrame();
    const int glyphs = context.Atlas().GlyphCount();
    const int updates = host.updates;
    EXPECT_GT(glyphs, 0);
    context.BeginFrame();
    Gui::Label({5, 40, 300, 30}, "Rise and wash", style);  // moved by whole pixels: same glyphs
    context.EndFrame();
    EXPECT_EQ(context.Atlas().GlyphCount(), glyphs);
    EXPECT_EQ(host.updates, updates) << "nothing new to copy";

    // The coverage in the page is the glyph as the font renders it.
    const ShapedGlyph g = font->Shape("R").glyphs.at(0);
    const AtlasGlyph& placed = context.Atlas().Get(*font, g.face, g.glyph, 18, 0);
    const GlyphBitmap bitmap = font->Rasterize(g.face, g.glyph, 18, 0);
    ASSERT_EQ(placed.width, bitmap.width);
    const AtlasPage& page = context.Atlas().Page(placed.page);
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            ASSERT_EQ(page.pixels[static_cast<std::size_t>((placed.y + y) * page.width + placed.x + x)],
                      bitmap.coverage[static_cast<std::size_t>(y * bitmap.width + x)]);

    // A small atlas that overflows its page budget keeps its pages but starts again.
    GlyphAtlas small(64, 1);
    for (const ShapedGlyph& s : font->Shape("ABCDEFGHIJKLMNOPQRSTUVWXYZ").glyphs) small.Get(*font, s.face, s.glyph, 30, 0);
    ASSERT_GT(small.PageCount(), 1);
    const int pages = small.PageCount();
    const std::uint64_t generation = small.Generation();
    EXPECT_NE(generation, context.Atlas().Generation());
    small.BeginFrame();
    EXPECT_NE(small.Generation(), generation) << "what was read of the pages before no longer holds";
    EXPECT_EQ(small.GlyphCount(), 0);
    EXPECT_EQ(small.PageCount(), pages);
    small.Get(*font, g.face, g.glyph, 30, 0);
    EXPECT_EQ(small.GlyphCount(), 1);
}

TEST_F(GuiFixture, ALabelDrawnAgainUnchangedIsTheSameAndReadsItsOwnAtlas) {
    auto font = LoadFont("Study/BayitText");
    const TextStyle style{.font = font.get(), .fontSize = 18, .clipping = true};
    const Rect where{10, 10, 300, 30};
    auto quads = [&](GuiContext& in, std::size_t from) {
        const OverlayBatch& b = in.Overlay();
        return std::vector<OverlayVertex>(b.vertices.begin() + static_cast<std::ptrdiff_t>(from), b.vertices.end());
    };
    Gui::Label(where, "Rise and wash", style);
    const std::vector<OverlayVertex> first = quads(context, 0);
    ASSERT_FALSE(first.empty());
    context.BeginFrame();
    Gui::DrawRect({0, 0, 5, 5}, Color::White());
    const std::size_t from = context.Overlay().vertices.size();
    Gui::Label(where, "Rise and wash", style);
    const std::vector<OverlayVertex> again = quads(context, from);
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again[i].position, first[i].position);
        EXPECT_EQ(again[i].uv, first[i].uv);
    }
    const OverlayBatch& b = context.Overlay();
    EXPECT_EQ(b.commands.back().texture, context.Atlas().Page(0).texture);
    EXPECT_EQ(b.commands.back().clip, (RectInt{10, 10, 300, 30}));
    EXPECT_EQ(b.commands.back().firstIndex + b.commands.back().indexCount, b.indices.size());
    EXPECT_EQ(b.indices.back(), b.vertices.size() - 1);

    // Another interface with an atlas of its own packs other words first: the same label there
    // takes the places its own atlas gives.
    GuiContext other;
    other.SetTextureHost(&host);
    GuiContext::MakeCurrent(&other);
    other.BeginFrame();
    other.BeginEvent(repaint);
    Gui::Label(where, "Quiet", style);
    const std::size_t after = other.Overlay().vertices.size();
    Gui::Label(where, "Rise and wash", style);
    const std::vector<OverlayVertex> elsewhere = quads(other, after);
    other.EndEvent();
    GuiContext::MakeCurrent(&context);
    ASSERT_EQ(elsewhere.size(), first.size());
    EXPECT_NE(elsewhere[0].uv, first[0].uv);
}

// The caches' store: a run stays held until the ring comes round over it, a run that does not
// fit before the end starts the next lap, and one longer than the ring is not taken.
TEST(KeptRing, ARunIsHeldUntilTheRingComesRoundOverIt) {
    KeptRing<int> ring(10);
    KeptRing<int>::Place a, b, c, d, none;
    std::fill_n(ring.Take(4, a), 4, 1);
    std::fill_n(ring.Take(4, b), 4, 2);
    int* third = ring.Take(4, c);  // 8 + 4 is past the end: from the start again, over a
    ASSERT_NE(third, nullptr);
    std::fill_n(third, 4, 3);
    EXPECT_EQ(c.at % 10, 0u);
    EXPECT_FALSE(ring.Holds(a));
    EXPECT_TRUE(ring.Holds(b));
    EXPECT_TRUE(ring.Holds(c));
    const std::span<const int> kept = ring.At(b);
    EXPECT_TRUE(std::all_of(kept.begin(), kept.end(), [](int v) { return v == 2; }));
    EXPECT_EQ(ring.Take(11, none), nullptr);
    EXPECT_TRUE(ring.Holds(b)) << "a run refused writes nothing";
    ring.Take(1, d);  // over the first of b's
    EXPECT_FALSE(ring.Holds(b));
    EXPECT_TRUE(ring.Holds(c));
    EXPECT_TRUE(ring.Holds(d));
}

// A label and a panel drawn every frame stay the most recent of their sets while other words
// and shapes pass through the caches; once those have gone round the rings and written over
// their kept copies, they are drawn anew, the same as at first.
TEST_F(GuiFixture, ADrawingWhoseKeptCopyWasWrittenOverIsDrawnAnew) {
    auto font = LoadFont("Study/BayitText");
    const TextStyle style{.font = font.get(), .fontSize = 18};
    const Rect where{10, 10, 300, 30}, panel{20, 50, 90, 40};
    const OverlayBatch& b = context.Overlay();
    auto drawn = [&] {
        Gui::Label(where, "Rise and wash", style);
        Gui::DrawRect(panel, {0.3f, 0.5f, 0.2f, 1}, 9);
        return std::vector<OverlayVertex>(b.vertices.begin(), b.vertices.end());
    };
    const std::vector<OverlayVertex> first = drawn();
    std::size_t passed = 0;
    for (int k = 0; passed < 3 * std::max(keptLabelVertices, keptFillVertices); ++k) {
        context.BeginFrame();
        const std::vector<OverlayVertex> again = drawn();
        ASSERT_EQ(again.size(), first.size()) << "frame " << k;
        for (std::size_t i = 0; i < first.size(); ++i) {
            ASSERT_EQ(again[i].position, first[i].position) << "frame " << k << ", vertex " << i;
            ASSERT_EQ(again[i].uv, first[i].uv) << "frame " << k << ", vertex " << i;
        }
        Gui::Label({10, 100, 400, 30}, "Modeh ani " + std::to_string(k), style);
        Gui::DrawRect({30, 140, 50.0f + static_cast<float>(k % 97), 20}, Color::White(), 6);
        passed += b.vertices.size() - first.size();
    }
}

// A glyph rendered on demand queues its other quarter-pixel offsets; rendered ahead, the same
// words set a quarter pixel further along need nothing new. A font destroyed meanwhile is passed
// over, and working ahead stops at the page budget instead of starting the atlas again.
TEST_F(GuiFixture, GlyphsAreRenderedAheadAtTheirOtherOffsets) {
    auto font = LoadFont("Study/BayitText");
    TextStyle style{.font = font.get(), .fontSize = 18};
    Gui::Label({0, 0, 300, 30}, "Wash the hands", style);
    const int shown = context.Atlas().GlyphCount();
    EXPECT_EQ(context.Atlas().AheadCount(), 3 * shown);
    std::set<std::pair<int, std::uint32_t>> letters;
    for (const ShapedGlyph& g : font->Shape("Wash the hands").glyphs) letters.insert({g.face, g.glyph});
    while (context.Atlas().PrepareAhead()) {
    }
    EXPECT_EQ(context.Atlas().AheadCount(), 0);
    const int all = 4 * static_cast<int>(letters.size());
    EXPECT_EQ(context.Atlas().GlyphCount(), all);
    for (const float x : {0.25f, 0.5f, 0.75f}) Gui::Label({x, 0, 300, 30}, "Wash the hands", style);
    EXPECT_EQ(context.Atlas().GlyphCount(), all) << "every offset was ready";

    {
        auto gone = LoadFont("Study/BayitBold");
        TextStyle bold{.font = gone.get(), .fontSize = 18};
        Gui::Label({0, 40, 300, 30}, "Dry", bold);
    }
    const int before = context.Atlas().GlyphCount();
    while (context.Atlas().PrepareAhead()) {
    }
    EXPECT_EQ(context.Atlas().GlyphCount(), before) << "nothing of a font that is gone";

    GlyphAtlas small(64, 2);
    for (const ShapedGlyph& g : font->Shape("AB").glyphs) small.Get(*font, g.face, g.glyph, 30, 0);
    ASSERT_EQ(small.PageCount(), 1);
    while (small.PrepareAhead()) {
    }
    const int kept = small.GlyphCount();
    EXPECT_GT(kept, 2);
    EXPECT_LT(kept, 8) << "the two pages hold fewer than every offset";
    small.BeginFrame();
    EXPECT_EQ(small.GlyphCount(), kept) << "working ahead never overflows the budget";
}

// A rehearsal draws nothing; its labels queue their glyphs at every offset, once each, and the
// label drawn afterwards renders none on demand. A shaping deadline stops at the first new line
// after it, keeping what was shaped.
TEST_F(GuiFixture, ARehearsalQueuesGlyphsAndDrawsNothing) {
    auto font = LoadFont("Study/BayitText");
    TextStyle style{.font = font.get(), .fontSize = 18};
    std::set<std::uint32_t> letters;
    for (const ShapedGlyph& g : font->Shape("Netilat yadayim").glyphs) letters.insert(g.glyph);
    context.SetRehearsing(true);
    EXPECT_TRUE(Gui::Rehearsing());
    Gui::DrawRect({0, 0, 50, 50}, Color::White(), 4);
    for (int i = 0; i < 2; ++i) Gui::Label({0, 0, 300, 30}, "Netilat yadayim", style);
    context.SetRehearsing(false);
    EXPECT_TRUE(context.Overlay().commands.empty());
    EXPECT_EQ(context.Atlas().GlyphCount(), 0);
    EXPECT_EQ(context.Atlas().AheadCount(), 4 * static_cast<int>(letters.size()));
    while (context.Atlas().PrepareAhead()) {
    }
    Gui::Label({0.5f, 0, 300, 30}, "Netilat yadayim", style);
    EXPECT_EQ(context.Atlas().GlyphCount(), 4 * static_cast<int>(letters.size())) << "nothing new on demand";
    EXPECT_FALSE(context.Overlay().commands.empty());

    const ShapedLine* first = nullptr;
    {
        const Font::ShapingDeadline passed(std::chrono::steady_clock::now() - std::chrono::seconds(1));
        first = &font->Shape("Modeh ani");  // the first line is always shaped
        EXPECT_THROW(font->Shape("lefanecha"), Font::DeadlinePassed);
        EXPECT_EQ(&font->Shape("Modeh ani"), first);
    }
    EXPECT_FALSE(font->Shape("lefanecha").glyphs.empty()) << "the deadline ends with its scope";
}

TEST_F(GuiFixture, GlyphQuadsFollowTheMatrixAndAreRenderedAtTheirScreenSize) {
    auto font = LoadFont("Study/BayitText");
    const std::string text = "Tallit katan";
    struct Case {
        const char* name;
        Vector2 scale;
        float degrees;
        float size;
        float renderedPixels;  // the size the atlas keeps the glyphs at
    };
    const Case cases[] = {
        {"plain", {1, 1}, 0, 20, 20},
        {"scaled", {2, 2}, 0, 20, 40},
        {"turned", {1.5f, 1.5f}, 30, 20, 30},
        {"huge", {1, 1}, 0, 220, GlyphAtlas::kMaxPixelSize},
    };
    for (const Case& c : cases) {
        context.BeginFrame();
        Gui::SetMatrix(Matrix4x4::Identity());
        Gui::Scale(c.scale);
        Gui::RotateAroundPivot(c.degrees, {50, 50});
        const Rect rect{20, 30, 2000, font->LineHeight(c.size)};
        Gui::Label(rect, text, {.font = font.get(), .fontSize = c.size});
        const Matrix4x4 back = Gui::Matrix().Inverse();
        const float width = font->Width(text, c.size);
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const OverlayVertex& v : context.Overlay().vertices) {
            const Vector2 p = Map(back, v.position);
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        // In the label's own units the ink spans the advance box and sits in the line.
        EXPECT_NEAR(x0, rect.x, c.size * 0.12f) << c.name;
        EXPECT_NEAR(x1, rect.x + width, c.size * 0.12f) << c.name;
        EXPECT_GE(y0, rect.y - 1) << c.name;
        EXPECT_LE(y1, rect.YMax() + 1) << c.name;
        // The first glyph starts on a whole pixel: it is in the atlas at the screen size.
        const ShapedGlyph t = font->Shape("T").glyphs.at(0);
        const int glyphs = context.Atlas().GlyphCount();
        context.Atlas().Get(*font, t.face, t.glyph, c.renderedPixels, 0);
        EXPECT_EQ(context.Atlas().GlyphCount(), glyphs) << c.name;
    }
}
