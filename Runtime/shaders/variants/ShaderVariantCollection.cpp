#include "Runtime/shaders/variants/ShaderVariantCollection.h"

#include <set>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/foundation/log/ConsoleOutput.h"

#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/serialization/transfer/StoredMap.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/shaders/runtime/ShaderPass.h"
#include "Runtime/shaders/variants/ShaderWarmup.h"

namespace {
// "variants": a "set" stored like a vector, read in file order.
struct StoredVariantSet
{
    dynamic_array<ShaderVariantCollection::VariantInfo>& items;

    static const char* GetTypeString() { return "set"; }
    static constexpr bool kAllowTypeMismatch = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerator>) {
            transfer.BeginArray(CommonStringAt(kCommonStringArray), CommonStringAt(kCommonStringArray), &items, 0);
            ShaderVariantCollection::VariantInfo element;
            transfer.Transfer(element, CommonStringAt(kCommonStringData));
            transfer.EndVariableSizeField();
        } else if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
            transfer.TransferSequence(items);
        } else {
            transfer.Transfer(items, "Array");
        }
    }
};

typedef StoredPair<PPtr<Shader>, ShaderVariantCollection::ShaderInfo> ShaderEntry;

// The pass of the first subshader within the LOD limit that has a pass of the LightMode.
ShaderDesc::Pass* FindWarmupPass(const ShaderDesc::RuntimeShader& runtime, int32_t passType)
{
    const int32_t maximumLOD = GetGlobalMaximumShaderLOD();
    for (ShaderDesc::SubShader* subShader : runtime.subShaders) {
        if (subShader->lod > maximumLOD)
            continue;
        for (ShaderDesc::Pass* pass : subShader->passes) {
            if (pass->setup.lightMode == passType)
                return pass;
        }
    }
    return nullptr;
}
} // namespace

template <class TransferFunction> void ShaderVariantCollection::VariantInfo::Transfer(TransferFunction& transfer)
{
    // Filled before reads too: a checked read that does not find the field keeps the set.
    EngineString text;
    ShaderKeywordSetToString(keywords, text);
    transfer.Transfer(text, "keywords");
    if constexpr (TransferFunction::IsReading()) {
        keywords.Reset();
        ParseShaderKeywordString(text.c_str(), keywords);
    }
    transfer.Transfer(passType, "passType");
}

template <class TransferFunction> void ShaderVariantCollection::ShaderInfo::Transfer(TransferFunction& transfer)
{
    StoredVariantSet field{variants};
    transfer.Transfer(field, "variants");
}

VORLA_IMPLEMENT_OBJECT_CLASS(ShaderVariantCollection)
VORLA_REGISTER_ENGINE_CLASS(ShaderVariantCollection, nullptr, nullptr, nullptr);

template <class TransferFunction> void ShaderVariantCollection::TransferFields(TransferFunction& transfer)
{
    NamedObject::TransferFields(transfer);
    dynamic_array<ShaderEntry> items(kMemLabelTempAlloc);
    items.Reserve(m_Shaders.size());
    for (const auto& [instanceID, info] : m_Shaders)
        items.push_back(ShaderEntry{PPtr<Shader>(instanceID), info});
    TransferMap(transfer, items, "m_Shaders");
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapping()) {
        // Of a shader listed twice the first entry is kept.
        m_Shaders.clear();
        for (const ShaderEntry& entry : items)
            m_Shaders.emplace(entry.first.GetInstanceID(), entry.second);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(ShaderVariantCollection)

void ShaderVariantCollection::AddVariant(Shader& shader, int32_t passType, const ShaderKeywordSet& keywords)
{
    VariantInfo variant;
    variant.keywords = keywords;
    variant.passType = passType;
    m_Shaders[shader.GetInstanceID()].variants.push_back(variant);
}

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return;
    m_WarmedUp = true;
    if (m_Shaders.empty() || !IsGfxDevicePresent())
        return;
    ShaderWarmupContext context(GetGfxDevice());
    if (!context.IsReady())
        return;
    for (const auto& [instanceID, info] : m_Shaders) {
        Shader* shader = PPtr<Shader>(instanceID).Get();
        ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr)
            continue;
        for (const VariantInfo& variant : info.variants) {
            if (variant.passType < 0 || variant.passType >= ShaderDesc::kLightModeCount)
                continue;
            ShaderDesc::Pass* pass = FindWarmupPass(*runtime, variant.passType);
            if (pass != nullptr && pass->kind == ShaderDesc::kPassNormal)
                context.DrawVariant(*shader, *pass, variant.keywords);
        }
    }
}

void WarmUpPreloadedShaderCollections(const int32_t* collectionInstanceIDs, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (ShaderVariantCollection* collection = PPtr<ShaderVariantCollection>(collectionInstanceIDs[i]).Get())
            collection->WarmUp();
    }
}

void WarmUpPreloadedShaderCollections(const dynamic_array<PPtr<ShaderVariantCollection>>& collections)
{
    for (const PPtr<ShaderVariantCollection>& entry : collections) {
        if (ShaderVariantCollection* collection = entry.Get())
            collection->WarmUp();
    }
}

void WarmupAllShaders()
{
    if (!IsGfxDevicePresent())
        return;
    ShaderWarmupContext context(GetGfxDevice());
    if (!context.IsReady())
        return;
    const double start = context.GetStartTime();
    dynamic_array<Object*> shaders(kMemLabelTempAlloc);
    Object::FindObjectsOfType(Shader::kClassID, shaders, true);
    std::set<const ShaderDesc::Pass*> handledPasses;
    std::set<const ShaderDesc::Program*> handledPrograms;
    int shaderCount = 0;
    int combinations = 0;
    for (Object* object : shaders) {
        Shader& shader = static_cast<Shader&>(*object);
        ShaderDesc::RuntimeShader* runtime = shader.GetRuntimeShader();
        if (runtime == nullptr)
            continue;
        ++shaderCount;
        context.ResetPassState();
        for (ShaderDesc::SubShader* subShader : runtime->subShaders) {
            for (ShaderDesc::Pass* pass : subShader->passes) {
                if (pass->kind != ShaderDesc::kPassNormal || !handledPasses.insert(pass).second)
                    continue;
                const ShaderDesc::Program* vertex = pass->setup.programs[ShaderDesc::kPassStageVertex];
                const ShaderDesc::Program* fragment = pass->setup.programs[ShaderDesc::kPassStageFragment];
                const ShaderDesc::Program* program = fragment;
                if (vertex != nullptr &&
                    (fragment == nullptr || vertex->GetSubProgramCount() > fragment->GetSubProgramCount()))
                    program = vertex;
                if (program == nullptr) {
                    ++combinations;
                    continue;
                }
                if (!handledPrograms.insert(program).second)
                    continue;
                for (size_t i = 0; i < program->GetSubProgramCount(); ++i) {
                    const ShaderDesc::SubProgram* variant = program->GetSubProgramAt(i);
                    if (variant != nullptr && context.DrawVariant(shader, *pass, variant->GetKeywords()))
                        ++combinations;
                }
            }
        }
    }
    PrintfConsole("Shader warmup: %i shaders %i combinations %.3fs\n", shaderCount, combinations,
                  context.GetElapsedSince(start));
}
