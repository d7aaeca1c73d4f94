#include "Tools/data-builder/content/PathSampler.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Tools/data-builder/content/StoredFields.h"

using nlohmann::json;

namespace {

constexpr int kMaxPoints = 4096;
constexpr int kMaxSubdivisions = 64;
// Polyline steps per sample interval when measuring arc length.
constexpr int kMeasureSteps = 16;
constexpr float kDegreesToRadians = 0.0174532925f;

struct Hermite
{
    Vector3f p0, m0, p1, m1;
    Vector3f At(float s) const
    {
        const float s2 = s * s, s3 = s2 * s;
        return p0 * (2 * s3 - 3 * s2 + 1) + m0 * (s3 - 2 * s2 + s) + p1 * (-2 * s3 + 3 * s2) + m1 * (s3 - s2);
    }
    Vector3f Slope(float s) const
    {
        const float s2 = s * s;
        return p0 * (6 * s2 - 6 * s) + m0 * (3 * s2 - 4 * s + 1) + p1 * (-6 * s2 + 6 * s) + m1 * (3 * s2 - 2 * s);
    }
};

// The rotation turning a onto b (both unit vectors), the shortest way.
Quaternionf FromTo(const Vector3f& a, const Vector3f& b)
{
    const float d = Dot(a, b);
    if (d > 0.999999f)
        return Quaternionf(0, 0, 0, 1);
    if (d < -0.999999f) {
        Vector3f axis = Cross(Vector3f(0, 1, 0), a);
        if (SqrMagnitude(axis) < 1e-6f)
            axis = Cross(Vector3f(0, 0, 1), a);
        return AxisAngleToQuaternion(Normalize(axis), 3.14159265f);
    }
    const Vector3f c = Cross(a, b);
    return Normalize(Quaternionf(c.x, c.y, c.z, 1 + d));
}

// The turn about the vertical axis that points z along the level part of a direction; a
// vertical direction keeps the identity.
Quaternionf Level(const Vector3f& direction)
{
    if (direction.x * direction.x + direction.z * direction.z < 1e-12f)
        return Quaternionf(0, 0, 0, 1);
    return AxisAngleToQuaternion(Vector3f(0, 1, 0), std::atan2(direction.x, direction.z));
}

bool ReadNumbers(const json& value, size_t count, float* out)
{
    if (!value.is_array() || value.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (!value[i].is_number() || !std::isfinite(value[i].get<double>()) || std::fabs(value[i].get<double>()) > 1e7)
            return false;
        out[i] = static_cast<float>(value[i].get<double>());
    }
    return true;
}

json Vec(const Vector3f& v)
{
    return json::array({v.x, v.y, v.z});
}

json Quat(const Quaternionf& q)
{
    return json::array({q.x, q.y, q.z, q.w});
}

} // namespace

bool SampleAuthoredPath(const json& authored, json* fields, ContentFault* fault)
{
    if (!authored.is_object() || !authored.contains("points") || !authored["points"].is_array()) {
        *fault = {"/points", "an authored path holds an array \"points\""};
        return false;
    }
    const json& given = authored["points"];
    const int n = static_cast<int>(given.size());
    if (n < 2 || n > kMaxPoints) {
        *fault = {"/points", "a path has 2 to 4096 points"};
        return false;
    }
    const json subdivisionsValue = authored.value("subdivisions", json(4));
    if (!subdivisionsValue.is_number_integer() || subdivisionsValue.get<int64_t>() < 1 ||
        subdivisionsValue.get<int64_t>() > kMaxSubdivisions) {
        *fault = {"/subdivisions", "expected a whole number 1-64"};
        return false;
    }
    const int sub = static_cast<int>(subdivisionsValue.get<int64_t>());
    // The axis that follows the curve: x for movers, z for a camera path, whose view looks
    // along its z axis (the stage's forward, screen up) and stays level.
    const json axisValue = authored.value("forwardAxis", json("x"));
    if (!axisValue.is_string() || (axisValue != "x" && axisValue != "z")) {
        *fault = {"/forwardAxis", "expected \"x\" or \"z\""};
        return false;
    }
    const bool levelZ = axisValue == "z";
    const Vector3f axis = levelZ ? Vector3f(0, 0, 1) : Vector3f(1, 0, 0);

    std::vector<Vector3f> positions(n);
    std::vector<bool> hasAngles(n, false);
    std::vector<Quaternionf> rotations(n);
    for (int i = 0; i < n; ++i) {
        const std::string at = "/points/" + std::to_string(i);
        const json& point = given[i];
        float p[3];
        if (!point.is_object() || !ReadNumbers(point.value("position", json()), 3, p)) {
            *fault = {at + "/position", "expected [x, y, z]"};
            return false;
        }
        positions[i] = Vector3f(p[0], p[1], p[2]);
        if (point.contains("angles")) {
            float e[3];
            if (!ReadNumbers(point["angles"], 3, e)) {
                *fault = {at + "/angles", "expected Euler angles [x, y, z] in degrees"};
                return false;
            }
            rotations[i] = EulerToQuaternion(
                Vector3f(e[0] * kDegreesToRadians, e[1] * kDegreesToRadians, e[2] * kDegreesToRadians));
            hasAngles[i] = true;
        }
    }
    for (int i = 0; i + 1 < n; ++i) {
        if (SqrMagnitude(positions[i + 1] - positions[i]) < 1e-6f) {
            *fault = {"/points/" + std::to_string(i + 1) + "/position", "a point on the one before it"};
            return false;
        }
    }

    // Tangents: the direction of each point's x axis, as long as its Catmull-Rom tangent.
    std::vector<Vector3f> tangents(n);
    for (int i = 0; i < n; ++i) {
        const Vector3f span = i == 0       ? positions[1] - positions[0]
                              : i == n - 1 ? positions[n - 1] - positions[n - 2]
                                           : (positions[i + 1] - positions[i - 1]) * 0.5f;
        if (!hasAngles[i])
            rotations[i] = levelZ ? Level(Normalize(span)) : FromTo(axis, Normalize(span));
        tangents[i] = RotateVectorByQuat(rotations[i], axis) * Magnitude(span);
    }

    // Per segment: the arc length at every sample, measured along a fine polyline.
    std::vector<float> segmentLength(n - 1);
    std::vector<std::vector<float>> arcAt(n - 1, std::vector<float>(sub + 1, 0.0f));
    for (int s = 0; s + 1 < n; ++s) {
        const Hermite h{positions[s], tangents[s], positions[s + 1], tangents[s + 1]};
        float travelled = 0;
        Vector3f last = h.At(0);
        for (int k = 1; k <= sub; ++k) {
            for (int step = 1; step <= kMeasureSteps; ++step) {
                const Vector3f next =
                    h.At((static_cast<float>(k - 1) + static_cast<float>(step) / kMeasureSteps) / sub);
                travelled += Magnitude(next - last);
                last = next;
            }
            arcAt[s][k] = travelled;
        }
        segmentLength[s] = travelled;
    }
    double total = 0;
    for (float l : segmentLength)
        total += l;

    json points = json::array();
    double distance = 0;
    for (int i = 0; i < n; ++i) {
        const float key = i == n - 1 ? 1.0f : static_cast<float>(distance / total);
        points.push_back(
            {{"position", Vec(positions[i])}, {"extra", 0}, {"rotation", Quat(rotations[i])}, {"key", key}});
        if (i < n - 1)
            distance += segmentLength[i];
    }
    json params = json::array(), samplePositions = json::array(), directions = json::array(),
         sampleRotations = json::array();
    for (int s = 0; s + 1 < n; ++s) {
        const Hermite h{positions[s], tangents[s], positions[s + 1], tangents[s + 1]};
        const Vector3f startAxis = RotateVectorByQuat(rotations[s], axis);
        for (int k = 0; k <= sub; ++k) {
            const float c = static_cast<float>(k) / sub;
            Vector3f slope = h.Slope(c);
            const Vector3f direction =
                SqrMagnitude(slope) > 1e-12f ? Normalize(slope) : Normalize(positions[s + 1] - positions[s]);
            // The ends are the points' own rotations; between them the start rotation turned
            // so that its x axis follows the curve.
            const Quaternionf rotation = k == 0     ? rotations[s]
                                         : k == sub ? rotations[s + 1]
                                         : levelZ   ? Level(direction)
                                                    : FromTo(startAxis, direction) * rotations[s];
            params.push_back(k == sub ? 1.0f : arcAt[s][k] / segmentLength[s]);
            samplePositions.push_back(Vec(k == sub ? positions[s + 1] : h.At(c)));
            directions.push_back(Vec(direction));
            sampleRotations.push_back(Quat(rotation));
        }
    }
    (*fields)["points"] = points;
    (*fields)["pointCount"] = n;
    (*fields)["subdivisions"] = sub;
    (*fields)["length"] = static_cast<float>(total);
    (*fields)["sampleParams"] = params;
    (*fields)["samplePositions"] = samplePositions;
    (*fields)["sampleDirections"] = directions;
    (*fields)["sampleRotations"] = sampleRotations;
    return true;
}
