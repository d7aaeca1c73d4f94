// Registration of the math types' members: an overloaded member picked by its C++ signature
// (the managed overloads share the name).
#pragma once

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicString.h"

#define VORLA_OVERLOAD(builder, Type, Member, Signature)                                                               \
    (builder).template Method<static_cast<Signature>(&Type::Member)>(#Member)
