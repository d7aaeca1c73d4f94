#include "Game/Sample/SampleMover.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/input/Input.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace Game::Sample {

using namespace VorlaEngine;

void SampleMover::Start()
{
    Debug::Log(tarnic_string_new(kStartMessage));
}

void SampleMover::Update()
{
    if (Input::get_touchCount() == 0)
        return;
    const Touch touch = Input::GetTouch(0);
    if (touch.get_phase() != TouchPhase::Moved)
        return;
    Ref<Camera> camera = Camera::get_main();
    const int32_t height = Screen::get_height();
    if (camera == nullptr || !camera->get_orthographic() || height <= 0)
        return;
    // An orthographic camera shows twice its size in world units over the screen's height.
    const float unitsPerPixel = 2.0f * camera->get_orthographicSize() / static_cast<float>(height);
    Ref<Transform> transform = get_transform();
    Vector3 position = transform->get_position();
    position.x += touch.m_PositionDelta.x * unitsPerPixel;
    position.y += touch.m_PositionDelta.y * unitsPerPixel;
    transform->set_position(position);
}

} // namespace Game::Sample

TARNIC_DEFINE_CLASS(Game::Sample::SampleMover, "Game.Sample", "SampleMover", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Game::Sample::SampleMover, Start);
    TARNIC_METHOD(b, Game::Sample::SampleMover, Update);
})
