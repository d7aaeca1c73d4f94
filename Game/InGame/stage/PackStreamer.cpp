#include "Game/InGame/stage/PackStreamer.h"

#include <string>

#include "Game/framework/debug/WorkerReport.h"
#include "Platform/system/PlatformThread.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/io/BinaryReader.h"
#include "Platform/tarnic/io/File.h"
#include "Platform/tarnic/threading/TarnicMonitor.h"
#include "Platform/tarnic/threading/ThreadPool.h"

namespace Game::InGame {

using System::String;
using System::IO::BinaryReader;
using System::IO::FileStream;
using System::Threading::Monitor;

namespace {

// Names the pool thread for the worker's stay and gives its own name back after.
class WorkerThreadName
{
public:
    WorkerThreadName()
    {
        m_Restore = PlatformGetCurrentThreadName(m_Name, sizeof(m_Name));
        PlatformSetCurrentThreadName("PackStreamer");
    }
    ~WorkerThreadName()
    {
        if (m_Restore)
            PlatformSetCurrentThreadName(m_Name);
    }
    WorkerThreadName(const WorkerThreadName&) = delete;
    WorkerThreadName& operator=(const WorkerThreadName&) = delete;

private:
    char m_Name[64] = {};
    bool m_Restore = false;
};

// The name field: single-byte text up to the first zero byte; none at all gives "".
Ref<String> DecodeName(Ref<Array<uint8_t>> field)
{
    int32_t end = 0;
    while (end < PackStreamer::kNameBytes && field[end] != 0)
        ++end;
    std::string utf8;
    if (end < PackStreamer::kNameBytes) {
        for (int32_t i = 0; i < end; ++i) {
            const uint8_t c = field[i];
            if (c < 0x80) {
                utf8 += static_cast<char>(c);
            } else {
                utf8 += static_cast<char>(0xC0 | (c >> 6));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }
    return tarnic_string_new_len(utf8.data(), utf8.size());
}

} // namespace

PackStreamer::PackStreamer()
{
    m_Lock = TarnicNew<System::Object>();
    m_Queue = TarnicNew<System::Collections::Generic::Queue<PendingRequest>>();
}

bool PackStreamer::GetRunning()
{
    return __atomic_load_n(&m_Running, __ATOMIC_SEQ_CST);
}

void PackStreamer::SetRunning(bool value)
{
    __atomic_store_n(&m_Running, value, __ATOMIC_SEQ_CST);
}

bool PackStreamer::Open(Ref<String> path, int32_t baseOffset)
{
    if (String::IsNullOrEmpty(path) || !System::IO::File::Exists(path))
        return false;
    if (m_Stream)
        Close();
    m_BaseOffset = baseOffset;
    try {
        m_Stream = TarnicNew<FileStream>(path, System::IO::kFileModeOpen, System::IO::kFileAccessRead,
                                         System::IO::kFileShareRead);
        m_Reader = TarnicNew<BinaryReader>(m_Stream);
        if (!LoadTable()) {
            Close();
            return false;
        }
    } catch (const TarnicExceptionWrapper& wrapper) {
        LogWorkerError("PackStreamer: \"" + tarnic_string_to_utf8(path.Get()) +
                       "\" was not opened: " + ExceptionMessage(wrapper));
        Close();
        return false;
    }
    m_Buffer = Array<uint8_t>::New(m_Entries->GetLength() > 0 ? m_Entries[0].dataSize : 0);
    TarnicLock lock(m_Lock);
    SetRunning(true);
    StartWorker();
    return true;
}

bool PackStreamer::LoadTable()
{
    const std::string where =
        "PackStreamer: the table of contents of \"" + tarnic_string_to_utf8(m_Stream->m_Path.Get()) + "\" ";
    const int64_t length = m_Stream->get_Length();
    const int64_t base = m_BaseOffset;
    if (base < 0 || base + 4 > length) {
        LogWorkerError(where + "lies outside the file (base offset " + std::to_string(base) + ")");
        return false;
    }
    m_Stream->set_Position(base);
    const int32_t count = m_Reader->ReadInt32();
    if (count < 0 || count > (length - base - 4) / kRecordBytes) {
        LogWorkerError(where + "is bad: " + std::to_string(count) + " entries do not fit the file");
        return false;
    }
    Ref<Array<Entry>> entries = Array<Entry>::New(count);
    Ref<Array<uint8_t>> field = Array<uint8_t>::New(kNameBytes);
    for (int32_t i = 0; i < count; ++i) {
        m_Reader->Read(field, 0, kNameBytes);
        entries[i].name = DecodeName(field);
        entries[i].dataOffset = m_Reader->ReadInt32();
        entries[i].dataSize = m_Reader->ReadInt32();
    }
    // Every entry's header, metadata and data must lie inside the file.
    for (int32_t i = 0; i < count; ++i) {
        const Entry& e = entries[i];
        const std::string which = where + "is bad: entry " + std::to_string(i) + " ";
        const int64_t start = base + e.dataOffset;
        if (e.dataOffset < 0 || e.dataSize < 0 || start + kImageHeaderBytes > length) {
            LogWorkerError(which + "(offset " + std::to_string(e.dataOffset) + ", size " + std::to_string(e.dataSize) +
                           ") lies outside the file");
            return false;
        }
        m_Stream->set_Position(start + kMetadataLengthAt);
        const int32_t metadata = m_Reader->ReadInt32();
        if (metadata < 0 || start + kImageHeaderBytes + metadata > length) {
            LogWorkerError(which + "has a metadata length of " + std::to_string(metadata) + " past the file");
            return false;
        }
        if (start + kImageHeaderBytes + metadata + e.dataSize > length) {
            LogWorkerError(which + "has " + std::to_string(e.dataSize) + " bytes of data running past the file");
            return false;
        }
    }
    m_Entries = entries;
    return true;
}

void PackStreamer::StartWorker()
{
    // A worker left over from before (one that a callback of its own closed or reopened the
    // streamer from) sees the generation change and leaves after its callback.
    ++m_Generation;
    m_WorkerActive = true;
    m_WorkerThread = 0;
    Ref<System::Threading::WaitCallback> run =
        TarnicNewDelegate<System::Threading::WaitCallback, &PackStreamer::Run>(this);
    System::Threading::ThreadPool::QueueUserWorkItem(run, TarnicBox(m_Generation));
}

void PackStreamer::AwaitWorker()
{
    while (m_WorkerActive)
        Monitor::Wait(m_Lock);
}

void PackStreamer::Close()
{
    {
        TarnicLock lock(m_Lock);
        SetRunning(false);
        m_Queue->Clear();
        Monitor::PulseAll(m_Lock);
        // The request in hand reads the file: it stays until the worker has left. A Close
        // from one of the worker's own callbacks cannot wait for itself.
        if (m_WorkerThread != CallingThreadId())
            AwaitWorker();
    }
    m_Entries = nullptr;
    if (m_Reader) {
        try {
            m_Reader->Close();
        } catch (const TarnicExceptionWrapper&) {
        }
        m_Reader = nullptr;
    }
    if (m_Stream) {
        try {
            m_Stream->Close();
        } catch (const TarnicExceptionWrapper&) {
        }
        m_Stream = nullptr;
    }
}

bool PackStreamer::IsOpen()
{
    return static_cast<bool>(m_Stream);
}

bool PackStreamer::HasPending()
{
    TarnicLock lock(m_Lock);
    return m_Queue->get_Count() > 0;
}

void PackStreamer::Request(int32_t index, Ref<EntryCallback> callback)
{
    if (!m_Stream)
        return;
    PendingRequest request{};
    request.index = index;
    request.callback = callback;
    TarnicLock lock(m_Lock);
    m_Queue->Enqueue(request);
    Monitor::PulseAll(m_Lock);
}

void PackStreamer::Pause()
{
    if (!m_Stream)
        return;
    TarnicLock lock(m_Lock);
    SetRunning(false);
    Monitor::PulseAll(m_Lock);
}

void PackStreamer::Resume()
{
    if (!m_Stream)
        return;
    TarnicLock lock(m_Lock);
    if (GetRunning() && m_WorkerActive)
        return; // not paused: the worker serves
    if (m_WorkerThread == CallingThreadId()) {
        // From a callback: the worker in hand simply goes on.
        SetRunning(true);
        return;
    }
    AwaitWorker();
    SetRunning(true);
    StartWorker();
}

void PackStreamer::Cancel()
{
    if (!m_Stream)
        return;
    TarnicLock lock(m_Lock);
    SetRunning(false);
    m_Queue->Clear();
    Monitor::PulseAll(m_Lock);
}

int32_t PackStreamer::get_Wakeups()
{
    TarnicLock lock(m_Lock);
    return m_Wakeups;
}

bool PackStreamer::get_WorkerActive()
{
    TarnicLock lock(m_Lock);
    return m_WorkerActive;
}

void PackStreamer::Run(Ref<System::Object> state)
{
    const int32_t generation = TarnicUnbox<int32_t>(state.Get());
    WorkerThreadName name;
    {
        TarnicLock lock(m_Lock);
        if (m_Generation == generation)
            m_WorkerThread = CallingThreadId();
    }
    for (;;) {
        PendingRequest request{};
        {
            TarnicLock lock(m_Lock);
            while (GetRunning() && m_Generation == generation && m_Queue->get_Count() == 0) {
                Monitor::Wait(m_Lock);
                ++m_Wakeups;
            }
            if (!GetRunning() || m_Generation != generation) {
                if (m_Generation == generation) {
                    m_WorkerActive = false;
                    m_WorkerThread = 0;
                }
                Monitor::PulseAll(m_Lock);
                return;
            }
            request = m_Queue->Dequeue();
        }
        Ref<Array<uint8_t>> data = ReadEntry(request.index);
        if (!request.callback)
            continue;
        try {
            request.callback->Invoke(data);
        } catch (const TarnicExceptionWrapper& wrapper) {
            LogWorkerError("PackStreamer: the callback for entry " + std::to_string(request.index) + " raised " +
                           ExceptionMessage(wrapper));
        }
    }
}

Ref<Array<uint8_t>> PackStreamer::ReadEntry(int32_t index)
{
    if (!m_Entries || index < 0 || index >= m_Entries->GetLength()) {
        LogWorkerError("PackStreamer: there is no entry " + std::to_string(index));
        return nullptr;
    }
    const Entry entry = m_Entries[index];
    const std::string failed = "PackStreamer: entry " + std::to_string(index) + " could not be read: ";
    try {
        const int64_t start = static_cast<int64_t>(m_BaseOffset) + entry.dataOffset;
        m_Stream->set_Position(start + kMetadataLengthAt);
        const int32_t metadata = m_Reader->ReadInt32();
        if (metadata < 0) {
            LogWorkerError(failed + "its metadata length is negative");
            return nullptr;
        }
        m_Stream->set_Position(start + kImageHeaderBytes + metadata);
        // The buffer takes the entry's size, so no bytes of an earlier entry go along.
        if (!m_Buffer || m_Buffer->GetLength() != entry.dataSize)
            m_Buffer = Array<uint8_t>::New(entry.dataSize);
        int32_t done = 0;
        while (done < entry.dataSize) {
            const int32_t got = m_Reader->Read(m_Buffer, done, entry.dataSize - done);
            if (got <= 0) {
                LogWorkerError(failed + "the file ends " + std::to_string(entry.dataSize - done) + " bytes short");
                return nullptr;
            }
            done += got;
        }
        return m_Buffer;
    } catch (const TarnicExceptionWrapper& wrapper) {
        LogWorkerError(failed + ExceptionMessage(wrapper));
    }
    return nullptr;
}

} // namespace Game::InGame

using Game::InGame::PackStreamer;

TARNIC_DEFINE_STRUCT(Game::InGame::PackStreamer::Entry, "Game.InGame", "Entry", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&PackStreamer::StaticClass);
    TARNIC_STRUCT_FIELD(b, PackStreamer::Entry, name);
    TARNIC_STRUCT_FIELD(b, PackStreamer::Entry, dataOffset);
    TARNIC_STRUCT_FIELD(b, PackStreamer::Entry, dataSize);
})
TARNIC_DEFINE_STRUCT(Game::InGame::PackStreamer::PendingRequest, "Game.InGame", "Request", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&PackStreamer::StaticClass);
    TARNIC_STRUCT_FIELD(b, PackStreamer::PendingRequest, index);
    TARNIC_STRUCT_FIELD(b, PackStreamer::PendingRequest, callback);
})
TARNIC_DEFINE_CLASS(Game::InGame::PackStreamer::EntryCallback, "Game.InGame", "EntryCallback",
                    [](TarnicClassBuilder& b) {
                        b.DeclaringClass(&PackStreamer::StaticClass);
                        TarnicDelegateMembers<PackStreamer::EntryCallback>(b);
                    })
TARNIC_DEFINE_CLASS(Game::InGame::PackStreamer, "Game.InGame", "PackStreamer", [](TarnicClassBuilder& b) {
    b.Field("running", &PackStreamer::m_Running, kTarnicFieldPrivate);
    b.Field("lockObject", &PackStreamer::m_Lock, kTarnicFieldPrivate);
    b.Field("baseOffset", &PackStreamer::m_BaseOffset, kTarnicFieldPrivate);
    b.Field("stream", &PackStreamer::m_Stream, kTarnicFieldPrivate);
    b.Field("reader", &PackStreamer::m_Reader, kTarnicFieldPrivate);
    b.Field("queue", &PackStreamer::m_Queue, kTarnicFieldPrivate);
    b.Field("entries", &PackStreamer::m_Entries, kTarnicFieldPrivate);
    b.Field("buffer", &PackStreamer::m_Buffer, kTarnicFieldPrivate);
    b.Field("workerActive", &PackStreamer::m_WorkerActive, kTarnicFieldPrivate);
    b.Field("workerThread", &PackStreamer::m_WorkerThread, kTarnicFieldPrivate);
    b.Field("wakeups", &PackStreamer::m_Wakeups, kTarnicFieldPrivate);
    b.Field("generation", &PackStreamer::m_Generation, kTarnicFieldPrivate);
    TARNIC_METHOD(b, PackStreamer, Open);
    TARNIC_METHOD(b, PackStreamer, Close);
    TARNIC_METHOD(b, PackStreamer, IsOpen);
    TARNIC_METHOD(b, PackStreamer, HasPending);
    TARNIC_METHOD(b, PackStreamer, Request);
    TARNIC_METHOD(b, PackStreamer, Pause);
    TARNIC_METHOD(b, PackStreamer, Resume);
    TARNIC_METHOD(b, PackStreamer, Cancel);
    TARNIC_METHOD(b, PackStreamer, Run);
})
