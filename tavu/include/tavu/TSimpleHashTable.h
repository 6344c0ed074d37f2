#pragma once
// A chained hash table. Callers give the key's hash and a predicate that recognises the key,
// so the table needs nothing of the key type but storage.
#include "tavu/CSimpleHashTableTemplateBase.h"

#include <cstdint>
#include <new>
#include <utility>

namespace tavu {

template <class K, class V> class TSimpleHashTable : public CSimpleHashTableTemplateBase {
public:
    struct Node {
        std::uint32_t hash;
        K key;
        V value;
        Node* next;
    };

    static constexpr std::int32_t InitialBucketCount = 10;
    static constexpr std::int32_t MaxBucketCount = 0x7fffffff / static_cast<std::int32_t>(sizeof(Node*));

    TSimpleHashTable() = default;
    TSimpleHashTable(const TSimpleHashTable&) = delete;
    TSimpleHashTable& operator=(const TSimpleHashTable&) = delete;
    ~TSimpleHashTable() override { clear(); }

    std::int32_t count() const { return count_; }
    std::int32_t bucketCount() const { return bucketCount_; }
    Node* const* buckets() const { return buckets_; }

    // The first node of the key's chain for which matches(node.key) holds, or null.
    template <class Matches> Node* find(std::uint32_t hash, Matches&& matches) const
    {
        if (bucketCount_ == 0) return nullptr;
        for (Node* node = buckets_[hash % static_cast<std::uint32_t>(bucketCount_)]; node; node = node->next)
            if (node->hash == hash && matches(node->key)) return node;
        return nullptr;
    }

    // Adds a node for a key the caller found absent. The table grows first, so a failed
    // allocation leaves every entry in place.
    Node* insert(std::uint32_t hash, K key, V value)
    {
        // Rounded to double through memory: x87 registers would keep 0.8 x 10 just above 8
        // and let the table fill one entry further than it should.
        volatile double threshold = loadFactor_ * bucketCount_;
        if (static_cast<double>(count_) + 1 >= threshold) grow();
        Node* node = new Node{hash, std::move(key), std::move(value), nullptr};
        Node*& head = buckets_[hash % static_cast<std::uint32_t>(bucketCount_)];
        node->next = head;
        head = node;
        ++count_;
        return node;
    }

    template <class Matches> bool remove(std::uint32_t hash, Matches&& matches)
    {
        if (bucketCount_ == 0) return false;
        for (Node** link = &buckets_[hash % static_cast<std::uint32_t>(bucketCount_)]; *link; link = &(*link)->next) {
            Node* node = *link;
            if (node->hash == hash && matches(node->key)) {
                *link = node->next;
                --count_;
                delete node;
                return true;
            }
        }
        return false;
    }

    // Frees every node and the bucket array; the next insertion starts again at 10 buckets.
    void clear()
    {
        Node** old = buckets_;
        std::int32_t oldCount = bucketCount_;
        buckets_ = nullptr;
        bucketCount_ = 0;
        count_ = 0;
        for (std::int32_t i = 0; i < oldCount; ++i) {
            for (Node* node = old[i]; node;) {
                Node* next = node->next;
                delete node;
                node = next;
            }
        }
        delete[] old;
    }

private:
    void grow()
    {
        std::int32_t size = InitialBucketCount;
        if (bucketCount_ > 0) {
            double scaled = growthFactor_ * bucketCount_;
            size = scaled >= MaxBucketCount ? MaxBucketCount : static_cast<std::int32_t>(scaled);
            if (size <= bucketCount_) size = bucketCount_ + 1;
            if (size > MaxBucketCount) throw std::bad_alloc();
        }
        Node** fresh = new Node*[size]();
        for (std::int32_t i = 0; i < bucketCount_; ++i) {
            for (Node* node = buckets_[i]; node;) {
                Node* next = node->next;
                Node*& head = fresh[node->hash % static_cast<std::uint32_t>(size)];
                node->next = head;
                head = node;
                node = next;
            }
        }
        delete[] buckets_;
        buckets_ = fresh;
        bucketCount_ = size;
    }

    double loadFactor_ = 0.8;
    double growthFactor_ = 2.0;
    Node** buckets_ = nullptr;
    std::int32_t bucketCount_ = 0;
    std::int32_t count_ = 0;
};

} // namespace tavu
