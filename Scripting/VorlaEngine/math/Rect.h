// VorlaEngine.Rect: a rectangle by its minimum corner (x, y) and size (the engine's Rectf);
// the maxima are derived. Sizes may be negative (an inverted rectangle).
#pragma once

#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {

struct Rect
{
    TARNIC_STRUCT(Rect)

    float x;
    float y;
    float width;
    float height;

    Rect() = default;
    Rect(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}
    Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

    float get_x() const { return x; }
    void set_x(float value) { x = value; }
    float get_y() const { return y; }
    void set_y(float value) { y = value; }
    float get_width() const { return width; }
    void set_width(float value) { width = value; }
    float get_height() const { return height; }
    void set_height(float value) { height = value; }
    Vector2 get_position() const { return Vector2(x, y); }
    Vector2 get_min() const { return Vector2(x, y); }
    Vector2 get_size() const { return Vector2(width, height); }
    Vector2 get_center() const { return Vector2(x + width * 0.5f, y + height * 0.5f); }
    float get_xMin() const { return x; }
    float get_yMin() const { return y; }
    float get_xMax() const { return width + x; }
    float get_yMax() const { return height + y; }
    Vector2 get_max() const { return Vector2(width + x, height + y); }
    // Moving a minimum keeps the maximum.
    void set_xMin(float value)
    {
        const float xMax = get_xMax();
        x = value;
        width = xMax - x;
    }
    void set_yMin(float value)
    {
        const float yMax = get_yMax();
        y = value;
        height = yMax - y;
    }
    void set_xMax(float value) { width = value - x; }
    void set_yMax(float value) { height = value - y; }

    // Half-open: the minimum edges are inside, the maximum edges outside.
    bool Contains(Vector2 point) const { return Contains(point.x, point.y); }
    bool Contains(Vector3 point) const { return Contains(point.x, point.y); }
    // With allowInverse an axis of negative size is tested mirrored: the edge at x (or y) is
    // inside, the edge at x + width (or y + height) outside.
    bool Contains(Vector3 point, bool allowInverse) const
    {
        if (!allowInverse)
            return Contains(point);
        const bool inX = width < 0.0f ? point.x <= x && point.x > x + width : point.x >= x && point.x < x + width;
        const bool inY = height < 0.0f ? point.y <= y && point.y > y + height : point.y >= y && point.y < y + height;
        return inX && inY;
    }
    // Flips each axis whose minimum lies above its maximum.
    static Rect OrderMinMax(Rect rect)
    {
        if (rect.get_xMin() > rect.get_xMax()) {
            rect.x = rect.x + rect.width;
            rect.width = -rect.width;
        }
        if (rect.get_yMin() > rect.get_yMax()) {
            rect.y = rect.y + rect.height;
            rect.height = -rect.height;
        }
        return rect;
    }
    // Touching edges do not overlap.
    bool Overlaps(Rect other) const
    {
        return other.get_xMax() > get_xMin() && other.get_xMin() < get_xMax() && other.get_yMax() > get_yMin() &&
               other.get_yMin() < get_yMax();
    }
    bool Overlaps(Rect other, bool allowInverse) const
    {
        if (!allowInverse)
            return Overlaps(other);
        return OrderMinMax(*this).Overlaps(OrderMinMax(other));
    }

    // Exact comparisons.
    static bool op_Equality(Rect lhs, Rect rhs)
    {
        return lhs.x == rhs.x && lhs.y == rhs.y && lhs.width == rhs.width && lhs.height == rhs.height;
    }
    static bool op_Inequality(Rect lhs, Rect rhs)
    {
        return lhs.x != rhs.x || lhs.y != rhs.y || lhs.width != rhs.width || lhs.height != rhs.height;
    }

    Ref<TarnicString> ToString() const;
    int32_t GetHashCode() const
    {
        return MathSupport::Hash(x) ^ (MathSupport::Hash(width) << 2) ^ (MathSupport::Hash(y) >> 2) ^
               (MathSupport::Hash(height) >> 1);
    }
    bool Equals(Ref<TarnicObject> other) const
    {
        const Rect* r = MathSupport::UnboxSame<Rect>(other);
        return r != nullptr && MathSupport::SameFloat(x, r->x) && MathSupport::SameFloat(y, r->y) &&
               MathSupport::SameFloat(width, r->width) && MathSupport::SameFloat(height, r->height);
    }

private:
    bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

inline bool operator==(Rect lhs, Rect rhs)
{
    return Rect::op_Equality(lhs, rhs);
}
inline bool operator!=(Rect lhs, Rect rhs)
{
    return Rect::op_Inequality(lhs, rhs);
}

} // namespace VorlaEngine
