/*
 * Picks the queue implementation by worker count: one on-demand worker or a fixed set.
 */
#include "dispatch/DispatchQueue.h"

#include "dispatch/MutexQueueImp.h"
#include "dispatch/SingleMutexQueueImp.h"

std::shared_ptr<DispatchQueue> DispatchQueue::create(int n) {
    if (n == 1) {
        return std::make_shared<SingleMutexQueueImp>();
    }
    return std::make_shared<MutexQueueImp>(n);
}
