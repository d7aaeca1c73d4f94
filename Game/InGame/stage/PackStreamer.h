// Game.InGame.PackStreamer: entries of a pack file read in the background. At a base offset
// the file holds a table of contents (a signed 32-bit count, then 40-byte records: a 32-byte
// single-byte name ended by its first zero byte, the entry's offset from the base and its
// data size); each entry is an image container with a 52-byte header whose int32 at byte 48
// is the length of the metadata after it, and the delivered bytes are the data size bytes
// after the metadata. Open checks the whole table against the file (outside input): a bad
// one is logged, the streamer closes and no worker starts.
//
// Threads: requests come from the main thread; one worker on the thread pool (its thread
// named "PackStreamer" while it serves) takes them in order and calls each callback on its
// own thread. The lock object's monitor guards the queue and the worker's state; the worker
// waits on it while the queue is empty, and Request, Pause, Cancel and Close pulse it. Close
// and Resume wait for a worker that is still on its way out, so at most one ever runs. The
// callback gets the streamer's read buffer (the entry's bytes, reused by the next request:
// copy what you keep), or null when the entry could not be read (logged).
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/collections/TarnicQueue.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"

namespace System::IO {
class FileStream;
class BinaryReader;
} // namespace System::IO

namespace Game::InGame {

class PackStreamer final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(PackStreamer, System::Object)

    static constexpr int32_t kNameBytes = 32;
    static constexpr int32_t kRecordBytes = 40;
    static constexpr int32_t kImageHeaderBytes = 52;
    static constexpr int32_t kMetadataLengthAt = 48;

    struct Entry
    {
        TARNIC_STRUCT(Entry)
        Ref<System::String> name;
        int32_t dataOffset; // from the pack start
        int32_t dataSize;
    };

    // An entry's bytes, or null when it could not be read.
    class EntryCallback : public System::DelegateOf<void(Ref<Array<uint8_t>>)>
    {
        TARNIC_DELEGATE(EntryCallback, void(Ref<Array<uint8_t>>))
    };

    struct PendingRequest
    {
        TARNIC_STRUCT(PendingRequest)
        int32_t index;
        Ref<EntryCallback> callback;
    };

    PackStreamer();

    // False when the file does not exist or its table is bad (logged); an open streamer is
    // closed first.
    bool Open(Ref<System::String> path, int32_t baseOffset);
    // Stops the worker (after the request in hand), drops the queue and the table, closes
    // the file. No callback comes after it returns, unless it is called from one.
    void Close();
    bool IsOpen();
    bool HasPending();
    // Ignored unless open. An index outside the table is answered with null.
    void Request(int32_t index, Ref<EntryCallback> callback);
    // The worker ends after its current request; the queue stays.
    void Pause();
    // A paused streamer's worker starts again (once the old one has left).
    void Resume();
    // The worker ends after its current request; the queue is emptied.
    void Cancel();

    // The worker (a thread-pool work item).
    void Run(Ref<System::Object> state);

    int32_t get_EntryCount() { return m_Entries ? m_Entries->GetLength() : 0; }
    Entry GetEntry(int32_t index) { return m_Entries[index]; }
    // Times the worker woke from its wait on the queue (for the idle check).
    int32_t get_Wakeups();
    // Whether a worker is queued or running.
    bool get_WorkerActive();

    bool m_Running; // read and written with full barriers
    Ref<System::Object> m_Lock;
    int32_t m_BaseOffset;
    Ref<System::IO::FileStream> m_Stream;
    Ref<System::IO::BinaryReader> m_Reader;
    Ref<System::Collections::Generic::Queue<PendingRequest>> m_Queue;
    Ref<Array<Entry>> m_Entries;
    Ref<Array<uint8_t>> m_Buffer;
    // Under the lock: a worker queued or running, the thread it runs on (0 before it
    // starts), its wake-ups, the generation it serves.
    bool m_WorkerActive;
    int64_t m_WorkerThread;
    int32_t m_Wakeups;
    int32_t m_Generation; // of the current worker, renewed at each start

private:
    bool LoadTable();
    // Queues the worker (the caller holds the lock).
    void StartWorker();
    // Waits until no worker is left (the caller holds the lock and is not the worker).
    void AwaitWorker();
    // The entry's data in the buffer; null when it cannot be read.
    Ref<Array<uint8_t>> ReadEntry(int32_t index);
    bool GetRunning();
    void SetRunning(bool value);
};

} // namespace Game::InGame
