// VorlaEngine.UIVertex, UICharInfo and UILineInfo: the records of generated UI text and
// canvas geometry, laid out exactly as the engine's, so lists of them are copied byte for
// byte across the boundary.
#pragma once

#include <cstddef>

#include "Scripting/VorlaEngine/math/Color32.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/math/Vector4.h"

namespace VorlaEngine {

struct UIVertex
{
    TARNIC_STRUCT(UIVertex)

    Vector3 position;
    Vector3 normal;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector4 tangent;

    struct Statics;
    static void StaticConstructor();
    static Statics& GetStatics();
    // Position and uvs zero, normal (0, 0, -1), opaque white, tangent (1, 0, 0, -1).
    static UIVertex simpleVertex();
};
struct UIVertex::Statics
{
    Color32 defaultColor;
    Vector4 defaultTangent;
    UIVertex simpleVertex;
};

static_assert(sizeof(UIVertex) == 60, "UIVertex is the engine's 60-byte vertex");
static_assert(offsetof(UIVertex, normal) == 12 && offsetof(UIVertex, color) == 24 && offsetof(UIVertex, uv0) == 28 &&
                  offsetof(UIVertex, uv1) == 36 && offsetof(UIVertex, tangent) == 44,
              "UIVertex fields sit where the engine's do");

struct UICharInfo
{
    TARNIC_STRUCT(UICharInfo)
    Vector2 cursorPosition;
    float charWidth;
};
static_assert(sizeof(UICharInfo) == 12, "UICharInfo is the engine's 12-byte record");

struct UILineInfo
{
    TARNIC_STRUCT(UILineInfo)
    int32_t startCharIndex;
    int32_t height;
    float topY;
};
static_assert(sizeof(UILineInfo) == 12, "UILineInfo is the engine's 12-byte record");

} // namespace VorlaEngine
