// The race plan: faults, running times, ties, re-reads, unknown cards and hand corrections from a seed.
#include "orvalis/rehearsal/race_plan.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>

namespace orv::rehearsal {

const char* FaultName(Fault f) {
    switch (f) {
        case Fault::Clean: return "clean";
        case Fault::MissingControl: return "missing control";
        case Fault::SwappedControls: return "swapped controls";
        case Fault::NoFinish: return "no finish punch";
        case Fault::FinishBeforeStart: return "finish before start";
        case Fault::NotRead: return "not read out";
    }
    return "?";
}

int CardKindOf(int32_t chip) {
    if (chip < 500000) return 5;
    if (chip < 2000000) return 9;
    if (chip < 3000000) return 8;
    if (chip < 5000000) return 40;
    return 15;
}

bool CardCanCarry(int32_t chip, size_t controls) {
    const int kind = CardKindOf(chip);
    // A kind-5 card holds its number as a series digit and 16 bits: series 1 reads back without the series, and
    // a number above 65535 within its series cannot be stored.
    if (kind == 5 && (chip < 200000 || chip % 100000 > 65535)) return false;
    const size_t room = kind == 40 ? 20 : 30;
    return chip > 0 && controls <= room;
}

namespace {

using Rng = std::mt19937;

int Uniform(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// How many of n runners get a fault of the given share (in per mille), at least one once the race is big enough.
size_t ShareOf(size_t n, int perMille) {
    const size_t k = n * static_cast<size_t>(perMille) / 1000;
    return (k == 0 && n >= 30) ? 1 : k;
}

// Positions of controls whose code occurs once in the course and is not optional: a fault there is plain.
std::vector<size_t> PlainPositions(const std::vector<int>& controls) {
    std::map<int, int> seen;
    for (int c : controls) ++seen[std::abs(c)];
    std::vector<size_t> out;
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i] > 0 && seen[controls[i]] == 1) out.push_back(i);
    return out;
}

// How long after the zero time a card's clock still tells the time apart: half a day for the 12-hour card, a
// day for the others (a run beyond that is read as an earlier time).
int32_t ClockSpan(int kind) { return kind == 5 ? 43200 : 86400; }

int32_t StartOfDay(const RacePlan& plan, const Starter& s) { return plan.zeroSeconds + s.startTime / 100; }

CardRead CardOf(const RacePlan& plan, const PlannedRunner& r, Rng& rng) {
    const Starter& s = r.starter;
    CardRead c;
    c.chip = s.chip;
    c.kind = CardKindOf(s.chip);
    c.runnerNumber = s.number;
    const int32_t start = StartOfDay(plan, s);
    c.startPunch = start;
    const int32_t finish = start + r.runSeconds;
    const auto kp = static_cast<int32_t>(s.controls.size());
    for (int32_t i = 0; i < kp; ++i)
        c.punches.push_back({std::abs(s.controls[static_cast<size_t>(i)]), start + r.runSeconds * (i + 1) / (kp + 1)});
    c.finishPunch = finish;
    c.due = finish;
    std::vector<size_t> plain = PlainPositions(s.controls);
    switch (r.fault) {
        case Fault::MissingControl: {
            const size_t k = plain[static_cast<size_t>(Uniform(rng, 0, static_cast<int>(plain.size()) - 1))];
            c.punches.erase(c.punches.begin() + static_cast<std::ptrdiff_t>(k));
            break;
        }
        case Fault::SwappedControls: {
            std::vector<size_t> pairs;
            for (size_t i = 0; i + 1 < plain.size(); ++i)
                if (plain[i + 1] == plain[i] + 1) pairs.push_back(plain[i]);
            const size_t k = pairs[static_cast<size_t>(Uniform(rng, 0, static_cast<int>(pairs.size()) - 1))];
            std::swap(c.punches[k].code, c.punches[k + 1].code);
            break;
        }
        case Fault::NoFinish: c.finishPunch = -1; break;
        case Fault::FinishBeforeStart: c.finishPunch = start - 60; break;
        default: break;
    }
    return c;
}

bool CanHave(const Starter& s, Fault f) {
    // A finish before the start must still lie after the zero time, or the card's clock reads it as the next day.
    if (f == Fault::FinishBeforeStart) return s.startTime >= 12000;
    const std::vector<size_t> plain = PlainPositions(s.controls);
    if (f == Fault::MissingControl) return !plain.empty();
    if (f == Fault::SwappedControls) {
        for (size_t i = 0; i + 1 < plain.size(); ++i)
            if (plain[i + 1] == plain[i] + 1) return true;
        return false;
    }
    return true;
}

// Gives each listed fault to its share of the readable runners, in a shuffled order.
void HandOutFaults(std::vector<PlannedRunner>& runners, Rng& rng) {
    std::vector<size_t> readable;
    for (size_t i = 0; i < runners.size(); ++i)
        if (runners[i].fault == Fault::Clean) readable.push_back(i);
    std::shuffle(readable.begin(), readable.end(), rng);
    const size_t n = readable.size();
    const std::vector<std::pair<Fault, int>> shares = {{Fault::NotRead, 20},
                                                       {Fault::MissingControl, 30},
                                                       {Fault::SwappedControls, 20},
                                                       {Fault::NoFinish, 10},
                                                       {Fault::FinishBeforeStart, 10}};
    size_t next = 0;
    for (const auto& [fault, perMille] : shares) {
        size_t want = ShareOf(n, perMille);
        for (size_t i = next; i < n && want > 0; ++i) {
            PlannedRunner& r = runners[readable[i]];
            if (r.fault != Fault::Clean || !CanHave(r.starter, fault)) continue;
            r.fault = fault;
            --want;
        }
        next += ShareOf(n, perMille);
    }
}

// A few clean runners move to another class (with a course their card can carry) and run its course.
void ChangeClasses(RacePlan& plan, Rng& rng) {
    std::map<std::string, Starter> sample;  // one starter of each class shows its course
    for (const PlannedRunner& r : plan.runners)
        if (r.fault != Fault::NotRead) sample.emplace(r.starter.className, r.starter);
    if (sample.size() < 2) return;
    std::vector<PlannedRunner*> clean;
    for (PlannedRunner& r : plan.runners)
        if (r.fault == Fault::Clean) clean.push_back(&r);
    std::shuffle(clean.begin(), clean.end(), rng);
    size_t want = ShareOf(plan.runners.size(), 5);
    for (PlannedRunner* r : clean) {
        if (want == 0) break;
        for (const auto& [name, other] : sample) {
            if (name == r->starter.className || !CardCanCarry(r->starter.chip, other.controls.size())) continue;
            plan.classChanges.push_back({r->starter.number, r->starter.id, r->starter.className, name});
            r->starter.className = name;
            r->starter.controls = other.controls;
            r->starter.marked = other.marked;
            --want;
            break;
        }
    }
}

// In every class the third-fastest clean runner gets the second's time: a tie for second place.
void MakeTies(std::vector<PlannedRunner>& runners, std::set<int>& tied) {
    std::map<std::string, std::vector<PlannedRunner*>> byClass;
    for (PlannedRunner& r : runners)
        if (r.fault == Fault::Clean) byClass[r.starter.className].push_back(&r);
    for (auto& [name, list] : byClass) {
        if (list.size() < 3) continue;
        std::stable_sort(list.begin(), list.end(),
                         [](const PlannedRunner* a, const PlannedRunner* b) { return a->runSeconds < b->runSeconds; });
        // Keep the leader alone and the tie strictly behind him.
        if (list[1]->runSeconds == list[0]->runSeconds) list[1]->runSeconds += 1;
        list[2]->runSeconds = list[1]->runSeconds;
        tied.insert(list[1]->starter.number);
        tied.insert(list[2]->starter.number);
    }
}

// Chip numbers no starter owns, of a kind every station reads.
std::vector<int32_t> UnknownChips(const std::vector<PlannedRunner>& runners, size_t count) {
    std::set<int32_t> used;
    for (const PlannedRunner& r : runners) used.insert(r.starter.chip);
    std::vector<int32_t> out;
    for (int32_t chip = 2999001; out.size() < count; ++chip)
        if (!used.count(chip)) out.push_back(chip);
    return out;
}

void PlanCorrections(RacePlan& plan, const std::set<int>& tied, Rng& rng) {
    std::vector<PlannedRunner*> clean;
    for (PlannedRunner& r : plan.runners)
        if (r.fault == Fault::Clean && !tied.count(r.starter.number)) clean.push_back(&r);
    std::shuffle(clean.begin(), clean.end(), rng);
    const size_t each = ShareOf(plan.runners.size(), 10);
    std::set<std::string> corrected;  // one finish correction per class
    size_t dq = 0, fin = 0;
    for (PlannedRunner* r : clean) {
        if (dq < each) {
            plan.corrections.push_back({r->starter.number, CorrectionKind::Disqualify, 0});
            ++dq;
        } else if (fin < each && corrected.insert(r->starter.className).second) {
            // The finish taken by hand halfway between his last control and the finish he punched: a faster time,
            // so places move, and still after every punch on his card.
            const auto kp = static_cast<int32_t>(r->starter.controls.size());
            const int32_t start = StartOfDay(plan, r->starter);
            const int32_t last = start + r->runSeconds * kp / (kp + 1), finish = start + r->runSeconds;
            plan.corrections.push_back(
                {r->starter.number, CorrectionKind::Finish, last + std::max<int32_t>(1, (finish - last) / 2)});
            ++fin;
        }
    }
}

}  // namespace

RacePlan MakeRacePlan(std::vector<Starter> starters, int32_t zeroSeconds, int32_t maxTimeSeconds,
                      const PlanOptions& options) {
    Rng rng(options.seed);
    RacePlan plan;
    plan.zeroSeconds = zeroSeconds;
    plan.maxTimeSeconds = maxTimeSeconds;
    if (options.maxRunners > 0 && starters.size() > options.maxRunners) starters.resize(options.maxRunners);
    std::map<int32_t, int> owners;
    for (const Starter& s : starters) ++owners[s.chip];
    for (Starter& s : starters) {
        PlannedRunner r;
        r.starter = std::move(s);
        r.runSeconds = Uniform(rng, 20 * 60, 80 * 60);
        // A chip two runners share would be read for whichever the server finds first: neither reads out.
        const bool readable = r.starter.startTime >= 0 && CardCanCarry(r.starter.chip, r.starter.controls.size()) &&
                              owners[r.starter.chip] == 1 &&
                              r.starter.startTime / 100 + r.runSeconds < ClockSpan(CardKindOf(r.starter.chip));
        r.fault = readable ? Fault::Clean : Fault::NotRead;
        plan.runners.push_back(std::move(r));
    }
    HandOutFaults(plan.runners, rng);
    ChangeClasses(plan, rng);
    std::set<int> tied;
    MakeTies(plan.runners, tied);

    std::vector<CardRead> reads;
    std::vector<size_t> readers;
    for (PlannedRunner& r : plan.runners) {
        if (r.fault == Fault::NotRead) continue;
        reads.push_back(CardOf(plan, r, rng));
        readers.push_back(&r - plan.runners.data());
    }
    // A share of the runners read out, some with a rental chip; some of the clean ones read again a little later.
    const size_t rentals = ShareOf(readers.size(), 20), rereads = ShareOf(readers.size(), 20);
    std::vector<size_t> order(readers.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    for (size_t i = 0; i < rentals && i < order.size(); ++i) plan.runners[readers[order[i]]].rental = true;
    size_t again = 0;
    for (size_t i = rentals; i < order.size() && again < rereads; ++i) {
        CardRead copy = reads[order[i]];
        if (plan.runners[readers[order[i]]].fault != Fault::Clean) continue;
        copy.reread = true;
        copy.due += 20;
        reads.push_back(std::move(copy));
        ++again;
    }
    double firstDue = reads.empty() ? zeroSeconds : reads.front().due;
    for (const CardRead& c : reads) firstDue = std::min(firstDue, c.due);
    const std::vector<int32_t> unknown = UnknownChips(plan.runners, std::max<size_t>(1, plan.runners.size() / 100));
    for (int32_t chip : unknown) {
        CardRead c;
        c.chip = chip;
        c.kind = CardKindOf(chip);
        c.startPunch = zeroSeconds;
        c.finishPunch = zeroSeconds + 1800;
        c.punches = {{31, zeroSeconds + 600}};
        c.due = firstDue + Uniform(rng, 0, 3600);
        reads.push_back(std::move(c));
    }
    std::stable_sort(reads.begin(), reads.end(), [](const CardRead& a, const CardRead& b) { return a.due < b.due; });
    plan.reads = std::move(reads);
    PlanCorrections(plan, tied, rng);
    return plan;
}

}  // namespace orv::rehearsal
