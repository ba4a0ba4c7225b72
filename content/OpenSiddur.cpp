// The printed prayer book on the desk.
//
// Sections: the printed line table; making the book; the leaf; turns; following the voice.
#include "content/OpenSiddur.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Resources.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace devezer {

using platform::Vector2;
using platform::Vector3;
using platform::Vector4;

namespace {
constexpr float spineX = -7.2f;
constexpr float readerEdge = 2.73f, pageLength = 0.268f;
constexpr float spineLift = 0.86574f;  // m: the leaf's spine, 0.00074 above the resting surface there
constexpr float segment = OpenSiddur::Radius / 36;  // m: the leaf's columns, flat
// Fixed bounds of the leaf over a whole turn.
constexpr Vector3 leafCentre{-7.2f, 0.96f, 2.864f}, leafExtent{0.23f, 0.16f, 0.166f};

constexpr const char* current = "_Current";
constexpr const char* more = "_More";
constexpr const char* roll = "_Roll";
constexpr const char* marker = "_Marker";
constexpr const char* wordMark = "_Word";
constexpr const char* sheetFlag = "_Sheet";
}  // namespace

// --- The printed line table ---------------------------------------------------------------------------

PrintedLines ReadPrintedLines(std::span<const std::uint8_t> bytes) {
    platform::BinaryReader in(bytes);
    const std::int32_t count = in.ReadI32();
    // The smallest line: an empty key, spread, mark and word count.
    constexpr std::size_t smallestLine = 1 + 4 + 16 + 4;
    if (count < 0) throw platform::InvalidDataError("Invalid printed line count");
    if (static_cast<std::uint64_t>(count) > in.Remaining() / smallestLine)
        throw platform::EndOfDataError("The table ends before its " + std::to_string(count) + " lines");
    PrintedLines lines;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string key = in.ReadString();
        PrintedLine line;
        line.spread = in.ReadI32();
        line.mark = {in.ReadF32(), in.ReadF32(), in.ReadF32(), in.ReadF32()};
        const std::int32_t n = in.ReadI32();
        if (n < 0) throw platform::InvalidDataError("Invalid printed line count");
        if (static_cast<std::uint64_t>(n) > in.Remaining() / 8)
            throw platform::EndOfDataError("The line " + key + " ends before its " + std::to_string(n) + " words");
        line.words.resize(static_cast<std::size_t>(n));
        for (Vector2& w : line.words) w = {in.ReadF32(), in.ReadF32()};
        lines[std::move(key)].push_back(std::move(line));
    }
    return lines;
}

// --- Making the book ------------------------------------------------------------------------------------

OpenSiddur::OpenSiddur() = default;
OpenSiddur::~OpenSiddur() = default;

platform::Handle<OpenSiddur> OpenSiddur::Fit(platform::Scene& scene) {
    platform::SceneObject* pages = scene.Find(PagesObject);
    platform::Shader* shader = platform::Shader::Find(PaperShader);
    if (!pages || !shader || !shader->IsSupported()) return {};
    const auto table = platform::Resources::LoadBytes(LinesResource);
    if (!table) return {};
    platform::Renderer* surface = pages->GetComponent<platform::Renderer>();
    if (!surface || !surface->Enabled()) return {};

    // Everything the book reads comes first, so a failure leaves nothing behind.
    PrintedLines lines;
    std::array<std::unique_ptr<platform::Texture2D>, 3> pictures;
    try {
        lines = platform::Resources::Reading(LinesResource, [&] { return ReadPrintedLines(*table); });
        // The first spread is shown at once; the others are read from their files when turned to.
        for (int i = 0; i < 3; ++i) {
            const std::string path = "Study/Reading" + std::to_string(i);
            pictures[static_cast<std::size_t>(i)] =
                i == 0 ? platform::Texture2D::Load(path) : platform::Texture2D::LoadUnread(path);
            if (!pictures[static_cast<std::size_t>(i)]) return {};
            pictures[static_cast<std::size_t>(i)]->SetWrapMode(platform::WrapMode::Clamp);
        }
    } catch (const std::exception& e) {
        platform::Log::Warning(std::string("The printed prayer book could not be read. ") + e.what());
        return {};
    }

    platform::SceneObject* object = scene.CreateObject("Reading desk pages");
    OpenSiddur* book = object->AddComponent<OpenSiddur>();
    book->byPassage = std::move(lines);
    book->spreads = std::move(pictures);
    book->flat = std::make_unique<platform::Material>(shader, "Printed siddur");
    book->turn = std::make_unique<platform::Material>(shader, "Overleaf");
    book->turn->SetFloat(sheetFlag, 1);
    surface->SetSharedMaterial(book->flat.get());
    book->Bind();
    book->Settle();
    return book;
}

void OpenSiddur::OnDestroy() {
    if (leaf) leaf->SetSharedMaterial(nullptr);
    sheet.reset();
    turn.reset();
    flat.reset();
    spreads = {};
}

void OpenSiddur::SetSpread(int value) {
    if (value < 0 || value >= 3) return;
    next = value;
    Settle();
}

// --- The leaf -----------------------------------------------------------------------------------------

Vector3 OpenSiddur::OnPaper(float u, float v) {
    const float a = std::fabs(u);
    const float swell = std::pow(std::max(std::sin(platform::Pi * a), 0.0f), 0.81f);
    const float y =
        0.865f + 0.013f * a + 0.021f * swell + 0.003f * a * a * std::cos(1.41f * platform::Pi * v + u);
    return {Radius * u + spineX, y, pageLength * v + readerEdge};
}

void OpenSiddur::Bind() {
    std::vector<Vector2> uv(Vertices);
    std::vector<int> triangles;
    triangles.reserve(static_cast<std::size_t>((Rows - 1) * (Cols - 1) * 6));
    for (int r = 0; r < Rows; ++r) {
        const float v = static_cast<float>(r) / (Rows - 1);
        for (int k = 0; k < Cols; ++k) {
            const int e = r * Cols + k;
            // The leaf carries the left half of a spread: the spine at 0.5, the outer edge at 0.
            uv[static_cast<std::size_t>(e)] = {0.5f - static_cast<float>(k) / 72, v};
            if (k >= 1) {
                const float left =
                    OnPaper(-static_cast<float>(k) / 36, v).y - OnPaper(-static_cast<float>(k - 1) / 36, v).y;
                const float right =
                    OnPaper(static_cast<float>(k) / 36, v).y - OnPaper(static_cast<float>(k - 1) / 36, v).y;
                paper[static_cast<std::size_t>(e)] = {std::atan2(left, segment), std::atan2(right, segment),
                                                      std::sqrt(left * left + segment * segment),
                                                      std::sqrt(right * right + segment * segment)};
            }
            if (r < Rows - 1 && k < Cols - 1)
                triangles.insert(triangles.end(), {e, e + 1, e + Cols, e + 1, e + Cols + 1, e + Cols});
        }
    }
    sheet = std::make_unique<platform::Mesh>("Bound paper");
    sheet->MarkDynamic();
    sheet->SetVertices(curl);
    sheet->SetUVs(0, std::span<const Vector2>(uv));
    sheet->SetTriangles(triangles);
    sheet->SetBounds(platform::Bounds(leafCentre, leafExtent * 2));
    Owner().AddComponent<platform::MeshFilter>()->SetMesh(sheet.get());
    leaf = Owner().AddComponent<platform::MeshRenderer>();
    leaf->SetSharedMaterial(turn.get());
}

void OpenSiddur::Bend(float turnAmount) {
    const float theta = platform::Pi * turnAmount;
    const float s = std::sin(theta), c = std::cos(theta);
    const float over = std::max(c, 0.0f), under = std::min(c, 0.0f);
    const float b = std::clamp(turnAmount, 0.0f, 1.0f);
    for (int r = 0; r < Rows; ++r) {
        const float m = static_cast<float>(r) / (Rows - 1);
        const float z0 = readerEdge + pageLength * m;
        const float bow = s * (0.0018f * s * (0.5f - m) + 0.0099f);
        float x = spineX, y = spineLift, previousZ = z0;
        curl[static_cast<std::size_t>(r * Cols)] = {x, y, z0};
        for (int k = 1; k < Cols; ++k) {
            const Vector4 slope = paper[static_cast<std::size_t>(r * Cols + k)];
            // An S along the width while the leaf is up (the term in s), rotated about the spine,
            // lying on the left page's profile at 0 and on the right page's at 1.
            const float phi =
                s * ((0.45f - m) * 0.15f + (0.486f - (static_cast<float>(k) - 0.5f) / 36) * 0.68f) + theta +
                over * over * slope.x - under * under * slope.y;
            const float length = slope.z + b * (slope.w - slope.z);
            const float across = static_cast<float>(k) / 36;
            const float z = z0 + bow * across * across;
            const float dz = z - previousZ;
            const float h = std::sqrt(std::max(length * length - dz * dz, 0.0f));
            x -= std::cos(phi) * h;
            y += std::sin(phi) * h;
            curl[static_cast<std::size_t>(r * Cols + k)] = {x, y, z};
            previousZ = z;
        }
    }
    // Normalized gives zero for a vector of at most 1e-5.
    PageInward = (curl[109] - curl[110]).Normalized();
    PageNormal = Vector3::Cross(curl[147] - curl[73], PageInward).Normalized();
    if (!sheet) return;
    sheet->SetVertices(curl);
    sheet->RecalculateNormals();
    sheet->SetBounds(platform::Bounds(leafCentre, leafExtent * 2));
}

// --- Turns --------------------------------------------------------------------------------------------

bool OpenSiddur::Prepare(int destination) {
    if (destination < 0 || destination == spread || destination >= 3) return false;
    next = destination;
    const platform::Texture2D* shown = spreads[static_cast<std::size_t>(spread)].get();
    const platform::Texture2D* coming = spreads[static_cast<std::size_t>(destination)].get();
    if (flat) {
        flat->SetTexture(more, coming);
        flat->SetFloat(roll, 1);
        flat->SetVector(marker, Clear);
    }
    if (turn) {
        turn->SetTexture(current, shown);
        turn->SetTexture(more, coming);
    }
    if (leaf) leaf->SetEnabled(true);
    Bend(0);
    return true;
}

void OpenSiddur::Settle() {
    spread = next;
    if (leaf) leaf->SetEnabled(false);
    // Only the shown spread is kept: one picture is some megabytes on the device.
    for (std::size_t i = 0; i < spreads.size(); ++i)
        if (spreads[i] && static_cast<int>(i) != spread) spreads[i]->Unload();
    if (!flat) return;
    const platform::Texture2D* shown = spreads[static_cast<std::size_t>(spread)].get();
    flat->SetTexture(current, shown);
    flat->SetTexture(more, shown);
    flat->SetFloat(roll, 0);
    flat->SetVector(marker, Clear);
}

void OpenSiddur::ReadAhead() {
    const std::size_t coming = static_cast<std::size_t>(spread) + 1;
    if (Turning() || coming >= spreads.size() || !spreads[coming]) return;
    spreads[coming]->ReadAhead();
}

void OpenSiddur::HideMarker() {
    if (flat) flat->SetVector(marker, Clear);
}

// --- Following the voice -----------------------------------------------------------------------------

bool OpenSiddur::Follow(std::string_view key, int word, bool show, int& side, float& location,
                        float& horizontal) {
    side = 1;
    location = 0.5f;
    horizontal = 0.5f;
    const auto found = byPassage.find(key);
    if (found == byPassage.end() || found->second.empty() || word < 0) return false;
    if (found->second.front().spread != spread) return false;
    for (const PrintedLine& line : found->second) {
        const int n = static_cast<int>(line.words.size());
        if (word >= n) {
            word -= n;
            continue;
        }
        const Vector2 extent = line.words[static_cast<std::size_t>(word)];
        if (flat) {
            flat->SetVector(marker, show ? line.mark : Clear);
            flat->SetVector(wordMark, {extent.x, extent.y, 0, 0});
        }
        side = line.mark.y > 0.5f ? 1 : -1;
        location = line.mark.z;
        horizontal = (extent.x + extent.y) / 2;
        return true;
    }
    return false;
}

}  // namespace devezer
