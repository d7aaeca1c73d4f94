#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/shaders/ShaderTags.h"
#include "Runtime/shaders/parser/tests/ShaderParseTestSupport.h"

namespace {
using ShaderDesc::ParserPass;
using ShaderDesc::StateValue;

std::string Value(const StateValue& v)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%g,%d)", v.value, v.propertyId);
    return text;
}

int32_t Id(const char* name)
{
    return FastPropertyName(name).GetIndex();
}

TEST(ShaderGrammar, EmptyPassHoldsTheRootDefaults)
{
    ParsedText parsed(InPass(""));
    ASSERT_NE(nullptr, parsed.shader) << parsed.Messages();
    EXPECT_EQ("", parsed.Messages());
    EXPECT_STREQ("Test", parsed.shader->name.c_str());
    ASSERT_EQ(1u, parsed.shader->subShaders.size());
    const ParserPass& pass = parsed.Pass();
    EXPECT_FLOAT_EQ(1.1f, pass.color.components[3].value);
    EXPECT_EQ(-1, pass.color.colorPropertyId);
    EXPECT_EQ("(2,-1)", Value(pass.cull));
    EXPECT_EQ("(4,-1)", Value(pass.zTest));
    EXPECT_EQ("(1,-1)", Value(pass.zWrite));
    EXPECT_EQ("(1,-1)(0,-1)(1,-1)(0,-1)",
              Value(pass.srcBlend) + Value(pass.dstBlend) + Value(pass.srcBlendAlpha) + Value(pass.dstBlendAlpha));
    EXPECT_EQ("(15,-1)", Value(pass.colorMask));
    EXPECT_EQ("(1,-1)", Value(pass.diffuse.components[3]));
    EXPECT_EQ("(8,-1)(0,-1)", Value(pass.stencilOps[ShaderDesc::kStencilBack].comp) +
                                  Value(pass.stencilOps[ShaderDesc::kStencilBack].zFail));
    EXPECT_EQ("(255,-1)(255,-1)(0,-1)",
              Value(pass.stencilReadMask) + Value(pass.stencilWriteMask) + Value(pass.stencilRef));
    EXPECT_EQ("(0," + std::to_string(Id("vorla_FogEnd")) + ")", Value(pass.fogEnd));
    EXPECT_EQ(Id("vorla_FogColor"), pass.fogColor.colorPropertyId);
    EXPECT_EQ(-1, pass.fogMode);
    EXPECT_EQ(-1, pass.gpuProgramId);
    EXPECT_EQ(0, pass.channels.boundTargets);
    EXPECT_TRUE(pass.textureStages.empty());
    for (const auto& slot : pass.programs)
        EXPECT_EQ(nullptr, slot);
}

struct StateCase
{
    const char* commands;
    std::string (*read)(const ParserPass&);
    std::string expected;
};

TEST(ShaderGrammar, StateCommandsInAPass)
{
    const std::string z = std::to_string(Id("_Z"));
    const StateCase cases[] = {
        {"Blend srcalpha oneminussrcalpha",
         [](const ParserPass& p) {
             return Value(p.srcBlend) + Value(p.dstBlend) + Value(p.srcBlendAlpha) + Value(p.dstBlendAlpha);
         },
         "(5,-1)(10,-1)(5,-1)(10,-1)"},
        {"Blend One One, Zero [_Z]",
         [](const ParserPass& p) {
             return Value(p.srcBlend) + Value(p.dstBlend) + Value(p.srcBlendAlpha) + Value(p.dstBlendAlpha);
         },
         "(1,-1)(1,-1)(0,-1)(0," + z + ")"},
        {"Blend DstColor Zero Blend Off",
         [](const ParserPass& p) {
             return Value(p.srcBlend) + Value(p.dstBlend) + Value(p.srcBlendAlpha) + Value(p.dstBlendAlpha);
         },
         "(1,-1)(0,-1)(1,-1)(0,-1)"},
        {"ZTest [_Z]", [](const ParserPass& p) { return Value(p.zTest); }, "(0," + z + ")"},
        {"ZTest On", [](const ParserPass& p) { return Value(p.zTest); }, "(4,-1)"},
        {"ZTest Off", [](const ParserPass& p) { return Value(p.zTest); }, "(0,-1)"},
        {"alphatest greater 0.5",
         [](const ParserPass& p) { return std::to_string(p.alphaTestFunc) + Value(p.alphaTestRef); }, "5(0.5,-1)"},
        {"AlphaTest [_Z] [_Z]", [](const ParserPass& p) { return std::to_string(p.alphaTestFunc); }, "0"},
        {"Cull Front Cull Off", [](const ParserPass& p) { return Value(p.cull); }, "(0,-1)"},
        {"ColorMask RB", [](const ParserPass& p) { return Value(p.colorMask); }, "(10,-1)"},
        {"BlendOp Max, LogicalXor", [](const ParserPass& p) { return Value(p.blendOp) + Value(p.blendOpAlpha); },
         "(4,-1)(15,-1)"},
        {"Offset -1, 2.5", [](const ParserPass& p) { return Value(p.offsetFactor) + Value(p.offsetUnits); },
         "(-1,-1)(2.5,-1)"},
        {"Color (0.5, 0.25, 1)",
         [](const ParserPass& p) { return Value(p.color.components[2]) + Value(p.color.components[3]); },
         "(1,-1)(1,-1)"},
        {"Name \"Base-pass_b\"", [](const ParserPass& p) { return std::string(p.name.c_str()); }, "BASE-PASS_B"},
        {"Lighting On SeparateSpecular On ColorMaterial Emission",
         [](const ParserPass& p) {
             return std::to_string(p.lighting) + std::to_string(p.separateSpecular) + std::to_string(p.colorMaterial);
         },
         "111"},
        {"Material { Diffuse (1, 0, 0, 0.5) Shininess 0.7 } Fog { Mode Exp2 Range 1, 20 Density [_Z] }",
         [](const ParserPass& p) {
             return Value(p.diffuse.components[3]) + Value(p.shininess) + std::to_string(p.fogMode) + Value(p.fogEnd) +
                    Value(p.fogDensity);
         },
         "(0.5,-1)(0.7,-1)3(20,-1)(0," + z + ")"},
        {"Stencil { Ref 2 ReadMask 7 CompFront Less PassBack IncrWrap ZFail Replace }",
         [](const ParserPass& p) {
             return Value(p.stencilRef) + Value(p.stencilReadMask) +
                    Value(p.stencilOps[ShaderDesc::kStencilFront].comp) +
                    Value(p.stencilOps[ShaderDesc::kStencilBack].pass) +
                    Value(p.stencilOps[ShaderDesc::kStencilGeneral].zFail);
         },
         "(2,-1)(7,-1)(2,-1)(6,-1)(2,-1)"},
        {"gpuprogramid 12.7 LOD -1.5",
         [](const ParserPass& p) { return std::to_string(p.gpuProgramId) + " " + std::to_string(p.lod); }, "12 -1"},
        {"LOD 200.9", [](const ParserPass& p) { return std::to_string(p.lod); }, "200"},
        {"LOD 99999999999999999999 gpuprogramid -99999999999",
         [](const ParserPass& p) { return std::to_string(p.lod) + " " + std::to_string(p.gpuProgramId); },
         "2147483647 -2147483648"},
    };
    for (const StateCase& c : cases) {
        ParsedText parsed(InPass(c.commands));
        ASSERT_NE(nullptr, parsed.shader) << c.commands << ": " << parsed.Messages();
        EXPECT_EQ("", parsed.Messages()) << c.commands;
        EXPECT_EQ(c.expected, c.read(parsed.Pass())) << c.commands;
    }
}

TEST(ShaderGrammar, StateIsInheritedByBlocks)
{
    ParsedText parsed("Shader \"T\" {\n"
                      "  Category { ZWrite Off SubShader { Pass { } Cull Front Pass { Cull Back } Pass { } } }\n"
                      "  SubShader { Tags { Queue = Geometry } LOD 300 Pass { Tags { Queue = Transparent "
                      "LightMode = Vertex \"LightMode\" = \"Always\" } } Pass { } }\n"
                      "  Fallback \"Other\", 2 Dependency \"Base\" = \"BaseShader\" CustomEditor \"Ed\"\n"
                      "}");
    ASSERT_NE(nullptr, parsed.shader) << parsed.Messages();
    ASSERT_EQ(2u, parsed.shader->subShaders.size());
    EXPECT_EQ("(0,-1)", Value(parsed.Pass(0, 0).zWrite));
    EXPECT_EQ("(2,-1)", Value(parsed.Pass(0, 0).cull));
    EXPECT_EQ("(2,-1)", Value(parsed.Pass(0, 1).cull));
    EXPECT_EQ("(1,-1)", Value(parsed.Pass(0, 2).cull));   // commands of a subshader reach later passes
    EXPECT_EQ("(1,-1)", Value(parsed.Pass(1, 0).zWrite)); // outside the category: the default

    using ShaderDesc::GetShaderTagID;
    const ShaderDesc::ParserSubShader& second = *parsed.shader->subShaders[1];
    EXPECT_EQ(300, second.lod);
    EXPECT_EQ(300, parsed.Pass(1, 0).lod);
    ASSERT_EQ(1u, second.tags.size());
    EXPECT_EQ(GetShaderTagID("Geometry"), second.tags.at(ShaderDesc::kTagQueue));
    const ShaderDesc::TagMap& passTags = parsed.Pass(1, 0).tags;
    ASSERT_EQ(2u, passTags.size());
    EXPECT_EQ(GetShaderTagID("Geometry"), passTags.at(ShaderDesc::kTagQueue));   // inherited, kept
    EXPECT_EQ(GetShaderTagID("Always"), passTags.at(ShaderDesc::kTagLightMode)); // the later entry
    EXPECT_EQ(1u, parsed.Pass(1, 1).tags.size());

    EXPECT_STREQ("Other", parsed.shader->fallbackName.c_str());
    ASSERT_EQ(1u, parsed.shader->dependencies.size());
    EXPECT_STREQ("BaseShader", parsed.shader->dependencies[0].second.c_str());
    EXPECT_STREQ("Ed", parsed.shader->customEditor.c_str());
    EXPECT_FALSE(parsed.shader->fallbackOff);
}

TEST(ShaderGrammar, PassItemsOfASubShader)
{
    ParsedText parsed("Shader \"T\" { SubShader { UsePass \"Other/BASE\" GrabPass { Name \"grab\" \"_Under\" "
                      "Tags { A = B } Tags { A = C } } } Fallback Off }");
    ASSERT_NE(nullptr, parsed.shader) << parsed.Messages();
    const auto& passes = parsed.shader->subShaders[0]->passes;
    ASSERT_EQ(2u, passes.size());
    EXPECT_EQ(ShaderDesc::kParserPassUse, passes[0]->kind);
    EXPECT_STREQ("Other/BASE", passes[0]->name.c_str());
    ASSERT_EQ(ShaderDesc::kParserPassGrab, passes[1]->kind);
    const auto& grab = static_cast<const ShaderDesc::ParserGrabPass&>(*passes[1]);
    EXPECT_STREQ("GRAB", grab.name.c_str());
    EXPECT_STREQ("_Under", grab.textureName.c_str());
    EXPECT_EQ(ShaderDesc::GetShaderTagID("B"), grab.tags.at(ShaderDesc::GetShaderTagID("A")));
    EXPECT_TRUE(parsed.shader->fallbackOff);
}

TEST(ShaderGrammar, Properties)
{
    ParsedText parsed("Shader \"T\" { Properties {\n"
                      "  [HideInInspector] [hdr] [Toggle(A_B)] _Tint (\"Tint\", Color) = (0.5, 0.25, 1)\n"
                      "  _Amount (\"Amount\", Range(0, 2)) = 1\n"
                      "  _Dir (\"Dir\", Float) = (1, 2, 3, 4)\n"
                      "  _Scale (\"Scale\", Float) = 3.5\n"
                      "  [sRGB] _Vec (\"Vec\", Vector) = (0, 0, 0)\n"
                      "  _Main (\"Main\", 2D) = \"white\" { TexGen SphereMap Cube }\n"
                      "  _Env (\"Env\", Cube) = \"\" { Matrix [_M] LightmapMode }\n"
                      "} SubShader { Pass { } } }");
    ASSERT_NE(nullptr, parsed.shader) << parsed.Messages();
    EXPECT_EQ("W:Fixed function TexGen used; it doesn't do anything now@7 | "
              "W:Fixed function texture matrix '_M' used; they don't do anything now@8",
              parsed.Messages());
    const auto& p = parsed.shader->properties;
    ASSERT_EQ(7u, p.size());
    EXPECT_STREQ("_Tint", p[0].name.c_str());
    EXPECT_STREQ("Tint", p[0].description.c_str());
    EXPECT_EQ(ShaderDesc::kParserPropertyColor, p[0].type);
    EXPECT_EQ(ShaderDesc::kPropertyHideInInspector | ShaderDesc::kPropertyHDR, p[0].flags);
    ASSERT_EQ(1u, p[0].attributes.size());
    EXPECT_STREQ("Toggle(A_B)", p[0].attributes[0].c_str());
    EXPECT_EQ(1.0f, p[0].value[3]);
    EXPECT_EQ(ShaderDesc::kParserPropertyRange, p[1].type);
    EXPECT_EQ("1 0 2", std::to_string(int(p[1].value[0])) + " " + std::to_string(int(p[1].value[1])) + " " +
                           std::to_string(int(p[1].value[2])));
    EXPECT_EQ(ShaderDesc::kParserPropertyVector, p[2].type);
    EXPECT_EQ(4.0f, p[2].value[3]);
    EXPECT_EQ(ShaderDesc::kParserPropertyFloat, p[3].type);
    EXPECT_EQ(3.5f, p[3].value[0]);
    EXPECT_EQ(ShaderDesc::kPropertyGamma, p[4].flags);
    EXPECT_EQ(ShaderDesc::kParserPropertyTexture, p[5].type);
    EXPECT_STREQ("white", p[5].defaultTexture.c_str());
    EXPECT_EQ(2, p[5].textureDimension); // the kind's dimension, not the one in the options
    EXPECT_EQ(4, p[6].textureDimension);
}

TEST(ShaderGrammar, TextureStagesAndCombiners)
{
    ParsedText parsed(InPass("SetTexture [_A] { Combine texture * primary Double }\n"
                             "SetTexture [_B] { Combine texture, previous ConstantColor (1, 0, 0, 1) }\n"
                             "SetTexture [_C] { Combine one - texture lerp(constant) previous Quad "
                             "Matrix [vorla_LightmapMatrix] }\n"
                             "SetTexture [_D] { Combine previous * texture + primary alpha, texture dot3 previous "
                             "Matrix [_Q] }\n"
                             "SetTexture [_E]"));
    ASSERT_NE(nullptr, parsed.shader) << parsed.Messages();
    EXPECT_EQ("W:Fixed function texture matrix '_Q' used; they don't do anything now@4 | "
              "W:Support for SetTexture combiner dot3 has been removed@4",
              parsed.Messages());
    const auto& stages = parsed.Pass().textureStages;
    ASSERT_EQ(5u, stages.size());
    EXPECT_EQ(Id("_A"), stages[0].textureProperty);
    EXPECT_EQ(0x02010103u, stages[0].colorCombiner);
    EXPECT_EQ(0x02010103u, stages[0].alphaCombiner);
    EXPECT_EQ(0x01010000u, stages[1].colorCombiner);
    EXPECT_EQ(0x01040004u, stages[1].alphaCombiner);
    EXPECT_TRUE(stages[1].hasConstantColor);
    EXPECT_EQ(0x04098200u, stages[2].colorCombiner);
    EXPECT_TRUE(stages[2].usesLightmapMatrix);
    EXPECT_EQ(0x0100A107u, stages[3].colorCombiner);
    EXPECT_EQ(0x01050204u, stages[3].alphaCombiner);
    EXPECT_EQ(0x01010000u, stages[4].colorCombiner); // the defaults
    EXPECT_EQ(0x01050004u, stages[4].alphaCombiner);
}

TEST(ShaderGrammar, Programs)
{
    ParsedText parsed(InPass("Program \"vp\" { SubProgram { \"first\" } }\n"
                             "Program \"vp\" { SubProgram \"any\" {\n"
                             "  Keywords { \"VORLA_A\" \"VORLA_B\" } Bind \"tangent\" TexCoord2 \"second\"\n"
                             "  Vector 3 [_V] Float 4 [_F] ConstBuffer \"CB\" 64 VectorInt 1 [_I] 2 8\n"
                             "  Matrix 0 [_M] MatrixHalf 2 [_H] 3 SetBuffer 5 [_Buf] BindCB \"CB\" 2\n"
                             "  SetTexture 1 [_T] 2D 3 SetTexture [_U] Cube GpuProgramIndex 7 } SubProgram { } }\n"
                             "Program \"fp\" { } Program \"xx\" { SubProgram { } }"));
    ASSERT_NE(nullptr, parsed.shader) << parsed.Messages();
    EXPECT_EQ("Shader program of type 'vp' already exists@6 | Shader program had errors@7", parsed.Messages());
    const ParserPass& pass = parsed.Pass();
    ASSERT_NE(nullptr, pass.programs[1]);
    ASSERT_EQ(2u, pass.programs[1]->size());
    ASSERT_NE(nullptr, pass.programs[2]);
    EXPECT_TRUE(pass.programs[2]->empty());
    EXPECT_EQ(nullptr, pass.programs[3]);

    const ShaderDesc::ParserSubProgram& record = *(*pass.programs[1])[0];
    EXPECT_EQ("second", std::string(reinterpret_cast<const char*>(record.code.data()), record.code.size()));
    EXPECT_EQ(7, record.blobIndex);
    EXPECT_EQ(2, record.keywords.Count());
    EXPECT_EQ(7, record.channels.sources[6]);
    ASSERT_EQ(2u, record.valueParams.size());
    EXPECT_EQ("_V 3 0 0 4",
              std::string(record.valueParams[0].name.c_str()) + " " + std::to_string(record.valueParams[0].index) +
                  " " + std::to_string(record.valueParams[0].arraySize) + " " +
                  std::to_string(record.valueParams[0].type) + " " + std::to_string(record.valueParams[0].columns));
    EXPECT_EQ(1, record.valueParams[1].columns);
    ASSERT_EQ(1u, record.constantBuffers.size());
    const ShaderDesc::ParserConstantBuffer& buffer = record.constantBuffers[0];
    EXPECT_EQ(64, buffer.size);
    ASSERT_EQ(1u, buffer.valueParams.size());
    EXPECT_EQ("1 2 8", std::to_string(buffer.valueParams[0].type) + " " +
                           std::to_string(buffer.valueParams[0].columns) + " " +
                           std::to_string(buffer.valueParams[0].arraySize));
    ASSERT_EQ(2u, buffer.matrixParams.size());
    EXPECT_EQ(4, buffer.matrixParams[0].rows);
    EXPECT_EQ("3 3", std::to_string(buffer.matrixParams[1].type) + " " + std::to_string(buffer.matrixParams[1].rows));
    EXPECT_TRUE(record.matrixParams.empty());
    ASSERT_EQ(1u, record.bufferParams.size());
    EXPECT_EQ(5, record.bufferParams[0].index);
    ASSERT_EQ(1u, record.constantBufferBindings.size());
    EXPECT_EQ(2, record.constantBufferBindings[0].bindIndex);
    ASSERT_EQ(2u, record.textureParams.size());
    EXPECT_EQ("1 3 2", std::to_string(record.textureParams[0].textureIndex) + " " +
                           std::to_string(record.textureParams[0].samplerIndex) + " " +
                           std::to_string(record.textureParams[0].dimension));
    EXPECT_EQ("1 1 4", std::to_string(record.textureParams[1].textureIndex) + " " +
                           std::to_string(record.textureParams[1].samplerIndex) + " " +
                           std::to_string(record.textureParams[1].dimension));
    const ShaderDesc::ParserSubProgram& empty = *(*pass.programs[1])[1];
    EXPECT_EQ(-1, empty.blobIndex);
    EXPECT_EQ(0, empty.gpuProgramType);
}

TEST(ShaderGrammar, ProgramsBeforeAPassAreDiscarded)
{
    ParsedText parsed("Shader \"T\" { SubShader { Program \"vp\" { SubProgram { } } Pass { } } }");
    ASSERT_NE(nullptr, parsed.shader) << parsed.Messages();
    EXPECT_EQ(nullptr, parsed.Pass().programs[1]);
}

TEST(ShaderGrammar, SyntaxErrorsRefuseTheShader)
{
    const char* const texts[] = {
        "Shader \"T\" { SubShader { } }",                                     // a subshader needs a pass item
        "Shader \"T\" { SubShader { Pass { SetTexture [_A] ZWrite Off } } }", // state after a texture stage
        "Shader \"T\" { SubShader { Pass { } } } Shader \"U\" { }",           // one shader per text
        "Shader \"T\" { SubShader { Pass { ZTest On SetTexture [_A] } } }",   // "ZTest" keeps its state
        "Shader \"T\" { Properties { _A (\"A\", Range(0, 1)) = } }",
        "",
    };
    for (const char* text : texts) {
        ParsedText parsed(text);
        EXPECT_EQ(nullptr, parsed.shader) << text;
        EXPECT_EQ("Parse error: syntax error@1", parsed.Messages()) << text;
    }
}
} // namespace
