#include "Game/InGame/enemies/base/IDirectionalSprite.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_INTERFACE(Game::InGame::IDirectionalSprite, "Game.InGame", "IDirectionalSprite",
                        [](TarnicClassBuilder& b) {
                            typedef Game::InGame::IDirectionalSprite S;
                            TARNIC_METHOD(b, S, Init);
                            TARNIC_METHOD(b, S, UpdateDirection);
                            TARNIC_METHOD(b, S, Enable);
                            TARNIC_METHOD(b, S, Disable);
                            TARNIC_METHOD(b, S, SetAnimation);
                            TARNIC_METHOD(b, S, get_CurrentFrame);
                            TARNIC_METHOD(b, S, SetFrame);
                            TARNIC_METHOD(b, S, get_FrameCount);
                        })
