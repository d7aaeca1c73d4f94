// Hand-made sample tables for movement-path tests: five points along x with keys 0, 0.25,
// 0.5, 0.75 and 1, subdivisions 4. Segments are straight (tangent along the chord) except
// the ones named curved, whose start tangent is turned 30 degrees about y and whose samples
// lie off the chord by y = 10 * sample index, so every sample is told apart by its position.
#pragma once

#include <initializer_list>
#include <vector>

#include "Game/InGame/stage/MovePath.h"

namespace StageTests {

struct PathTables
{
    std::vector<Game::InGame::PathPoint> points;
    std::vector<float> params;
    std::vector<VorlaEngine::Vector3> positions;
    std::vector<VorlaEngine::Vector3> directions;
    std::vector<VorlaEngine::Quaternion> rotations;
};

// Sample params of every segment; the straight ones' params are bunched at the start so that
// the straight rule (interval by index) and a search disagree.
inline PathTables MakeTables(std::initializer_list<int> curved)
{
    using VorlaEngine::Quaternion;
    using VorlaEngine::Vector3;
    PathTables t;
    const float keys[5] = {0, 0.25f, 0.5f, 0.75f, 1};
    auto isCurved = [&](int s) {
        for (int c : curved)
            if (c == s)
                return true;
        return false;
    };
    for (int i = 0; i < 5; ++i) {
        const Quaternion r = isCurved(i) ? Quaternion::AngleAxis(30, Vector3(0, 1, 0)) : Quaternion::get_identity();
        t.points.emplace_back(Vector3(100.0f * i, 0, 0), 0.0f, r, keys[i]);
    }
    const float straight[5] = {0, 0.1f, 0.2f, 0.3f, 1};
    const float bent[5] = {0, 0.15f, 0.4f, 0.7f, 1};
    for (int s = 0; s < 4; ++s) {
        for (int k = 0; k < 5; ++k) {
            const float p = isCurved(s) ? bent[k] : straight[k];
            t.params.push_back(p);
            const float y = isCurved(s) ? 10.0f * k : 0.0f;
            t.positions.push_back(Vector3(100.0f * s + 100.0f * p, y, 0));
            const float turn = 10.0f * s + 2.0f * k;
            t.directions.push_back(Quaternion::AngleAxis(turn, Vector3(0, 1, 0)) * Vector3(1, 0, 0));
            t.rotations.push_back(Quaternion::AngleAxis(turn, Vector3(0, 1, 0)));
        }
    }
    return t;
}

template <class T> Ref<Array<T>> ToArray(const std::vector<T>& values)
{
    Ref<Array<T>> a = Array<T>::New(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        a[static_cast<int32_t>(i)] = values[i];
    return a;
}

inline void FillPath(Game::InGame::MovePath& path, const PathTables& t)
{
    path.points = ToArray(t.points);
    path.pointCount = static_cast<int32_t>(t.points.size());
    path.subdivisions = 4;
    path.length = 400;
    path.sampleParams = ToArray(t.params);
    path.samplePositions = ToArray(t.positions);
    path.sampleDirections = ToArray(t.directions);
    path.sampleRotations = ToArray(t.rotations);
}

// A straight path of `count` points `spacing` apart along x (keys evenly spread), one
// subdivision per segment, callbacks on.
inline void FillStraightPath(Game::InGame::MovePath& path, int32_t count, float spacing)
{
    using VorlaEngine::Quaternion;
    using VorlaEngine::Vector3;
    const int32_t samples = 2 * (count - 1);
    path.points = Array<Game::InGame::PathPoint>::New(count);
    path.sampleParams = Array<float>::New(samples);
    path.samplePositions = Array<Vector3>::New(samples);
    path.sampleDirections = Array<Vector3>::New(samples);
    path.sampleRotations = Array<Quaternion>::New(samples);
    for (int32_t i = 0; i < count; ++i)
        path.points[i] = Game::InGame::PathPoint(Vector3(spacing * i, 0, 0), 0.0f, Quaternion::get_identity(),
                                                 static_cast<float>(i) / (count - 1));
    for (int32_t s = 0; s < count - 1; ++s) {
        for (int32_t k = 0; k < 2; ++k) {
            path.sampleParams[2 * s + k] = static_cast<float>(k);
            path.samplePositions[2 * s + k] = Vector3(spacing * (s + k), 0, 0);
            path.sampleDirections[2 * s + k] = Vector3(1, 0, 0);
            path.sampleRotations[2 * s + k] = Quaternion::get_identity();
        }
    }
    path.pointCount = count;
    path.subdivisions = 1;
    path.length = spacing * (count - 1);
    path.callbacksEnabled = true;
}

} // namespace StageTests
