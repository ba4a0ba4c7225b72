#pragma once
// What the machine and the application can tell about themselves. Values the graphics layer
// knows (texture limits, formats, memory) are filled in by it when it starts; until then they
// keep conservative defaults.
#include <cstdint>
#include <string>

namespace platform {

enum class GraphicsApi { Null, OpenGLES3 };

struct GraphicsCaps {
    GraphicsApi api = GraphicsApi::Null;
    std::string deviceName = "none";
    int memoryMB = 0;
    int maxTextureSize = 4096;
    int max3DTextureSize = 256;
    int maxCubemapSize = 4096;
    bool supportsCompute = false;
    bool supports3DTextures = true;
    bool supportsTextureArrays = true;
    bool supportsRenderToRGBA16F = false;
    bool supportsRenderToRGBA32F = false;
    bool supportsRenderToRG32F = false;
    bool supportsRenderToRGBA8 = true;
    bool reversedDepth = false;
    bool linearColor = true;
    int shaderLevel = 45;
    int maxMsaa = 4;
};

class Device {
public:
    static int SystemMemoryMB();     // physical memory
    static int ProcessorCount();
    static std::string OperatingSystem();
    static int ApiLevel();           // the Android API level; 0 elsewhere
    static void SetApiLevel(int level);  // by a phone backend (and tests)
    static const std::string& AppVersion();
    static std::string UserPicturesFolder();

    static int ScreenWidth();
    static int ScreenHeight();
    static float Dpi();
    static void SetScreen(int width, int height, float dpi);

    static const GraphicsCaps& Graphics();
    static void SetGraphics(const GraphicsCaps& caps);
    // The screen may dim and sleep (-2: system setting, -1: never).
    static int SleepTimeout();
    static void SetSleepTimeout(int value);
};

}  // namespace platform
