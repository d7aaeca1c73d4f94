// Parsing shader texts in tests: the parsed shader with its messages, and short ways to reach
// the first pass.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/shaders/ShaderErrors.h"
#include "Runtime/shaders/parser/ParserStructures.h"

struct ParsedText
{
    ShaderDesc::ParserShader* shader = nullptr;
    ShaderErrors errors;

    explicit ParsedText(const std::string& text, int32_t renderer = kGfxRendererNull)
    {
        shader = ShaderDesc::ParseShaderText(text.data(), text.size(), renderer, errors);
    }
    ~ParsedText() { ShaderDesc::DestroyParsedShader(shader); }
    ParsedText(const ParsedText&) = delete;
    ParsedText& operator=(const ParsedText&) = delete;

    // "message@line" of every record, errors first, "W:" before warnings.
    std::string Messages() const
    {
        std::string out;
        for (const ShaderErrors::Record& record : errors.GetRecords()) {
            if (!out.empty())
                out += " | ";
            out += record.warning ? "W:" : "";
            out += std::string(record.message.c_str()) + "@" + std::to_string(record.line);
        }
        return out;
    }
    const ShaderDesc::ParserPass& Pass(size_t subShader = 0, size_t pass = 0) const
    {
        const ShaderDesc::ParserBasePass& item = *shader->subShaders.at(subShader)->passes.at(pass);
        EXPECT_EQ(ShaderDesc::kParserPassNormal, item.kind);
        return static_cast<const ShaderDesc::ParserPass&>(item);
    }
};

// A shader of one subshader holding one pass whose body is `body`.
inline std::string InPass(const std::string& body)
{
    return "Shader \"Test\" { SubShader { Pass { " + body + " } } }";
}
