// Reads our shader and compute shader files into Shader and ComputeShader.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/io/Resources.h"
#include "platform/render/BuiltinShaders.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/Shader.h"

namespace platform {

namespace {

// The lighting library and the keyword of its loop over the lights besides the main one.
constexpr const char* LightingLibrary = "Engine/Lighting";
constexpr const char* AdditionalLightsKeyword = "_ADDITIONAL_LIGHTS";

std::string Trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return std::string(s.substr(a, b - a));
}

std::vector<std::string> Words(std::string_view s) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (char c : s) {
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (!cur.empty()) out.push_back(std::move(cur)), cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

}  // namespace

class ShaderParser {
public:
    ShaderParser(std::string_view text, std::string_view path) : path(path) {
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) {
                if (start < text.size()) lines.emplace_back(text.substr(start));
                break;
            }
            lines.emplace_back(text.substr(start, end - start));
            start = end + 1;
        }
    }

    std::unique_ptr<Shader> ParseShader();
    std::unique_ptr<ComputeShader> ParseCompute();

private:
    enum class Section { None, Common, PassCommon, Vertex, Fragment, Kernel };

    [[noreturn]] void Fail(const std::string& why) const {
        throw FormatError("Shader " + path + " line " + std::to_string(line + 1) + ": " + why);
    }
    float Number(const std::string& s) const {
        char* end = nullptr;
        const float v = std::strtof(s.c_str(), &end);
        if (s.empty() || *end != '\0') Fail("\"" + s + "\" is not a number");
        return v;
    }
    std::string Include(const std::string& name, int depth);
    StateValue State(const std::string& word, int (*byName)(const std::string&)) const;
    void Directive(const std::vector<std::string>& w);
    void Text(const std::string& raw);
    std::string& Current();

    std::string path;
    std::vector<std::string> lines;
    int line = 0;
    Section section = Section::None;
    // Libraries already in the code: Engine/Core is part of every stage's preamble.
    std::set<std::string> included{"Engine/Core"}, sharedIncludes;
    // Whether some stage includes the lighting library.
    bool lit = false;

    // What is being built.
    bool compute = false;
    std::string displayName;
    int queue = RenderQueue::Geometry;
    std::vector<ShaderProperty> properties;
    std::vector<std::string> keywords;
    std::string common;
    PassState shaderState;
    std::vector<ShaderPass> passes;
    std::vector<std::string> passCommon;
    std::vector<ComputeKernel> kernels;
};

namespace {
int CullByName(const std::string& s) {
    if (s == "Off") return static_cast<int>(CullMode::Off);
    if (s == "Front") return static_cast<int>(CullMode::Front);
    if (s == "Back") return static_cast<int>(CullMode::Back);
    return -1;
}
int OnOff(const std::string& s) { return s == "On" ? 1 : (s == "Off" ? 0 : -1); }
int CompareByName(const std::string& s) {
    static const char* names[] = {"Disabled", "Never",    "Less",   "Equal", "LEqual",
                                  "Greater",  "NotEqual", "GEqual", "Always"};
    for (int i = 0; i < 9; ++i)
        if (s == names[i]) return i;
    return -1;
}
int BlendByName(const std::string& s) {
    static const char* names[] = {"Zero",
                                  "One",
                                  "DstColor",
                                  "SrcColor",
                                  "OneMinusDstColor",
                                  "SrcAlpha",
                                  "OneMinusSrcColor",
                                  "DstAlpha",
                                  "OneMinusDstAlpha",
                                  "SrcAlphaSaturate",
                                  "OneMinusSrcAlpha"};
    for (int i = 0; i < 11; ++i)
        if (s == names[i]) return i;
    return -1;
}
int QueueByName(const std::string& s) {
    if (s == "Background") return RenderQueue::Background;
    if (s == "Geometry") return RenderQueue::Geometry;
    if (s == "AlphaTest") return RenderQueue::AlphaTest;
    if (s == "Transparent") return RenderQueue::Transparent;
    if (s == "Overlay") return RenderQueue::Overlay;
    return -1;
}
}  // namespace

StateValue ShaderParser::State(const std::string& word, int (*byName)(const std::string&)) const {
    if (word.size() > 2 && word.front() == '[' && word.back() == ']')
        return {0, Shader::PropertyToID(word.substr(1, word.size() - 2))};
    const int v = byName(word);
    if (v < 0) Fail("unknown value \"" + word + "\"");
    return {v, -1};
}

std::string ShaderParser::Include(const std::string& name, int depth) {
    if (depth > 8) Fail("includes nest too deeply at \"" + name + "\"");
    if (!included.insert(name).second) return {};
    if (name == LightingLibrary) lit = true;
    std::string text;
    if (const std::string_view* builtin = BuiltinSource(name + ".glsl")) {
        text = std::string(*builtin);
    } else if (Resources::IsSafePath(name)) {
        const auto file = Resources::Locate(name, {".glsl"});
        const auto bytes = file ? Resources::ReadFile(*file) : std::nullopt;
        if (!bytes) Fail("include \"" + name + "\" not found");
        text.assign(bytes->begin(), bytes->end());
    } else {
        Fail("include \"" + name + "\" not found");
    }
    // Nested includes inside a library.
    std::string out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
        const std::string t = Trim(l);
        if (t.rfind("@include", 0) == 0) {
            const auto w = Words(t);
            if (w.size() != 2) Fail("@include needs one name");
            out += Include(w[1], depth + 1);
        } else {
            out += l;
            out += '\n';
        }
    }
    return out;
}

std::string& ShaderParser::Current() {
    switch (section) {
        case Section::Common:
            return common;
        case Section::PassCommon:
            return passCommon.back();
        case Section::Vertex:
            return passes.back().vertex;
        case Section::Fragment:
            return passes.back().fragment;
        case Section::Kernel:
            return kernels.back().code;
        default:
            break;
    }
    static std::string none;
    return none;
}

void ShaderParser::Text(const std::string& raw) {
    if (section == Section::None) {
        const std::string t = Trim(raw);
        if (t.empty() || t.rfind("//", 0) == 0) return;
        Fail("code outside a section");
    }
    Current() += raw;
    Current() += '\n';
}

void ShaderParser::Directive(const std::vector<std::string>& w) {
    const std::string& d = w[0];
    const bool inPass = !passes.empty() && !compute;
    PassState& state = inPass ? passes.back().state : shaderState;
    auto need = [&](std::size_t n) {
        if (w.size() != n) Fail(d + " needs " + std::to_string(n - 1) + " value(s)");
    };
    auto startSection = [&](Section s) {
        section = s;
        Current() += "#line " + std::to_string(line + 2) + "\n";
    };
    if (d == "@shader") {
        if (w.size() < 2) Fail("@shader needs a name");
        displayName.clear();
        for (std::size_t i = 1; i < w.size(); ++i) displayName += (i > 1 ? " " : "") + w[i];
    } else if (d == "@queue") {
        need(2);
        const std::string& q = w[1];
        const std::size_t sign = q.find_first_of("+-", 1);
        const int base = QueueByName(q.substr(0, sign));
        if (base >= 0)
            queue = base + (sign == std::string::npos ? 0 : static_cast<int>(Number(q.substr(sign))));
        else
            queue = static_cast<int>(Number(q));
    } else if (d == "@property") {
        if (w.size() < 3) Fail("@property needs a name and a type");
        ShaderProperty p;
        p.name = w[1];
        p.id = Shader::PropertyToID(p.name);
        const std::string& t = w[2];
        auto args = [&](std::size_t n) {
            if (w.size() != 3 + n) Fail("@property " + t + " needs " + std::to_string(n) + " value(s)");
        };
        if (t == "Float") {
            args(1);
            p.type = ShaderPropertyType::Float;
            p.value.x = Number(w[3]);
        } else if (t == "Range") {
            args(3);
            p.type = ShaderPropertyType::Range;
            p.rangeMin = Number(w[3]);
            p.rangeMax = Number(w[4]);
            p.value.x = Number(w[5]);
        } else if (t == "Int") {
            args(1);
            p.type = ShaderPropertyType::Int;
            p.value.x = Number(w[3]);
        } else if (t == "Vector" || t == "Color") {
            args(4);
            p.type = t == "Color" ? ShaderPropertyType::Color : ShaderPropertyType::Vector;
            p.value = {Number(w[3]), Number(w[4]), Number(w[5]), Number(w[6])};
        } else if (t == "Matrix") {
            args(0);
            p.type = ShaderPropertyType::Matrix;
        } else if (t == "Texture2D" || t == "Texture3D" || t == "Texture2DArray" || t == "Cube") {
            args(1);
            p.type = ShaderPropertyType::Texture;
            p.textureDimension = t == "Texture2D"        ? TextureDimension::Tex2D
                                 : t == "Texture3D"      ? TextureDimension::Tex3D
                                 : t == "Texture2DArray" ? TextureDimension::Tex2DArray
                                                         : TextureDimension::Cube;
            const std::string& def = w[3];
            if (def == "white")
                p.defaultTexture = DefaultTexture::White;
            else if (def == "black")
                p.defaultTexture = DefaultTexture::Black;
            else if (def == "grey" || def == "gray")
                p.defaultTexture = DefaultTexture::Grey;
            else if (def == "bump")
                p.defaultTexture = DefaultTexture::Bump;
            else if (def == "red")
                p.defaultTexture = DefaultTexture::Red;
            else
                Fail("unknown default texture \"" + def + "\"");
        } else {
            Fail("unknown property type \"" + t + "\"");
        }
        for (const auto& q : properties)
            if (q.name == p.name) Fail("property " + p.name + " is declared twice");
        properties.push_back(p);
    } else if (d == "@keywords") {
        for (std::size_t i = 1; i < w.size(); ++i)
            if (std::find(keywords.begin(), keywords.end(), w[i]) == keywords.end()) keywords.push_back(w[i]);
        if (keywords.size() > 32) Fail("a shader may declare at most 32 keywords");
    } else if (d == "@include") {
        need(2);
        if (section == Section::None)
            section = compute ? (kernels.empty() ? Section::Common : Section::Kernel)
                              : (passes.empty() ? Section::Common : Section::PassCommon);
        Current() += Include(w[1], 0);
        Current() += "#line " + std::to_string(line + 2) + "\n";
    } else if (d == "@common") {
        need(1);
        if (compute) {
            if (!kernels.empty()) Fail("@common must come before the kernels");
            startSection(Section::Common);
        } else {
            startSection(passes.empty() ? Section::Common : Section::PassCommon);
        }
    } else if (d == "@pass") {
        if (compute) Fail("@pass in a compute shader");
        ShaderPass p;
        for (std::size_t i = 1; i < w.size(); ++i) p.name += (i > 1 ? " " : "") + w[i];
        p.state = shaderState;
        p.firstLine = line + 1;
        if (passes.empty()) sharedIncludes = included;
        passes.push_back(std::move(p));
        passCommon.emplace_back();
        included = sharedIncludes;
        section = Section::None;
    } else if (d == "@tags") {
        if (!inPass) Fail("@tags outside a pass");
        for (std::size_t i = 1; i < w.size(); ++i) {
            const auto eq = w[i].find('=');
            if (eq == std::string::npos) Fail("a tag needs Key=Value");
            passes.back().tags[w[i].substr(0, eq)] = w[i].substr(eq + 1);
        }
    } else if (d == "@vertex" || d == "@fragment") {
        need(1);
        if (!inPass) Fail(d + " outside a pass");
        startSection(d == "@vertex" ? Section::Vertex : Section::Fragment);
    } else if (d == "@kernel") {
        if (!compute) Fail("@kernel in a shader");
        if (w.size() != 2 && w.size() != 5) Fail("@kernel needs a name and optionally a group size x y z");
        ComputeKernel k;
        k.name = w[1];
        if (w.size() == 5) {
            k.groupX = static_cast<int>(Number(w[2]));
            k.groupY = static_cast<int>(Number(w[3]));
            k.groupZ = static_cast<int>(Number(w[4]));
            if (k.groupX < 1 || k.groupY < 1 || k.groupZ < 1) Fail("a thread group size must be at least 1");
        }
        for (const auto& o : kernels)
            if (o.name == k.name) Fail("kernel " + k.name + " appears twice");
        k.firstLine = line + 1;
        if (kernels.empty()) sharedIncludes = included;
        included = sharedIncludes;
        kernels.push_back(std::move(k));
        startSection(Section::Kernel);
    } else if (d == "@cull") {
        need(2);
        state.cull = State(w[1], CullByName);
    } else if (d == "@zwrite") {
        need(2);
        state.zwrite = State(w[1], OnOff);
    } else if (d == "@ztest") {
        need(2);
        state.ztest = State(w[1], CompareByName);
    } else if (d == "@blend") {
        if (w.size() == 2 && w[1] == "Off") {
            state.blend = false;
        } else {
            need(3);
            state.blend = true;
            state.srcBlend = State(w[1], BlendByName);
            state.dstBlend = State(w[2], BlendByName);
        }
    } else if (d == "@colormask") {
        need(2);
        int mask = 0;
        if (w[1] != "0")
            for (char c : w[1]) {
                const auto at = std::string("RGBA").find(c);
                if (at == std::string::npos) Fail("a colour mask is made of R, G, B and A, or 0");
                mask |= 1 << at;
            }
        state.colorMask = mask;
    } else if (d == "@offset") {
        need(3);
        state.offsetFactor = Number(w[1]);
        state.offsetUnits = Number(w[2]);
    } else {
        Fail("unknown directive " + d);
    }
}

std::unique_ptr<Shader> ShaderParser::ParseShader() {
    for (line = 0; line < static_cast<int>(lines.size()); ++line) {
        const std::string t = Trim(lines[line]);
        if (!t.empty() && t[0] == '@') {
            const auto w = Words(t);
            if (w[0] == "@kernel") Fail("a compute kernel in a shader file");
            Directive(w);
        } else {
            Text(lines[line]);
        }
    }
    --line;
    if (passes.empty()) Fail("a shader needs at least one @pass");
    for (std::size_t i = 0; i < passes.size(); ++i) {
        ShaderPass& p = passes[i];
        if (Trim(p.fragment).empty() || p.fragment.find("main") == std::string::npos)
            throw FormatError("Shader " + path + " line " + std::to_string(p.firstLine) + ": pass \"" +
                              p.name + "\" has no @fragment stage");
        p.common = common + passCommon[i];
    }
    std::unique_ptr<Shader> s(new Shader());
    s->path = path;
    s->displayName = displayName.empty() ? path : displayName;
    s->queue = queue;
    s->properties = std::move(properties);
    if (lit) {
        // The loop over the lights besides the main one is compiled only into the variant for
        // objects that have some: the software rasteriser runs a loop's body at least once.
        auto at = std::find(keywords.begin(), keywords.end(), AdditionalLightsKeyword);
        if (at == keywords.end()) {
            if (keywords.size() >= 32) Fail("a lit shader may declare at most 31 keywords");
            at = keywords.insert(keywords.end(), AdditionalLightsKeyword);
        }
        s->additionalLightsBit = 1u << static_cast<unsigned>(at - keywords.begin());
    }
    s->keywords = std::move(keywords);
    s->passes = std::move(passes);
    s->SetName(s->displayName);
    // The order of the opaque queue: from what the shader is, never where it lies in memory, so
    // a frame draws its surfaces in the same order in every run and every build.
    std::uint64_t order = 14695981039346656037ull;
    auto mix = [&order](std::string_view text) {
        for (const char c : text) order = (order ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        order = (order ^ 0xffu) * 1099511628211ull;
    };
    mix(s->displayName);
    mix(s->path);
    for (const ShaderPass& p : s->passes) {
        mix(p.name);
        mix(p.vertex);
        mix(p.fragment);
    }
    s->drawOrder = order;
    for (const ShaderProperty& p : s->properties) {
        switch (p.type) {
            case ShaderPropertyType::Int:
                s->defaults.SetInt(p.id, static_cast<int>(p.value.x));
                break;
            case ShaderPropertyType::Float:
            case ShaderPropertyType::Range:
                s->defaults.SetFloat(p.id, p.value.x);
                break;
            case ShaderPropertyType::Vector:
                s->defaults.SetVector(p.id, p.value);
                break;
            case ShaderPropertyType::Color:
                s->defaults.SetColor(p.id, Color::FromVector4(p.value));
                break;
            case ShaderPropertyType::Matrix:
                s->defaults.SetMatrix(p.id, Matrix4x4::Identity());
                break;
            case ShaderPropertyType::Texture: {
                PropertyValue v;
                v.kind = PropertyKind::Texture;
                v.integer = static_cast<int>(p.defaultTexture);
                s->defaults.Set(p.id, std::move(v));
                s->defaults.SetVector(Shader::PropertyToID(p.name + "_ST"), {1, 1, 0, 0});
                break;
            }
        }
    }
    return s;
}

std::unique_ptr<ComputeShader> ShaderParser::ParseCompute() {
    compute = true;
    for (line = 0; line < static_cast<int>(lines.size()); ++line) {
        const std::string t = Trim(lines[line]);
        if (!t.empty() && t[0] == '@') {
            const auto w = Words(t);
            if (w[0] == "@pass" || w[0] == "@vertex" || w[0] == "@fragment")
                Fail(w[0] + " in a compute shader");
            Directive(w);
        } else {
            Text(lines[line]);
        }
    }
    --line;
    if (kernels.empty()) Fail("a compute shader needs at least one @kernel");
    std::unique_ptr<ComputeShader> c(new ComputeShader());
    c->path = path;
    c->SetName(path);
    c->keywords = std::move(keywords);
    for (ComputeKernel& k : kernels) {
        k.code = common + k.code;
        c->kernels.push_back(std::move(k));
    }
    return c;
}

std::unique_ptr<Shader> Shader::Parse(std::string_view text, std::string_view path) {
    return ShaderParser(text, path).ParseShader();
}

std::unique_ptr<ComputeShader> ComputeShader::Parse(std::string_view text, std::string_view path) {
    return ShaderParser(text, path).ParseCompute();
}

}  // namespace platform
