#pragma once
// The heights of a long list of rows and where each row starts. Changing one
// row's height, finding a row's top and finding the row at a given offset
// each take O(log n), so a grid of tens of thousands of rows re-measures the
// rows it shows without walking the others (a Fenwick tree over the heights).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumo {

class RowHeights {
public:
    // Starts over with these heights (each at least 0), in O(n).
    void reset(std::vector<int> heights);
    int count() const { return int(m_heights.size()); }
    int height(int row) const { return m_heights[std::size_t(row)]; }
    void setHeight(int row, int height);
    // Sum of the heights of the rows before `row` (0 ≤ row ≤ count()).
    std::int64_t top(int row) const;
    std::int64_t total() const { return top(count()); }
    // The row whose span [top, top + height) holds `y`; offsets before the
    // first row give 0, past the last give count() - 1; -1 with no rows.
    int rowAt(std::int64_t y) const;

private:
    std::vector<int> m_heights;
    std::vector<std::int64_t> m_tree;  // 1-based partial sums
};

}  // namespace lumo
