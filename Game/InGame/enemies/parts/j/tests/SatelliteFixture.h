// Fixture for the satellite drones' attack patterns: a pattern on a part of an enemy from the
// hub's enemy pool (begun and stopped as the enemy is placed, then left to the test to drive
// as the satellite does), each frame of the player loop the play step's pool order, then a
// note of every bullet (with its age when first seen) and shootable projectile started.
#pragma once

#include <map>

#include "Game/InGame/enemies/behaviours/tests/FireIntervalFixture.h"

namespace SatelliteTests {

using VorlaEngine::Vector3;

class SatelliteTest : public FireIntervalTests::FireIntervalTest
{
protected:
    // `ports` gun ports: the first at the part, a second a little to its right.
    template <class T, class Configure> Ref<T> Spawn(Configure&& configure, int32_t ports = 1)
    {
        Ref<T> pattern = SpawnEnemy<T>([&](T& t) {
            t.m_GunPortCount = ports;
            t.m_GunPortOffsets = Array<Vector3>::New(ports);
            for (int32_t i = 0; i < ports; ++i)
                t.m_GunPortOffsets[i] = Vector3(0.5f * i, 0, 0);
            configure(t);
        });
        pattern->Stop();
        m_Pool->DeactivateAll();
        m_Live.clear();
        m_Born.clear();
        m_Fired.clear();
        m_Age.clear();
        m_Seen.assign(2, std::vector<uint64_t>());
        PatternTests::g_FrameHook = [this](float dt) {
            Step(dt);
            Note();
            for (const FireIntervalTests::Seen& s : m_Live)
                m_Age.emplace(s.id, s.bullet->m_Age);
            if (m_AfterTick)
                m_AfterTick();
        };
        return pattern;
    }
    template <class T> Ref<T> Spawn(int32_t ports = 1)
    {
        return Spawn<T>([](T&) {}, ports);
    }
    // When a bullet was due: its frame's end less the advance it started with.
    double FiredAt(const FireIntervalTests::Seen& s) const
    {
        return (s.born + 1) * PatternTests::kStep - m_Age.at(s.id);
    }
    std::vector<FireIntervalTests::Seen> OfRow(int32_t row) const
    {
        return Born(0, 1 << 30, [row](const FireIntervalTests::Seen& s) { return s.row == row; });
    }
    std::vector<int> FramesOfRow(int32_t row) const
    {
        return BirthFrames([row](const FireIntervalTests::Seen& s) { return s.row == row; });
    }
    // Shootable projectiles started in a frame.
    std::vector<PatternTests::Fired> ShotsAt(int frame) const
    {
        std::vector<PatternTests::Fired> out;
        for (const PatternTests::Fired& f : Of(true))
            if (f.frame == frame)
                out.push_back(f);
        return out;
    }
    // The mean of unit directions (the middle of a symmetric fan).
    static Vector3 Middle(const std::vector<FireIntervalTests::Seen>& seen)
    {
        Vector3 sum(0, 0, 0);
        for (const FireIntervalTests::Seen& s : seen)
            sum = sum + s.direction;
        return Vector3::Normalize(sum);
    }

    std::map<uint64_t, float> m_Age;
};

} // namespace SatelliteTests
