// Game.Vector2d: a pair of doubles with the integer vector's operator set.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace Game {

struct Vector2d
{
    TARNIC_STRUCT(Vector2d)

    Vector2d() : x(0.0), y(0.0) {}
    Vector2d(double inX, double inY) : x(inX), y(inY) {}

    friend Vector2d operator+(Vector2d a, Vector2d b) { return Vector2d(a.x + b.x, a.y + b.y); }
    friend Vector2d operator-(Vector2d a, Vector2d b) { return Vector2d(a.x - b.x, a.y - b.y); }
    friend Vector2d operator-(Vector2d a) { return Vector2d(-a.x, -a.y); }
    friend Vector2d operator*(Vector2d a, int32_t k) { return Vector2d(a.x * k, a.y * k); }
    friend Vector2d operator*(int32_t k, Vector2d a) { return a * k; }
    friend Vector2d operator/(Vector2d a, int32_t k) { return Vector2d(a.x / k, a.y / k); }
    bool operator==(const Vector2d& other) const { return x == other.x && y == other.y; }

    VorlaEngine::Vector2 ToVector2() const
    {
        return VorlaEngine::Vector2(static_cast<float>(x), static_cast<float>(y));
    }

    double x;
    double y;
};

} // namespace Game
