#include <gtest/gtest.h>

#include <string>

#include "platform/core/Errors.h"
#include "platform/core/Scene.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

using namespace platform;

namespace {
const char* kGlaze = R"(// A test glaze.
@shader Glaze
@queue Transparent+5
@property _Tint Color 1 0.5 0.25 1
@property _Wet Range 0 1 0.3
@property _Layers Int 3
@property _Map Texture2D grey
@property _Cull Float 0
@keywords _WET _GLOSS
@common
uniform highp vec4 _Tint;
@pass Forward
@tags LightMode=Forward Queue="Wet surface"
@cull [_Cull]
@blend SrcAlpha OneMinusSrcAlpha
@zwrite Off
@vertex
void main() { gl_Position = vec4(a_Position, 1.0); }
@fragment
out vec4 o_Color;
void main() { o_Color = _Tint; }
@pass Jet exit
@tags LightMode=JetExit
@ztest Greater
@colormask RG
@fragment
out vec4 o_Color;
void main() { o_Color = vec4(1.0); }
)";
}  // namespace

// The opaque queue groups surfaces by their shader in an order that comes from the shaders
// themselves: the same text parsed anew, wherever it lands in memory, keeps its place, so the
// frames of two runs or two builds draw alike.
TEST(Shader, DrawOrderComesFromTheShaderNotItsAddress) {
    auto first = Shader::Parse(kGlaze, "Test/Glaze");
    auto other = Shader::Parse(std::string(kGlaze).replace(std::string(kGlaze).find("@shader Glaze"), 13, "@shader Slip"), "Test/Slip");
    auto again = Shader::Parse(kGlaze, "Test/Glaze");
    EXPECT_EQ(first->DrawOrder(), again->DrawOrder());
    EXPECT_NE(first->DrawOrder(), other->DrawOrder());
    EXPECT_NE(Shader::Parse(kGlaze, "Test/Glaze copy")->DrawOrder(), first->DrawOrder()) << "the path counts";
}

TEST(Shader, ParsesPassesTagsStatesAndProperties) {
    auto s = Shader::Parse(kGlaze, "Test/Glaze");
    EXPECT_EQ(s->Name(), "Glaze");
    EXPECT_EQ(s->RenderQueueValue(), 3005);
    ASSERT_EQ(s->PassCount(), 2);
    EXPECT_EQ(s->Pass(0).tags.at("Queue"), "Wet surface");
    EXPECT_EQ(s->FindPassByLightMode("JetExit"), 1);
    EXPECT_EQ(s->FindPass("Jet exit"), 1);
    EXPECT_EQ(s->ForwardPass(), 0);
    EXPECT_TRUE(s->Pass(1).vertex.empty());  // the full-screen stage
    EXPECT_NE(s->Pass(0).common.find("uniform highp vec4 _Tint"), std::string::npos);

    // Render state read from a property of the draw, else its default.
    PropertySheet values;
    PropertyChain chain;
    chain.Push(&values);
    ResolvedState st = s->Resolve(s->Pass(0).state, chain);
    EXPECT_EQ(st.cull, CullMode::Off);
    EXPECT_TRUE(st.blend);
    EXPECT_EQ(st.src, BlendFactor::SrcAlpha);
    EXPECT_FALSE(st.zwrite);
    values.SetFloat(Shader::PropertyToID("_Cull"), 1);
    EXPECT_EQ(s->Resolve(s->Pass(0).state, chain).cull, CullMode::Front);
    st = s->Resolve(s->Pass(1).state, chain);
    EXPECT_EQ(st.ztest, CompareFunction::Greater);
    EXPECT_EQ(st.colorMask, 3);
    EXPECT_EQ(st.cull, CullMode::Back);

    const ShaderProperty* wet = s->FindProperty("_Wet");
    ASSERT_NE(wet, nullptr);
    EXPECT_FLOAT_EQ(wet->rangeMax, 1);
    EXPECT_FLOAT_EQ(s->Defaults().GetFloat(wet->id), 0.3f);
    EXPECT_EQ(s->Defaults().GetVector(Shader::PropertyToID("_Map_ST")), Vector4(1, 1, 0, 0));
    EXPECT_EQ(s->FindProperty("_Map")->defaultTexture, DefaultTexture::Grey);

    std::vector<std::string> on{"_GLOSS", "_OTHER"};
    EXPECT_EQ(s->VariantKey(on), 2u);
    Shader::EnableKeyword("_WET");
    EXPECT_EQ(s->VariantKey(on), 3u);
    Shader::DisableKeyword("_WET");
}

TEST(Shader, MalformedFilesSayWhereAndWhy) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"@pass A\n@frobnicate\n", "Shader T line 2: unknown directive @frobnicate"},
        {"void main() {}\n", "Shader T line 1: code outside a section"},
        {"@pass A\n@vertex\nvoid main() {}\n", "Shader T line 1: pass \"A\" has no @fragment stage"},
        {"@property _X Sound 1\n", "Shader T line 1: unknown property type \"Sound\""},
        {"@property _X Float\n", "Shader T line 1: @property Float needs 1 value(s)"},
        {"@queue Soon\n", "Shader T line 1: \"Soon\" is not a number"},
        {"@include Nowhere/Else\n", "Shader T line 1: include \"Nowhere/Else\" not found"},
        {"@cull Sideways\n", "Shader T line 1: unknown value \"Sideways\""},
        {"// only a comment\n", "Shader T line 1: a shader needs at least one @pass"},
        {"@kernel K 1 1 1\n", "Shader T line 1: a compute kernel in a shader file"},
    };
    for (const Case& c : cases) {
        try {
            Shader::Parse(c.text, "T");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const FormatError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(Shader, BuiltInShadersAndKernelsAreFound) {
    for (const char* path : {"Engine/StandardLit", "Engine/Unlit", "Engine/Blit", "Engine/PostProcess",
                             "Engine/ShadowCaster", "Engine/Overlay"}) {
        Shader* s = Shader::Find(path);
        ASSERT_NE(s, nullptr) << path;
        EXPECT_EQ(Shader::Find(path), s);  // cached
    }
    Shader* lit = Shader::Find("Engine/StandardLit");
    EXPECT_EQ(lit->FindPassByLightMode("ShadowCaster"), 1);
    EXPECT_NE(lit->Pass(0).common.find("LightSurface"), std::string::npos);  // the lighting library
    EXPECT_EQ(Shader::Find("No/Such/Shader"), nullptr);
    EXPECT_EQ(Shader::Find("../escape"), nullptr);

    auto c = ComputeShader::Parse(
        "@common\nshared float x;\n@kernel Expose 8 8 1\nvoid main() {}\n@kernel Finish\n"
        "void main() {}\n",
        "Test/Still");
    EXPECT_EQ(c->FindKernel("Finish"), 1);
    EXPECT_EQ(c->FindKernel("Range"), -1);
    EXPECT_EQ(c->GetKernelThreadGroupSizes(0), (Vector3Int{8, 8, 1}));
    EXPECT_NE(c->Kernel(1).code.find("shared float x"), std::string::npos);
    EXPECT_THROW(c->Dispatch(2, 1, 1, 1), std::out_of_range);
    EXPECT_THROW(ComputeShader::Parse("@common\n", "T"), FormatError);
}

TEST(Material, ValuesFallBackToTheShaderAndCopyWithIt) {
    auto shader = Shader::Parse(kGlaze, "Test/Glaze");
    Material m(shader.get(), "Basin glaze");
    EXPECT_EQ(m.RenderQueueValue(), 3005);
    EXPECT_EQ(m.GetColor("_Tint"), Color(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(m.GetInt("_Layers"), 3);
    EXPECT_TRUE(m.HasProperty("_Wet"));
    EXPECT_FALSE(m.HasProperty("_Dry"));
    m.SetFloat("_Dry", 1);
    EXPECT_TRUE(m.HasProperty("_Dry"));

    Texture2D tex(4, 4);
    m.SetTexture("_Map", &tex);
    m.SetTextureScale("_Map", {2, 3});
    m.SetTextureOffset("_Map", {0.5f, 0});
    EXPECT_EQ(m.GetVector("_Map_ST"), Vector4(2, 3, 0.5f, 0));
    EXPECT_EQ(m.GetTextureScale("_Map"), Vector2(2, 3));
    m.EnableKeyword("_WET");
    m.EnableKeyword("_WET");
    m.SetRenderQueue(2000);
    const Vector4 row[] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    m.SetVectorArray("_Rows", row);

    auto copy = m.Copy();
    EXPECT_EQ(copy->GetName(), "Basin glaze");
    EXPECT_EQ(copy->GetShader(), shader.get());
    EXPECT_EQ(copy->GetTexture("_Map"), &tex);
    EXPECT_EQ(copy->EnabledKeywords(), std::vector<std::string>{"_WET"});
    EXPECT_EQ(copy->RenderQueueValue(), 2000);
    EXPECT_EQ(copy->Values().Find(Shader::PropertyToID("_Rows"))->vectors.size(), 2u);
    m.SetFloat("_Wet", 0.9f);
    EXPECT_FLOAT_EQ(copy->GetFloat("_Wet"), 0.3f);  // copies do not follow

    // A destroyed texture leaves an empty property, not a dangling one.
    {
        Texture2D gone(2, 2);
        m.SetTexture("_Map", &gone);
    }
    EXPECT_EQ(m.GetTexture("_Map"), nullptr);
    EXPECT_EQ(Material::Create("No/Such/Shader"), nullptr);
}

TEST(Material, RenderersHoldMaterialsAndBlocksPerSlot) {
    Scene scene;
    auto* r = scene.CreateObject("Cup")->AddComponent<MeshRenderer>();
    auto shader = Shader::Parse(kGlaze, "Test/Glaze");
    auto a = std::make_unique<Material>(shader.get(), "a");
    auto b = std::make_unique<Material>(shader.get(), "b");
    Material* both[] = {a.get(), b.get()};
    r->SetSharedMaterials(both);
    MaterialPropertyBlock block, slot;
    block.SetFloat("_Wet", 0.5f);
    slot.SetColor("_Tint", Color::Black());
    r->SetPropertyBlock(block);
    r->SetPropertyBlock(slot, 1);
    EXPECT_TRUE(r->HasPropertyBlock());
    EXPECT_EQ(r->SlotSheet(0), nullptr);
    ASSERT_NE(r->SlotSheet(1), nullptr);
    MaterialPropertyBlock out;
    r->GetPropertyBlock(out, 1);
    EXPECT_EQ(out.GetColor("_Tint"), Color::Black());
    // The slot's block, then the renderer's, then the material's values.
    PropertyChain chain;
    chain.Push(r->SlotSheet(1));
    chain.Push(r->RendererSheet());
    chain.Push(&b->Values());
    chain.Push(&shader->Defaults());
    EXPECT_FLOAT_EQ(chain.Find(Shader::PropertyToID("_Wet"))->vector.x, 0.5f);
    EXPECT_EQ(chain.Find(Shader::PropertyToID("_Tint"))->vector, Vector4(0, 0, 0, 1));
    EXPECT_EQ(chain.Find(Shader::PropertyToID("_Layers"))->integer, 3);
    r->SetPropertyBlock(MaterialPropertyBlock{});
    r->SetPropertyBlock(MaterialPropertyBlock{}, 1);
    EXPECT_FALSE(r->HasPropertyBlock());
    b.reset();
    EXPECT_EQ(r->SharedMaterial(1), nullptr);
    EXPECT_EQ(r->SharedMaterial(0), a.get());
}
