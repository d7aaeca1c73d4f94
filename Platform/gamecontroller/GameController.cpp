#include "Platform/gamecontroller/GameController.h"

#include <algorithm>
#include <cstring>

namespace {
std::vector<GCController*>& List()
{
    static std::vector<GCController*> list;
    return list;
}
} // namespace

void GCControllerDirectionPad::SetFromButtons()
{
    xAxis = (right.isPressed ? 1.0f : 0.0f) - (left.isPressed ? 1.0f : 0.0f);
    yAxis = (up.isPressed ? 1.0f : 0.0f) - (down.isPressed ? 1.0f : 0.0f);
}

const std::vector<GCController*>& GCController::controllers()
{
    return List();
}

GCController* GCController::Connect(bool extended)
{
    GCController* controller = new GCController();
    if (extended)
        controller->m_Extended = std::make_unique<GCExtendedGamepad>();
    else
        controller->m_Basic = std::make_unique<GCGamepad>();
    List().push_back(controller);
    return controller;
}

void GCController::Disconnect(GCController* controller)
{
    std::vector<GCController*>& list = List();
    const auto it = std::find(list.begin(), list.end(), controller);
    if (it == list.end())
        return;
    list.erase(it);
    delete controller;
}

void GCController::DisconnectAll()
{
    for (GCController* controller : List())
        delete controller;
    List().clear();
}

void GCController::SetMotion(bool present)
{
    m_Motion = present ? std::make_unique<GCMotion>() : nullptr;
}

void GCController::PressPause()
{
    if (controllerPausedHandler)
        controllerPausedHandler(this);
}

bool GCLoadFramework(const char* path)
{
    return path != nullptr && std::strcmp(path, "/System/Library/Frameworks/GameController.framework") == 0;
}
