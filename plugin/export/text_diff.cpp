#include "export/text_diff.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

using Index = std::ptrdiff_t;

// The middle snake of a shortest edit path: the diagonal run from (x, y) to (u, v) that the
// forward and backward searches meet on, and the path's length in edits.
struct MiddleSnake {
  Index x = 0;
  Index y = 0;
  Index u = 0;
  Index v = 0;
  Index edits = 0;
};

// Reaching diagonal k (x − y) with d edits needs d − 2·inserts = k with at most m inserts and
// at most n deletes.
Index LowestDiagonal(Index d, Index m) { return d > m ? d - 2 * m : -d; }
Index HighestDiagonal(Index d, Index n) { return d > n ? 2 * n - d : d; }

class Differ {
 public:
  Differ(std::wstring_view a, std::wstring_view b) : a_(a), b_(b) {}

  std::vector<DiffOperation> Run() {
    Diff(0, static_cast<Index>(a_.size()), 0, static_cast<Index>(b_.size()));
    return std::move(edits_);
  }

 private:
  // Diffs a[a0, a1) against b[b0, b1).
  void Diff(Index a0, Index a1, Index b0, Index b1) {
    const Index n = a1 - a0;
    const Index m = b1 - b0;
    if (n == 0) {
      for (Index j = 0; j < m; ++j) edits_.push_back({DiffKind::Insert, static_cast<std::size_t>(a0)});
      return;
    }
    if (m == 0) {
      for (Index i = 0; i < n; ++i) edits_.push_back({DiffKind::Delete, static_cast<std::size_t>(a0 + i)});
      return;
    }
    const std::optional<MiddleSnake> found = FindMiddleSnake(a0, n, b0, m);
    if (!found) {
      // Cannot happen (the searches always meet); replacing everything is still a valid script.
      for (Index i = 0; i < n; ++i) edits_.push_back({DiffKind::Delete, static_cast<std::size_t>(a0 + i)});
      for (Index j = 0; j < m; ++j) edits_.push_back({DiffKind::Insert, static_cast<std::size_t>(a1)});
      return;
    }
    const MiddleSnake& snake = *found;
    if (snake.edits <= 1) {
      // Equal texts, or one character more on one side: it sits at the first difference.
      if (n == m) return;
      Index i = 0;
      while (i < std::min(n, m) && a_[a0 + i] == b_[b0 + i]) ++i;
      edits_.push_back({n > m ? DiffKind::Delete : DiffKind::Insert, static_cast<std::size_t>(a0 + i)});
      return;
    }
    // With two or more edits each side of the snake holds at least one, so both halves are
    // smaller than the whole.
    Diff(a0, a0 + snake.x, b0, b0 + snake.y);
    Diff(a0 + snake.u, a1, b0 + snake.v, b1);
  }

  std::optional<MiddleSnake> FindMiddleSnake(Index a0, Index n, Index b0, Index m) {
    const Index size = 2 * std::min(n, m) + 2;
    forward_.assign(static_cast<std::size_t>(size), 0);
    backward_.assign(static_cast<std::size_t>(size), 0);
    const auto slot = [size](Index k) {
      const Index r = k % size;  // one division: this runs for every diagonal of every round
      return static_cast<std::size_t>(r < 0 ? r + size : r);
    };
    const Index delta = n - m;
    const bool odd = (delta % 2) != 0;
    const Index last = (n + m + 1) / 2;

    for (Index d = 0; d <= last; ++d) {
      // Forward: furthest x reached on each diagonal k = x − y.
      for (Index k = LowestDiagonal(d, m); k <= HighestDiagonal(d, n); k += 2) {
        Index x = (k == -d || (k != d && forward_[slot(k - 1)] < forward_[slot(k + 1)])) ? forward_[slot(k + 1)]
                                                                                          : forward_[slot(k - 1)] + 1;
        Index y = x - k;
        const Index start_x = x;
        const Index start_y = y;
        while (x < n && y < m && a_[a0 + x] == b_[b0 + y]) {
          ++x;
          ++y;
        }
        forward_[slot(k)] = x;
        const Index back_k = delta - k;
        if (odd && d > 0 && back_k >= LowestDiagonal(d - 1, m) && back_k <= HighestDiagonal(d - 1, n) &&
            x + backward_[slot(back_k)] >= n)
          return MiddleSnake{start_x, start_y, x, y, 2 * d - 1};
      }
      // Backward: the same over both texts read from their ends, x counted from the end.
      for (Index k = LowestDiagonal(d, m); k <= HighestDiagonal(d, n); k += 2) {
        Index x = (k == -d || (k != d && backward_[slot(k - 1)] < backward_[slot(k + 1)])) ? backward_[slot(k + 1)]
                                                                                            : backward_[slot(k - 1)] + 1;
        Index y = x - k;
        const Index start_x = x;
        const Index start_y = y;
        while (x < n && y < m && a_[a0 + n - 1 - x] == b_[b0 + m - 1 - y]) {
          ++x;
          ++y;
        }
        backward_[slot(k)] = x;
        const Index forward_k = delta - k;
        if (!odd && forward_k >= LowestDiagonal(d, m) && forward_k <= HighestDiagonal(d, n) &&
            x + forward_[slot(forward_k)] >= n)
          return MiddleSnake{n - x, m - y, n - start_x, m - start_y, 2 * d};
      }
    }
    return std::nullopt;
  }

  std::wstring_view a_;
  std::wstring_view b_;
  std::vector<Index> forward_;
  std::vector<Index> backward_;
  std::vector<DiffOperation> edits_;
};

}  // namespace

std::vector<DiffOperation> DiffTexts(std::wstring_view a, std::wstring_view b) { return Differ(a, b).Run(); }
