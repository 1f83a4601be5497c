// Recognition of a readout against the journal, then evaluation and saving with its entry.
#include "orvalis/server/readout_intake.h"

#include <cstdio>

#include "common/time_value.h"

namespace orv {
namespace {

// The fixed "HH:MM:SS" form needs 9 bytes. snprintf truncates rather than overflowing if a field
// is wider.
std::string TimeText(const LocalDateTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

ReplyRunner ReplyRunnerOf(const ServerRunner& v) {
    return {v.number, v.firstname, v.lastname, v.cls, v.club, v.chipRent};
}

// The action is copied before the append, and the id the journal assigned is returned so that
// callers can cite it, as the conflict log does.
IntakeResult Journalled(ServerStore& st, JournalEntry& e, std::string reply) {
    IntakeResult out;
    out.reply = std::move(reply);
    out.action = e.action;
    out.journalId = st.Journal().Append(e);
    return out;
}

}  // namespace

// The key holds start, finish, punch count and each code and time, but not the check punch or the
// card type. Two readouts differing only in those fields count as the same. A missing start or
// finish appears as "-1".
std::string ReadoutDataKey(const Readout& r) {
    std::string key = std::to_string(r.startPunch) + ";" + std::to_string(r.finishPunch) + ";" +
                      std::to_string(r.punches.count);
    for (int i = 0; i < r.punches.count; ++i) {
        const PunchEntry& p = r.punches.entries[i];
        key += ";" + std::to_string(p.code) + ";" + std::to_string(p.time);
    }
    return key;
}

JournalEntry NewJournalEntry(const IntakeContext& ctx, const ReadoutSource& source, const std::string& card,
                             const std::string& raw) {
    // The action keeps JournalEntry's default Refused. The early error returns of TakeReadout rely
    // on this, since they set only a reason.
    JournalEntry e;
    e.received = ctx.clock.Now();
    e.eday = ctx.race.race;
    e.station = source.station;
    e.address = source.address;
    e.chipnr = card;
    e.raw = raw;
    return e;
}

std::string StoredReplyLine(ServerStore& st, const IntakeContext& ctx, const std::string& card,
                            const ServerRunner& runner, const ServerResult& result, const std::string& note) {
    Evaluation ev;
    ev.start = static_cast<int32_t>(result.starttime);
    ev.finish = static_cast<int32_t>(result.finishtime);
    ev.total = static_cast<int32_t>(result.totaltime);
    if (auto snap = st.Snapshot(result.id)) ev.splits = std::move(snap->splits);
    if (ctx.settings.checkCourse)
        if (const CourseEntry* course = ctx.courses.Find(result.coursenr)) ev.legs = course->legs;
    std::string line = ReadoutReplyLine(card, ctx.race, ReplyRunnerOf(runner), ev);
    if (!note.empty()) line += note + ";";
    return line;
}

IntakeResult ApplyReadout(ServerStore& st, const IntakeContext& ctx, JournalEntry entry, const Readout& readout,
                          const ServerRunner& runner, const ServerResult& result) {
    const std::string& card = readout.card;
    entry.runnerId = runner.id;
    entry.resultId = result.id;
    entry.number = runner.number;
    entry.dataKey = ReadoutDataKey(readout);
    // The course is looked up only when checking is on. An unknown course then reaches
    // EvaluateCard as null and is refused there.
    const CourseEntry* course = ctx.settings.checkCourse ? ctx.courses.Find(result.coursenr) : nullptr;
    const StoredResult stored{result.starttime, result.finishtime, result.status, result.coursenr};
    auto outcome = EvaluateCard(readout, stored, course, ctx.settings, ctx.race);
    if (auto* refusal = std::get_if<EvaluationRefusal>(&outcome)) {
        entry.action = JournalAction::Refused;
        entry.reason = refusal->message;
        return Journalled(st, entry, ReadoutErrorReply(refusal->message, card));
    }
    const Evaluation& ev = std::get<Evaluation>(outcome);
    // The snapshot is taken before SaveReadout so that the entry records the row it replaced,
    // which is what an undo restores. A row without a snapshot is recorded as the default
    // ResultSnapshot.
    const ResultSnapshot before = st.Snapshot(result.id).value_or(ResultSnapshot{});
    // Only a Stored entry is upgraded. Assigned or Taken keep their own action even when the row
    // already had a result.
    if (entry.action == JournalAction::Stored && (before.finish != -1 || before.status != kStatusNoResult))
        entry.action = JournalAction::Replaced;
    entry.before = EncodeSnapshot(before);
    st.SaveReadout(result.id, ev);
    // A negative time still saves the punches and journals the entry, but it answers with an error
    // and pushes no notification, since no result was computed.
    if (ev.negativeTime) {
        entry.reason = kMsgNegativeTime;
        IntakeResult out = Journalled(st, entry, ReadoutErrorReply(kMsgNegativeTime, card));
        out.log = "Negative Time: card " + card + ", number " + std::to_string(result.number) + ", start " +
                  std::to_string(ev.start) + ", finish " + std::to_string(ev.finish) + "; punches stored, no result";
        return out;
    }
    IntakeResult out = Journalled(st, entry, ReadoutReplyLine(card, ctx.race, ReplyRunnerOf(runner), ev));
    out.notification = ReadoutNotification(result.number, ev);
    return out;
}

IntakeResult TakeReadout(ServerStore& st, const IntakeContext& ctx, const ReadoutSource& source, const Readout& readout,
                         const std::string& raw) {
    const std::string& card = readout.card;
    JournalEntry e = NewJournalEntry(ctx, source, card, raw);
    e.dataKey = ReadoutDataKey(readout);
    // Lookup order matters for the reply. An unknown card gives "Wrong chip nr" before a runner
    // without a result row gives "No result record", and each is journalled with its reason.
    auto rows = st.RowsOfCard(card, ctx.race.race);
    if (!rows) {
        e.reason = kMsgWrongChip;
        return Journalled(st, e, ReadoutErrorReply(kMsgWrongChip, card));
    }
    const ServerRunner& runner = rows->runner;
    e.runnerId = runner.id;
    e.number = runner.number;
    if (!rows->result) {
        e.reason = kMsgNoResultRecord;
        return Journalled(st, e, ReadoutErrorReply(kMsgNoResultRecord, card));
    }
    const ServerResult& result = *rows->result;
    e.resultId = result.id;
    ReadoutJournal& journal = st.Journal();
    const std::optional<JournalEntry> current = journal.CurrentReadout(result.id);
    // Recognition is checked before the conflict test. Because SameData also finds conflict
    // entries, sending the same conflicting readout again is a Reread, not a second conflict.
    if (const auto same = journal.SameData(ctx.race.race, card, e.dataKey)) {
        // Read before: whatever the secretariat did since stays as it is.
        e.action = JournalAction::Reread;
        e.refId = same->id;
        // The earlier readout with this data no longer made the result, because it was undone,
        // superseded or was itself a conflict. The station is then warned instead of being shown
        // stored data.
        if (!current || current->id != same->id) return Journalled(st, e, ReadoutErrorReply(kMsgOtherPunches, card));
        // An earlier readout journalled with a reason, such as a negative time, is answered with
        // that same error again.
        if (!same->reason.empty()) return Journalled(st, e, ReadoutErrorReply(same->reason, card));
        return Journalled(st, e, StoredReplyLine(st, ctx, card, runner, result, kAlreadyReadNote + TimeText(same->received)));
    }
    if (current) {
        e.action = JournalAction::Conflict;
        e.refId = current->id;
        // The entry is journalled first because the log line cites the id it receives.
        IntakeResult out = Journalled(st, e, ReadoutErrorReply(kMsgOtherPunches, card));
        out.log = "Card " + card + " (number " + std::to_string(runner.number) +
                  ") read again with other punches: open conflict " + std::to_string(out.journalId) +
                  " with readout " + std::to_string(current->id);
        return out;
    }
    e.action = JournalAction::Stored;
    return ApplyReadout(st, ctx, std::move(e), readout, runner, result);
}

}  // namespace orv
