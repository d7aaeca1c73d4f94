#include "Game/framework/data/DataFileReader.h"

#include <functional>
#include <string>
#include <thread>

#include "Game/framework/debug/WorkerReport.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/io/BinaryReader.h"
#include "Platform/tarnic/io/File.h"
#include "Platform/tarnic/threading/TarnicMonitor.h"
#include "Platform/tarnic/threading/ThreadPool.h"
#include "Scripting/VorlaEngine/debug/Debug.h"

namespace Game {

using System::String;
using System::IO::BinaryReader;
using System::IO::FileStream;
using System::Threading::Monitor;

void DataFileReader::PendingRequest::Deliver(Ref<Array<uint8_t>> data) const
{
    if (!callback)
        return;
    try {
        callback->Invoke(data);
    } catch (const TarnicExceptionWrapper& wrapper) {
        LogWorkerError("DataFileReader: the callback for \"" + tarnic_string_to_utf8(name.Get()) + "\" raised " +
                       ExceptionMessage(wrapper));
    }
}

DataFileReader::DataFileReader()
{
    m_Lock = TarnicNew<System::Object>();
    m_Requests = TarnicNew<System::Collections::Generic::Queue<PendingRequest>>();
    m_Entries = TarnicNew<System::Collections::Generic::Dictionary<Ref<String>, Entry>>();
}

bool DataFileReader::GetOpenFlag()
{
    return __atomic_load_n(&m_Open, __ATOMIC_SEQ_CST);
}

void DataFileReader::SetOpenFlag(bool value)
{
    __atomic_store_n(&m_Open, value, __ATOMIC_SEQ_CST);
}

bool DataFileReader::Open(Ref<String> path, int32_t baseOffset)
{
    if (String::IsNullOrEmpty(path) || !System::IO::File::Exists(path))
        return false;
    // An open reader is closed first: its worker and table belong to the previous file.
    if (m_File)
        Close();
    m_BaseOffset = baseOffset;
    try {
        m_File = TarnicNew<FileStream>(path, System::IO::kFileModeOpen, System::IO::kFileAccessRead,
                                       System::IO::kFileShareRead);
        m_Reader = TarnicNew<BinaryReader>(m_File);
        if (!LoadTable()) {
            Close();
            return false;
        }
    } catch (const TarnicExceptionWrapper& wrapper) {
        LogWorkerError("DataFileReader: \"" + tarnic_string_to_utf8(path.Get()) +
                       "\" was not opened: " + ExceptionMessage(wrapper));
        Close();
        return false;
    }
    TarnicLock lock(m_Lock);
    ++m_Generation;
    SetOpenFlag(true);
    StartWorker();
    return true;
}

void DataFileReader::StartWorker()
{
    m_WorkerRunning = true;
    Ref<System::Threading::WaitCallback> run =
        TarnicNewDelegate<System::Threading::WaitCallback, &DataFileReader::Run>(this);
    System::Threading::ThreadPool::QueueUserWorkItem(run, TarnicBox(m_Generation));
}

bool DataFileReader::LoadTable()
{
    const std::string where =
        "DataFileReader: the table of contents of \"" + tarnic_string_to_utf8(m_File->m_Path.Get()) + "\" ";
    if (m_BaseOffset < 0 || m_BaseOffset > m_File->get_Length()) {
        LogWorkerError(where + "lies outside the file (base offset " + std::to_string(m_BaseOffset) + ")");
        return false;
    }
    m_File->set_Position(m_BaseOffset);
    const int32_t count = m_Reader->ReadInt32();
    // The whole table must be in the file before anything is made for it.
    if (count < 0 || static_cast<int64_t>(count) * kRecordBytes > m_File->GetRemaining()) {
        LogWorkerError(where + "is damaged: " + std::to_string(count) + " entries do not fit the file");
        return false;
    }
    Ref<Array<uint8_t>> field = Array<uint8_t>::New(kNameBytes);
    for (int32_t i = 0; i < count; ++i) {
        m_Reader->Read(field, 0, kNameBytes);
        // The first zero byte ends the name; a field without one is the empty name.
        int32_t length = 0;
        while (length < kNameBytes && field[length] != 0)
            ++length;
        if (length == kNameBytes)
            length = 0;
        std::string text;
        for (int32_t c = 0; c < length; ++c)
            text += field[c] < 0x80 ? static_cast<char>(field[c]) : '?';
        Entry entry{};
        entry.name = tarnic_string_new_len(text.data(), text.size());
        entry.offset = m_Reader->ReadInt32();
        entry.size = m_Reader->ReadInt32();
        if (m_Entries->ContainsKey(entry.name)) {
            LogWorkerError(where + "names \"" + text + "\" twice");
            return false;
        }
        m_Entries->Add(entry.name, entry);
    }
    return true;
}

bool DataFileReader::IsOpen()
{
    return static_cast<bool>(m_File);
}

bool DataFileReader::HasPending()
{
    TarnicLock lock(m_Lock);
    return m_Requests->get_Count() > 0;
}

void DataFileReader::Request(Ref<String> name, Ref<DataCallback> callback)
{
    if (!m_File)
        return;
    PendingRequest request{};
    request.name = name;
    request.callback = callback;
    TarnicLock lock(m_Lock);
    m_Requests->Enqueue(request);
    if (!m_WorkerRunning && GetOpenFlag())
        StartWorker();
    else
        Monitor::PulseAll(m_Lock);
}

void DataFileReader::Close()
{
    {
        TarnicLock lock(m_Lock);
        SetOpenFlag(false);
        m_Requests->Clear();
        Monitor::PulseAll(m_Lock);
        // The request in hand reads the file and the table: both stay until it is done.
        // A Close from one of its own callbacks cannot wait for itself.
        while (m_Serving && m_ServingThread != CallingThreadId())
            Monitor::Wait(m_Lock);
    }
    // The worker no longer touches the table or the file (a worker of this open that has
    // not started yet sees the flag down and leaves).
    m_Entries->Clear();
    if (m_Reader) {
        try {
            m_Reader->Close();
        } catch (const TarnicExceptionWrapper&) {
        }
        m_Reader = nullptr;
    }
    if (m_File) {
        try {
            m_File->Close();
        } catch (const TarnicExceptionWrapper&) {
        }
        m_File = nullptr;
    }
}

void DataFileReader::Run(Ref<System::Object> state)
{
    const int32_t generation = TarnicUnbox<int32_t>(state.Get());
    for (;;) {
        PendingRequest request{};
        {
            TarnicLock lock(m_Lock);
            while (GetOpenFlag() && m_Generation == generation && m_Requests->get_Count() == 0) {
                // Idle for a while: the pool thread goes back; Request starts a new worker.
                if (!Monitor::Wait(m_Lock, kIdleMilliseconds) && GetOpenFlag() && m_Generation == generation &&
                    m_Requests->get_Count() == 0) {
                    m_WorkerRunning = false;
                    return;
                }
            }
            if (!GetOpenFlag() || m_Generation != generation) {
                if (m_Generation == generation)
                    m_WorkerRunning = false;
                return;
            }
            request = m_Requests->Dequeue();
            m_Serving = true;
            m_ServingThread = CallingThreadId();
        }
        Ref<Array<uint8_t>> data;
        try {
            data = ReadEntry(request.name);
        } catch (const TarnicExceptionWrapper& wrapper) {
            LogWorkerError("DataFileReader: \"" + tarnic_string_to_utf8(request.name.Get()) +
                           "\" could not be read: " + ExceptionMessage(wrapper));
            data = nullptr;
        }
        request.Deliver(data);
        TarnicLock lock(m_Lock);
        m_Serving = false;
        m_ServingThread = 0;
        Monitor::PulseAll(m_Lock);
    }
}

Ref<Array<uint8_t>> DataFileReader::ReadEntry(Ref<String> name)
{
    Entry entry{};
    if (!name || !m_Entries->TryGetValue(name, entry))
        return nullptr;
    const int64_t length = m_File->get_Length();
    const int64_t start = static_cast<int64_t>(m_BaseOffset) + entry.offset;
    if (entry.offset < 0 || entry.size < 0 || start > length) {
        LogWorkerError("DataFileReader: the entry \"" + tarnic_string_to_utf8(name.Get()) + "\" lies outside the file");
        return nullptr;
    }
    m_File->set_Position(start);
    Ref<Array<uint8_t>> magic = m_Reader->ReadBytes(3);
    int64_t header = 0;
    if (magic->GetLength() == 3 && magic[0] == 'D' && magic[1] == 'D' && magic[2] == 'S') {
        header = kDdsHeaderBytes;
    } else if (magic->GetLength() == 3 && magic[0] == 'P' && magic[1] == 'V' && magic[2] == 'R') {
        m_File->set_Position(start + kPvrMetadataLengthOffset);
        const int32_t metadata = m_Reader->ReadInt32();
        header = static_cast<int64_t>(metadata) + kPvrHeaderBytes;
        if (metadata < 0 || start + header > length) {
            LogWorkerError("DataFileReader: the PVR metadata of \"" + tarnic_string_to_utf8(name.Get()) +
                           "\" runs past the file");
            return nullptr;
        }
    }
    m_File->set_Position(start + header > length ? length : start + header);
    // Fewer bytes when the file ends first (the reader allocates only what is there).
    return m_Reader->ReadBytes(entry.size);
}

} // namespace Game

using Game::DataFileReader;

TARNIC_DEFINE_STRUCT(Game::DataFileReader::Entry, "Game", "Entry", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&DataFileReader::StaticClass);
    TARNIC_STRUCT_FIELD(b, DataFileReader::Entry, name);
    TARNIC_STRUCT_FIELD(b, DataFileReader::Entry, offset);
    TARNIC_STRUCT_FIELD(b, DataFileReader::Entry, size);
})
TARNIC_DEFINE_STRUCT(Game::DataFileReader::PendingRequest, "Game", "Request", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&DataFileReader::StaticClass);
    TARNIC_STRUCT_FIELD(b, DataFileReader::PendingRequest, name);
    TARNIC_STRUCT_FIELD(b, DataFileReader::PendingRequest, callback);
})
TARNIC_DEFINE_CLASS(Game::DataFileReader::DataCallback, "Game", "DataCallback", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&DataFileReader::StaticClass);
    TarnicDelegateMembers<DataFileReader::DataCallback>(b);
})
TARNIC_DEFINE_CLASS(Game::DataFileReader, "Game", "DataFileReader", [](TarnicClassBuilder& b) {
    b.Field("open", &DataFileReader::m_Open, kTarnicFieldPrivate);
    b.Field("lockObject", &DataFileReader::m_Lock, kTarnicFieldPrivate);
    b.Field("baseOffset", &DataFileReader::m_BaseOffset, kTarnicFieldPrivate);
    b.Field("file", &DataFileReader::m_File, kTarnicFieldPrivate);
    b.Field("reader", &DataFileReader::m_Reader, kTarnicFieldPrivate);
    b.Field("requests", &DataFileReader::m_Requests, kTarnicFieldPrivate);
    b.Field("entries", &DataFileReader::m_Entries, kTarnicFieldPrivate);
    b.Field("generation", &DataFileReader::m_Generation, kTarnicFieldPrivate);
    b.Field("workerRunning", &DataFileReader::m_WorkerRunning, kTarnicFieldPrivate);
    b.Field("serving", &DataFileReader::m_Serving, kTarnicFieldPrivate);
    b.Field("servingThread", &DataFileReader::m_ServingThread, kTarnicFieldPrivate);
    TARNIC_METHOD(b, DataFileReader, Open);
    TARNIC_METHOD(b, DataFileReader, IsOpen);
    TARNIC_METHOD(b, DataFileReader, HasPending);
    TARNIC_METHOD(b, DataFileReader, Request);
    TARNIC_METHOD(b, DataFileReader, Close);
    TARNIC_METHOD(b, DataFileReader, Run);
})
