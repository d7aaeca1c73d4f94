// VorlaEngine.UI.StencilMaterialCache: the materials the masks and masked graphics draw
// with, derived from a base material with a stencil test and colour mask, shared by every
// identical request and counted; the last release destroys the derived material.
#pragma once

#include "Platform/tarnic/collections/TarnicList.h"

namespace VorlaEngine {
class Material;
} // namespace VorlaEngine

namespace VorlaEngine::UI {

class StencilMaterialCache final : public System::Object
{
    TARNIC_CLASS(StencilMaterialCache, System::Object)

    class MatEntry final : public System::Object
    {
        TARNIC_CLASS(MatEntry, System::Object)
        Ref<Material> source;
        Ref<Material> derived;
        int32_t refCount;
        int32_t stencilRef;
        int32_t stencilOp;
        int32_t stencilCompare;
        int32_t readMask;
        int32_t writeMask;
        bool alphaClip;
        int32_t colorWriteMask;
    };
    struct Statics
    {
        Ref<System::Collections::Generic::List<Ref<MatEntry>>> m_List;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    // stencilOp: 0 keep, 1 zero, 2 replace; stencilCompare: 3 equal, 8 always;
    // colorWriteMask: 15 every channel, 0 none. The source itself when nothing is to change,
    // when it is null or when its shader lacks a stencil property (with a warning).
    static Ref<Material> Add(Ref<Material> baseMat, int32_t stencilRef, int32_t stencilOp, int32_t stencilCompare,
                             int32_t colorWriteMask, int32_t readMask, int32_t writeMask);
    static Ref<Material> Add(Ref<Material> baseMat, int32_t stencilRef, int32_t stencilOp, int32_t stencilCompare,
                             int32_t colorWriteMask)
    {
        return Add(baseMat, stencilRef, stencilOp, stencilCompare, colorWriteMask, 255, 255);
    }
    // Null, or a material the cache does not hold, is ignored.
    static void Remove(Ref<Material> customMat);
    static void ClearAll();
    // The entries (for inspection).
    static int32_t get_entryCount();
    static int32_t GetRefCount(Ref<Material> derived);
};

} // namespace VorlaEngine::UI
