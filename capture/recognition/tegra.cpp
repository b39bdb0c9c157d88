/*
 * Finds the glyphs that can start at a given run of a line image. The iterator cuts prefixes of
 * the line and asks the look-up context for the record of each; the context resolves new bytes by
 * CRC through the glyph source, which redraws a candidate so that the bytes can be compared.
 * Records are cached, misses included, and the unit spans the iterator hands out point into them.
 * The iterator also rewrites the shared line while it tries crossed columns, so a flip has to be
 * taken back before the next prefix is cut.
 */
#include "capture/recognition/tegra.h"

#include <algorithm>
#include <cstring>

#include "capture/general/format.h"
#include "capture/recognition/recognition_channels.h"
#include "capture/patterns/arle_crc.h"
#include "capture/patterns/font_system.h"
#include "capture/patterns/font_table.h"
#include "capture/patterns/glyph_renderer.h"
#include "capture/patterns/patterns_error.h"
#include "capture/patterns/cut_processor.h"

namespace {

// The width table: the iterator walks the entries 8, 4, 2, 1, each bounded by the one before.
constexpr int kWidths[] = {64, 8, 4, 2, 1};
constexpr int kLastEntry = 4;

using namespace arle_code;

// Index of a kind in the per-kind counter arrays. kFtEmpty and kFtDelim have no slot and trip the
// assertion.
int kindSlot(int kind) {
  switch (kind) {
    case kFtBlank:
      return 0;
    case kFtWhole:
      return 1;
    case kFtKernel:
      return 2;
    case kFtWholeAndKernel:
      return 3;
    default:
      QLET_ASSERT(false);
      return 0;
  }
}

bool isColumnStep(std::uint8_t b) {
  const std::uint8_t c = b & kClassMask;
  return c == kNextUp || c == kNextDown;
}
bool isVerticalMove(std::uint8_t b) {
  return b >= 0x20 && b <= 0x5F;
}
// The low five bits hold the distance and the class bits the direction, so a move covers -31 to 31
// rows, negative upwards.
int signedMove(std::uint8_t b) {
  const int n = b & 0x1F;
  const std::uint8_t c = b & kClassMask;
  return (c == kUp || c == kNextUp) ? -n : n;
}

}  // namespace

std::string tegraKindName(int kind) {
  static const char* const names[] = {"ftEmpty", "ftDelim",  "ftBlank",
                                      "ftWhole", "ftKernel", "ftWholeAndKernel"};
  if (kind >= 0 && kind <= kFtWholeAndKernel) return names[kind];
  return qlet::Format("<unknown ft%d>", kind);
}

std::span<const QUnit> QTegraFly::wholeUnits() const {
  if (kind != kFtWhole && kind != kFtWholeAndKernel) return {};
  // Relies on whole units standing before kernel units. The span points into `units`, so it lasts
  // only as long as the record.
  const auto end = std::find_if(units.begin(), units.end(), [](const QUnit& u) { return u.tail != 0; });
  return {units.data(), std::size_t(end - units.begin())};
}

const SmoothBlend* DatabaseGlyphSource::smoothBlend(PixelModel model, std::uint32_t text,
                                                    std::uint32_t background) {
  const auto pair = std::tuple{model, text, background};
  auto found = blends_.find(pair);
  if (found == blends_.end()) {
    const std::vector<std::pair<std::uint8_t, std::uint32_t>> samples =
        fonts_.smoothBlendSamples(text, background, {model, Hinting::kDesktop});
    // The empty optional is stored too, so a pair without samples is measured once and answered
    // with null from then on. Map nodes do not move, so pointers returned earlier survive later
    // insertions.
    std::optional<SmoothBlend> blend;
    if (!samples.empty()) blend = SmoothBlend::measured(text, background, samples);
    found = blends_.emplace(pair, std::move(blend)).first;
  }
  return found->second ? &*found->second : nullptr;
}

// Draws the full glyph even for a kernel unit; getFly() leaves out the tail when it compares.
QArle DatabaseGlyphSource::render(const QUnit& unit) {
  const QFontTable& table = database_.fontTable();
  if (unit.font >= table.count()) return {};
  try {
    QGlyphRenderer renderer(fonts_, table.record(unit.font));
    QByteSet only;
    only.add(unit.character);
    renderer.start(unit.size, only);
    if (!renderer.hasGlyph() || renderer.character() != unit.character) return {};
    return cutGlyph(renderer.bitmap());
  } catch (const FontSystemError&) {
    return {};
  }
}

namespace {

std::vector<RenderedGlyph> copyGlyphs(const std::vector<RenderedGlyph>& glyphs) {
  std::vector<RenderedGlyph> copy;
  copy.reserve(glyphs.size());
  for (const RenderedGlyph& g : glyphs) copy.push_back({g.unit, g.arle.clone()});
  return copy;
}

}  // namespace

// The pointer refers into the deque and dangles once keep() drops that font or clear() runs, which
// is why renderFont() copies the glyphs.
const std::vector<RenderedGlyph>* RenderedFontCache::find(std::uint16_t font, QSize size) const {
  const std::uint32_t key = faceKeyOf(font, size);
  for (const Font& f : fonts_)
    if (f.key == key) return &f.glyphs;
  return nullptr;
}

void RenderedFontCache::keep(std::uint16_t font, QSize size, const std::vector<RenderedGlyph>& glyphs) {
  std::size_t bytes = sizeof(Font) + glyphs.size() * sizeof(RenderedGlyph);
  for (const RenderedGlyph& g : glyphs) bytes += g.arle.size();
  // Refusing a set larger than the whole budget also guarantees that the loop below ends: with no
  // fonts left bytes_ is 0 and the set fits.
  if (bytes > budget_ || find(font, size)) return;
  // With a budget of 100, fonts of 60 and 30 bytes held and 50 to add, dropping the 60 leaves 30 +
  // 50 = 80. A hit in find() does not move a font back in the queue.
  while (bytes_ + bytes > budget_) {
    bytes_ -= fonts_.front().bytes;
    fonts_.pop_front();
  }
  fonts_.push_back({faceKeyOf(font, size), bytes, copyGlyphs(glyphs)});
  bytes_ += bytes;
}

void RenderedFontCache::clear() {
  fonts_.clear();
  bytes_ = 0;
}

std::vector<RenderedGlyph> DatabaseGlyphSource::renderFont(std::uint16_t font, QSize size) {
  const QFontTable& table = database_.fontTable();
  std::vector<RenderedGlyph> glyphs;
  if (font >= table.count() || size == 0) return glyphs;
  if (renderedFonts_)
    if (const std::vector<RenderedGlyph>* kept = renderedFonts_->find(font, size)) return copyGlyphs(*kept);
  const QFontRecord record = table.record(font);
  if (!record.sizes.has(size)) return glyphs;
  try {
    QGlyphRenderer renderer(fonts_, record);
    for (renderer.start(size, record.chars); renderer.hasGlyph(); renderer.nextCharacter()) {
      QArle arle = cutGlyph(renderer.bitmap());
      if (arle.isEmpty()) continue;
      QUnit unit;
      unit.font = font;
      unit.character = std::uint8_t(renderer.character());
      unit.size = size;
      // The offsets keep where the cut image lay relative to the renderer's reference point.
      unit.offsetX = std::int8_t(arle.originX() - QGlyphRenderer::kReferenceX);
      unit.offsetY = std::int8_t(arle.originY() - QGlyphRenderer::kReferenceY);
      unit.sizeX = std::uint8_t(renderer.advance());
      unit.sizeY = std::uint8_t(renderer.textHeight());
      glyphs.push_back({unit, std::move(arle)});
    }
  } catch (const FontSystemError&) {
    // A failure part-way discards the glyphs drawn so far, so an incomplete font is neither
    // returned nor cached. Empty results are not kept, so the next call tries again.
    glyphs.clear();
  }
  if (renderedFonts_ && !glyphs.empty()) renderedFonts_->keep(font, size, glyphs);
  return glyphs;
}

// ---- the context and its cache

GlyphLookup::GlyphLookup(GlyphSource& source, bool flips, std::uint64_t* flyLookedUpBytes)
    : source_(source), flips_(flips), fly_(flyLookedUpBytes) {}

const QTegraFly& GlyphLookup::getFly(const QArle& view) {
  const std::uint32_t crc = arleCrc(view.bytes());
  ++counters_.lookups;
  if (QFlyRecord* known = fly_.find(crc, view.size())) {
    ++counters_.cached[std::size_t(kindSlot(known->kind))];
    // The downcast holds because the insert at the end of this method is the only one into fly_,
    // and it stores a QTegraFly.
    return static_cast<const QTegraFly&>(*known);
  }

  auto record = std::make_unique<QTegraFly>();
  record->crc = crc;
  record->arle = view.clone();
  // Blank stands when no group reproduces the view. It is cached like the other kinds, so the same
  // image costs no second database look-up.
  record->kind = kFtBlank;
  const QPatLookup found = source_.lookup(crc);
  std::size_t groupStart = 0;
  // Each value is the exclusive end of a group in the flat unit list: ends 2 and 5 give units 0-1
  // and 2-4. Groups under one CRC can be different images, so they are tried in turn until one
  // matches.
  for (std::size_t end : found.rangeEnds) {
    const std::span<const QUnit> group(found.units.data() + groupStart, end - groupStart);
    groupStart = end;
    if (group.empty()) continue;
    const QUnit& first = group.front();
    // Only the first unit is drawn; the rest of the group is accepted on its match.
    const QArle drawn = source_.render(first);
    bool same = false;
    if (!drawn.isEmpty()) {
      const std::span<const std::uint8_t> b = drawn.bytes();
      if (first.tail == 0) {
        same = b.size() == view.size() && std::equal(b.begin(), b.end(), view.begin());
      } else if (b.size() > first.tail) {
        // A kernel matches when its glyph without the last `tail` bytes equals the view: 40 bytes
        // drawn with a tail of 12 must give the view's 28. The size test above keeps the unsigned
        // subtraction from wrapping.
        const std::size_t kept = b.size() - first.tail;
        same = kept == view.size() && std::equal(b.begin(), b.begin() + std::ptrdiff_t(kept), view.begin());
      }
    }
    if (!same) {
      ++counters_.printFail;
      continue;
    }
    ++counters_.printOk;
    record->units.assign(group.begin(), group.end());
    const bool firstWhole = group.front().tail == 0;
    const bool lastWhole = group.back().tail == 0;
    QLET_ASSERT(firstWhole || !lastWhole);
    // Whole units come first, so the two ends decide: whole last means whole only, whole first
    // with a kernel last means both, a kernel first means kernels only.
    record->kind = lastWhole ? kFtWhole : firstWhole ? kFtWholeAndKernel : kFtKernel;
    break;
  }
  if (qlet::channels::tegraHash.enabled()) {
    std::string text =
        qlet::Format("%s %s, type %s, arle: %s", record->kind == kFtBlank ? "new QFly" : "new QTegraFly",
                     view.describe(0, 0, 0), tegraKindName(record->kind), view.picture());
    for (const QUnit& u : record->units) text += u.text(&source_.fontTable()) + "\n";
    qlet::channels::tegraHash.Put(text);
  }
  ++counters_.database[std::size_t(kindSlot(record->kind))];
  return static_cast<const QTegraFly&>(*fly_.insert(std::move(record)));
}

// ---- flips

bool isFlippableColumn(std::span<const std::uint8_t> bytes, std::size_t at) {
  // b4, the step into the following column, is needed too, so a two-run column that ends the line
  // cannot be flipped.
  if (at + 5 > bytes.size()) return false;
  const std::uint8_t* b = bytes.data() + at;
  return isColumnStep(b[0]) && b[1] < 0x20 && isVerticalMove(b[2]) && b[3] < 0x20 && isColumnStep(b[4]);
}

bool flipColumn(std::span<std::uint8_t> bytes, std::size_t at) {
  if (!isFlippableColumn(bytes, at)) return false;
  std::uint8_t* b = bytes.data() + at;
  const int s0 = signedMove(b[0]), l1 = b[1], s2 = signedMove(b[2]), l2 = b[3], s4 = signedMove(b[4]);
  // Example: moves 3, 5, -1 with lengths 4 and 2 become 3+4+5 = 12, -(4+5+2) = -11 and -1+2+5 = 6
  // with lengths 2 and 4. Both orders leave the reader on the same row of the next column.
  const int toLower = s0 + l1 + s2;
  const int upAgain = -(l1 + s2 + l2);
  const int toNext = s4 + l2 + s2;
  const auto fits = [](int s) { return s >= -31 && s <= 31; };
  // Checked before the first write, so a refusal changes nothing. With s0 = 20, l1 = 10 and s2 = 5
  // the first step would be 35, too far for five bits.
  if (!fits(toLower) || !fits(upAgain) || !fits(toNext)) return false;
  const auto columnStep = [](int s) { return std::uint8_t(s < 0 ? kNextUp + -s : kNextDown + s); };
  const auto verticalMove = [](int s) { return std::uint8_t(s < 0 ? kUp + -s : kDown + s); };
  b[0] = columnStep(toLower);
  b[1] = std::uint8_t(l2);
  b[2] = verticalMove(upAgain);
  b[3] = std::uint8_t(l1);
  b[4] = columnStep(toNext);
  return true;
}

// ---- the iterator

QTegraIter::QTegraIter(GlyphLookup& context, std::span<std::uint8_t> line, const QArleReader& at)
    : context_(context), line_(line), start_(at), second_(at), reader_(at) {
  // Reader positions serve as indexes into `line`, so the reader must run over exactly that
  // buffer.
  QLET_ASSERT(at.cursor() - at.position() == line.data() && at.endPosition() == line.size());
  QLET_ASSERT(at.position() < line.size() && line[at.position()] < 0x20);
  ++context_.counters().iterators;
  if (qlet::channels::tegraIterIn.enabled())
    qlet::channels::tegraIterIn.Print(
        "%s",
        QArle::borrowed(line.data() + at.position(), line.data() + line.size(), at.x(), at.y()).picture());
  // The first candidate is current after construction, or state 6 if there is none, so callers
  // test valid() before they call next().
  advance();
}

QTegraIter::~QTegraIter() {
  if (flipped_ && !accepted_) flipColumn(line_, flipAt_);
}

bool QTegraIter::valid() const {
  QLET_ASSERT(state_ > 0 && state_ <= 6);
  return state_ < 6;
}

void QTegraIter::next() {
  QLET_ASSERT(state_ != 6);
  advance();
}

// Borrows the line's bytes, so it is good only until the iterator moves on: undoing a flip
// rewrites them.
QArle QTegraIter::view() const {
  return QArle::borrowed(line_.data() + start_.position(), line_.data() + reader_.position(), start_.x(),
                         start_.y());
}

const QTegraFly& QTegraIter::namedLookup(const char* name, const QArleReader& end) {
  const QArle v =
      QArle::borrowed(line_.data() + start_.position(), line_.data() + std::min(end.position(), line_.size()),
                      start_.x(), start_.y());
  const QTegraFly& fly = context_.getFly(v);
  if (qlet::channels::tegraArle.enabled()) qlet::channels::tegraArle.Print("%s %s", name, v.dump(0, 0, 0));
  const std::span<const QUnit> whole = fly.wholeUnits();
  if (!whole.empty() && qlet::channels::tegraUnit.enabled()) {
    std::string units;
    for (const QUnit& u : whole) units += u.text(&context_.source().fontTable()) + "\n";
    qlet::channels::tegraUnit.Print("%s\n%s", name, units);
  }
  return fly;
}

// units_ is overwritten even on failure, while state_ changes only on success.
bool QTegraIter::offer(const char* name, int state) {
  units_ = namedLookup(name, reader_).wholeUnits();
  if (units_.empty()) return false;
  state_ = state;
  return true;
}

bool QTegraIter::extendTail(int tail) {
  QLET_ASSERT(tail != 0);
  const std::size_t target = reader_.position() + std::size_t(tail);
  if (target > line_.size()) return false;
  // The extension must stop right after a run: the byte before `target` is a length, and `target`
  // is a move or the end of the line.
  if (target < line_.size() && line_[target] < 0x20) return false;
  if (line_[target - 1] >= 0x20) return false;
  const QArle v =
      QArle::borrowed(line_.data() + start_.position(), line_.data() + target, start_.x(), start_.y());
  // Under width 4 the bound is 8, so the extended view may span at most 7 columns.
  if (v.box().width >= bound_) return false;
  // Reading move by move, not jumping, keeps the reader's column and row correct.
  while (reader_.position() < target) {
    reader_.readPosition();
    reader_.readLength();
  }
  QLET_ASSERT(reader_.position() == target);
  return true;
}

bool QTegraIter::flipAtReader() {
  const std::size_t pos = reader_.position();
  // The reader must stand just after the column's first run, with b0 two bytes back. The first
  // test keeps the flip from touching bytes before the start.
  if (pos < start_.position() + 2 || !isFlippableColumn(line_, pos - 2)) {
    ++context_.counters().flipsRefused;
    return false;
  }
  // Undo the two bytes before the reader under the old bytes, rewrite, and read them again:
  // the reader's row becomes the end of the run that now stands before it.
  QArleReader probe = reader_;
  probe.scanBackward(pos - 2);
  if (!flipColumn(line_, pos - 2)) {
    ++context_.counters().flipsRefused;
    return false;
  }
  probe.scanForward(pos);
  reader_ = probe;
  ++context_.counters().flipsMade;
  flipped_ = true;
  flipAt_ = pos - 2;
  return true;
}

void QTegraIter::undoFlip() {
  QLET_ASSERT(flipped_ && reader_.position() == flipAt_ + 2);
  QArleReader probe = reader_;
  probe.scanBackward(flipAt_);
  QLET_ASSERT(flipColumn(line_, flipAt_));
  probe.scanForward(flipAt_ + 2);
  reader_ = probe;
  flipped_ = false;
}

void QTegraIter::advance() {
  TegraCounters& counters = context_.counters();
  // A phase sets its successor before it offers a candidate, because the return hands control to
  // the caller and the next call resumes from phase_.
  for (;;) {
    switch (phase_) {
      case Phase::kNextEntry: {
        if (entry_ == kLastEntry) {
          state_ = 6;
          return;
        }
        ++entry_;
        ++counters.widthEntries;
        const int width = kWidths[entry_];
        bound_ = kWidths[entry_ - 1];
        second_ = start_;
        second_.skipColumn();
        const int column = start_.x() + width - 1;
        second_.advanceToColumn(column);
        // From column 100, width 4 accepts a prefix ending in columns 103 to 106; one ending at
        // 107 or beyond belongs to width 8. The ranges do not overlap, so a prefix is not looked
        // up under two widths.
        if (second_.x() < column || second_.x() >= start_.x() + bound_ - 1) continue;
        standardFly_ = &namedLookup("std   ", second_);
        standard_ = standardFly_->wholeUnits();
        if (standardFly_->kind == kFtKernel || standardFly_->kind == kFtWholeAndKernel) {
          kernel_ = int(standardFly_->units.size()) - 1;
          phase_ = Phase::kKernel;
        } else {
          phase_ = Phase::kStandard;
        }
        continue;
      }
      case Phase::kKernel: {
        // The walk runs from the back, so a unit with tail 0 means that the whole units have been
        // reached.
        if (kernel_ < 0 || standardFly_->units[std::size_t(kernel_)].tail == 0) {
          phase_ = Phase::kStandard;
          continue;
        }
        const int tail = standardFly_->units[std::size_t(kernel_--)].tail;
        // Tails count from the end of the standard prefix, and the previous try may have moved the
        // reader.
        reader_ = second_;
        if (!extendTail(tail)) continue;
        phase_ = Phase::kCrossed;
        if (offer("tail  ", 1)) return;
        continue;
      }
      case Phase::kCrossed:
        phase_ = Phase::kUndoCrossed;
        // Tried even when the plain extension was no whole glyph. The view then ends with the
        // other run of its last column.
        if (context_.flips() && flipAtReader()) {
          if (offer("xail  ", 2)) return;
        }
        continue;
      case Phase::kUndoCrossed:
        // flipped_ is false when the flip was refused or flips are off. Otherwise the line must be
        // restored before the next tail is cut.
        if (flipped_) undoFlip();
        phase_ = Phase::kKernel;
        continue;
      case Phase::kStandard:
        reader_ = second_;
        phase_ = Phase::kLower;
        if (!standard_.empty()) {
          units_ = standard_;
          state_ = 5;
          return;
        }
        continue;
      case Phase::kLower: {
        phase_ = Phase::kNextEntry;
        const std::size_t pos = reader_.position();
        // The prefix must end in a complete two-run column: b0 to b3 are its last four bytes and
        // b4 is at the reader.
        if (!context_.flips() || pos < start_.position() + 4 || !isFlippableColumn(line_, pos - 4)) continue;
        // Steps back over b2 and b3 to just after the first run, where flipAtReader() expects to
        // stand. The view then ends with the lower run and leaves out the upper.
        reader_.scanBackward(pos - 2);
        if (!flipAtReader()) {
          reader_.scanForward(pos);
          continue;
        }
        phase_ = Phase::kUpper;
        if (offer("lower ", 3)) return;
        continue;
      }
      case Phase::kUpper:
        // The reader stays after the first run, so with the old order back the view ends with the
        // upper run and leaves out the lower.
        undoFlip();
        phase_ = Phase::kStepForward;
        if (offer("upper ", 4)) return;
        continue;
      case Phase::kStepForward:
        // Reads b2 and b3 again, which puts the reader back at the end of the standard prefix.
        reader_.scanForward(reader_.position() + 2);
        phase_ = Phase::kNextEntry;
        continue;
    }
  }
}
