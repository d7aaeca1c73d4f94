#include "Scripting/VorlaEngine/rendering/RenderTexture.h"

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_CLASS(VorlaEngine::RenderTexture, "VorlaEngine", "RenderTexture", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::ImageEffectOpaque, "VorlaEngine", "ImageEffectOpaque", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::ImageEffectTransformsToLDR, "VorlaEngine", "ImageEffectTransformsToLDR",
                    TarnicNoMembers)
