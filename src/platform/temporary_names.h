#pragma once
// The names of a process's temporary files, kept where a signal or console handler can walk
// them without a lock or an allocation, however many files a run (or a long-lived process
// that runs many) makes.

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvane {

// Names are held in blocks of slots, each block with a store for their text. A block is
// made when every slot is taken or its store is full, and is never freed or moved, so the
// handler reads only whole names however it interrupts a thread that holds or releases
// one; a released slot is taken again, while the text it pointed at is never written over.
template <typename Char>
class TemporaryNames {
 public:
  // Notes `name` (NUL-terminated, `length` characters); false when no memory is left.
  bool hold(const Char* name, size_t length) {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
      const std::basic_string<Char> key(name, length);
      if (held_.count(key) != 0) return true;
      if (free_.empty() || textLeft(length) == nullptr) grow(length);
      Char* text = textLeft(length);
      if (text == nullptr || free_.empty()) return false;
      std::memcpy(text, name, (length + 1) * sizeof(Char));
      last_->textUsed += length + 1;
      std::atomic<const Char*>* slot = free_.back();
      held_.emplace(key, slot);
      free_.pop_back();
      slot->store(text);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // Forgets `name`, which the handler then no longer removes.
  void release(const Char* name, size_t length) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = held_.find(std::basic_string<Char>(name, length));
    if (found == held_.end()) return;
    found->second->store(nullptr);
    free_.push_back(found->second);
    held_.erase(found);
  }

  // Calls `f` with every held name; takes no lock and allocates nothing, for handlers.
  template <typename F>
  void forEach(F f) const {
    for (const Block* block = first_.load(); block != nullptr; block = block->next.load()) {
      for (const std::atomic<const Char*>& slot : block->slots) {
        const Char* name = slot.load();
        if (name != nullptr) f(name);
      }
    }
  }

 private:
  static constexpr size_t kSlots = 1024;
  static constexpr size_t kText = 64 * 1024;

  struct Block {
    std::atomic<const Char*> slots[kSlots] = {};
    std::atomic<Block*> next{nullptr};
    Char* text = nullptr;
    size_t textSize = 0;
    size_t textUsed = 0;
  };

  // Room for a name of `length` in the newest block's store, or null.
  Char* textLeft(size_t length) const {
    if (last_ == nullptr || last_->textSize - last_->textUsed < length + 1) return nullptr;
    return last_->text + last_->textUsed;
  }

  void grow(size_t length) {
    Block* block = new Block;
    block->textSize = length + 1 > kText ? length + 1 : kText;
    block->text = new Char[block->textSize];
    for (std::atomic<const Char*>& slot : block->slots) free_.push_back(&slot);
    // Published only once whole, so a handler that meets it reads cleared slots.
    if (last_ == nullptr) {
      first_.store(block);
    } else {
      last_->next.store(block);
    }
    last_ = block;
  }

  std::mutex mutex_;
  std::atomic<Block*> first_{nullptr};
  Block* last_ = nullptr;
  std::vector<std::atomic<const Char*>*> free_;
  std::unordered_map<std::basic_string<Char>, std::atomic<const Char*>*> held_;
};

}  // namespace korvane
