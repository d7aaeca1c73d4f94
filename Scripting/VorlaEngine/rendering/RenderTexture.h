// VorlaEngine.RenderTexture, the managed face of an engine render texture (the texture a
// script's "OnRenderImage" reads and writes), and the two attributes that place a script's
// image effect: ImageEffectOpaque runs it after the opaque objects, ImageEffectTransformsToLDR
// says it turns a high-dynamic-range image into a low-dynamic-range one.
#pragma once

#include "Platform/tarnic/reflection/TarnicAttribute.h"
#include "Scripting/VorlaEngine/rendering/Material.h"

namespace VorlaEngine {

class RenderTexture : public Texture
{
    TARNIC_CLASS(RenderTexture, Texture)
};

class ImageEffectOpaque final : public System::Attribute
{
    TARNIC_CLASS(ImageEffectOpaque, System::Attribute)
};

class ImageEffectTransformsToLDR final : public System::Attribute
{
    TARNIC_CLASS(ImageEffectTransformsToLDR, System::Attribute)
};

} // namespace VorlaEngine
