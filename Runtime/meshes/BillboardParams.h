// The camera-facing values of billboard shaders: the billboard tangent and normal and the
// camera's position and angle around the vertical axis (three built-in vectors), and the
// "BILLBOARD_FACE_CAMERA_POS" keyword. A scope sets them for a pass and puts back what it
// found when it ends.
#pragma once

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/Vector4.h"

class BuiltinShaderParamValues;
class VertexFormat;
struct ShaderKeywordSet;

// The index of "BILLBOARD_FACE_CAMERA_POS" in the keyword registry.
int GetBillboardKeywordIndex();
// The layout of billboard geometry (position, texture coordinate 0, a four-component
// texture coordinate 1: mask 25), made by the start-up callbacks; null before them.
VertexFormat* GetBillboardVertexFormat();

// From a column-major world-to-camera matrix: the tangent (the forward axis crossed with
// up, normalised; the first row as it is when the camera looks straight up or down), the
// normal (up crossed with the tangent) and the angle in [0, 2 pi).
void CalculateBillboardCameraVectors(const Matrix4x4f& worldToCamera, Vector3f& tangent, Vector3f& normal,
                                     float& angle);
// Sets or clears the keyword and writes the three vectors; returns the angle.
float SetBillboardCameraParams(ShaderKeywordSet& keywords, BuiltinShaderParamValues& values, bool faceCameraPosition,
                               const Matrix4x4f& worldToCamera, const Vector3f& cameraPosition);

class BillboardParamsScope
{
public:
    void Begin(ShaderKeywordSet& keywords, BuiltinShaderParamValues& values);
    void Set(bool faceCameraPosition, const Matrix4x4f& worldToCamera, const Vector3f& cameraPosition);
    // Restores the keyword and the vectors when Set ran; otherwise touches nothing.
    void End();

private:
    ShaderKeywordSet* m_Keywords = nullptr;
    BuiltinShaderParamValues* m_Values = nullptr;
    Vector4f m_Saved[3];
    bool m_KeywordWasSet = false;
    bool m_Used = false;
};
