#pragma once
// The still picture: the player camera's current view rendered again at a high resolution,
// several times with the camera moved by less than a pixel, and the renders averaged on the
// graphics device into one clean picture ("Study/Still": "Expose" folds a render into the
// average, "Finish" encodes it). Without compute shaders the picture is one plain render.
//
// The controller makes one when the still opens, calls Sample once a frame until Ready (one
// render a frame, so the window keeps answering while it develops), and Save on the player's
// word. The picture is saved as a PNG file in the game's pictures folder
// ($XDG_DATA_HOME/devezer/pictures, else ~/.local/share/devezer/pictures): written under a
// temporary name and then given its own, never over a file that is there.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/render/RenderPass.h"

namespace platform {
class Camera;
class ComputeBuffer;
class ComputeShader;
class RenderTexture;
class Texture;
class Texture2D;
struct DepthOfFieldSettings;
struct PipelineSettings;
}  // namespace platform

namespace devezer {

// The distance map of the still's view, measured at half its size with its first sample: the
// camera's depth and that of the water's surfaces turned into metres along the view.
class StudyRange final : public platform::RenderPass {
public:
    StudyRange(int width, int height, platform::ComputeShader* shader);
    ~StudyRange() override;
    // Makes the distance buffer and enqueues the measuring on the camera now beginning to render.
    void Capture(platform::Camera& camera);
    void Record(platform::RenderGraph& graph, platform::FrameData& frame) override;
    // Reads the map back (after the last plain sample); a map whose values hardly differ is no map.
    void Read();
    void Dispose();
    // The distance at a point of the picture (0..1, from the bottom left): the middle of the 3 x 3
    // values about it, within 0.065 .. 40 m; 0 without a map.
    float At(platform::Vector2 uv) const;
    bool Available() const { return !distances.empty(); }
    // Takes a map as read (for a test, or a device that measured it otherwise).
    void Use(std::vector<float> map);
    int Width() const { return width; }
    int Height() const { return height; }

private:
    int width, height;
    platform::ComputeShader* expose;
    int kernel;
    std::unique_ptr<platform::ComputeBuffer> depths;
    std::vector<float> distances;
    bool measured = false;
};

class StudyImage {
public:
    explicit StudyImage(platform::Camera& camera);
    ~StudyImage();
    StudyImage(const StudyImage&) = delete;
    StudyImage& operator=(const StudyImage&) = delete;

    // Takes one sample (nothing once Ready). The camera, the pipeline's render scale and the
    // depth of field are given back as they were, also when it throws.
    void Sample(platform::Camera& camera, platform::PipelineSettings* pipeline, platform::DepthOfFieldSettings* lens);
    // Saves the picture shown, once; a failure sets Failed (and logs "Unable to save the still. "
    // with the reason) and keeps the picture for another try.
    void Save();
    // Releases every target and the picture.
    void Dispose();

    bool Ready() const { return picture != nullptr && !developing; }
    // Focus mode: a point picked in the picture is brought into focus by a render through a lens
    // (Select); the refocused picture is shown and saved in place of the plain one.
    bool Focusing() const { return focusing; }
    bool Developing() const { return developing; }
    bool Focused() const { return focusing && portrait != nullptr; }
    bool CanFocus() const { return picture && range && range->Available(); }
    float Distance() const { return distance; }
    platform::Vector2 Point() const { return point; }
    void Select(platform::Vector2 uv, const platform::Camera& camera);
    void ToggleFocus();
    StudyRange* Range() const { return range.get(); }
    // The texture to show: the finished picture, else the last sample while it develops.
    const platform::Texture* Image() const;
    float Progress() const;
    int Width() const { return width; }
    int Height() const { return height; }
    int Count() const { return count; }
    int Samples() const { return sample; }
    // The file name the picture shown was saved under, empty until saved (and while a refocus
    // develops); the folder it went into.
    const std::string& Saved() const;
    const std::filesystem::path& SavedFolder() const { return savedFolder; }
    bool Failed() const { return failed; }
    const std::string& Failure() const { return failure; }
    bool LocalOnly() const { return localOnly; }
    // The picture shown as a PNG would hold it (rows top first); empty before Ready.
    const std::vector<std::uint8_t>& Pixels() const { return Focused() ? portraitPixels : pixels; }

    // --- The arithmetic of the still ---------------------------------------------------------------
    struct Size {
        int width = 8, height = 8;
    };
    // The still's size for a view of that aspect: a pixel budget by the device's memory, each
    // side a multiple of 8, within the largest texture.
    static Size Resolution(float aspect, int largestTexture, bool android, int systemMB, int graphicsMB);
    // The sub-pixel offset (pixels) of plain sample s of count.
    static platform::Vector2 Jitter(int s, int count);
    static float RadicalInverse(int n, int radix);

    // --- Saving ----------------------------------------------------------------------------------
    // Publishes the picture in a device gallery: there is none on a desktop, so false.
    static bool SaveInGallery(std::string_view fileName, std::span<const std::uint8_t> png);
    // The game's own pictures folder; throws std::runtime_error when neither $XDG_DATA_HOME
    // nor $HOME gives one.
    static std::filesystem::path PicturesFolder();
    // Writes bytes as a new file name in folder (made when missing): under a temporary name
    // first, then linked to its own, so a file of that name is never replaced and a failed write
    // leaves nothing behind. Throws std::runtime_error with the reason.
    static void WriteNew(const std::filesystem::path& folder, const std::string& name,
                         std::span<const std::uint8_t> bytes);
    // Where Save writes (the pictures folder unless a test sets another; empty: the default).
    static void SetFolder(std::filesystem::path folder);

private:
    void Finish();
    void ReleaseBuffers();
    void Abandon();

    int width = 8, height = 8;
    int count = 1, sample = 0;
    platform::ComputeShader* expose = nullptr;
    int add = -1, transfer = -1;
    std::unique_ptr<platform::RenderTexture> shutter;
    std::unique_ptr<platform::ComputeBuffer> sheets;
    std::unique_ptr<platform::Texture2D> picture, portrait;
    std::vector<std::uint8_t> pixels, portraitPixels;
    std::unique_ptr<StudyRange> range;
    bool focusing = false, developing = false;
    float distance = 0, previousDistance = 0, radius = 0;
    platform::Vector2 point{}, previousPoint{};
    std::string savedPlain, savedPortrait, failure;
    std::filesystem::path savedFolder;
    bool failed = false, localOnly = false;
};

}  // namespace devezer
