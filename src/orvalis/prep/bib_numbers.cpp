// Number assignment from the numbers list.
#include "orvalis/prep/bib_numbers.h"

#include "common/lenient_int.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/transaction.h"
#include "orvalis/prep/text_fields.h"

namespace orv {

namespace {

// A line starting with '*' holds a number already given; NumberRunners marks lines this way.
bool Used(const std::string& line) { return !line.empty() && line[0] == '*'; }
// A line can be handed out when it is unmarked and reads as a whole number other than 0; blank or
// text lines are passed over.
bool Usable(const std::string& line) {
    if (Used(line)) return false;
    const auto n = WholeNumber(line);
    return n && *n != 0;
}

// Index of the first usable line at or after from, or -1 when none is left.
int NextFree(const ListFile& list, int from) {
    for (int i = from; i < static_cast<int>(list.lines.size()); ++i)
        if (Usable(list.lines[static_cast<size_t>(i)])) return i;
    return -1;
}

struct RunnerInOrder {
    int runnerId = 0;
    int coursenr = 0;
};

// Class and Course take the runners with a result in race 1 (eday=1), and Class only within cls.
// Club and Name share one query ordered by club, class and last name. Group orders by the "group"
// column, quoted because GROUP is an SQL keyword.
std::vector<RunnerInOrder> RunnersInOrder(TdmData& data, NumberOrder order, const std::string& cls) {
    const char* sql = nullptr;
    switch (order) {
        case NumberOrder::Class:
            sql = "SELECT runner_id, 0 AS coursenr FROM Result WHERE eday=1 AND class=?1 ORDER BY starttime, id";
            break;
        case NumberOrder::Course:
            sql = "SELECT runner_id, coursenr FROM Result WHERE eday=1 ORDER BY coursenr, starttime, id";
            break;
        case NumberOrder::Club:
        case NumberOrder::Name:
            sql = "SELECT id AS runner_id, 0 AS coursenr FROM Runner ORDER BY club, class, lastname, id";
            break;
        case NumberOrder::Group:
            sql = "SELECT id AS runner_id, 0 AS coursenr FROM Runner ORDER BY \"group\", id";
            break;
    }
    Statement s = data.ResultsDb().Prepare(sql);
    if (order == NumberOrder::Class) s.Bind(1, cls);
    std::vector<RunnerInOrder> out;
    const int runner = s.ColumnIndex("runner_id"), course = s.ColumnIndex("coursenr");  // the same names in every order
    while (s.Step()) out.push_back({s.Int(runner), s.Int(course)});
    return out;
}

// Numbers the runners from the current line on (-1: none left); false when a runner that
// needs a number finds no line.
bool NumberRunners(TdmData& data, ListFile& list, int& line, const std::vector<RunnerInOrder>& runners, size_t from,
                   size_t to, int& assigned) {
    // Runners that already hold a number, or whose row cannot be read, are skipped and use up no
    // line.
    for (size_t i = from; i < to; ++i) {
        auto before = data.ReadRunner(runners[i].runnerId);
        if (!before || before->number != 0) continue;
        // Runners numbered before this point keep their numbers; the caller stops and reports the
        // list as empty.
        if (line < 0) return false;
        RunnerRow after = *before;
        std::string& text = list.lines[static_cast<size_t>(line)];
        after.number = *WholeNumber(text);
        data.UpdateRunner(*before, after);
        // The star marks the line as used, so later NextFree and LineOfNumber calls skip it, also
        // across classes and courses.
        text.insert(0, "*");
        ++assigned;
        line = NextFree(list, line + 1);
    }
    return true;
}

}  // namespace

int FirstFreeLine(const ListFile& list) { return NextFree(list, 0); }

// Number 0 never matches, and only unmarked lines count, so a number already given returns -1. The
// first matching line wins.
int LineOfNumber(const ListFile& list, int number) {
    if (number == 0) return -1;
    for (size_t i = 0; i < list.lines.size(); ++i)
        if (Usable(list.lines[i]) && *WholeNumber(list.lines[i]) == number) return static_cast<int>(i);
    return -1;
}

NumbersOutcome AssignNumbers(TdmData& data, ListFile& list, NumberOrder order, int firstNumber,
                             const std::vector<std::string>& classes, const AskFirstNumber& ask) {
    NumbersOutcome out;
    // When the callback gives a number, numbering starts at that number's line; if the number is
    // not free this is -1, and the next runner that needs a number fails. With no callback or no
    // answer, the fallback line is used.
    auto startLine = [&](const std::string& label, int fallback) {
        const auto n = ask ? ask(label) : std::nullopt;
        return n ? LineOfNumber(list, *n) : fallback;
    };
    // Course order starts from the first free line, the other orders from firstNumber's line. When
    // there is none, nothing is changed and no transaction is opened.
    int line = order == NumberOrder::Course ? FirstFreeLine(list) : LineOfNumber(list, firstNumber);
    if (line < 0) {
        out.error = kNumbersEmptyMessage;
        return out;
    }
    Transaction tx(data.ResultsDb());
    bool ok = true;
    if (order == NumberOrder::Class) {
        for (size_t c = 0; c < classes.size() && ok; ++c) {
            // The first class continues from firstNumber's line; each later class asks, defaulting
            // to the lowest-indexed free line of the list.
            line = c == 0 ? line : startLine("Class=" + classes[c], NextFree(list, 0));
            const auto runners = RunnersInOrder(data, order, classes[c]);
            ok = NumberRunners(data, list, line, runners, 0, runners.size(), out.assigned);
        }
    } else if (order == NumberOrder::Course) {
        const auto runners = RunnersInOrder(data, order, {});
        for (size_t i = 0; i < runners.size() && ok;) {
            size_t end = i;
            while (end < runners.size() && runners[end].coursenr == runners[i].coursenr) ++end;
            line = startLine("Number for Course #=" + std::to_string(runners[i].coursenr), NextFree(list, 0));
            ok = NumberRunners(data, list, line, runners, i, end, out.assigned);
            i = end;
        }
    } else {
        const auto runners = RunnersInOrder(data, order, {});
        ok = NumberRunners(data, list, line, runners, 0, runners.size(), out.assigned);
    }
    // The transaction is committed even when ok is false. Numbers given before the list ran out
    // stay in the database, and the error is reported alongside the count.
    tx.Commit();
    if (!ok) out.error = kNumbersEmptyMessage;
    return out;
}

// One line per number from from to to inclusive, with CR LF ends; from > to gives an empty list.
ListFile MakeNumbersList(int from, int to) {
    ListFile f;
    f.crlf = true;
    for (int n = from; n <= to; ++n) f.lines.push_back(std::to_string(n));
    return f;
}

}  // namespace orv
