// UI::RectTransform: the transform of every UI element. It places itself inside its
// parent's rectangle by two anchors, an anchored position, a size delta and a pivot,
// computes its own rectangle and the x and y of its node's local position from them, and
// tells its GameObject and descendants when rectangles change. Main thread only.
#pragma once

#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/objects/transform/Transform.h"

namespace UI {

class RectTransform;

// Invoked by RequestReapplyDrivenProperties: the scripts' reapply of driven properties.
// Unset (the call does nothing) until the managed rect-transform API installs it.
typedef void (*ReapplyDrivenPropertiesFunction)(RectTransform& rectTransform);
void SetReapplyDrivenPropertiesFunction(ReapplyDrivenPropertiesFunction function);

// Equal when, for x and for y, |b - a| < max(1e-6 * max(|a|, |b|), 8e-5).
bool CompareApproximately(const Vector2f& a, const Vector2f& b);

class RectTransform : public Transform
{
    VORLA_OBJECT_CLASS(RectTransform, Transform, 224)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    // UpdateRectTransform's result bits.
    enum
    {
        kLocalPositionChanged = 1,
        kRectChanged = 2
    };

    RectTransform(MemoryLabel label, CreationMode mode);
    ~RectTransform() override;

    static void InitializeClass();
    static void CleanupClass();

    // Without the bits 0x1, 0x4 and 0x8 the recomputation notifies.
    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    void PostAddReset() override {}
    // Mode 1 (destroyed on an active GameObject) broadcasts "OnRectTransformRemoved".
    void Deactivate(int mode) override;

    // With a SpriteRenderer beside it: the sprite's size in units as the size delta (1 x 1
    // without a sprite) and the pivot of the sprite's bounds.
    void ResetFromContext();

    // Recomputes first (with notification) when never computed.
    Rectf GetRect();

    Vector2f GetAnchorMin() const { return m_AnchorMin; }
    Vector2f GetAnchorMax() const { return m_AnchorMax; }
    Vector2f GetAnchoredPosition() const { return m_AnchoredPosition; }
    Vector2f GetSizeDelta() const { return m_SizeDelta; }
    Vector2f GetPivot() const { return m_Pivot; }
    // Nothing when approximately equal to the stored value; else store and refresh.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    // One rect transform: bit 0 the local position changed, bit 1 the rectangle changed.
    int UpdateRectTransform(bool notify);
    // The recomputation with the children's and the dimension messages; a message handler
    // may destroy this transform, which callers check by instance id afterwards.
    void RefreshAndNotify(bool notify);
    void HandleTransformChanged(int flags);
    void RequestReapplyDrivenProperties();

    // Re-parenting and cloning into a parent keep the size and the world position.
    void BeforeParentChange(Vector3f& worldPosition, Rectf& rect) override;
    void AfterParentChange(const Vector3f& worldPosition, const Rectf& rect, bool notify) override;
    // No recomputation, no message (a Transform merged into this one).
    void SetAnchoredPositionNoUpdate(const Vector2f& position) override { m_AnchoredPosition = position; }

    // Nothing is recorded in this system: the driver is always none.
    void SetDriver(Object* driver) { (void)driver; }
    Object* GetDriver() const { return nullptr; }
    void SetDrivenMask(uint32_t mask) { (void)mask; }

private:
    Rectf CalculateRectInParent();
    Vector3f CalculateLocalPosition(const Rectf& inParent) const;
    // False when this transform was destroyed by one of the messages.
    bool RefreshChildren(bool notify);
    void SetValue(Vector2f& field, const Vector2f& value);

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    bool m_NotYetComputed;
};

} // namespace UI
