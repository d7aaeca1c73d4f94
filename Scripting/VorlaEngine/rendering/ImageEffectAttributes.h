// The two attributes that place a script's image effect (its "OnRenderImage" reads and
// writes VorlaEngine.RenderTexture, in Texture2D.h): ImageEffectOpaque runs it after the opaque objects,
// ImageEffectTransformsToLDR says it turns a high-dynamic-range image into a low-dynamic-range one.
#pragma once

#include "Platform/tarnic/reflection/TarnicAttribute.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace VorlaEngine {

class ImageEffectOpaque final : public System::Attribute
{
    TARNIC_CLASS(ImageEffectOpaque, System::Attribute)
};

class ImageEffectTransformsToLDR final : public System::Attribute
{
    TARNIC_CLASS(ImageEffectTransformsToLDR, System::Attribute)
};

} // namespace VorlaEngine
