// The furnishing, fabric and window materials and the bedroom furnishing models: what each
// name becomes, what is shared, and what is left alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/core/Transform.h"
#include "platform/render/Texture.h"
#include "rendering/BedroomFinish.h"
#include "rendering/LightAndCloth.h"
#include "tests/rendering/RenderingFixture.h"

namespace devezer::testing {
namespace {

using platform::Color;

TEST_F(RenderingFixture, FabricTakesYarnMapsForTerryWovenAndPatternedCloth) {
    struct Case {
        const char* label;
        float pattern;
        float scaleX;       // 0: no yarn maps
        const char* weft;   // the yarn family's colour map
    } cases[] = {
        {"Warm cotton", 0, 2.849f, "Interiors/TerryColor"},
        {"Cotton", 0, 4.02f, "Interiors/LinenColor"},
        {"sea", 2, 2.627f, "Interiors/LinenColor"},
        {"Rib knit", -1, 0, ""},
        {"paper", 0, 0, ""},
    };
    for (const Case& c : cases) {
        auto cloth = LightAndCloth::Fabric(c.label, 0x2E405E, 0.63f, 0.26f, c.pattern);
        ASSERT_NE(cloth, nullptr);
        EXPECT_EQ(cloth->GetShader()->Path(), "Woven") << c.label;
        EXPECT_EQ(cloth->GetName(), c.label);
        EXPECT_NEAR(cloth->GetColor("_BaseColor").r, 0x2E / 255.0f, 1e-6f);
        EXPECT_FLOAT_EQ(cloth->GetFloat("_Sheen"), 0.63f);
        EXPECT_FLOAT_EQ(cloth->GetFloat("_Check"), c.pattern);
        EXPECT_FLOAT_EQ(cloth->GetVector("_Scale").x, c.scaleX) << c.label;
        const platform::Texture* weft = cloth->GetTexture("_Weft");
        EXPECT_EQ(c.scaleX > 0 ? (weft ? weft->GetName() : "missing") : "", c.weft) << c.label;
    }
}

class InteriorsTest : public RenderingFixture {
protected:
    LightAndCloth* Install(platform::Transform* spine = nullptr) { return LightAndCloth::Install(*scene, spine); }
};

TEST_F(InteriorsTest, NamesChooseWoodClothMetalOrNothing) {
    platform::Material* brass = Source("brass");
    auto* rail = Piece("Towel rail", {brass});
    auto* tap = Piece("Handle", {brass, Source("milk")});
    auto* jeans = Piece("Folded jeans", {Source("denim", {0.2f, 0.3f, 0.4f, 1})});
    auto* sheet = Piece("Sheet", {Source("Cotton")});
    auto* card = Piece("BayView", {Source("linen")});
    platform::SceneObject* spine = scene->CreateObject("Spine");
    platform::SceneObject* neck = scene->CreateObject("Neck", &spine->GetTransform());
    platform::Material* lips = Source("teal");
    auto* face = Piece("Face", {lips}, &neck->GetTransform());
    Install(&spine->GetTransform());

    EXPECT_EQ(rail->SharedMaterial(0), tap->SharedMaterial(0));
    EXPECT_NE(rail->SharedMaterial(0), brass);
    EXPECT_FLOAT_EQ(rail->SharedMaterial(0)->GetFloat("_Metallic"), 0.74f);
    EXPECT_NEAR(rail->SharedMaterial(0)->GetColor("_BaseColor").r, 200 / 255.0f, 1e-6f);
    EXPECT_EQ(tap->SharedMaterial(1)->GetName(), "milk");  // no rule: left as it was
    // Uncoloured fabric keeps its colour and gets the twill.
    const platform::Material* twill = jeans->SharedMaterial(0);
    EXPECT_EQ(twill->GetShader()->Path(), "Engine/StandardLit");
    EXPECT_NEAR(twill->GetColor("_BaseColor").g, 0.3f, 1e-6f);
    EXPECT_EQ(twill->GetTexture("_BaseMap")->GetName(), "RevuTwill");
    EXPECT_EQ(sheet->SharedMaterial(0)->GetShader()->Path(), "Woven");
    EXPECT_FALSE(card->Enabled());
    EXPECT_EQ(face->SharedMaterial(0), lips);  // the head is the portrait's own
}

TEST_F(InteriorsTest, ThePrintNeedsItsFourthMaterialAndTheWindowsGetShaftsAndDust) {
    auto* frame = Piece("SunrisePrint", {Source("gold"), Source("oak"), Source("linen")});
    Install();
    EXPECT_EQ(scene->Find("Devezer oil on canvas"), nullptr);  // three materials: no picture
    scene->Clear();

    Piece("SunrisePrint", {Source("gold"), Source("oak"), Source("linen"), Source("print")});
    Install();
    const platform::SceneObject* canvas = scene->Find("Devezer oil on canvas");
    ASSERT_NE(canvas, nullptr);
    const platform::Material* picture = canvas->GetComponent<platform::Renderer>()->SharedMaterial(0);
    EXPECT_EQ(picture->GetTexture("_BaseMap")->GetName(), "Sunrise");
    (void)frame;
    // The three shafts, the bedroom's with 1,430 motes and the others with 475.
    for (const auto& [name, motes] : {std::pair{"East window", 1430}, std::pair{"Bay window", 475}, std::pair{"Kitchen light", 475}})
        ASSERT_NE(scene->Find(std::string("Devezer interiors/") + name), nullptr) << name;
    std::vector<int> counts;
    for (platform::SceneObject* dust : scene->FindAll("Dust"))
        counts.push_back(dust->GetComponent<platform::MeshFilter>()->GetMesh()->VertexCount() / 4);
    EXPECT_EQ(counts, (std::vector<int>{1430, 475, 475}));
    // Without the terraces, the three painted hill panels.
    for (const char* panel : {"East hills", "Sitting room hills", "Kitchen hills"}) EXPECT_NE(scene->Find(panel), nullptr);
}

class FurnishingsTest : public RenderingFixture {
protected:
    static Color Colour(const platform::Renderer* r, int slot = 0) { return r->SharedMaterial(slot)->GetColor("_BaseColor"); }
};

TEST_F(FurnishingsTest, TheNameTableColoursByTargetAndLabel) {
    platform::Material* walnut = Source("walnut");
    auto* shelf = Piece("Bookshelf", {walnut});
    auto* wardrobe = Piece("Wardrobe", {walnut});
    auto* chair = Piece("Chair", {Source("brass"), Source("teal")});
    platform::Material* brass = chair->SharedMaterial(0);
    auto* duvet = Piece("FittedDuvet", {Source("sea"), Source("paper")});
    auto* old = Piece("Bed", {Source("linen")});
    BedroomFinish* finish = BedroomFinish::Install(*scene);
    ASSERT_NE(finish, nullptr);

    // One source material coloured two ways is two replacements.
    EXPECT_NEAR(Colour(shelf).r, 103 / 255.0f, 1e-6f);
    EXPECT_NEAR(Colour(wardrobe).r, 153 / 255.0f, 1e-6f);
    EXPECT_NE(shelf->SharedMaterial(0), wardrobe->SharedMaterial(0));
    EXPECT_EQ(chair->SharedMaterial(0), brass);  // brass is not in the chair's row
    EXPECT_NEAR(Colour(chair, 1).r, 51 / 255.0f, 1e-6f);
    // The duvet is woven: its sea in a check, its paper plain; the fitted one's sea checked finer.
    EXPECT_EQ(duvet->SharedMaterial(0)->GetShader()->Path(), "Woven");
    EXPECT_FLOAT_EQ(duvet->SharedMaterial(0)->GetFloat("_Check"), 2);
    EXPECT_FLOAT_EQ(duvet->SharedMaterial(1)->GetFloat("_Check"), 0);
    platform::MaterialPropertyBlock block;
    duvet->GetPropertyBlock(block, 0);
    EXPECT_FLOAT_EQ(block.GetFloat("_Check"), 3);
    duvet->GetPropertyBlock(block, 1);
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_FALSE(old->Enabled());
    // Placed once: a second install finds the furnishings and does nothing.
    EXPECT_EQ(BedroomFinish::Install(*scene), nullptr);
    EXPECT_EQ(scene->FindAll("Revu furnishings").size(), 1u);
    // The cabinet comes only with a wardrobe in the scene, which it replaces.
    EXPECT_NE(scene->Find("Revu furnishings/Haberdashery"), nullptr);
    EXPECT_FALSE(wardrobe->Enabled());
}

TEST_F(FurnishingsTest, WithoutTheModelNothingChanges) {
    platform::Resources::SetRoots({folder, DEVEZER_ASSETS_DIR});
    platform::Material* walnut = Source("walnut");
    auto* shelf = Piece("Bookshelf", {walnut});
    EXPECT_EQ(BedroomFinish::Install(*scene), nullptr);
    EXPECT_EQ(shelf->SharedMaterial(0), walnut);
    EXPECT_EQ(scene->Find("Revu furnishings/Haberdashery"), nullptr);
}

}  // namespace
}  // namespace devezer::testing
