// What the file workers (the save store's, the packed data reader's) share to report from a
// pool thread: a non-zero id of the calling thread, a caught exception's message and the log
// line of a failure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Scripting/VorlaEngine/debug/Debug.h"

namespace Game {

inline int64_t CallingThreadId()
{
    return static_cast<int64_t>(std::hash<std::thread::id>()(std::this_thread::get_id()) | 1);
}

inline std::string ExceptionMessage(const TarnicExceptionWrapper& wrapper)
{
    return tarnic_string_to_utf8(wrapper.GetException()->get_Message().Get());
}

inline void LogWorkerError(const std::string& message)
{
    VorlaEngine::Debug::LogError(tarnic_string_new(message.c_str()));
}

} // namespace Game
