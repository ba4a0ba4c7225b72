// The devezer executable: parses the command line, builds the engine with its layers, loads
// the scene and runs the frame loop.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "app/CommandLine.h"
#include "app/ErrorScreen.h"
#include "app/Game.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/sdl/SdlWindow.h"

#ifndef DEVEZER_DEFAULT_ASSETS
#define DEVEZER_DEFAULT_ASSETS "assets"
#endif
#ifndef DEVEZER_DEFAULT_GENERATED
#define DEVEZER_DEFAULT_GENERATED "generated"
#endif

int main(int argc, char** argv) {
    devezer::CommandLine cl;
    try {
        cl = devezer::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "devezer: %s\n%s", e.what(), devezer::Usage());
        return 2;
    }
    if (cl.help) {
        std::fputs(devezer::Usage(), stdout);
        return 0;
    }
    auto& o = cl.options;
    if (o.assets.empty()) o.assets = DEVEZER_DEFAULT_ASSETS;
    if (o.generated.empty()) o.generated = DEVEZER_DEFAULT_GENERATED;

    try {
        platform::Engine engine(o);
        if (!o.headless) engine.AddLayer(std::make_unique<platform::SdlWindow>());
        devezer::AddPlatformLayers(engine);
        engine.SetSceneBuilder([](platform::Scene& scene) { devezer::BuildGame(scene); });
        try {
            devezer::CheckResourceFolders(o.assets, o.generated);
            devezer::ReadGameAhead();
            engine.Start();
            const int code = engine.Run();
            engine.Stop();
            return code;
        } catch (const std::exception& e) {
            // The game could not be created, at start or when the morning started over: nothing
            // of it runs. Headless runs end here with the message; a window shows it until the
            // player closes it.
            platform::Log::Error(e.what());
            std::fprintf(stderr, "devezer: %s\n", e.what());
            if (o.headless) return 1;
            const std::string message = e.what();
            engine.SetSceneBuilder([message](platform::Scene& scene) { devezer::BuildErrorScreen(scene, message); });
            engine.Loop().Load();
            engine.Run();
            engine.Stop();
            return 1;
        }
    } catch (const std::exception& e) {
        platform::Log::Error(e.what());
        std::fprintf(stderr, "devezer: %s\n", e.what());
        return 1;
    }
}
