#include "Runtime/camera/gui/GUIProjection.h"

Matrix4x4f OrthoFromRect(const Rectf& rect)
{
    Matrix4x4f projection;
    projection.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    return projection;
}

void AdjustDeviceProjection(Matrix4x4f& projection, bool flip)
{
    if (!flip)
        return;
    for (int column = 0; column < 4; ++column)
        projection.Get(1, column) = -projection.Get(1, column);
}
