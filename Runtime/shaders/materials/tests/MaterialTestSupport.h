// Materials on shaders parsed at run time, on the recording device, with a persistent manager
// for the stored files of a test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/materials/Material.h"

inline const char* NullPrograms()
{
    return " Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } ";
}

// _Value 0.5 and _Other 2 feed constants, _SrcBlend feeds Blend; a texture without
// companion vector in its defaults.
inline std::string ShaderA()
{
    return std::string("Shader \"Vorla/A\" { Properties { _Value (\"Value\", Float) = 0.5"
                       " _Other (\"Other\", Float) = 2 _SrcBlend (\"Src\", Float) = 1"
                       " _MainTex (\"Tex\", 2D) = \"white\" {} }"
                       " SubShader { Pass { Blend [_SrcBlend] Zero") +
           NullPrograms() + "} } }";
}

// Declares _Value (0.25) again, and _Extra and _Tint of its own.
inline std::string ShaderB()
{
    return std::string("Shader \"Vorla/B\" { Properties { _Value (\"Value\", Float) = 0.25"
                       " _Extra (\"Extra\", Float) = 7 _Tint (\"Tint\", Color) = (0.5, 0.25, 1, 1) }"
                       " SubShader { Tags { \"Queue\" = \"Transparent\" } Pass {") +
           NullPrograms() + "} } }";
}

inline int32_t Id(const char* name)
{
    return FastPropertyName(name).GetIndex();
}

class MaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        InitGlobalMaximumShaderLODOnce();
        m_Files.Open();
        m_A = MakeShader(ShaderA());
        m_B = MakeShader(ShaderB());
    }
    void TearDown() override
    {
        for (int32_t id : m_Made) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        m_Files.Close();
        SetGfxDevice(m_Previous);
    }

    Shader* MakeShader(const std::string& text)
    {
        Shader* shader = NewShader();
        m_Made.push_back(shader->GetInstanceID());
        EXPECT_TRUE(shader->SetText(EngineString(text.c_str()))) << text;
        return shader;
    }
    Material* MakeMaterial(Shader* shader)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Made.push_back(material->GetInstanceID());
        return material;
    }

    // Materials without a shader look for the built-in error shader, which these tests do
    // not provide.
    LogCapture m_Log;
    GfxDeviceRecording m_Device;
    GfxDevice* m_Previous = nullptr;
    StoredShaderFolder m_Files;
    std::vector<int32_t> m_Made;
    Shader* m_A = nullptr;
    Shader* m_B = nullptr;
};
