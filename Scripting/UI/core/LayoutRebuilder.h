// VorlaEngine.UI.LayoutRebuilder: the pooled layout-queue element for one layout root. Its
// layout phase computes and applies all widths (sources bottom-up, then drivers top-down),
// then all heights. Two rebuilders are equal when their roots' hashes are, so a root sits in
// the queue once however often it is marked.
#pragma once

#include <cstdint>

#include "Scripting/UI/core/IRebuildableElement.h"
#include "Scripting/UI/core/ObjectPool.h"

namespace VorlaEngine {
class RectTransform;
}

namespace VorlaEngine::UI {

class LayoutRebuilder final : public System::Object, public virtual IRebuildableElement
{
    TARNIC_CLASS(LayoutRebuilder, System::Object)

    typedef ObjectPool<LayoutRebuilder> Pool;
    struct Statics
    {
        Ref<Pool> s_Rebuilders;
        Ref<Pool::Action> s_ClearRebuilder;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    // Queues the layout that holds rect: its root is the highest ancestor reached through
    // parents with an active child driver; nothing when that is rect itself and rect has no
    // active driver.
    static void MarkLayoutForRebuild(Ref<RectTransform> rect);
    // The whole layout pass on root at once, outside the queue.
    static void RebuildLayoutNow(Ref<RectTransform> root);
    static void OnReapplyDrivenProperties(Ref<RectTransform> driven);

    void Rebuild(RebuildPhase phase) override;
    Ref<Transform> get_transform() override;
    bool IsDestroyed() override;
    void LayoutRebuildComplete() override;
    void GraphicRebuildComplete() override {}
    bool Equals(Ref<TarnicObject> other) override;
    int32_t GetHashCode() override { return m_CachedHash; }
    Ref<TarnicString> ToString() override;

    void Initialize(Ref<RectTransform> root);
    void Clear();
    static void ClearRebuilder(Ref<LayoutRebuilder> rebuilder) { rebuilder->Clear(); }

    Ref<RectTransform> m_ToRebuild;
    int32_t m_CachedHash;

private:
    static void MarkLayoutRootForRebuild(Ref<RectTransform> root);
};

} // namespace VorlaEngine::UI
