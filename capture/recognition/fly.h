#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "capture/patterns/arle.h"

// The per-recognition cache of records keyed by the CRC of an arle's bytes.
//
// Text repeats its glyph images, so each distinct image is classified (zone set) or resolved
// against the database (glyph look-up) once per recognition and answered from the CRC alone
// afterwards. The bytes themselves are never compared: two arles are the same entry when their
// CRCs agree and both are empty or both are not.
//
// Open addressing with linear probing that wraps around once; the table starts with 2047 slots
// and grows to 2n + 1 slots whenever it becomes more than half full, so a probe always finds a
// free slot. The records also form a list, most recently used first; the cache destroys the
// records it owns (those entered by insert, not by insertKept) through that list. Destroying a
// cache writes its byte total (the one its look-ups add to, see the constructor) to the
// "Timing" channel at Summary ("FlyCrcTotalArleSize").

// Common head of every fly record. Each cache derives its own record type from it.
struct QFlyRecord {
  QFlyRecord() = default;
  QFlyRecord(const QFlyRecord&) = delete;
  QFlyRecord& operator=(const QFlyRecord&) = delete;
  virtual ~QFlyRecord() = default;

  std::uint32_t crc = 0;
  QArle arle;  // owns its bytes; the origin carries no meaning here
  std::uint8_t kind = 0;

  std::span<const std::uint8_t> bytes() const { return arle.bytes(); }

 private:
  friend class QFly;
  QFlyRecord* prev_ = nullptr;
  QFlyRecord* next_ = nullptr;
  bool owned_ = false;  // by the cache
};

class QFly {
 public:
  static constexpr std::size_t kInitialSlots = 2 * 1023 + 1;

  // Every look-up adds its byte length to `lookedUpBytes`, a total that the engine keeps for
  // its lifetime and that the caches of all its recognitions share; it must outlive the cache.
  // Without one the cache keeps a total of its own.
  explicit QFly(std::uint64_t* lookedUpBytes = nullptr);
  QFly(const QFly&) = delete;
  QFly& operator=(const QFly&) = delete;
  ~QFly();

  // The record of the arle whose bytes have this CRC and byte length, or null. A hit moves the
  // record to the front of the list. Every look-up adds `length` to the total.
  QFlyRecord* find(std::uint32_t crc, std::size_t length);
  // Convenience: computes the CRC of `bytes` and looks it up.
  QFlyRecord* find(std::span<const std::uint8_t> bytes);

  // Enters a record whose crc and arle are set and that is not in the cache yet (an assertion
  // otherwise); returns it. The cache owns it from now on.
  QFlyRecord* insert(std::unique_ptr<QFlyRecord> record);
  // The same for a record that the caller keeps: it must stay where it is for as long as the
  // cache, which never destroys it.
  QFlyRecord* insertKept(QFlyRecord& record);

  std::size_t size() const { return count_; }
  std::size_t slotCount() const { return slots_.size(); }
  // The records, most recently used first.
  QFlyRecord* front() const { return head_; }
  static QFlyRecord* next(const QFlyRecord* record) { return record->next_; }

  // Byte length of every arle looked up in the caches that add to this one's total.
  std::uint64_t lookedUpBytes() const { return *lookedUpBytes_; }
  // Adds a look-up that its caller answered without the cache (a record it keeps at hand).
  void countLookUp(std::size_t length) { *lookedUpBytes_ += length; }

 private:
  // Index of the slot that holds the entry, or of the free slot where it would go.
  std::size_t probe(std::uint32_t crc, bool empty) const;
  // The free slot for a record that is not in the cache yet (an assertion otherwise).
  std::size_t freeSlotFor(const QFlyRecord& record) const;
  QFlyRecord* enter(QFlyRecord* record, std::size_t slot);
  void grow();
  void unlink(QFlyRecord* record);
  void pushFront(QFlyRecord* record);

  std::vector<QFlyRecord*> slots_;
  std::size_t count_ = 0;
  QFlyRecord* head_ = nullptr;
  std::uint64_t ownLookedUpBytes_ = 0;
  std::uint64_t* lookedUpBytes_;
};
