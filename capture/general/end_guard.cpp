#include "capture/general/end_guard.h"

#include <utility>

namespace qlet {
namespace {

EndGuard* gNewest = nullptr;  // the living guards, a list through their `older_` links

}  // namespace

EndGuard::EndGuard(std::function<void()> undo) : undo_(std::move(undo)), older_(gNewest) {
  gNewest = this;
}

EndGuard::~EndGuard() {
  // Guards end in the reverse order of their making (they are scoped); unlink wherever it is.
  for (EndGuard** link = &gNewest; *link; link = &(*link)->older_) {
    if (*link == this) {
      *link = older_;
      break;
    }
  }
}

void RunEndGuards() {
  while (EndGuard* guard = gNewest) {
    gNewest = guard->older_;
    guard->older_ = nullptr;
    auto undo = std::move(guard->undo_);
    guard->undo_ = nullptr;
    try {
      if (undo) undo();
    } catch (...) {
    }
  }
}

}  // namespace qlet
