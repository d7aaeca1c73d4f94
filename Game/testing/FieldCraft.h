// Where the game's craft stands: on the field plane (through the origin, square to the field
// camera's view), at the point that camera shows at virtual-screen point (x, y) (640 x 1136
// around the centre). Fixtures place their craft here so that position queries go through
// the camera as in play.
#pragma once

#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace GameTests {

inline VorlaEngine::Vector3 FieldPointSeenAt(Ref<VorlaEngine::Camera> camera, float x, float y)
{
    Ref<VorlaEngine::Transform> view = camera->get_transform();
    const float depth =
        VorlaEngine::Vector3::Dot(VorlaEngine::Vector3(0, 0, 0) - view->get_position(), view->get_forward());
    return camera->ViewportToWorldPoint(VorlaEngine::Vector3((x + 320) / 640, (y + 568) / 1136, depth));
}

// A camera on `holder` placed as the game's field camera: 431.44 above the field plane y = 0,
// looking down it (screen up = +z) with 15 degrees of view, `across` field units to the side.
inline Ref<VorlaEngine::Camera> AddFieldView(Ref<VorlaEngine::GameObject> holder, float across = 0)
{
    Ref<VorlaEngine::Camera> camera = holder->AddComponent<VorlaEngine::Camera>();
    camera->set_fieldOfView(15);
    camera->set_nearClipPlane(1);
    camera->set_farClipPlane(1000);
    holder->get_transform()->set_position(VorlaEngine::Vector3(across, 431.43881f, 0));
    holder->get_transform()->set_rotation(VorlaEngine::Quaternion::AngleAxis(90, VorlaEngine::Vector3(1, 0, 0)));
    return camera;
}

} // namespace GameTests
