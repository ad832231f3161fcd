// The bounded hand-over between two pipeline stages. Producers block while the
// queue is full and consumers while it is empty, so a slow stage throttles the
// ones before it and memory stays bounded. Any thread may call any member.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace kovrane {

template <class T>
class StageQueue {
public:
    // capacity: items held before push blocks (at least one). producers: how
    // many producerDone calls end the stream.
    explicit StageQueue(std::size_t capacity, int producers = 1)
        : capacity_(capacity ? capacity : 1), producers_(producers) {}
    StageQueue(const StageQueue&) = delete;
    StageQueue& operator=(const StageQueue&) = delete;

    // Moves item in, blocking while full. False when the queue was aborted; the
    // item is then left with the caller.
    bool push(T& item) {
        std::unique_lock<std::mutex> lock(mutex_);
        notFull_.wait(lock, [this] { return aborted_ || items_.size() < capacity_; });
        if (aborted_) {
            return false;
        }
        items_.push_back(std::move(item));
        lock.unlock();
        notEmpty_.notify_one();
        return true;
    }

    // Takes the oldest item, blocking while empty. False when every producer
    // is done and the queue is drained, or when it was aborted.
    bool pop(T& item) {
        std::unique_lock<std::mutex> lock(mutex_);
        notEmpty_.wait(lock, [this] { return aborted_ || !items_.empty() || producers_ <= 0; });
        if (aborted_ || items_.empty()) {
            return false;
        }
        item = std::move(items_.front());
        items_.pop_front();
        lock.unlock();
        notFull_.notify_one();
        return true;
    }

    // One more producer; call before it starts pushing.
    void addProducer() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++producers_;
    }

    // One producer has finished; after the last one, pop drains and ends.
    void producerDone() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --producers_;
        }
        notEmpty_.notify_all();
    }

    // Ends the queue at once for both sides; queued items are dropped.
    void abort() {
        std::deque<T> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            aborted_ = true;
            dropped.swap(items_);
        }
        notEmpty_.notify_all();
        notFull_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::condition_variable notFull_;
    std::deque<T> items_;
    const std::size_t capacity_;
    int producers_;
    bool aborted_ = false;
};

}  // namespace kovrane
