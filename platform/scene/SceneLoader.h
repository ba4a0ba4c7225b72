#pragma once
// Scene files and models: glTF files (see GltfImport.h) turned into scene objects.
//
// Every named node becomes a scene object with its local pose. Node extras add what glTF lacks:
//   "layer":      int 0..31 (default 0)
//   "active":     false leaves the object inactive (default true)
//   "colliders":  [{"type": "box", "center": [x, y, z], "size": [x, y, z], "trigger": bool}],
//                 in the object's own space
//   "components": [{"type": name, "enabled": bool, "settings": {...}}], made through the
//                 ComponentRegistry; references in settings are object paths from the file's root
//   "shadows":    "on" (default), "off", "twoSided", "shadowsOnly"; "receiveShadows": bool
//   "readable":   a mesh without skin or shapes keeps its CPU copy until it is first on the
//                 device; true keeps it readable (the game reads or changes it later), false
//                 sends it to the device alone as it loads
//   "rendererEnabled": false leaves the renderer switched off
// A mesh becomes a MeshFilter and MeshRenderer, or a SkinnedMeshRenderer with its bones and bind
// poses when the node has a skin; sub-meshes take the materials of their primitives, each on the
// shader its extras name (the standard lit shader when none or a missing one is named). glTF
// cameras become cameras (extras "main": the main camera), KHR_lights_punctual lights become
// lights (extras shadows "none", "hard", "soft", shadowStrength, shadowBias, shadowNormalBias).
// A scene file's own extras may give its ambient light ("ambient": {"sky", "equator", "ground",
// "intensity", "mode"}), which loading it (not a model) makes the renderer's; a camera's extras
// may give its clear colour ("background").
// A file is built with its roots inactive; once every object, collider and component exists
// the roots take their own active flags, so components wake with the whole file in place.
//
// A model loaded by path is a template: its objects live in a scene of their own that never
// runs. Read its children (Find, Root) without instantiating, or Instantiate copies into a scene.
//
// Files a start is known to need can be read ahead (ReadAhead): read and imported on reader
// threads while the main thread does other work; the next load of that path (scene or model)
// takes the import, and gives the same objects and the same errors as reading it then.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/scene/GltfImport.h"

namespace platform {

struct FileAssets;

class SceneLoader {
public:
    // Loads the scene file at a resource path (no extension) into `scene`, returning the new
    // root objects in file order. Throws InvalidDataError("Missing scene " + path) when there is
    // no such file, and the importer's or a component's error when it is malformed; nothing of
    // a failed load stays in the scene.
    static std::vector<SceneObject*> Load(Scene& scene, std::string_view path);
    static std::vector<SceneObject*> LoadBytes(Scene& scene, std::span<const std::uint8_t> bytes, std::string_view name);
    // Builds already imported data (under `parent`, or at the root).
    static std::vector<SceneObject*> Build(Scene& scene, const ImportedModel& model, std::string_view name,
                                           Transform* parent = nullptr);

    // Starts reading and importing the glTF file at a resource path on a reader thread; the
    // next Load or Model::Load of that path takes it. A path asked for again before it is
    // taken is not read twice. Main thread only, like the loads.
    static void ReadAhead(std::string_view path);
    // Waits for every file read ahead and not taken, and lets it go. True when any was.
    static bool DropReadAhead();

    // Lets go of the CPU copy of every mesh the scene's objects hold from their files that no
    // renderer of the scene shows any more (a copy or another mesh took its place), inactive
    // objects included; drawing one of them later throws. Returns how many went.
    static int DiscardUnshownMeshes(Scene& scene);
    // Unloads every texture the scene's objects hold from their files that no material of a
    // renderer of the scene samples any more (another material took its place), inactive objects
    // included: it is read from its file again should anything draw it. Textures whose pixels a
    // caller reads back are kept. Returns how many went.
    static int UnloadUnshownTextures(Scene& scene);
};

class Model {
public:
    // The model at a resource path; nullptr when there is none (models may be optional). Throws
    // InvalidDataError when the file is malformed.
    static std::shared_ptr<Model> Load(std::string_view path);
    static std::shared_ptr<Model> FromBytes(std::span<const std::uint8_t> bytes, std::string_view name);
    static std::shared_ptr<Model> FromImport(ImportedModel data, std::string_view name);
    ~Model();

    const std::string& Name() const { return name; }
    // The template's root: the file's single root node, or an object named like the model that
    // holds several. Inactive, in the model's own scene: read it, do not change it.
    SceneObject& Root() const { return *root; }
    // A descendant by path ("Haberdashery/PipedNavy", each step a direct child; the first step
    // may be at any depth), inactive ones included; nullptr when there is none.
    SceneObject* Find(std::string_view path) const;
    // A copy of the whole model under `parent` (or at the scene's root), at the template's local
    // pose, active (as its root is authored).
    SceneObject* Instantiate(Scene& scene, Transform* parent = nullptr) const;

private:
    Model() = default;
    std::string name;
    ImportedModel data;
    std::shared_ptr<FileAssets> assets;  // shared by the template and every copy
    std::unique_ptr<Scene> templates;
    SceneObject* root = nullptr;
    bool wrapped = false;  // the root is ours, holding several file roots
};

}  // namespace platform
