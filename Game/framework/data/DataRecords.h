// Small serializable records of the game's framework: Game.ValueAttribute (one integer),
// Game.PoseRecord (a pose with two axes) and Game.PointRecord (a weighted point).
#pragma once

#include <cstdint>

#include "Platform/tarnic/reflection/TarnicAttribute.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game {

class ValueAttribute final : public System::Attribute
{
    TARNIC_CLASS_WITH_CTORS(ValueAttribute, System::Attribute)
    explicit ValueAttribute(int32_t value) : m_Value(value) {}
    int32_t get_Value() { return m_Value; }

    int32_t m_Value;
};

class PoseRecord final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(PoseRecord, System::Object)
    PoseRecord();

    VorlaEngine::Vector3 m_Position;
    float m_Scale;
    VorlaEngine::Quaternion m_Rotation;
    int32_t m_Flags;
    VorlaEngine::Vector3 m_AxisA;
    VorlaEngine::Vector3 m_AxisB;
};

class PointRecord final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(PointRecord, System::Object)
    PointRecord() {}
    PointRecord(float x, float y, float z, float weight) : m_Position(x, y, z), m_Weight(weight) {}

    VorlaEngine::Vector3 m_Position;
    float m_Weight;
};

} // namespace Game
