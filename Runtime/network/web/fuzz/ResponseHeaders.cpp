// Feeds arbitrary bytes as the response of a connection: the header text the delegate
// reports goes, NUL-terminated, into the response's status (as WWWReportResponse hands it
// on) and is formatted back; the same bytes by length go to the line parser; the first
// eight bytes are the announced body length the download buffer reserves before the
// bytes arrive. Seeds: the shell's status line with ordinary headers, repeated and empty
// names, bare CRs and LFs, lines without a colon, NULs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/network/web/DownloadHandler.h"
#include "Runtime/network/web/WWWHeaders.h"
#include "Runtime/network/web/WWWTransport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    StatusHelper status;
    status.ParseHeaders(text.c_str());
    const EngineString formatted = status.FormatHeaders();
    if (!status.GetHeaders().empty() && formatted.c_str()[formatted.size() - 1] != '\n')
        __builtin_trap();

    WWWCaseInsensitiveHeaderMap headers;
    ParseHeaderLines(reinterpret_cast<const char*>(data), size, headers);
    const EngineString again = FormatResponseHeaders(headers);
    if (!headers.empty() && again.c_str()[again.size() - 1] != '\n')
        __builtin_trap();

    uint64_t announced = size;
    if (size >= sizeof announced)
        std::memcpy(&announced, data, sizeof announced);
    DownloadHandlerBuffer* buffer = VorlaNew<DownloadHandlerBuffer>(kMemLabelWebRequest);
    buffer->ReserveExpected(announced);
    buffer->ReceiveData(data, size);
    const float progress = buffer->GetProgress();
    if (!(progress >= 0.0f && progress <= 1.0f))
        __builtin_trap();
    buffer->Release();
    return 0;
}
