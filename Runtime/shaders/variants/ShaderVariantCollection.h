// ShaderVariantCollection (class 200): chosen variants of shaders (keywords and LightMode
// index) that are drawn once off-screen before play, so that the device has made their GPU
// programs before the first frame needs them. WarmupAllShaders does the same for every
// variant of every loaded shader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/references/PPtr.h"

class Shader;

class ShaderVariantCollection : public NamedObject
{
    VORLA_OBJECT_CLASS(ShaderVariantCollection, NamedObject, 200)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    struct VariantInfo
    {
        ShaderKeywordSet keywords;
        // The LightMode index of the pass to warm (0 to 12; others are skipped).
        int32_t passType = 0;

        static const char* GetTypeString() { return "VariantInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct ShaderInfo
    {
        dynamic_array<VariantInfo> variants{kMemLabelShader}; // in file order

        static const char* GetTypeString() { return "ShaderInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    // By shader instance id.
    typedef std::map<int32_t, ShaderInfo> ShaderMap;

    ShaderVariantCollection(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}

    // Draws the listed variants the first time it is called; later calls do nothing.
    void WarmUp();
    bool IsWarmedUp() const { return m_WarmedUp; }

    // Adds a variant of the shader (the shader's entry is made when missing).
    void AddVariant(Shader& shader, int32_t passType, const ShaderKeywordSet& keywords);
    const ShaderMap& GetShaders() const { return m_Shaders; }

private:
    ShaderMap m_Shaders;
    bool m_WarmedUp = false;
};

// Warms the collections of the instance ids (the graphics settings' preloaded shaders),
// each once per run; ids that do not resolve to a collection are skipped.
void WarmUpPreloadedShaderCollections(const int32_t* collectionInstanceIDs, size_t count);
void WarmUpPreloadedShaderCollections(const dynamic_array<PPtr<ShaderVariantCollection>>& collections);

// Draws every variant of every loaded shader once (each pass and each program at most
// once) and prints "Shader warmup: <shaders> shaders <combinations> combinations <s>s".
void WarmupAllShaders();
