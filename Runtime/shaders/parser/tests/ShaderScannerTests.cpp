#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/shaders/parser/ShaderParserInternal.h"
#include "Runtime/shaders/parser/tests/ShaderParseTestSupport.h"
#include "ShaderGrammar.tab.h"

namespace {
// One token as text: its code name and value, e.g. "CMPFUNC=4", "IDENT:less", "'{'".
std::string Describe(int token)
{
    switch (token) {
    case TOK_SUBSHADER:
        return "SUBSHADER";
    case TOK_ZTEST:
        return "ZTEST";
    case TOK_COLORMASK:
        return "COLORMASK";
    case TOK_FOG:
        return "FOG";
    case TOK_MODE:
        return "MODE";
    case TOK_SETTEXTURE:
        return "SETTEXTURE";
    case TOK_COMBINE:
        return "COMBINE";
    case TOK_BIND:
        return "BIND";
    case TOK_OFF:
        return "OFF";
    case TOK_COLOR:
        return "COLOR";
    case TOK_RANGE:
        return "RANGE";
    case TOK_BLEND:
        return "BLEND";
    case TOK_PASSOP:
        return "PASSOP";
    case TOK_PASS:
        return "PASS";
    case TOK_STENCIL:
        return "STENCIL";
    case TOK_COMP:
        return "COMP";
    case TOK_ONE:
        return "ONE";
    case TOK_SHADERDESC_UNDEF:
        return "UNDEF";
    case TOK_CMPFUNC:
        return "CMPFUNC=" + std::to_string(shaderdesc_lval.intValue);
    case TOK_COLORMASKBITS:
        return "MASK=" + std::to_string(shaderdesc_lval.intValue);
    case TOK_FOGMODE:
        return "FOGMODE=" + std::to_string(shaderdesc_lval.intValue);
    case TOK_COMBSOURCE:
        return "SOURCE=" + std::to_string(shaderdesc_lval.intValue);
    case TOK_CHANNEL:
        return "CHANNEL=" + std::to_string(shaderdesc_lval.intValue);
    case TOK_TEXDIM:
        return "TEXDIM=" + std::to_string(shaderdesc_lval.intValue);
    case TOK_BLENDFACTOR:
        return "FACTOR=" + std::to_string(shaderdesc_lval.intValue);
    case TOK_STENCILOPNAME:
        return "STENCILOP=" + std::to_string(shaderdesc_lval.intValue);
    case TOK_NUMBER: {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", shaderdesc_lval.floatValue);
        return std::string("NUMBER=") + text;
    }
    case TOK_IDENT:
    case TOK_STRING:
    case TOK_PROPREF: {
        const char* kind = token == TOK_IDENT ? "IDENT:" : token == TOK_STRING ? "STRING:" : "PROPREF:";
        std::string text = kind + std::string(shaderdesc_lval.string.text, shaderdesc_lval.string.length);
        ShaderDesc::FreeTokenString(shaderdesc_lval.string);
        return text;
    }
    default:
        if (token > 0 && token < 256)
            return std::string("'") + static_cast<char>(token) + "'";
        return "token" + std::to_string(token);
    }
}

std::string Scan(const std::string& text)
{
    EXPECT_TRUE(ShaderDesc::BeginShaderScanning(text.data(), text.size()));
    std::string out;
    for (int token; (token = shaderdesc_lex()) != 0;)
        out += (out.empty() ? "" : " ") + Describe(token);
    ShaderDesc::EndShaderScanning();
    return out;
}

TEST(ShaderScanner, TokensValuesAndStates)
{
    struct Case
    {
        const char* text;
        const char* tokens;
    } const cases[] = {
        {"subshader SubShader SUBSHADER SubShader2", "SUBSHADER SUBSHADER SUBSHADER IDENT:SubShader2"},
        // A comparison name returns to state 0, where "less" is an identifier again.
        {"ZTest lequal less", "ZTEST CMPFUNC=4 IDENT:less"},
        {"ZTest [_Z] Blend One", "ZTEST PROPREF:_Z BLEND FACTOR=1"},
        {"ColorMask RGB ColorMask A ColorMask 0", "COLORMASK MASK=14 COLORMASK MASK=1 COLORMASK MASK=0"},
        {"ColorMask 10", "COLORMASK NUMBER=10"},
        // In a fog block "Off" is a fog mode; after its brace it is OFF again.
        {"Fog { Mode Global } Fog { Mode Off } Off", "FOG '{' MODE FOGMODE=-1 '}' FOG '{' MODE FOGMODE=0 '}' OFF"},
        {"[a b(1).c] [a-b]", "PROPREF:a b(1).c '[' IDENT:a '-' IDENT:b ']'"},
        {"-.5 - 5 +5 1e5 2.25", "NUMBER=-0.5 '-' NUMBER=5 '+' NUMBER=5 NUMBER=1 IDENT:e5 NUMBER=2.25"},
        // "}" ends the texture stage words.
        {"SetTexture [_T] { Combine previous alpha, previous  alpha } Combine",
         "SETTEXTURE PROPREF:_T '{' COMBINE SOURCE=4 ',' SOURCE=0 IDENT:alpha '}' IDENT:Combine"},
        // After a texture dimension the stage words hold until "}": "Range" and "Color" are names.
        {"2D Range Color One } One", "TEXDIM=2 IDENT:Range IDENT:Color ONE '}' FACTOR=1"},
        {"Bind \"normal\", Color Color", "BIND STRING:normal ',' CHANNEL=1 COLOR"},
        {"Bind \"v\", texcoord7 Bind \"v\", attr15", "BIND STRING:v ',' CHANNEL=11 BIND STRING:v ',' CHANNEL=27"},
        // In a stencil block "Pass" and "Zero" are stencil words; after its brace, the pass and a factor.
        {"Stencil { Pass Zero Comp Always } Pass Zero",
         "STENCIL '{' PASSOP STENCILOP=1 COMP CMPFUNC=8 '}' PASS FACTOR=0"},
        {"#line5 #warning2", "IDENT:#line5 IDENT:#warning2"},
        {"\"a\"\"\" ; !", "STRING:a STRING: ';' '!'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.tokens, Scan(c.text)) << c.text;
}

TEST(ShaderScanner, NulBytesAndHighBytesAreCharacters)
{
    const std::string text("a\0b \"x\0y\" \xC3\xA9", 12);
    EXPECT_EQ(std::string("IDENT:a UNDEF IDENT:b STRING:x") + '\0' + "y '\xC3' '\xA9'", Scan(text));
}

struct MessageCase
{
    const char* name;
    std::string text;
    const char* messages;
};

class ShaderScannerMessages : public testing::TestWithParam<MessageCase>
{
};

// "!" is no token of the grammar: its syntax error shows the line the scanner counted.
const MessageCase kMessageCases[] = {
    {"StringOverThreeLines", "Shader \"a\nb\nc\" { !", "Parse error: syntax error@3"},
    {"LineEndPairs", "\r\n\n\r\r\n!", "Parse error: syntax error@4"},
    {"LineCommentAndBlank", "// c\r\n \t!", "Parse error: syntax error@2"},
    {"NestedBlockComment", "/* a /* b */ c\n */ Shader \"S\" { SubShader { Pass { } } } !",
     "Parse error: syntax error@2"},
    {"BlockCommentCountsLineEndsOnce", "/*\r\n\n*/!", "Parse error: syntax error@3"},
    {"UnclosedBlockComment", "Shader \"S\" { /* abc /* */",
     "Parse error: Block comment not closed (EOF in comment)@1 | Parse error: syntax error@1"},
    {"LineDirective", "#line 40\n!", "Parse error: syntax error@40"},
    {"LineDirectiveWithoutDigits", "#line x\n!", "Parse error: syntax error@1"},
    {"LineDirectiveAtEnd", "Shader \"S\" #line 4",
     "Parse error: EOF in #LINE directive@1 | Parse error: syntax error@1"},
    {"ErrorWithoutMessage", "#error\n!", "Parse error: #error not terminated@1 | Parse error: syntax error@1"},
    {"WarningWithoutMessage", "#warning   ", "Parse error: #warning not terminated@1 | Parse error: syntax error@1"},
    {"WarningThenLaterLine", "\n#warning Soon\r\n!", "Parse error: syntax error@3 | W:Soon@2"},
    {"ErrorDoesNotStopTheParse", "#error Broken\nShader \"S\" { SubShader { Pass { } } }", "Broken@1"},
    {"ColorMaterialModeCountsLines", InPass("ColorMaterial \n\r\n x AmbientAndDiffuse !"),
     "Parse error: syntax error@3"},
};

TEST_P(ShaderScannerMessages, AreRecordedAtTheCountedLine)
{
    ParsedText parsed(GetParam().text);
    EXPECT_EQ(GetParam().messages, parsed.Messages());
}

INSTANTIATE_TEST_SUITE_P(Texts, ShaderScannerMessages, testing::ValuesIn(kMessageCases),
                         [](const testing::TestParamInfo<MessageCase>& info) { return info.param.name; });
} // namespace
