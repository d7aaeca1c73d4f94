#include <gtest/gtest.h>

#include <string>

#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/shaders/parser/ShaderParserInternal.h"
#include "Runtime/shaders/parser/tests/ShaderParseTestSupport.h"

namespace {
TEST(ShaderParseLimits, DeepNestingExhaustsTheStackCleanly)
{
    std::string text = "Shader \"Deep\" { ";
    for (int i = 0; i < 6000; ++i)
        text += "Category { ZWrite Off ";
    ParsedText parsed(text);
    EXPECT_EQ(nullptr, parsed.shader);
    EXPECT_EQ("Parse error: memory exhausted@1", parsed.Messages());
    EXPECT_EQ(0u, ShaderDesc::GetParserStack()->Size()); // every pushed state was freed
    EXPECT_STREQ("Deep", GetCurrentShaderName().c_str());

    // Nesting within the limit parses.
    std::string nested = "Shader \"Nested\" { ";
    for (int i = 0; i < 1000; ++i)
        nested += "Category { ";
    nested += "SubShader { Pass { } } " + std::string(1000, '}') + " }";
    ParsedText fine(nested);
    ASSERT_NE(nullptr, fine.shader) << fine.Messages();
    EXPECT_EQ(1u, fine.shader->subShaders.size());
}

TEST(ShaderParseLimits, NumbersAndLinesSaturate)
{
    ParsedText line("#line " + std::string(300, '9') + "\n!");
    EXPECT_EQ("Parse error: syntax error@2147483647", line.Messages());
    // Line ends after the largest line number, in every form the scanner counts, stay there.
    ParsedText after("#line 2147483647\n\r\n/* a\r\n b */\n\r\"x\ny\" !");
    EXPECT_EQ("Parse error: syntax error@2147483647", after.Messages());

    // More than 255 digits: the digit after the 255th ends the directive, the rest is a number.
    ParsedText cut("#line " + std::string(255, '0') + "12\n!");
    EXPECT_EQ("Parse error: syntax error@0", cut.Messages());

    ParsedText lod("Shader \"T\" { SubShader { LOD 99999999999999999999 Pass { } } }");
    ASSERT_NE(nullptr, lod.shader);
    EXPECT_EQ(2147483647, lod.shader->subShaders[0]->lod);

    ParsedText index(InPass("Program \"vp\" { SubProgram { GpuProgramIndex -3 } SubProgram { GpuProgramIndex "
                            "99999999999 } SubProgram { Vector 99999999999 [_A] 5 -99999999999 } }"));
    ASSERT_NE(nullptr, index.shader) << index.Messages();
    const auto& records = *index.Pass().programs[1];
    EXPECT_EQ(0, records[0]->blobIndex);
    EXPECT_EQ(-1, records[1]->blobIndex); // 4294967295 as a signed field
    EXPECT_EQ(2147483647, records[2]->valueParams[0].index);
    EXPECT_EQ(int32_t(-2147483647 - 1), records[2]->valueParams[0].arraySize);
}

TEST(ShaderParseLimits, ByteOrderMarkIsSkipped)
{
    ParsedText parsed("\xEF\xBB\xBFShader \"T\" { SubShader { Pass { } } }");
    ASSERT_NE(nullptr, parsed.shader) << parsed.Messages();
    ParsedText inside("Shader \"T\" \xEF\xBB\xBF{ SubShader { Pass { } } }");
    EXPECT_EQ(nullptr, inside.shader);
}

TEST(ShaderParseLimits, ScannerBufferFailureRefusesTheShader)
{
    const char* const messages[] = {
        "Parse error: out of dynamic memory in yy_scan_bytes()@1",
        "Parse error: out of dynamic memory in yy_scan_buffer()@1",
        "Parse error: out of dynamic memory in yyensure_buffer_stack()@1",
    };
    for (int failing = 1; failing <= 3; ++failing) {
        ShaderDesc::FailShaderScannerAllocationForTests(failing);
        ParsedText parsed(InPass("ZWrite Off"));
        ShaderDesc::FailShaderScannerAllocationForTests(0);
        EXPECT_EQ(nullptr, parsed.shader);
        EXPECT_EQ(messages[failing - 1], parsed.Messages());
    }
    ParsedText after(InPass("ZWrite Off"));
    ASSERT_NE(nullptr, after.shader) << after.Messages();
    EXPECT_EQ(0.0f, after.Pass().zWrite.value);
}

TEST(ShaderParseLimits, ArbitraryBytesNeverCrash)
{
    // Every prefix of a shader that uses most of the language, and the text with each byte
    // replaced in turn: each gives a shader or a refusal with an error.
    const std::string full =
        "Shader \"All\" { Properties { [HDR] _C (\"C\", Color) = (1,1,1,1) _T (\"T\", 2D) = \"white\" { } }\n"
        "Category { Fog { Mode Linear Color (1,0,0) } SubShader { Tags { \"Queue\" = \"Geometry\" } LOD 100\n"
        "Pass { Name \"A\" ZTest LEqual ColorMask RGB Blend SrcAlpha OneMinusSrcAlpha, One Zero\n"
        "Stencil { Ref [_R] Comp Always Pass Replace } Material { Diffuse [_C] } /* c /* d */ */\n"
        "BindChannels { Bind \"vertex\", vertex } Program \"vp\" { SubProgram \"gles3 \" { Keywords { \"K\" }\n"
        "\"code\" Vector 0 [_V] 4 SetTexture 0 [_T] 2D 0 } } SetTexture [_T] { Combine texture * primary } }\n"
        "GrabPass { \"_G\" } UsePass \"X/Y\" } } #warning w\n Fallback \"F\" }";
    {
        ParsedText parsed(full);
        ASSERT_NE(nullptr, parsed.shader) << parsed.Messages();
    }
    for (size_t length = 0; length < full.size(); ++length) {
        ParsedText parsed(full.substr(0, length));
        EXPECT_EQ(nullptr, parsed.shader);
        EXPECT_TRUE(parsed.errors.HasErrors()) << length;
    }
    for (size_t at = 0; at < full.size(); at += 3) {
        std::string changed = full;
        changed[at] = static_cast<char>(at * 37);
        ParsedText parsed(changed);
        EXPECT_TRUE(parsed.shader != nullptr || parsed.errors.HasErrors()) << at;
    }
    EXPECT_EQ(0u, ShaderDesc::GetParserStack()->Size());
}
} // namespace
