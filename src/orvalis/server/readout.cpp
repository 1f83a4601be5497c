// Reading the fields of a readout request.
#include "orvalis/server/readout.h"

#include <cstdlib>

#include "common/lenient_int.h"

namespace orv {
namespace {

// Times beyond this many seconds (or 1/100 s) fit no card clock; they would overflow the
// arithmetic of the race-day mapping.
constexpr int kTimeLimit = 100000000;

int CheckedTime(const std::string& field, const char* what) {
    int v = LenientInt(field);
    if (v >= kTimeLimit || v <= -kTimeLimit) throw ReadoutError(std::string(what) + " out of range: " + field);
    return v;
}

}  // namespace

std::optional<Readout> ParseReadout(const std::vector<std::string>& f) {
    if (f.size() < 6) return std::nullopt;
    Readout r;
    r.card = f[0];
    r.startPunch = CheckedTime(f[1], "start time");
    r.checkPunch = CheckedTime(f[2], "check time");
    r.finishPunch = CheckedTime(f[3], "finish time");
    r.cardType = LenientInt(f[4]);
    if (r.cardType < 0 || r.cardType > 255) throw ReadoutError("card type out of range: " + f[4]);
    int n = LenientInt(f[5]);
    if (n > kMaxReadoutPunches) throw ReadoutError("too many punches: " + f[5]);
    if (n < 0 || f.size() < 6 + 2 * static_cast<size_t>(n)) return std::nullopt;
    for (int i = 0; i < n; ++i) {
        PunchEntry& e = r.punches.entries[i];
        e.code = static_cast<int16_t>(LenientInt(f[6 + 2 * i]));
        e.time = CheckedTime(f[7 + 2 * i], "punch time");
        e.status = kPunchNotExamined;
    }
    r.punches.count = n;
    r.punches.entries[n] = PunchEntry{};
    return r;
}

}  // namespace orv
