// Game.DataFileReader: named entries out of one packed data file. At a base offset the file
// holds a table of contents (a signed 32-bit count, then 40-byte records: a 32-byte ASCII
// name ended by its first zero byte, an offset relative to the base offset and a size);
// the entries' bytes lie anywhere after. Open reads the table; Request queues a name; one
// worker on the thread pool serves the queue in order and hands each entry's bytes to the
// request's callback, skipping a DDS (128 bytes) or PVR version 3 (52 bytes plus its
// metadata) container header so that only the pixel data arrives.
//
// Threads: requests come from the main thread; the worker and the callbacks run on a pool
// thread. The lock object's monitor guards the queue, the worker and serving flags and the
// generation; the worker waits on it while the queue is empty and is pulsed by Request and
// Close. After an idle spell the worker gives its pool thread back (the pool has only a
// few, which open readers would otherwise hold for good) and the next Request starts it
// again. Close releases the file only once the worker has finished the request in hand
// (its callback included), so no callback comes after Close returns (unless Close runs
// inside a callback).
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/collections/TarnicDictionary.h"
#include "Platform/tarnic/collections/TarnicQueue.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"

namespace System::IO {
class FileStream;
class BinaryReader;
} // namespace System::IO

namespace Game {

class DataFileReader final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(DataFileReader, System::Object)

    static constexpr int32_t kNameBytes = 32;
    static constexpr int32_t kRecordBytes = 40;
    static constexpr int32_t kDdsHeaderBytes = 128;
    static constexpr int32_t kPvrHeaderBytes = 52;
    static constexpr int32_t kPvrMetadataLengthOffset = 48;
    // How long an idle worker waits for a request before it leaves its pool thread.
    static constexpr int32_t kIdleMilliseconds = 200;

    struct Entry
    {
        TARNIC_STRUCT(Entry)
        Ref<System::String> name;
        int32_t offset; // relative to the base offset
        int32_t size;   // bytes to deliver
    };

    // The bytes of an entry, or null when it was not found or could not be read.
    class DataCallback : public System::DelegateOf<void(Ref<Array<uint8_t>>)>
    {
        TARNIC_DELEGATE(DataCallback, void(Ref<Array<uint8_t>>))
    };

    // A queued request (the managed Game.DataFileReader.Request).
    struct PendingRequest
    {
        TARNIC_STRUCT(PendingRequest)
        Ref<System::String> name;
        Ref<DataCallback> callback;

        // Calls the callback when set; a callback that raises is logged.
        void Deliver(Ref<Array<uint8_t>> data) const;
    };

    DataFileReader();

    // False when the file does not exist or its table of contents is damaged (a negative
    // count, a table running past the end, a repeated name); the reader is then closed.
    bool Open(Ref<System::String> path, int32_t baseOffset);
    bool IsOpen();
    bool HasPending();
    // Ignored unless a file is open.
    void Request(Ref<System::String> name, Ref<DataCallback> callback);
    // Stops the worker, drops the queued requests and the table, releases the file.
    void Close();

    // The worker (a thread-pool work item; the state is the boxed generation it serves).
    void Run(Ref<System::Object> state);

    bool m_Open; // read and written with full barriers
    Ref<System::Object> m_Lock;
    int32_t m_BaseOffset;
    Ref<System::IO::FileStream> m_File;
    Ref<System::IO::BinaryReader> m_Reader;
    Ref<System::Collections::Generic::Queue<PendingRequest>> m_Requests;
    Ref<System::Collections::Generic::Dictionary<Ref<System::String>, Entry>> m_Entries;
    // Under the lock: the open the current worker belongs to, whether a worker of it is
    // queued or running, whether it holds a request, and the thread that does (so that a
    // Close from inside a callback does not wait).
    int32_t m_Generation;
    bool m_WorkerRunning;
    bool m_Serving;
    int64_t m_ServingThread;

private:
    bool LoadTable();
    // Queues a worker for the current open (the caller holds the lock).
    void StartWorker();
    // The entry's data without its container header; null when it cannot be read.
    Ref<Array<uint8_t>> ReadEntry(Ref<System::String> name);
    bool GetOpenFlag();
    void SetOpenFlag(bool value);
};

} // namespace Game
