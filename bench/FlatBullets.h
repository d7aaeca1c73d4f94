// The flat form of a frame of bullets: the bullet pool's per-bullet arithmetic (frame
// counters, motion, the field's edge, velocity) and the collision pass's circle-against-box
// test of the current half of the bullets, on plain arrays: the baseline of the bullet
// benchmarks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Game/InGame/projectiles/Bullet.h"

namespace BenchFlat {

// The flat form: one bullet's numbers, and the craft's unturned boxes.
struct FlatBullets
{
    std::vector<float> x, y, dx, dy, speed, acceleration, vx, vy, radius;
    std::vector<int32_t> tick, hold, frame, frames, half;
};
struct FlatBox
{
    float x, y, halfWidth, halfHeight, boundingRadius;
};

// Opaque to the optimiser: the arrays' contents are unknown to it.
__attribute__((noinline)) inline int FlatFrame(FlatBullets& b, const FlatBox* boxes, int boxCount, int sweepHalf,
                                               float dt)
{
    const int count = static_cast<int>(b.x.size());
    for (int i = 0; i < count; ++i) {
        if (++b.tick[i] > b.hold[i]) {
            b.frame[i] = (b.frame[i] + 1) % b.frames[i];
            b.tick[i] = 0;
        }
        const float oldX = b.x[i], oldY = b.y[i];
        b.x[i] += b.dx[i] * (b.speed[i] * dt);
        b.y[i] += b.dy[i] * (b.speed[i] * dt);
        b.speed[i] += b.acceleration[i] * dt;
        if (std::fabs(b.x[i]) > Game::InGame::Bullet::kBoundX || std::fabs(b.y[i]) > Game::InGame::Bullet::kBoundY)
            continue;
        b.vx[i] = (b.x[i] - oldX) / dt;
        b.vy[i] = (b.y[i] - oldY) / dt;
    }
    int hits = 0;
    for (int k = 0; k < boxCount; ++k) {
        const FlatBox& box = boxes[k];
        for (int i = 0; i < count; ++i) {
            if (b.half[i] != sweepHalf)
                continue;
            const float ox = b.x[i] - box.x, oy = b.y[i] - box.y;
            if (std::sqrt(ox * ox + oy * oy) > b.radius[i] + box.boundingRadius)
                continue;
            const float cx = std::clamp(ox, -box.halfWidth, box.halfWidth);
            const float cy = std::clamp(oy, -box.halfHeight, box.halfHeight);
            hits += std::sqrt((ox - cx) * (ox - cx) + (oy - cy) * (oy - cy)) <= b.radius[i];
        }
    }
    return hits;
}

// `count` bullets on a grid over the upper field, drifting slowly, rows of radius 4-14.
inline void FillGrid(FlatBullets& b, int count)
{
    b = FlatBullets{};
    for (int i = 0; i < count; ++i) {
        const float angle = static_cast<float>(i % 360) * 0.0174533f;
        b.x.push_back(-400.0f + static_cast<float>((i * 37) % 800));
        b.y.push_back(-300.0f + static_cast<float>((i * 53) % 850));
        b.dx.push_back(std::cos(angle));
        b.dy.push_back(std::sin(angle));
        b.speed.push_back(0.01f);
        b.acceleration.push_back(0.0f);
        b.vx.push_back(0);
        b.vy.push_back(0);
        b.radius.push_back(4.0f + static_cast<float>(i % 11));
        b.tick.push_back(0);
        b.hold.push_back(i % 4);
        b.frame.push_back(0);
        b.frames.push_back(2);
        b.half.push_back(i % 2);
    }
}

} // namespace BenchFlat
