// RectTransform: the transform of UI elements. This is its core as the transform tree
// sees it: the anchored position, the layout save and restore around re-parenting, and
// the removal broadcast when its GameObject is taken out of the hierarchy.
#pragma once

#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/objects/transform/Transform.h"

class RectTransform : public Transform
{
    VORLA_OBJECT_CLASS(RectTransform, Transform, 224)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    RectTransform(MemoryLabel label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    void PostAddReset() override {}
    // Mode 1 broadcasts "OnRectTransformRemoved" over the subtree.
    void Deactivate(int mode) override;

    Vector2f GetAnchoredPosition() const { return m_AnchoredPosition; }
    void SetAnchoredPosition(const Vector2f& position) { m_AnchoredPosition = position; }

protected:
    void SaveLayoutState() override;
    void RestoreLayoutState(int mode) override;
    void OnMergedLocalPosition(const Vector3f& position) override;

private:
    Vector2f m_AnchoredPosition;
    Vector3f m_SavedWorldPosition;
};
