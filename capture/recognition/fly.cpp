#include "capture/recognition/fly.h"

#include <cstdint>

#include "capture/general/format.h"
#include "capture/general/general_channels.h"
#include "capture/patterns/arle_crc.h"
#include "capture/patterns/patterns_error.h"

namespace {

bool sameEntry(const QFlyRecord* record, std::uint32_t crc, bool empty) {
  return record->crc == crc && record->arle.isEmpty() == empty;
}

}  // namespace

QFly::QFly(std::uint64_t* lookedUpBytes)
    : slots_(kInitialSlots, nullptr), lookedUpBytes_(lookedUpBytes ? lookedUpBytes : &ownLookedUpBytes_) {}

QFly::~QFly() {
  QFlyRecord* record = head_;
  while (record) {
    QFlyRecord* following = record->next_;
    if (record->owned_) delete record;
    record = following;
  }
  // A log that cannot be written must not end the program from a destructor.
  try {
    if (qlet::channels::timing.level() >= qlet::kLogSummary)
      qlet::WriteLog(qlet::channels::timing, qlet::Format("FlyCrcTotalArleSize %ld\n", *lookedUpBytes_));
  } catch (const qlet::AppError&) {
  }
}

std::size_t QFly::probe(std::uint32_t crc, bool empty) const {
  const std::size_t n = slots_.size();
  // A table holds fewer than 2^32 slots, so the narrower division gives the same slot faster.
  const std::size_t start = std::uint32_t(crc) % std::uint32_t(n);
  // Never more than half full, so the walk always meets the entry or a free slot.
  for (std::size_t i = start; i < n; ++i)
    if (!slots_[i] || sameEntry(slots_[i], crc, empty)) return i;
  for (std::size_t i = 0; i < start; ++i)
    if (!slots_[i] || sameEntry(slots_[i], crc, empty)) return i;
  QLET_ASSERT(false);
  return 0;
}

QFlyRecord* QFly::find(std::uint32_t crc, std::size_t length) {
  *lookedUpBytes_ += length;
  // Zones and glyph images come in runs of the same image (a picture of noise is one pixel
  // over and over): the most recent record is tried before the table.
  if (head_ && sameEntry(head_, crc, length == 0)) return head_;
  QFlyRecord* record = slots_[probe(crc, length == 0)];
  if (record && record != head_) {
    unlink(record);
    pushFront(record);
  }
  return record;
}

QFlyRecord* QFly::find(std::span<const std::uint8_t> bytes) {
  return find(arleCrc(bytes), bytes.size());
}

QFlyRecord* QFly::insert(std::unique_ptr<QFlyRecord> owned) {
  QLET_ASSERT(owned != nullptr);
  // Checked before the cache takes the record: a refused record is destroyed by its owner.
  const std::size_t slot = freeSlotFor(*owned);
  QFlyRecord* record = owned.release();
  record->owned_ = true;
  return enter(record, slot);
}

QFlyRecord* QFly::insertKept(QFlyRecord& record) {
  return enter(&record, freeSlotFor(record));
}

std::size_t QFly::freeSlotFor(const QFlyRecord& record) const {
  const std::size_t slot = probe(record.crc, record.arle.isEmpty());
  QLET_ASSERT(slots_[slot] == nullptr);
  return slot;
}

QFlyRecord* QFly::enter(QFlyRecord* record, std::size_t slot) {
  slots_[slot] = record;
  pushFront(record);
  if (++count_ > slots_.size() / 2) grow();
  return record;
}

void QFly::grow() {
  QLET_ASSERT(2 * slots_.size() + 1 <= UINT32_MAX);
  std::vector<QFlyRecord*> old = std::move(slots_);
  slots_.assign(2 * old.size() + 1, nullptr);
  for (QFlyRecord* record : old)
    if (record) slots_[probe(record->crc, record->arle.isEmpty())] = record;
}

void QFly::unlink(QFlyRecord* record) {
  if (record->prev_)
    record->prev_->next_ = record->next_;
  else
    head_ = record->next_;
  if (record->next_) record->next_->prev_ = record->prev_;
  record->prev_ = record->next_ = nullptr;
}

void QFly::pushFront(QFlyRecord* record) {
  record->prev_ = nullptr;
  record->next_ = head_;
  if (head_) head_->prev_ = record;
  head_ = record;
}
