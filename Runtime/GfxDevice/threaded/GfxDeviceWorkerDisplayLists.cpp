// The worker's replay of display lists: a call applies its patch values to the list's
// bytes and makes the list's playback stream of the next nesting level the current stream;
// the list's end marker returns to the stream below.
#include <climits>
#include <cstdio>

#include "Runtime/GfxDevice/threaded/GfxCommandReader.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/foundation/log/LogAssert.h"

void GfxDeviceWorker::CallDisplayList(GfxCommandReader& reader)
{
    ThreadedDisplayList* list = reader.ReadValue<ThreadedDisplayList*>();
    if (list == nullptr)
        return;
    // The values travel behind the call whatever happens to it, so they are always read.
    const bool refused = m_PlaybackDepth >= m_MaxDepth;
    for (int kind = 0; kind < kDisplayListPatchKindCount; ++kind) {
        const DisplayListPatchKind k = static_cast<DisplayListPatchKind>(kind);
        if (list->GetPatches(k).empty())
            continue;
        const uint8_t* values = static_cast<const uint8_t*>(reader.ReadBytes(list->GetPatchBytes(k)));
        if (values != nullptr && !refused)
            list->ApplyPatchValues(k, values);
    }
    // A call on the main stream carries the reference of its Call; a call recorded inside
    // a list is replayed as often as that list, so its replay takes a reference of its own.
    const bool carriesReference = m_PlaybackDepth == 0;
    if (refused) {
        // Deeper levels have neither a stack entry nor a playback stream.
        char text[96];
        std::snprintf(text, sizeof(text), "Display list nesting is deeper than %d", m_MaxDepth);
        ErrorString(text);
        if (carriesReference)
            list->Release();
        return;
    }
    if (!carriesReference)
        list->AddRef();
    m_DisplayListStack[m_PlaybackDepth] = list;
    ThreadCommandStream& playback = m_PlaybackStreams[m_PlaybackDepth];
    playback.CreateReadOnlyStream(list->GetData(), static_cast<uint32_t>(list->GetSize()));
    m_CurrentStream = &playback;
    ++m_PlaybackDepth;
}

void GfxDeviceWorker::EndDisplayList()
{
    if (m_PlaybackDepth == 0)
        return;
    --m_PlaybackDepth;
    ThreadedDisplayList* list = m_DisplayListStack[m_PlaybackDepth];
    m_DisplayListStack[m_PlaybackDepth] = nullptr;
    m_PlaybackStreams[m_PlaybackDepth].ReleaseBuffer();
    m_CurrentStream = m_PlaybackDepth > 0 ? &m_PlaybackStreams[m_PlaybackDepth - 1] : m_MainStream;
    list->Release();
}

bool GfxDeviceWorker::AbandonDisplayList()
{
    if (m_PlaybackDepth == 0)
        return false;
    EndDisplayList();
    return true;
}

void GfxDeviceWorker::CallDisplayListDirect(ThreadedDisplayList* list)
{
    if (list == nullptr)
        return;
    if (m_PlaybackDepth >= m_MaxDepth) {
        char text[96];
        std::snprintf(text, sizeof(text), "Display list nesting is deeper than %d", m_MaxDepth);
        ErrorString(text);
        return;
    }
    list->AddRef();
    const int base = m_PlaybackDepth;
    m_DisplayListStack[base] = list;
    m_PlaybackStreams[base].CreateReadOnlyStream(list->GetData(), static_cast<uint32_t>(list->GetSize()));
    m_CurrentStream = &m_PlaybackStreams[base];
    m_PlaybackDepth = base + 1;
    while (m_PlaybackDepth > base && !m_Quit) {
        // The frequent commands neither end the list nor quit.
        RunFrequentCommands(*m_CurrentStream, INT_MAX);
        if (!RunCommand(*m_CurrentStream))
            AbandonDisplayList();
    }
}
