// The A4 page: runners' blocks are collected and placed in columns; a page is handed out to be printed once
// the next block no longer fits, and the last one when the readout window closes. A block never starts in
// a column where it does not fit, unless it is longer than a whole column.
#pragma once
#include <optional>
#include <vector>

#include "tessil/print/ticket_content.h"

namespace orv {

struct A4Page {
    std::vector<std::vector<TicketLine>> columns;
    bool Empty() const { return columns.empty(); }
};

class A4Collector {
public:
    explicit A4Collector(int linesPerColumn = 72, int columns = 3) : lines_(linesPerColumn), columns_(columns) {}

    // Adds one runner's block; returns the pages it filled (usually none, sometimes one).
    std::vector<A4Page> Add(const std::vector<TicketLine>& block);
    // The page being filled, when it holds anything; the collector starts empty again.
    std::optional<A4Page> Flush();
    int Blocks() const { return blocks_; }

private:
    void NextColumn(std::vector<A4Page>& full);

    const int lines_;
    const int columns_;
    A4Page page_;
    int used_ = 0;  // lines used in the last column of page_
    int blocks_ = 0;
};

}  // namespace orv
