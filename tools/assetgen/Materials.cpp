#include "tools/assetgen/Materials.h"

#include <map>
#include <stdexcept>

namespace assetgen {

namespace {

Color Rgb(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

MaterialDef M(const char* name, Color c, float smooth, float metal = 0, const char* baseMap = nullptr) {
    MaterialDef m;
    m.name = name;
    m.color = c;
    m.smoothness = smooth;
    m.metallic = metal;
    if (baseMap) m.textures["_BaseMap"] = baseMap;
    return m;
}

MaterialDef Cloth(const char* name, Color c, const char* baseMap = "Interiors/LinenColor", float smooth = 0.18f) {
    MaterialDef m = M(name, c, smooth, 0, baseMap);
    m.doubleSided = true;
    return m;
}

const std::map<std::string, MaterialDef>& Palette() {
    static const std::map<std::string, MaterialDef> table = [] {
        std::map<std::string, MaterialDef> t;
        auto add = [&](MaterialDef m) { t[m.name] = std::move(m); };
        // Shell.
        add(M("wall", Rgb(236, 231, 220), 0.1f, 0, "Interiors/PlasterColor"));
        add(M("wall#bedroom", Rgb(226, 221, 206), 0.1f, 0, "Interiors/PlasterColor"));
        add(M("wall#hall", Rgb(232, 224, 204), 0.1f, 0, "Interiors/PlasterColor"));
        add(M("milk#ceiling", Rgb(246, 243, 236), 0.08f, 0, "Interiors/PlasterColor"));
        add(M("milk#tile", Rgb(238, 236, 229), 0.62f, 0, "Interiors/TileColor"));
        add(M("milk#floortile", Rgb(205, 200, 190), 0.45f, 0, "Interiors/TileColor"));
        add(M("oak floor", Rgb(196, 150, 104), 0.38f, 0, "Interiors/FloorBoards"));
        add(M("oak skirting", Rgb(230, 226, 216), 0.3f));
        add(M("oak trim", Rgb(184, 134, 88), 0.4f, 0, "Interiors/OakColor"));
        add(M("paint", Rgb(240, 238, 232), 0.35f));
        add(M("teal", Rgb(51, 79, 80), 0.38f));
        add(M("teal#frame", Rgb(51, 79, 80), 0.42f));
        add(M("pine", Rgb(35, 59, 64), 0.4f));
        add(M("glass", Rgb(200, 225, 235, 0.18f), 0.95f));
        t["glass"].transparent = true;
        t["glass"].doubleSided = true;
        add(M("mirror glass", Rgb(190, 200, 205), 0.97f, 1.0f));
        // Wood.
        add(M("walnut", Rgb(153, 92, 54), 0.45f, 0, "RevuWalnut"));
        add(M("dark walnut", Rgb(105, 62, 39), 0.42f, 0, "RevuWalnut"));
        add(M("honey", Rgb(159, 98, 57), 0.4f, 0, "RevuWalnut"));
        add(M("oak", Rgb(179, 124, 80), 0.38f, 0, "Interiors/OakColor"));
        add(M("ashwood", Rgb(205, 170, 125), 0.35f, 0, "Interiors/OakColor"));
        // Metal.
        add(M("brass", Rgb(214, 168, 96), 0.62f, 0.95f));
        add(M("gold", Rgb(220, 180, 100), 0.7f, 1.0f));
        add(M("silver", Rgb(205, 207, 210), 0.78f, 1.0f));
        add(M("iron", Rgb(48, 46, 44), 0.35f, 0.6f));
        // Bedding and cloth.
        add(Cloth("linen", Rgb(233, 220, 198)));
        add(Cloth("linen#sham", Rgb(243, 231, 212)));
        add(Cloth("dune", Rgb(214, 196, 166)));
        add(Cloth("milk#mattress", Rgb(240, 234, 222)));
        add(Cloth("sea", Rgb(46, 64, 94)));
        add(Cloth("wave#duvet", Rgb(56, 71, 104)));
        add(Cloth("paper#duvet", Rgb(225, 206, 173)));
        add(Cloth("pot", Rgb(188, 130, 59)));
        add(Cloth("saffron", Rgb(178, 126, 60)));
        add(Cloth("saffron#bolster", Rgb(197, 138, 64)));
        add(Cloth("paper#throw", Rgb(128, 81, 44)));
        add(Cloth("sage", Rgb(128, 146, 112), "Interiors/VelvetColor", 0.3f));
        add(Cloth("milk#towel", Rgb(244, 239, 228), "Interiors/TerryColor", 0.1f));
        add(Cloth("teal#bag", Rgb(40, 92, 96), "Interiors/TerryColor", 0.12f));
        add(Cloth("curtain", Rgb(226, 214, 190)));
        add(Cloth("voile", Rgb(246, 242, 232, 0.55f)));
        t["voile"].transparent = true;
        add(Cloth("teal#velvet", Rgb(38, 78, 80), "Interiors/VelvetColor", 0.25f));
        add(Cloth("linen#shade", Rgb(238, 226, 200)));
        add(M("Alabaster", Rgb(240, 232, 214), 0.3f));
        t["Alabaster"].doubleSided = true;
        add(Cloth("ink", Rgb(32, 39, 56)));
        add(Cloth("denim", Rgb(69, 72, 88)));
        add(Cloth("paper#shirt", Rgb(212, 210, 207), "CottonFiber"));
        add(Cloth("linen#shirt", Rgb(165, 166, 167), "CottonFiber"));
        add(Cloth("milk#shirt", Rgb(236, 232, 226), "CottonFiber"));
        // Rugs: the woven field's picture is in its texture (and laid in by the finishes); the
        // names are those of the finishes' yarns.
        add(M("brick#soumak", Rgb(255, 255, 255), 0.05f, 0, "Interiors/Soumak"));
        add(M("brick#kilim", Rgb(255, 255, 255), 0.05f, 0, "Interiors/Kilim"));
        add(M("honeyx#coir", Rgb(255, 255, 255), 0.05f, 0, "Interiors/Coir"));
        add(M("mint#runner", Rgb(255, 255, 255), 0.05f, 0, "Interiors/Runner"));
        add(M("wool border", Rgb(92, 52, 40), 0.05f));
        add(Cloth("linen#rug", Rgb(222, 206, 176)));
        add(Cloth("saffron#rug", Rgb(196, 150, 84)));
        // Bathroom and washstand.
        add(M("porcelain", Rgb(244, 243, 238), 0.86f));
        add(M("milk#china", Rgb(241, 239, 232), 0.84f));
        add(M("milk#stone", Rgb(226, 221, 210), 0.55f, 0, "Interiors/MarbleColor"));
        add(M("mint", Rgb(204, 226, 212), 0.8f));
        add(M("rubber", Rgb(40, 40, 42), 0.3f));
        // Paper and books.
        add(M("page", Rgb(245, 238, 222), 0.1f));
        add(M("page#printed", Rgb(255, 255, 255), 0.1f, 0, "Interiors/PrintedPages"));
        add(M("print#sunrise", Rgb(255, 255, 255), 0.2f, 0, "Sunrise"));
        add(M("leather", Rgb(92, 46, 32), 0.42f, 0, "Interiors/LeatherColor"));
        add(M("red#book", Rgb(132, 44, 38), 0.3f, 0, "Interiors/LeatherColor"));
        add(M("navy#book", Rgb(44, 62, 104), 0.3f, 0, "Interiors/LeatherColor"));
        add(M("pine#book", Rgb(52, 88, 62), 0.3f, 0, "Interiors/LeatherColor"));
        add(M("coffee#book", Rgb(120, 82, 52), 0.3f, 0, "Interiors/LeatherColor"));
        add(M("brick#book", Rgb(150, 60, 40), 0.3f, 0, "Interiors/LeatherColor"));
        add(M("clock face", Rgb(240, 236, 226), 0.4f));
        add(M("clock hand", Rgb(30, 30, 32), 0.4f, 0.3f));
        add(M("plant", Rgb(70, 104, 52), 0.25f));
        add(M("terracotta", Rgb(176, 96, 62), 0.2f));
        add(M("lamp shade", Rgb(242, 228, 196), 0.2f));
        t["lamp shade"].doubleSided = true;
        // Vessels.
        add(M("wave#cup", Rgb(75, 166, 196), 0.875f, 0.092f));
        add(M("brass#cup", Rgb(227, 165, 78), 0.592f, 0.76f));
        add(M("wave#basin", Rgb(75, 166, 196), 0.875f, 0.092f));
        add(M("milk#basin", Rgb(238, 234, 224), 0.8f));
        // The vessel models' sub-materials, named after the finishes the game gives them.
        add(M("Peacock glaze#vessel", Rgb(17, 95, 108), 0.64f, 0.1f));
        add(M("Chased brass#vessel", Rgb(227, 165, 78), 0.59f, 0.76f));
        add(M("Celadon slip#vessel", Rgb(111, 194, 171), 0.56f, 0.06f));
        add(M("Pomegranate#vessel", Rgb(216, 63, 30), 0.73f, 0.13f));
        add(M("wave#vessel", Rgb(75, 166, 196), 0.875f, 0.092f));
        add(Cloth("Warm cotton#vessel", Rgb(239, 231, 207), "Interiors/TerryColor", 0.1f));
        add(Cloth("Bottle green#vessel", Rgb(34, 81, 87), "Interiors/TerryColor", 0.1f));
        add(Cloth("Wheat#vessel", Rgb(215, 157, 81), "Interiors/TerryColor", 0.1f));
        // The bedside table model's finishes (their colours are the game's own table).
        add(M("Walnut", Rgb(121, 71, 50), 0.48f, 0, "RevuWalnut"));
        add(M("Reed", Rgb(81, 113, 116), 0.17f, 0, "RevuTwill"));
        add(M("Canvas", Rgb(238, 224, 202), 0.18f, 0, "RevuTwill"));
        add(M("Antique", Rgb(176, 121, 63), 0.57f, 0.76f));
        add(M("Thread", Rgb(202, 175, 142), 0.21f, 0, "RevuTwill"));
        add(M("Honey", Rgb(183, 121, 71), 0.36f, 0, "RevuWalnut"));
        // The character.
        add(M("Skin", Rgb(222, 176, 148), 0.32f, 0, "Character/HandSkin"));
        add(M("WarmSkin", Rgb(226, 164, 140), 0.34f));
        add(M("Nail", Rgb(232, 196, 186), 0.6f));
        add(M("NailTip", Rgb(244, 232, 222), 0.55f));
        add(Cloth("Twilight", Rgb(118, 134, 164), "CottonFiber", 0.3f));
        add(Cloth("BlueVelvet", Rgb(44, 60, 112), "Interiors/VelvetColor", 0.35f));
        add(Cloth("Lapis", Rgb(40, 58, 116), "CottonFiber", 0.3f));
        add(Cloth("Cotton", Rgb(240, 240, 236), "CottonFiber", 0.2f));
        add(Cloth("EyeWhite", Rgb(236, 236, 232), "CottonFiber", 0.2f));
        add(M("Button", Rgb(246, 244, 238), 0.62f, 0));
        add(Cloth("Trouser", Rgb(46, 46, 52), "RevuTwill", 0.2f));
        add(Cloth("Knit", Rgb(40, 40, 46), "CottonFiber", 0.15f));
        add(M("Shoe leather", Rgb(28, 24, 22), 0.55f));
        // The laced shoes' parts (the game paints them itself).
        add(M("Laces", Rgb(165, 113, 75), 0.45f));
        add(M("Antique", Rgb(137, 84, 52), 0.61f, 0.74f));
        add(M("Brass", Rgb(179, 135, 81), 0.56f, 0.86f));
        add(M("Cap", Rgb(63, 37, 31), 0.55f));
        add(M("Vamp", Rgb(73, 42, 33), 0.51f));
        add(M("Quarter", Rgb(81, 46, 35), 0.48f));
        add(M("Heel", Rgb(60, 38, 29), 0.43f));
        add(M("Pull", Rgb(98, 55, 40), 0.41f));
        add(M("Welt", Rgb(119, 69, 39), 0.38f));
        add(M("Thread", Rgb(193, 151, 105), 0.36f));
        add(M("Outsole", Rgb(25, 23, 25), 0.22f));
        add(M("Footbed", Rgb(130, 76, 50), 0.21f));
        add(M("Lining", Rgb(55, 37, 26), 0.17f));
        add(M("Sole", Rgb(40, 36, 32), 0.3f));
        add(M("Lace", Rgb(58, 40, 30), 0.35f));
        add(Cloth("Kippah", Rgb(24, 24, 28), "Interiors/VelvetColor", 0.35f));
        add(M("Beard", Rgb(62, 44, 32), 0.25f));
        add(M("Hair", Rgb(52, 38, 28), 0.3f));
        add(M("Lips", Rgb(196, 124, 112), 0.4f));
        add(M("Eye", Rgb(238, 236, 230), 0.8f));
        add(M("Iris", Rgb(74, 56, 40), 0.85f));
        // The portrait's parts; the game gives each its own material by the part's name, so these
        // show only in other viewers.
        add(M("Skin#portrait", Rgb(214, 160, 130), 0.38f));
        add(M("Mouth", Rgb(73, 31, 27), 0.18f));
        add(M("Eye#portrait", Rgb(238, 236, 230), 0.8f));
        add(M("Sable", Rgb(52, 36, 31), 0.3f));
        add(M("Beard#portrait", Rgb(67, 52, 42), 0.25f));
        add(M("Hair#portrait", Rgb(50, 37, 30), 0.3f));
        add(M("Enamel", Rgb(213, 191, 172), 0.6f));
        add(M("Tongue#portrait", Rgb(158, 77, 69), 0.5f));
        add(Cloth("Velvet#crown", Rgb(24, 38, 67), "Interiors/VelvetColor", 0.35f));
        add(M("Piping", Rgb(49, 67, 104), 0.24f));
        add(M("Stitch", Rgb(183, 166, 141), 0.34f));
        add(M("Lid", Rgb(212, 162, 136), 0.3f));
        add(Cloth("Wool", Rgb(241, 234, 213), "CottonFiber", 0.1f));
        return t;
    }();
    return table;
}

}  // namespace

MaterialDef PaletteMaterial(const std::string& key) {
    const auto& t = Palette();
    const auto it = t.find(key);
    if (it == t.end()) throw std::runtime_error("No palette material \"" + key + "\"");
    return it->second;
}

void DefineUsedMaterials(Document& doc) {
    for (const Mesh& m : doc.Meshes())
        for (const SubMesh& s : m.subMeshes)
            if (!doc.HasMaterial(s.material)) doc.DefineMaterial(PaletteMaterial(s.material));
}

}  // namespace assetgen
