// StationProbe: the probe's steps on the station component and the text of its report.
#include "tessil/station/station_probe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "common/si_mode_names.h"

namespace orv {

namespace {

// Output longer than 159 characters is cut off by snprintf.
std::string Printf(const char* format, auto... args) {
    char buf[160];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

// Two model code pairs get a name; every other model is shown by its text alone.
std::string ModelName(const TStationInfo& i) {
    if (i.ModelHigh == 0x91 && i.ModelLow == 0x97) return "BSM7 (" + i.ModelText + ")";
    if (i.ModelHigh == 0x91 && i.ModelLow == 0x98) return "BSM8 (" + i.ModelText + ")";
    return "model " + i.ModelText;
}

// Milliseconds from this computer's clock to the station's (positive: the station is ahead).
int64_t ClockDifferenceMs(const StationClockReading& s, const LocalDateTime& c) {
    using namespace std::chrono;
    const auto day = [](int y, int m, int d) {
        return sys_days{year{y} / month{unsigned(m)} / std::chrono::day{unsigned(d)}}.time_since_epoch().count();
    };
    // Both readings become naive milliseconds since the epoch, so no time zone is applied. The
    // station's seconds already include the afternoon half, and sub256 is scaled to milliseconds,
    // for example 128 → 500 ms.
    const int64_t station = day(s.year, s.month, s.day) * 86400000LL + s.seconds * 1000LL + s.sub256 * 1000 / 256;
    const int64_t computer = day(c.year, c.month, c.day) * 86400000LL +
                             ((c.hour * 60LL + c.minute) * 60 + c.second) * 1000 + c.millisecond;
    return station - computer;
}

}  // namespace

StationProbe::StationProbe(TSportIdentData& station, StationTimer& timer, const Clock& clock, int replyMs)
    : station_(station), timer_(timer), clock_(clock), replyMs_(replyMs) {}

// The four handlers set by Start are removed so that the station cannot call into a destroyed
// probe.
StationProbe::~StationProbe() {
    station_.OnChangeMode = nullptr;
    station_.OnBSMSysData = nullptr;
    station_.OnStationInfo = nullptr;
    station_.OnStationTime = nullptr;
}

// The probe steps are: direct mode, then system data, then station information, then, only for
// extended stations, the clock. Each reply asks for the next step and rearms the timeout, and a
// step that times out ends the probe with whatever has been gathered.
void StationProbe::Start(std::function<void(const ProbeResult&)> done) {
    done_ = std::move(done);
    station_.OnChangeMode = [this](uint8_t mode) {
        result_.answered = true;
        result_.msMode = mode;
        station_.ReadBSMSysData();
        Arm();
    };
    station_.OnBSMSysData = [this](const TBSMSystemData& d) {
        result_.answered = true;
        // Masters with a model below 7 are read with the chained legacy parts starting at 0x10;
        // others are read with a single extended read.
        station_.ReadSystemInfo(d.ModelNibble < 7 ? 1 : 0);
        Arm();
    };
    station_.OnStationInfo = [this](const TStationInfo& info) {
        result_.answered = true;
        result_.info = info;
        // The clock request is an extended command, so a legacy station finishes without a clock
        // reading.
        if (!info.Extended) {
            Finish();
            return;
        }
        station_.ReadStationTime();
        Arm();
    };
    station_.OnStationTime = [this](const StationClockReading& c) {
        result_.clock = c;
        // The computer's time is taken when the reply is handled, as close as this code can get to
        // the station's reading.
        result_.computerAt = clock_.Now();
        Finish();
    };
    station_.SetDirectMode();
    Arm();
}

void StationProbe::Arm() {
    // Each timeout is tagged with its step. For example, a reply arms step 4 while the timer for
    // step 3 is still pending; when that timer fires, 3 ≠ 4 and it does nothing.
    const int step = ++step_;
    timer_.After(replyMs_, [this, step] {
        if (step != step_ || !done_) return;
        Finish();
    });
}

void StationProbe::Finish() {
    // Raising the step makes every pending timeout stale. done_ is emptied before it is called, so
    // a late reply or timeout finds no callback.
    ++step_;
    if (!done_) return;
    auto done = std::move(done_);
    done_ = nullptr;
    done(result_);
}

ProbeReport DescribeProbe(const ProbeResult& r, uint32_t baud, uint32_t readingBaud) {
    ProbeReport out;
    const auto line = [&out](const std::string& name, const std::string& value) {
        out.lines.push_back(name + ": " + value);
    };
    line("speed", std::to_string(baud) + " baud");
    // msMode 0 means no mode reply arrived, and that line is left out.
    if (r.msMode) line("direct mode", r.msMode == 'M' ? "yes" : "no (remote)");
    // Without station information the report ends after speed and mode.
    if (!r.info) {
        out.warnings.push_back("the station did not send its system data");
        return out;
    }
    const TStationInfo& i = *r.info;
    line("model", ModelName(i));
    line("firmware", i.Firmware);
    line("serial", std::to_string(i.Serial));
    // The first three bytes of Raw08 are read as year from 2000, month and day.
    line("build date", Printf("%04d-%02d-%02d", 2000 + i.Raw08[0], i.Raw08[1], i.Raw08[2]));
    line("memory", std::to_string(i.MemoryKb) + " KB");
    line("mode", Printf("%d (%s)", i.Mode, std::string(StationModeName(i.Mode)).c_str()) +
                     (i.IsReadout ? ", a readout station" : ", not a readout station"));
    line("code", std::to_string(i.StationCode));
    line("extended protocol", i.Extended ? "on" : "off");
    line("handshake", i.Handshake ? "on" : "off");
    line("auto send", i.AutoSend ? "on" : "off");
    line("backup pointer", Printf("0x%06X", i.BackupPointer));
    if (r.clock) {
        const StationClockReading& c = *r.clock;
        const int64_t diff = ClockDifferenceMs(c, r.computerAt);
        // Seconds after midnight are split into hours, minutes and seconds, for example 45296 →
        // 12:34:56, and sub256 64 → .250.
        const std::string when = Printf("%04d-%02d-%02d %02d:%02d:%02d.%03d", c.year, c.month, c.day, c.seconds / 3600,
                                        c.seconds / 60 % 60, c.seconds % 60, c.sub256 * 1000 / 256);
        // The magnitude is shown to one decimal and the sign chooses the wording, so −1500 ms
        // reads as "1.5 s behind".
        const std::string by = Printf("%.1f s", static_cast<double>(std::llabs(diff)) / 1000.0);
        line("clock", when + ", " + (diff == 0 ? "the same as this computer's"
                                               : by + (diff > 0 ? " ahead of" : " behind") + " this computer's"));
    }
    if (i.AutoSend)
        out.warnings.push_back("auto send is on: the station sends punches on its own instead of letting cards be "
                               "read; switch auto send off");
    if (!i.Handshake)
        out.warnings.push_back("handshake is off: the station pushes card data without being asked; switch "
                               "handshake on");
    if (!i.Extended)
        out.warnings.push_back("the station speaks the legacy protocol: cards of series 8 and later cannot be read; "
                               "switch the extended protocol on");
    // The advice names the setting that matches the speed the station actually answered at.
    if (baud != readingBaud)
        out.warnings.push_back("the station answers at " + std::to_string(baud) + " baud but reading is set to " +
                               std::to_string(readingBaud) + " baud: " +
                               (baud == 38400 ? "read at high speed (--fast, HS(38400))"
                                              : "read without high speed (no --fast, HS(38400) off)"));
    return out;
}

}  // namespace orv
