#include "ui/grid/row_heights.h"

#include <algorithm>
#include <bit>

namespace lumo {

void RowHeights::reset(std::vector<int> heights) {
    m_heights = std::move(heights);
    const size_t n = m_heights.size();
    m_tree.assign(n + 1, 0);
    for (size_t i = 1; i <= n; ++i) {
        m_tree[i] += m_heights[i - 1];
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n) m_tree[parent] += m_tree[i];
    }
}

void RowHeights::setHeight(int row, int height) {
    const std::int64_t delta = std::int64_t(height) - m_heights[size_t(row)];
    if (delta == 0) return;
    m_heights[size_t(row)] = height;
    for (size_t i = size_t(row) + 1; i < m_tree.size(); i += i & (~i + 1)) m_tree[i] += delta;
}

std::int64_t RowHeights::top(int row) const {
    std::int64_t sum = 0;
    for (size_t i = size_t(row); i > 0; i -= i & (~i + 1)) sum += m_tree[i];
    return sum;
}

int RowHeights::rowAt(std::int64_t y) const {
    const size_t n = m_heights.size();
    if (n == 0) return -1;
    if (y < 0) return 0;
    // Descends the tree: the largest prefix of rows whose heights sum to at most y.
    size_t position = 0;
    for (size_t step = std::bit_floor(n); step > 0; step >>= 1) {
        if (position + step <= n && m_tree[position + step] <= y) {
            position += step;
            y -= m_tree[position];
        }
    }
    return int(std::min(position, n - 1));
}

}  // namespace lumo
