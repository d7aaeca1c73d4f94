#include "Scripting/VorlaEngine/text/UIVertex.h"

#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

void UIVertex::StaticConstructor()
{
    Statics& statics = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    statics.defaultColor = Color32(255, 255, 255, 255);
    statics.defaultTangent = Vector4(1.0f, 0.0f, 0.0f, -1.0f);
    UIVertex vertex;
    vertex.position = Vector3::get_zero();
    vertex.normal = Vector3(0.0f, 0.0f, -1.0f);
    vertex.color = statics.defaultColor;
    vertex.uv0 = Vector2::get_zero();
    vertex.uv1 = Vector2::get_zero();
    vertex.tangent = statics.defaultTangent;
    statics.simpleVertex = vertex;
}

UIVertex::Statics& UIVertex::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

UIVertex UIVertex::simpleVertex()
{
    return GetStatics().simpleVertex;
}

} // namespace VorlaEngine

using VorlaEngine::UICharInfo;
using VorlaEngine::UILineInfo;
using VorlaEngine::UIVertex;

TARNIC_DEFINE_STRUCT(VorlaEngine::UIVertex, "VorlaEngine", "UIVertex", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, UIVertex, position);
    TARNIC_STRUCT_FIELD(b, UIVertex, normal);
    TARNIC_STRUCT_FIELD(b, UIVertex, color);
    TARNIC_STRUCT_FIELD(b, UIVertex, uv0);
    TARNIC_STRUCT_FIELD(b, UIVertex, uv1);
    TARNIC_STRUCT_FIELD(b, UIVertex, tangent);
    b.Statics<UIVertex::Statics>();
    TARNIC_STATIC_FIELD(b, UIVertex::Statics, defaultColor, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, UIVertex::Statics, defaultTangent, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, UIVertex::Statics, simpleVertex, kTarnicFieldPublic);
    b.StaticConstructor(&UIVertex::StaticConstructor);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::UICharInfo, "VorlaEngine", "UICharInfo", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, UICharInfo, cursorPosition);
    TARNIC_STRUCT_FIELD(b, UICharInfo, charWidth);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::UILineInfo, "VorlaEngine", "UILineInfo", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, UILineInfo, startCharIndex);
    TARNIC_STRUCT_FIELD(b, UILineInfo, height);
    TARNIC_STRUCT_FIELD(b, UILineInfo, topY);
})
