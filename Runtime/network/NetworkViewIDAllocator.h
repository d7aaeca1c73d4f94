// The network manager's view-id batches. The server hands out batches of consecutive
// allocated ids and records which player owns each; a client records the batches it
// received. Batch b covers the ids b * batch size to b * batch size + batch size - 1.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/network/NetworkViewID.h"

class NetworkViewIDAllocator
{
public:
    NetworkViewIDAllocator();

    // Empties the lists, stores the four values, no requests in flight.
    void Clear(uint32_t batchSize, uint32_t minimumViewIDs, int32_t serverPlayerID, int32_t ownPlayerID);

    // Server: the next batch number, owned from now on by playerID.
    uint32_t AllocateBatch(int32_t playerID);
    // Client: a batch received from the server.
    void FeedAvailableBatch(uint32_t batch);
    // The owning player of an id: the server for scene ids; on the server the batch's
    // owner (-1 for a batch never handed out); on a client itself for its own batches,
    // the server for any other.
    int32_t FindOwner(const NetworkViewID& viewID) const;

    uint32_t GetBatchSize() const { return m_BatchSize; }
    uint32_t GetMinimumViewIDs() const { return m_MinimumViewIDs; }
    // Batches a new player receives with its initialization: enough for the minimum.
    uint32_t GetInitialBatchCount() const { return m_BatchSize == 0 ? 1 : (m_MinimumViewIDs - 1) / m_BatchSize + 1; }
    const std::vector<int32_t>& GetBatchOwners() const { return m_BatchOwners; }
    const std::vector<uint32_t>& GetOwnBatches() const { return m_OwnBatches; }
    // {first id, count} per received batch.
    const std::vector<std::pair<uint32_t, uint32_t>>& GetFreeRanges() const { return m_FreeRanges; }
    uint32_t GetRequestsInFlight() const { return m_RequestsInFlight; }
    void AddRequestInFlight() { ++m_RequestsInFlight; }
    void RequestAnswered()
    {
        if (m_RequestsInFlight > 0)
            --m_RequestsInFlight;
    }
    int32_t GetOwnPlayerID() const { return m_OwnPlayerID; }
    int32_t GetServerPlayerID() const { return m_ServerPlayerID; }
    void SetOwnPlayerID(int32_t playerID) { m_OwnPlayerID = playerID; }

private:
    std::vector<int32_t> m_BatchOwners;
    std::vector<uint32_t> m_OwnBatches;
    std::vector<std::pair<uint32_t, uint32_t>> m_FreeRanges;
    uint32_t m_BatchSize = 50;
    uint32_t m_MinimumViewIDs = 100;
    uint32_t m_RequestsInFlight = 0;
    int32_t m_OwnPlayerID = -1;
    int32_t m_ServerPlayerID = 0;
};
