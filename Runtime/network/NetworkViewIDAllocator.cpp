#include "Runtime/network/NetworkViewIDAllocator.h"

#include <algorithm>

NetworkViewIDAllocator::NetworkViewIDAllocator()
{
    Clear(50, 100, 0, -1);
}

void NetworkViewIDAllocator::Clear(uint32_t batchSize, uint32_t minimumViewIDs, int32_t serverPlayerID,
                                   int32_t ownPlayerID)
{
    m_BatchOwners.clear();
    m_OwnBatches.clear();
    m_FreeRanges.clear();
    m_BatchSize = batchSize;
    m_MinimumViewIDs = minimumViewIDs;
    m_ServerPlayerID = serverPlayerID;
    m_OwnPlayerID = ownPlayerID;
    m_RequestsInFlight = 0;
}

uint32_t NetworkViewIDAllocator::AllocateBatch(int32_t playerID)
{
    const uint32_t batch = static_cast<uint32_t>(m_BatchOwners.size());
    m_BatchOwners.push_back(playerID);
    return batch;
}

void NetworkViewIDAllocator::FeedAvailableBatch(uint32_t batch)
{
    m_OwnBatches.push_back(batch);
    m_FreeRanges.emplace_back(batch * m_BatchSize, m_BatchSize);
}

int32_t NetworkViewIDAllocator::FindOwner(const NetworkViewID& viewID) const
{
    if (viewID.type == 1)
        return m_ServerPlayerID;
    const uint32_t batch = m_BatchSize == 0 ? 0 : viewID.id / m_BatchSize;
    if (m_OwnBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    return std::find(m_OwnBatches.begin(), m_OwnBatches.end(), batch) != m_OwnBatches.end() ? m_OwnPlayerID
                                                                                            : m_ServerPlayerID;
}
