#include "capture/recognition/fly.h"

#include <gtest/gtest.h>

#include <array>

#include "capture/general/expect_assertion.h"
#include "capture/patterns/arle_crc.h"
#include "capture/patterns/patterns_error.h"

namespace {

// A record with a chosen CRC: the cache trusts the CRC it is given, so collisions and the
// empty/non-empty rule can be set up without hunting for real byte strings.
std::unique_ptr<QFlyRecord> recordWith(std::uint32_t crc, std::size_t length) {
  auto record = std::make_unique<QFlyRecord>();
  record->crc = crc;
  if (length > 0) {
    std::vector<std::uint8_t> bytes(length, 3);
    record->arle = QArle::copyOf(bytes, 0, 0);
  }
  return record;
}

TEST(QFly, FindsWhatWasInsertedAndNothingElse) {
  QFly fly;
  const std::array<std::uint8_t, 3> bytes{0x03, 0x42, 0x02};
  EXPECT_EQ(fly.find(bytes), nullptr);
  auto record = std::make_unique<QFlyRecord>();
  record->crc = arleCrc(bytes);
  record->arle = QArle::copyOf(bytes, 5, 7);
  record->kind = 2;
  QFlyRecord* entered = fly.insert(std::move(record));
  EXPECT_EQ(fly.find(bytes), entered);
  EXPECT_EQ(fly.find(arleCrc(bytes), bytes.size()), entered);
  const std::array<std::uint8_t, 3> other{0x03, 0x42, 0x03};
  EXPECT_EQ(fly.find(other), nullptr);
  EXPECT_EQ(fly.size(), 1u);
}

TEST(QFly, EmptyAndNonEmptyArlesWithOneCrcAreDifferentEntries) {
  QFly fly;
  QFlyRecord* empty = fly.insert(recordWith(0xFFFFFFFFu, 0));
  EXPECT_EQ(fly.find(0xFFFFFFFFu, 4), nullptr);
  QFlyRecord* full = fly.insert(recordWith(0xFFFFFFFFu, 4));
  EXPECT_NE(empty, full);
  EXPECT_EQ(fly.find(0xFFFFFFFFu, 0), empty);
  EXPECT_EQ(fly.find(0xFFFFFFFFu, 1), full);  // only the CRC and emptiness are compared
  EXPECT_ASSERTION(fly.insert(recordWith(0xFFFFFFFFu, 2)));
}

TEST(QFly, ProbingWrapsAroundTheEndOfTheTable) {
  QFly fly;
  const std::uint32_t lastSlot = QFly::kInitialSlots - 1;
  QFlyRecord* a = fly.insert(recordWith(lastSlot, 1));
  QFlyRecord* b = fly.insert(recordWith(lastSlot + QFly::kInitialSlots, 1));  // same slot, wraps to 0
  QFlyRecord* c = fly.insert(recordWith(0, 1));                               // its own slot is taken
  EXPECT_EQ(fly.find(lastSlot, 1), a);
  EXPECT_EQ(fly.find(lastSlot + QFly::kInitialSlots, 1), b);
  EXPECT_EQ(fly.find(0, 1), c);
  EXPECT_EQ(fly.find(1, 1), nullptr);
}

TEST(QFly, GrowsWhenMoreThanHalfFullAndKeepsEveryRecord) {
  QFly fly;
  std::vector<QFlyRecord*> records;
  for (std::uint32_t i = 0; i < 1023; ++i) records.push_back(fly.insert(recordWith(i * 2047u, 1)));
  EXPECT_EQ(fly.slotCount(), 2047u);  // exactly half full: no growth yet
  records.push_back(fly.insert(recordWith(1023u * 2047u, 1)));
  EXPECT_EQ(fly.slotCount(), 4095u);
  for (std::uint32_t i = 1024; i < 3000; ++i) records.push_back(fly.insert(recordWith(i * 2047u, 1)));
  EXPECT_EQ(fly.slotCount(), 8191u);
  for (std::uint32_t i = 0; i < 3000; ++i) ASSERT_EQ(fly.find(i * 2047u, 1), records[i]) << i;
}

TEST(QFly, RecordsKeptByTheCallerAreFoundAndNeverDestroyedByTheCache) {
  // Kept records live in the caller's storage (here an array); deleting one would be a fault
  // that the sanitizer builds report.
  std::array<QFlyRecord, 2> kept;
  kept[0].crc = 1;
  kept[1].crc = 2;
  QFlyRecord* owned = nullptr;
  {
    QFly fly;
    EXPECT_EQ(fly.insertKept(kept[0]), &kept[0]);
    owned = fly.insert(recordWith(3, 1));
    EXPECT_EQ(fly.insertKept(kept[1]), &kept[1]);
    EXPECT_EQ(fly.find(1, 0), &kept[0]);
    EXPECT_EQ(fly.find(3, 1), owned);
    EXPECT_EQ(fly.size(), 3u);
  }
  EXPECT_EQ(kept[1].crc, 2u);
}

TEST(QFly, LookUpMovesTheRecordToTheFrontAndCountsTheBytes) {
  QFly fly;
  QFlyRecord* a = fly.insert(recordWith(10, 1));
  QFlyRecord* b = fly.insert(recordWith(20, 1));
  QFlyRecord* c = fly.insert(recordWith(30, 1));
  EXPECT_EQ(fly.front(), c);
  EXPECT_EQ(fly.find(10, 7), a);
  EXPECT_EQ(fly.find(20, 1), b);
  EXPECT_EQ(fly.lookedUpBytes(), 8u);
  std::vector<QFlyRecord*> order;
  for (QFlyRecord* r = fly.front(); r; r = QFly::next(r)) order.push_back(r);
  EXPECT_EQ(order, (std::vector<QFlyRecord*>{b, a, c}));
}

}  // namespace
