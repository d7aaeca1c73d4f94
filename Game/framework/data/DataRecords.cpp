#include "Game/framework/data/DataRecords.h"

#include "Game/framework/data/SerializableAttribute.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace Game {

PoseRecord::PoseRecord()
{
    m_Position = VorlaEngine::Vector3(0, 0, 0);
    m_Scale = 1.0f;
    m_Rotation = VorlaEngine::Quaternion::get_identity();
    m_Flags = 0;
    m_AxisA = VorlaEngine::Vector3(-1, 0, 0);
    m_AxisB = VorlaEngine::Vector3(1, 0, 0);
}

} // namespace Game

using Game::PointRecord;
using Game::PoseRecord;
using Game::ValueAttribute;

TARNIC_DEFINE_CLASS(Game::ValueAttribute, "Game", "ValueAttribute", [](TarnicClassBuilder& b) {
    b.Field("value", &ValueAttribute::m_Value, kTarnicFieldPrivate);
    TARNIC_METHOD(b, ValueAttribute, get_Value);
})
TARNIC_DEFINE_CLASS(Game::PoseRecord, "Game", "PoseRecord", [](TarnicClassBuilder& b) {
    b.TypeAttributes(Game::kSerializableTypeAttribute);
    b.Field("position", &PoseRecord::m_Position);
    b.Field("scale", &PoseRecord::m_Scale);
    b.Field("rotation", &PoseRecord::m_Rotation);
    b.Field("flags", &PoseRecord::m_Flags);
    b.Field("axisA", &PoseRecord::m_AxisA);
    b.Field("axisB", &PoseRecord::m_AxisB);
})
TARNIC_DEFINE_CLASS(Game::PointRecord, "Game", "PointRecord", [](TarnicClassBuilder& b) {
    b.TypeAttributes(Game::kSerializableTypeAttribute);
    b.Field("position", &PointRecord::m_Position);
    b.Field("weight", &PointRecord::m_Weight);
})
