// Game.Vector2i: a pair of 32-bit integers (the configuration's render sizes). Arithmetic
// wraps around as the managed arithmetic does, through unsigned arithmetic; division by 0
// gives (0, 0) and the smallest integer divided by -1 the smallest integer, without a trap.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace Game {

struct Vector2i
{
    TARNIC_STRUCT(Vector2i)

    Vector2i() : x(0), y(0) {}
    Vector2i(int32_t inX, int32_t inY) : x(inX), y(inY) {}

    static int32_t Add(int32_t a, int32_t b)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    }
    static int32_t Sub(int32_t a, int32_t b)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    }
    static int32_t Mul(int32_t a, int32_t b)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
    }
    static int32_t Div(int32_t a, int32_t k)
    {
        if (k == 0)
            return 0;
        if (k == -1)
            return Sub(0, a);
        return a / k;
    }

    friend Vector2i operator+(Vector2i a, Vector2i b) { return Vector2i(Add(a.x, b.x), Add(a.y, b.y)); }
    friend Vector2i operator-(Vector2i a, Vector2i b) { return Vector2i(Sub(a.x, b.x), Sub(a.y, b.y)); }
    friend Vector2i operator-(Vector2i a) { return Vector2i(Sub(0, a.x), Sub(0, a.y)); }
    friend Vector2i operator*(Vector2i a, int32_t k) { return Vector2i(Mul(a.x, k), Mul(a.y, k)); }
    friend Vector2i operator*(int32_t k, Vector2i a) { return a * k; }
    friend Vector2i operator/(Vector2i a, int32_t k) { return Vector2i(Div(a.x, k), Div(a.y, k)); }
    bool operator==(const Vector2i& other) const { return x == other.x && y == other.y; }

    VorlaEngine::Vector2 ToVector2() const
    {
        return VorlaEngine::Vector2(static_cast<float>(x), static_cast<float>(y));
    }

    int32_t x;
    int32_t y;
};

} // namespace Game
