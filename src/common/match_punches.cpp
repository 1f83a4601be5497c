// Punch matching: walks the course controls and the card entries side by side.
#include "common/match_punches.h"

#include <cstdlib>

namespace orv {
namespace {

// Opens a place at position j (entries j..count move one up) and fills it.
void InsertEntry(PunchList& list, int j, int32_t code, uint8_t status) {
    for (int i = list.count; i >= j; --i) {
        if (i + 1 < kEntryCapacity) list.entries[i + 1] = list.entries[i];
    }
    list.entries[j] = PunchEntry{static_cast<int16_t>(code), -1, status};
    ++list.count;
}

}  // namespace

MatchOutcome MatchPunches(std::span<const int32_t> controls, PunchList& list) {
    MatchOutcome out;
    const int kp = static_cast<int>(controls.size());
    auto& e = list.entries;
    if (list.count < 0) list.count = 0;
    if (list.count >= kEntryCapacity) list.count = kEntryCapacity - 1;
    int j = 0, k = 0, run = 0;

    while (j <= list.count && k < kp && list.count < kMaxPunchEntries && kp < kMaxPunchEntries) {
        const int32_t c = controls[k];
        if (c < 0 && e[j].code != -c) {  // optional control not punched here
            InsertEntry(list, j, -c, kPunchOptional);
            run = 0;
        } else if (c == 0 || e[j].code == std::abs(c)) {  // punched in order
            e[j].status = kPunchOk;
            run = 0;
        } else {  // look further on; what is passed over is extra
            int w = j;
            bool found = false;
            for (; w <= list.count; ++w) {
                if (e[w].code == c) {
                    e[w].status = kPunchOk;
                    run = 0;
                    found = true;
                    break;
                }
                e[w].status = kPunchExtra;
            }
            if (found) {
                j = w;
            } else {
                InsertEntry(list, j, c, kPunchMissing);
                out.status = 4;
                ++out.missing;
                ++run;
            }
        }
        ++k;
        ++j;
    }

    // Controls the loop did not reach: listed as missing while the row has room.
    const bool capacityStop = k < kp && (list.count >= kMaxPunchEntries || kp >= kMaxPunchEntries);
    int unhandledPositive = 0;
    for (int t = k; t < kp; ++t)
        if (controls[t] > 0) ++unhandledPositive;
    for (; k < kp && controls[k] != 0 && list.count < kMaxPunchEntries; ++k) {
        e[list.count] = PunchEntry{static_cast<int16_t>(std::abs(controls[k])), -1, kPunchMissing};
        ++list.count;
        e[list.count] = PunchEntry{};
        if (controls[k] > 0) ++run;
    }

    const bool shortList = list.count < kp;
    if (run > 0 && j >= 1 && e[j - 1].status == kPunchMissing && shortList)
        out.status = 3;
    else if (out.missing == 0 && shortList)
        out.status = 3;

    if (capacityStop && unhandledPositive > 0) {
        out.missing += unhandledPositive;
        out.status = 4;
    }
    if (list.count > kMaxPunchEntries) list.count = kMaxPunchEntries;
    return out;
}

}  // namespace orv
