// Column filling of the A4 page.
#include "tessil/print/a4_page.h"

namespace orv {

void A4Collector::NextColumn(std::vector<A4Page>& full) {
    if (static_cast<int>(page_.columns.size()) >= columns_) {
        full.push_back(std::move(page_));
        page_ = {};
    }
    page_.columns.emplace_back();
    used_ = 0;
}

std::vector<A4Page> A4Collector::Add(const std::vector<TicketLine>& block) {
    std::vector<A4Page> full;
    const int size = static_cast<int>(block.size()) + 1;  // a blank line after each block
    if (page_.columns.empty() || (used_ > 0 && used_ + size > lines_)) NextColumn(full);
    for (const TicketLine& line : block) {
        // Each line goes into the current column until it holds lines_ lines; only a block longer
        // than a whole column reaches this split and carries on in the next column, or on the next
        // page.
        if (used_ >= lines_) NextColumn(full);
        page_.columns.back().push_back(line);
        ++used_;
    }
    // The blank line after a block is dropped when the column is exactly full, so a column never
    // holds more than lines_ lines.
    if (used_ < lines_) {
        page_.columns.back().push_back({TicketFont::Splits, ""});
        ++used_;
    }
    ++blocks_;
    return full;
}

std::optional<A4Page> A4Collector::Flush() {
    // A collector that has never taken a block, or was just flushed, has no columns and so hands
    // out nothing.
    if (page_.Empty()) return std::nullopt;
    A4Page out = std::move(page_);
    page_ = {};
    used_ = 0;
    blocks_ = 0;
    return out;
}

}  // namespace orv
