#pragma once
// A headless scene for the rendering folder's tests: the null device, the hand-made shaders and
// the generated textures and models, and a folder of this test's own files searched first
// (removed again, also when the test fails).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/io/Device.h"
#include "platform/io/Resources.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/null/NullBackend.h"

namespace devezer::testing {

class RenderingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("devezer-rendering-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(folder);
        platform::Resources::SetRoots({folder, DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
        platform::Graphics::Start(std::make_unique<platform::NullBackend>(64, 64));
        platform::Log::Clear();
        scene = std::make_unique<platform::Scene>("Rendering test");
    }
    void TearDown() override {
        if (scene) scene->Clear();
        scene.reset();
        materials.clear();
        meshes.clear();
        platform::Shader::ClearCache();
        platform::Shader::ClearGlobals();
        platform::Graphics::Stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Writes a file of this test under its resource path.
    void Put(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        const auto file = folder / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A material of the standard shader with a base colour, named as the scene would name it.
    platform::Material* Source(const std::string& name, platform::Color colour = {0.5f, 0.5f, 0.5f, 1}) {
        materials.push_back(platform::Material::Create("Engine/StandardLit", name));
        materials.back()->SetColor("_BaseColor", colour);
        return materials.back().get();
    }
    // An object with a mesh renderer of a small triangle and these materials.
    platform::MeshRenderer* Piece(const std::string& name, std::vector<platform::Material*> slots,
                                  platform::Transform* parent = nullptr, bool thirdUvs = false) {
        auto mesh = std::make_unique<platform::Mesh>(name);
        const platform::Vector3 p[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->SetVertices(p);
        if (thirdUvs) {
            const platform::Vector2 uv[] = {{0, 0}, {1, 0}, {0, 1}};
            mesh->SetUVs(2, uv);
        }
        const int tris[] = {0, 1, 2};
        for (std::size_t i = 0; i < std::max<std::size_t>(slots.size(), 1); ++i) mesh->SetTriangles(tris, int(i));
        platform::SceneObject* o = scene->CreateObject(name, parent);
        o->AddComponent<platform::MeshFilter>()->SetMesh(mesh.get());
        meshes.push_back(std::move(mesh));
        auto* r = o->AddComponent<platform::MeshRenderer>();
        r->SetSharedMaterials(slots);
        return r;
    }

    std::filesystem::path folder;
    std::unique_ptr<platform::Scene> scene;
    std::vector<std::unique_ptr<platform::Material>> materials;
    std::vector<std::unique_ptr<platform::Mesh>> meshes;
    static inline int serial = 0;
};

}  // namespace devezer::testing
