#include "Scripting/UI/graphics/StencilMaterialCache.h"

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/EngineObjectDestroyer.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/rendering/Material.h"

namespace VorlaEngine::UI {

namespace {
// Hidden and not saved: a derived material belongs to no scene.
constexpr int32_t kDerivedHideFlags = 61;
const char* const kStencilProperties[] = {"_StencilRef",      "_StencilOp",        "_StencilComp",
                                          "_StencilReadMask", "_StencilWriteMask", "_ColorMask"};
const char kAlphaClipProperty[] = "_UseAlphaClip";
const char kAlphaClipKeyword[] = "VORLA_UI_ALPHACLIP";
} // namespace

StencilMaterialCache::Statics& StencilMaterialCache::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void StencilMaterialCache::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.m_List = TarnicNew<System::Collections::Generic::List<Ref<MatEntry>>>();
}

Ref<Material> StencilMaterialCache::Add(Ref<Material> baseMat, int32_t stencilRef, int32_t stencilOp,
                                        int32_t stencilCompare, int32_t colorWriteMask, int32_t readMask,
                                        int32_t writeMask)
{
    if ((stencilRef <= 0 && colorWriteMask == 15) || Object::op_Equality(baseMat, nullptr))
        return baseMat;
    for (const char* property : kStencilProperties) {
        if (baseMat->HasProperty(tarnic_string_new(property)))
            continue;
        Debug::LogWarning(System::String::Concat(tarnic_string_new("Material "), baseMat->get_name(),
                                                 tarnic_string_new(" cannot be masked: its shader lacks "),
                                                 tarnic_string_new(property)),
                          baseMat);
        return baseMat;
    }
    Ref<System::Collections::Generic::List<Ref<MatEntry>>> list = GetStatics().m_List;
    for (int32_t i = 0; i < list->get_Count(); ++i) {
        Ref<MatEntry> entry = list->get_Item(i);
        if (Object::op_Equality(entry->source, baseMat) && entry->stencilRef == stencilRef &&
            entry->stencilOp == stencilOp && entry->stencilCompare == stencilCompare && entry->readMask == readMask &&
            entry->writeMask == writeMask && entry->colorWriteMask == colorWriteMask) {
            ++entry->refCount;
            return entry->derived;
        }
    }
    Ref<MatEntry> entry = TarnicNew<MatEntry>();
    entry->refCount = 1;
    entry->source = baseMat;
    entry->derived = TarnicNew<Material>(baseMat);
    entry->derived->set_hideFlags(kDerivedHideFlags);
    entry->stencilRef = stencilRef;
    entry->stencilOp = stencilOp;
    entry->stencilCompare = stencilCompare;
    entry->readMask = readMask;
    entry->writeMask = writeMask;
    entry->colorWriteMask = colorWriteMask;
    entry->alphaClip = stencilOp != 0 && writeMask > 0;
    Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(8);
    args[0] = TarnicBox(stencilRef);
    args[1] = TarnicBox(stencilOp);
    args[2] = TarnicBox(stencilCompare);
    args[3] = TarnicBox(writeMask);
    args[4] = TarnicBox(readMask);
    args[5] = TarnicBox(colorWriteMask);
    args[6] = TarnicBox(entry->alphaClip);
    args[7] = baseMat->get_name();
    entry->derived->set_name(System::String::Format(
        tarnic_string_new("Masked (ref {0} op {1} compare {2} write {3} read {4} colour {5} alpha clip {6}) {7}"),
        args));
    Ref<Material> derived = entry->derived;
    derived->SetInt(tarnic_string_new(kStencilProperties[0]), stencilRef);
    derived->SetInt(tarnic_string_new(kStencilProperties[1]), stencilOp);
    derived->SetInt(tarnic_string_new(kStencilProperties[2]), stencilCompare);
    derived->SetInt(tarnic_string_new(kStencilProperties[3]), readMask);
    derived->SetInt(tarnic_string_new(kStencilProperties[4]), writeMask);
    derived->SetInt(tarnic_string_new(kStencilProperties[5]), colorWriteMask);
    if (derived->HasProperty(tarnic_string_new(kAlphaClipProperty)))
        derived->SetInt(tarnic_string_new(kAlphaClipProperty), entry->alphaClip ? 1 : 0);
    if (entry->alphaClip)
        derived->EnableKeyword(tarnic_string_new(kAlphaClipKeyword));
    else
        derived->DisableKeyword(tarnic_string_new(kAlphaClipKeyword));
    list->Add(entry);
    return derived;
}

void StencilMaterialCache::Remove(Ref<Material> customMat)
{
    if (Object::op_Equality(customMat, nullptr))
        return;
    Ref<System::Collections::Generic::List<Ref<MatEntry>>> list = GetStatics().m_List;
    for (int32_t i = 0; i < list->get_Count(); ++i) {
        Ref<MatEntry> entry = list->get_Item(i);
        if (Object::op_Inequality(entry->derived, customMat))
            continue;
        if (--entry->refCount == 0) {
            EngineObjectDestroyer::DestroyNow(entry->derived);
            entry->source = nullptr;
            list->RemoveAt(i);
        }
        return;
    }
}

void StencilMaterialCache::ClearAll()
{
    Ref<System::Collections::Generic::List<Ref<MatEntry>>> list = GetStatics().m_List;
    for (int32_t i = 0; i < list->get_Count(); ++i) {
        Ref<MatEntry> entry = list->get_Item(i);
        EngineObjectDestroyer::DestroyNow(entry->derived);
        entry->source = nullptr;
    }
    list->Clear();
}

int32_t StencilMaterialCache::get_entryCount()
{
    return GetStatics().m_List->get_Count();
}

int32_t StencilMaterialCache::GetRefCount(Ref<Material> derived)
{
    Ref<System::Collections::Generic::List<Ref<MatEntry>>> list = GetStatics().m_List;
    for (int32_t i = 0; i < list->get_Count(); ++i)
        if (Object::op_Equality(list->get_Item(i)->derived, derived))
            return list->get_Item(i)->refCount;
    return 0;
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::StencilMaterialCache;
typedef StencilMaterialCache::MatEntry MatEntry;

TARNIC_DEFINE_CLASS(MatEntry, "VorlaEngine.UI", "MatEntry", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&StencilMaterialCache::StaticClass);
    TARNIC_FIELD(b, MatEntry, source);
    TARNIC_FIELD(b, MatEntry, derived);
    TARNIC_FIELD(b, MatEntry, refCount);
    TARNIC_FIELD(b, MatEntry, stencilRef);
    TARNIC_FIELD(b, MatEntry, stencilOp);
    TARNIC_FIELD(b, MatEntry, stencilCompare);
    TARNIC_FIELD(b, MatEntry, readMask);
    TARNIC_FIELD(b, MatEntry, writeMask);
    TARNIC_FIELD(b, MatEntry, alphaClip);
    TARNIC_FIELD(b, MatEntry, colorWriteMask);
})
TARNIC_DEFINE_CLASS(StencilMaterialCache, "VorlaEngine.UI", "StencilMaterialCache", [](TarnicClassBuilder& b) {
    b.Statics<StencilMaterialCache::Statics>();
    TARNIC_STATIC_FIELD(b, StencilMaterialCache::Statics, m_List, kTarnicFieldPrivate);
    b.StaticConstructor(&StencilMaterialCache::StaticConstructor);
    b.Method<static_cast<Ref<VorlaEngine::Material> (*)(Ref<VorlaEngine::Material>, int32_t, int32_t, int32_t, int32_t,
                                                        int32_t, int32_t)>(&StencilMaterialCache::Add)>("Add");
    b.Method<static_cast<Ref<VorlaEngine::Material> (*)(Ref<VorlaEngine::Material>, int32_t, int32_t, int32_t,
                                                        int32_t)>(&StencilMaterialCache::Add)>("Add");
    TARNIC_METHOD(b, StencilMaterialCache, Remove);
    TARNIC_METHOD(b, StencilMaterialCache, ClearAll);
    TARNIC_METHOD(b, StencilMaterialCache, get_entryCount);
    TARNIC_METHOD(b, StencilMaterialCache, GetRefCount);
})
