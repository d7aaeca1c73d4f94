// An int carried in a message's pointer-sized argument, as the shell's controllers pass
// orientations, and read back.
#pragma once

#include <cstdint>

namespace shell_message_arguments {

inline void* IntArgument(int value)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

inline int IntOf(void* argument)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(argument));
}

} // namespace shell_message_arguments
