// The lighting object: install, the volumes, the camera field, the reflection probes, the fitted
// floors and teardown. The finish rules are in RoomLight_Finish.cpp.
#include "rendering/RoomLight.h"

#include <exception>

#include "character/CameraRoom.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/io/Device.h"
#include "platform/io/Resources.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "rendering/ApartmentShadows.h"
#include "rendering/DaylightLights.h"
#include "rendering/RenderingNames.h"
#include "rendering/RoomData.h"

namespace devezer {

using platform::Vector3;

namespace {

RoomLight* current = nullptr;

struct Probe {
    const char* id;
    Vector3 origin, centre, span;
    float falloff, gain;
};
// The boxes of the rooms the probes' cubemaps were baked for.
constexpr Probe probes[] = {
    {"Bed", {0.22f, 1.403f, -0.366f}, {0, 1.409f, 0}, {5.44f, 3.29f, 4.71f}, 0.45f, 0.81f},
    {"Bay", {-4.53f, 1.511f, 1.64f}, {-4.45f, 1.405f, 1.65f}, {4.51f, 3.39f, 4.13f}, 0.54f, 0.95f},
    {"Vanity", {-5.13f, 1.425f, -0.06f}, {-4.81f, 1.391f, -0.12f}, {3.74f, 3.37f, 2.34f}, 0.33f, 0.94f},
    {"Bath", {-5, 1.43f, -1.58f}, {-4.38f, 1.395f, -2.13f}, {3.66f, 3.28f, 2.88f}, 0.46f, 0.96f},
    {"Study", {-7.49f, 1.406f, 2.455f}, {-7.41f, 1.398f, 2.09f}, {3.92f, 3.33f, 3.11f}, 0.54f, 1},
    {"Kitchen", {-7.19f, 1.367f, -2.041f}, {-7.42f, 1.424f, -2.062f}, {3.96f, 3.33f, 3.06f}, 0.52f, 1},
    {"Foyer", {-7.989f, 1.46f, 0.397f}, {-7.603f, 1.386f, 0.033f}, {3.69f, 3.32f, 2.79f}, 0.43f, 0.93f},
};

// The six attributes of a fitted board vertex, one interleaved stream of 60 bytes.
const std::vector<platform::VertexAttributeDescriptor>& BoardLayout() {
    using A = platform::VertexAttribute;
    using F = platform::VertexAttributeFormat;
    static const std::vector<platform::VertexAttributeDescriptor> layout = {
        {A::Position, F::Float32, 3}, {A::Normal, F::Float32, 3},    {A::Color, F::UNorm8, 4},
        {A::TexCoord0, F::Float32, 2}, {A::TexCoord1, F::Float32, 2}, {A::TexCoord2, F::Float32, 4},
    };
    return layout;
}

}  // namespace

RoomLight* RoomLight::Current() { return current; }

const CameraRoom* RoomLight::CameraSpace() { return CameraRoom::Current(); }

void RoomLight::SetCameraSpace(std::unique_ptr<CameraRoom> field) { CameraRoom::SetCurrent(std::move(field)); }

RoomLight* RoomLight::Install(platform::Scene& scene) {
    RoomLight* light = scene.CreateObject(ObjectName)->AddComponent<RoomLight>();
    current = light;
    light->Load();
    platform::Shader::SetGlobalFloat(names::apartmentLight, 0);
    const platform::GraphicsCaps& caps = platform::Device::Graphics();
    if (caps.supports3DTextures && caps.max3DTextureSize >= MinVolumeTextureSize && light->ReadVolumes()) {
        platform::Shader::SetGlobalFloat(names::apartmentMoment, 1);
        platform::Shader::SetGlobalFloat(names::apartmentLight, 1);
    }
    light->ReadCameraField();
    light->MountReflections();
    if (light->Supported(light->surface))
        for (platform::Renderer* r : scene.FindComponents<platform::Renderer>(true))
            if (dynamic_cast<platform::MeshRenderer*>(r)) light->Apply(*r);
    // Every light of the scene the volumes do not hold reaches the room surfaces too (the sun,
    // lamps of the bathroom set).
    for (platform::Light* l : scene.FindComponents<platform::Light>(true))
        if (!Held(l->Owner().Name())) l->SetRenderingLayerMask(l->RenderingLayerMask() | RoomSurfaces);
    // The furniture's and the walls' shadow silhouettes, the wall occlusion and the static lamp
    // shadows, over the finished renderers.
    ApartmentShadows::Install(light->Owner());
    return light;
}

bool RoomLight::Held(std::string_view name) {
    for (const AddedLight& l : AddedLights)
        if (name == l.name) return true;
    for (const NamedLamp& l : NamedLamps)
        if (name == l.name) return true;
    return false;
}

void RoomLight::Attach(platform::Renderer* renderer) {
    if (!renderer || !current || !current->Supported(current->surface)) return;
    current->Apply(*renderer);
}

void RoomLight::Load() {
    surface = platform::Shader::Find(names::surfaceShader);
    foliage = platform::Shader::Find(names::botanicalShader);
    celadon = platform::Shader::Find(names::celadonShader);
    veins = LoadTexture(std::string(Root) + "LeafData");
}

bool RoomLight::Supported(const platform::Shader* shader) const { return shader && shader->IsSupported(); }

platform::Texture* RoomLight::LoadTexture(const std::string& path) {
    if (const auto it = textures.find(path); it != textures.end()) return it->second;
    // Colour maps and pictures are sRGB; relief, finish, wear and data maps are linear.
    const bool linear = path.ends_with("Slope") || path.ends_with("Finish") || path.ends_with("Relief") ||
                        path.ends_with("LeafData") || path.ends_with("ShoeMarks");
    std::shared_ptr<platform::Texture2D> t = platform::Texture2D::Shared(path, linear);
    if (t) loaded.push_back(t);
    textures[path] = t.get();
    return t.get();
}

// --- The volumes -------------------------------------------------------------------------------

bool RoomLight::ReadVolumes() {
    try {
        for (const char* name : VolumeNames) ReadVolume(name);
        return true;
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("The room light could not be read: ") + e.what());
        return false;
    }
}

void RoomLight::ReadVolume(const std::string& name) {
    const std::string path = std::string(Root) + name;
    const auto bytes = platform::Resources::LoadBytes(path);
    if (!bytes) throw platform::InvalidDataError("Missing room bake " + name);
    RoomVolume v = ReadRoomVolume(*bytes, name);
    if (v.width > 0 && v.height > 0 && v.depth > 0) {
        auto texture = std::make_unique<platform::Texture3D>(v.width, v.height, v.depth);
        texture->SetName("Apartment " + name);
        texture->SetWrapMode(platform::WrapMode::Clamp);
        texture->SetFilterMode(platform::FilterMode::Bilinear);
        texture->SetPixelData(v.rgba);
        texture->Apply(false, true);
        platform::Shader::SetGlobalTexture(names::apartmentPrefix + name, Keep(std::move(texture)));
    }
    const float cell = v.cell;
    auto inverse = [cell](std::int32_t n) { return n > 0 ? 1 / (cell * float(n)) : 0.0f; };
    platform::Shader::SetGlobalVector(names::apartmentMin, {v.corner.x, v.corner.y, v.corner.z, 0});
    platform::Shader::SetGlobalVector(names::apartmentInvSize, {inverse(v.width), inverse(v.height), inverse(v.depth), 0});
}

// --- The camera field and the probes ------------------------------------------------------------

void RoomLight::ReadCameraField() {
    try {
        SetCameraSpace(CameraRoom::Load(std::string(Root) + "Lens"));
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("The apartment camera field could not be read: ") + e.what());
    }
}

void RoomLight::MountReflections() {
    for (const Probe& p : probes) {
        auto cube = platform::Cubemap::Load(std::string(Root) + "Reflections/" + p.id);
        if (!cube) continue;
        platform::SceneObject* holder = GetScene().CreateObject(std::string(p.id) + " reflection", &GetTransform());
        holder->SetActive(false);
        holder->GetTransform().SetPosition(p.origin);
        auto* probe = holder->AddComponent<platform::ReflectionProbe>();
        probe->SetCustomBakedTexture(Keep(std::move(cube)));
        probe->SetBoxProjection(true);
        probe->SetCenter(p.centre - p.origin);
        probe->SetSize(p.span);
        probe->SetBlendDistance(p.falloff);
        probe->SetIntensity(p.gain);
        holder->SetActive(true);
    }
}

// --- The fitted floors ---------------------------------------------------------------------------

bool RoomLight::FitFloor(platform::Renderer& renderer) {
    auto* filter = renderer.Owner().GetComponent<platform::MeshFilter>();
    if (!filter || !filter->GetMesh()) return false;
    if (floorCoat && renderer.SharedMaterial(0) == floorCoat) return true;
    const std::string& name = renderer.Owner().Name();
    const auto bytes = platform::Resources::LoadBytes(std::string(Root) + name);
    if (!bytes) return false;
    if (!floorCoat) {
        platform::Shader* boards = platform::Shader::Find(names::floorboardsShader);
        if (!Supported(boards)) return false;
        auto coat = std::make_unique<platform::Material>(boards, "Hand rubbed oak");
        const std::pair<const char*, const char*> files[] = {{names::baseMap, "OiledColor"},
                                                            {names::relief, "OiledSlope"},
                                                            {names::finishMap, "OiledFinish"},
                                                            {names::wear, "ShoeMarks"}};
        for (const auto& [property, file] : files)
            if (platform::Texture* t = LoadTexture(std::string(Root) + file)) coat->SetTexture(property, t);
        floorCoat = Keep(std::move(coat));
    }
    const BoardMesh board = ReadBoardMesh(*bytes, name);
    auto mesh = std::make_unique<platform::Mesh>("Fitted " + name);
    mesh->SetVertexBufferParams(board.vertexCount, BoardLayout());
    mesh->SetVertexBufferData(board.vertices, 0, board.vertexCount);
    mesh->SetIndexBufferParams(board.indexCount, platform::IndexFormat::UInt16);
    mesh->SetIndexBufferData(
        std::span(reinterpret_cast<const std::uint8_t*>(board.indices.data()), board.indices.size() * 2), 0,
        board.indexCount);
    mesh->SetSubMeshCount(1);
    platform::SubMeshDescriptor sub;
    sub.indexCount = board.indexCount;
    mesh->SetSubMesh(0, sub, platform::DontRecalculateBounds);
    mesh->SetBounds(filter->GetMesh()->GetBounds());
    mesh->UploadMeshData(true);
    filter->SetMesh(Keep(std::move(mesh)));
    platform::Material* only[] = {floorCoat};
    renderer.SetSharedMaterials(only);
    return true;
}

// --- Teardown --------------------------------------------------------------------------------------

void RoomLight::OnDestroy() {
    if (current == this) {
        current = nullptr;
        SetCameraSpace(nullptr);
        platform::Shader::SetGlobalFloat(names::apartmentMoment, 0);
        platform::Shader::SetGlobalFloat(names::apartmentLight, 0);
    }
    coatings.clear();
    maps.clear();
    textures.clear();
    loaded.clear();
    owned.Clear();
}

}  // namespace devezer
