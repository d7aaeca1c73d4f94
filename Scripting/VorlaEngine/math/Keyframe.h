// VorlaEngine.Keyframe: one key of an animation curve (the engine's 16-byte key).
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

namespace VorlaEngine {

struct Keyframe
{
    TARNIC_STRUCT(Keyframe)

    float m_Time;
    float m_Value;
    float m_InTangent;
    float m_OutTangent;

    Keyframe() = default;
    Keyframe(float time, float value) : m_Time(time), m_Value(value), m_InTangent(0.0f), m_OutTangent(0.0f) {}
    Keyframe(float time, float value, float inTangent, float outTangent)
        : m_Time(time), m_Value(value), m_InTangent(inTangent), m_OutTangent(outTangent)
    {
    }

    float get_time() const { return m_Time; }
    void set_time(float value) { m_Time = value; }
    float get_value() const { return m_Value; }
    void set_value(float value) { m_Value = value; }
    float get_inTangent() const { return m_InTangent; }
    void set_inTangent(float value) { m_InTangent = value; }
    float get_outTangent() const { return m_OutTangent; }
    void set_outTangent(float value) { m_OutTangent = value; }
    // The key keeps no tangent mode.
    int32_t get_tangentMode() const { return 0; }
    void set_tangentMode(int32_t) {}
};

} // namespace VorlaEngine
