// Renderer: the abstract component base of every renderer that lives on a GameObject. It
// joins the Component with the BaseRenderer part; concrete renderers supply the transform
// info update.
#pragma once

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/objects/gameobject/Component.h"

class Renderer : public Component, public BaseRenderer
{
    VORLA_OBJECT_CLASS(Renderer, Component, 25)

public:
    Renderer(MemoryLabel label, CreationMode mode);
    ~Renderer() override;
};
