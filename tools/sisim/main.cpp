// sisim: a SPORTident master station on a pseudo-terminal, driven by commands on standard input.
// Prints the device path of the terminal on its first line, then one line per station event.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sim_station.h"
#include "trace_replay.h"
#include "tessil/card/card_file.h"
#include "tessil/card/card_image_builder.h"

namespace {

// Printed both for --help, which then ends the program with status 0, and for the help script
// command, which is followed by an "ok" reply like every other command that succeeds.
const char* kHelp = R"(usage: sisim [options]
Opens a pseudo-terminal, prints its device path on the first line of standard output and acts as a SPORTident
master station on it. Station events are printed one per line; commands are read from standard input.

options:
  --legacy            legacy protocol (card messages "F" "I", "f", "F" "O"; legacy punches)
  --extended          extended protocol (default)
  --model N           master model nibble: 3, 7, 8, 10 ... (default 8)
  --control           control station (backup memory holds punch records) instead of a readout station
  --code N            station code (default 10)
  --autosend          the station sends punches on its own
  --compact           compact kind-6 backup images flag (system byte 0x33)
  --firmware XYZ      firmware text (default 580)
  --serial N          serial number (default 123456)
  --no-handshake      the station sends card data on its own instead of waiting to be asked (protocol bit 2 off)
  --gap-ms N          pause after each reply so that replies reach the host as separate chunks (default 10)
  --replay TRACE      play the station's side of a frame trace (tessil-cli read --trace) back instead of
                      simulating a station; the host must send what the trace has it send. Prints "end of
                      trace" when done, "error: trace line N: ..." when the host sends something else.
                      Script commands other than status and quit are refused while replaying.
  --help              this text

commands (one per line):
  insert FILE                     insert the card of a card file ("kind K" / "block N HEX" lines)
  gen KIND NUMBER [ITEM ...]      generate and insert a card of kind 5, 6, 8, 9, 15, 40 or 60; items:
                                  start=T finish=T check=T clear=T (T = seconds or H:MM:SS),
                                  CODE/T (a punch), random=N (N punches from code 31, one minute apart)
  out                             remove the card
  punch CARD T [TENTHS [DATE]]    a control punch (stored in backup memory, sent with --autosend); DATE is
                                  YYYY-MM-DD (2000-2063), else the station clock's date
  nak [N]                         answer the next N commands with NAK (default 1)
  corrupt                         corrupt the checksum or CRC of the next reply
  split N                         write the next reply in N chunks
  pull                            pull the card out instead of answering the next card read
  status                          print the station state
  quit                            end the simulator
Replies to commands: "ok" or "error: <reason>".
)";

// Accepts H:MM:SS or a plain count of seconds: "1:02:03" gives 3723 and "90" gives 90. Neither
// form checks ranges, so "0:99:00" gives 5940, and callers such as punch check the result
// themselves. In the colon form, anything after the seconds is not read.
bool ParseTime(const std::string& text, int32_t& out) {
    int h = 0, m = 0, s = 0;
    char c1, c2;
    std::istringstream in(text);
    if (text.find(':') != std::string::npos) {
        if (!(in >> h >> c1 >> m >> c2 >> s) || c1 != ':' || c2 != ':') return false;
        out = h * 3600 + m * 60 + s;
        return true;
    }
    // strtol must stop at the terminator, so "12a" is refused. The empty check is needed because
    // strtol on "" stops at once with *end already zero.
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end) return false;
    out = static_cast<int32_t>(v);
    return true;
}

orv::TSIPunch MakePunch(uint16_t code, int32_t t) {
    orv::TSIPunch p;
    p.Code = code;
    p.Time = t;
    return p;
}

// Reads KIND and NUMBER, then applies each item in order. Punches keep the order given, and a
// repeated start, finish, check or clear replaces the earlier one. Any bad item throws
// invalid_argument before a card image is built, so the command loop answers "error:" and no card
// is inserted.
orv::CardImage Generate(std::istringstream& args) {
    orv::CardContent content;
    if (!(args >> content.kind >> content.number)) throw std::invalid_argument("gen KIND NUMBER [ITEM ...]");
    std::string item;
    while (args >> item) {
        // '=' is looked for first, so an item holding both characters, such as "31/x=5", is
        // treated as key=value and fails as an unknown item.
        const auto eq = item.find('=');
        const auto slash = item.find('/');
        int32_t t = 0;
        if (eq != std::string::npos) {
            const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
            if (key == "random") {
                const int n = std::atoi(value.c_str());
                // Codes run 31, 32 ... 230 and then start again at 31. Times start at 36060 s and
                // rise 60 s each, so random=3 adds 31/36060, 32/36120 and 33/36180. The count
                // comes from atoi, so a non-number adds no punches and raises no error.
                for (int i = 0; i < n; ++i) content.punches.push_back(MakePunch(uint16_t(31 + i % 200), 36060 + 60 * i));
                continue;
            }
            // The time is parsed before the key is checked, so "bogus=x" is reported as a bad
            // time, not as an unknown item.
            if (!ParseTime(value, t)) throw std::invalid_argument("bad time in " + item);
            if (key == "start") content.start = MakePunch(0, t);
            else if (key == "finish") content.finish = MakePunch(0, t);
            else if (key == "check") content.check = MakePunch(0, t);
            else if (key == "clear") content.clear = MakePunch(0, t);
            else throw std::invalid_argument("unknown item " + item);
        } else if (slash != std::string::npos) {
            if (!ParseTime(item.substr(slash + 1), t)) throw std::invalid_argument("bad time in " + item);
            // The code before the slash is read with atoi, so a non-numeric code gives code 0
            // instead of an error.
            content.punches.push_back(MakePunch(uint16_t(std::atoi(item.substr(0, slash).c_str())), t));
        } else {
            throw std::invalid_argument("unknown item " + item);
        }
    }
    return orv::BuildCardImage(content);
}

// Command-line settings. config is handed to SimStation as it is. gapMs applies only to simulated
// replies, because replayed frames are written with no gap.
struct Options {
    orv::SimConfig config;
    int gapMs = 10;
    std::string replay;  // a frame trace to play back
};

// A whole number in [min, max] or an error that names the option and the range.
long long WholeNumber(const std::string& what, const std::string& text, long long min, long long max) {
    long long v = 0;
    const char* end = text.data() + text.size();
    // from_chars must take the whole text, so "12x", " 12" and "+12" are refused. A value too
    // large for long long also fails through ec. For example, "--code 0" throws "--code needs a
    // whole number from 1 to 1023, not "0"".
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end || v < min || v > max)
        throw std::invalid_argument(what + " needs a whole number from " + std::to_string(min) + " to " +
                                    std::to_string(max) + ", not \"" + text + "\"");
    return v;
}

// YYYY-MM-DD within the years a station record can hold.
orv::SimDate ParseDate(const std::string& text) {
    // The year range 2000-2063 matches the six-bit year field (year - 2000) of an eight-byte
    // control backup record. Characters after the day are not read.
    orv::SimDate d;
    char dash1 = 0, dash2 = 0;
    std::istringstream in(text);
    if (!(in >> d.year >> dash1 >> d.month >> dash2 >> d.day) || dash1 != '-' || dash2 != '-' || d.year < 2000 ||
        d.year > 2063 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31)
        throw std::invalid_argument("DATE takes YYYY-MM-DD from 2000 to 2063, not \"" + text + "\"");
    return d;
}

// An optional count after a script command ("nak 3"); def when none is given.
int CountArgument(std::istringstream& in, const std::string& cmd, int def, int max) {
    // A word after the command must be a whole number from 1 to max, so "nak 0" and "nak x" are
    // refused with the command named in the message. Extra words after it are ignored.
    std::string word;
    if (!(in >> word)) return def;
    return static_cast<int>(WholeNumber(cmd, word, 1, max));
}

// Returns false only for --help, after printing the text, and main then exits with 0. Bad options
// throw, and main exits with 2. Later options override earlier ones, so "--legacy --extended"
// leaves the extended protocol on.
bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as this option's value and moves i past it, so the loop does not
        // read that value as an option.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << kHelp;
            return false;
        } else if (a == "--legacy") o.config.extended = false;
        else if (a == "--extended") o.config.extended = true;
        else if (a == "--model") o.config.model = static_cast<int>(WholeNumber(a, next(), 0, 15));
        else if (a == "--control") o.config.readout = false;
        else if (a == "--code") o.config.code = static_cast<uint16_t>(WholeNumber(a, next(), 1, 1023));
        else if (a == "--autosend") o.config.autoSend = true;
        else if (a == "--compact") o.config.compact = true;
        else if (a == "--firmware") o.config.firmware = next();
        else if (a == "--serial") o.config.serial = static_cast<uint32_t>(WholeNumber(a, next(), 0, 0xFFFFFFFFLL));
        else if (a == "--no-handshake") o.config.handshake = false;
        else if (a == "--gap-ms") o.gapMs = static_cast<int>(WholeNumber(a, next(), 0, 10000));
        else if (a == "--replay") o.replay = next();
        else throw std::invalid_argument("unknown option " + a);
    }
    return true;
}

// Loops until every byte is written, because a write on the pseudo-terminal can take only part of
// the buffer. EINTR and EAGAIN wait 1 ms and retry. Any other error returns with the rest
// unwritten and no report.
void WriteAll(int fd, const orv::Bytes& b, int gapMs) {
    size_t done = 0;
    while (done < b.size()) {
        const ssize_t n = ::write(fd, b.data() + done, b.size() - done);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                usleep(1000);
                continue;
            }
            return;
        }
        done += static_cast<size_t>(n);
    }
    // A short gap so that separate writes reach the reader as separate chunks.
    if (gapMs > 0) usleep(static_cast<useconds_t>(gapMs) * 1000);
}

// Monotonic milliseconds for replay timing. Changes to the wall clock and the simulated station's
// clock offset do not affect it.
int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::vector<orv::TraceEntry> ReadTrace(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::invalid_argument("cannot open trace " + path);
    return orv::ParseTrace(f);
}

}  // namespace

// Exits with 2 for bad options or an unreadable trace, and with 1 when the pseudo-terminal cannot
// be set up or when quit follows a failed replay. Otherwise it exits with 0, including when
// standard input ends, even after a failed replay.
int main(int argc, char** argv) {
    Options opt;
    std::vector<orv::TraceEntry> trace;
    try {
        if (!ParseOptions(argc, argv, opt)) return 0;
        // The trace is read before the terminal opens, so a bad file fails before any device path
        // is printed.
        if (!opt.replay.empty()) trace = ReadTrace(opt.replay);
    } catch (const std::exception& e) {
        std::cerr << "sisim: " << e.what() << "\n";
        return 2;
    }

    // O_NOCTTY keeps the terminal from becoming the simulator's controlling terminal. grantpt and
    // unlockpt must both succeed before the slave side can be opened.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("sisim: pseudo-terminal");
        return 1;
    }
    const char* slaveName = ptsname(master);
    if (!slaveName) {
        std::perror("sisim: ptsname");
        return 1;
    }
    const std::string device = slaveName;
    // Keep the terminal side open in raw mode: no echo or line editing before the host sets its own mode, and
    // no hang-up on the master side while the host is not connected.
    const int slave = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    // A failed open is not fatal: the terminal mode is left as it is, and no slave descriptor is
    // closed at the end.
    if (slave >= 0) {
        termios t{};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }

    // std::endl flushes, so a parent reading through a pipe gets the path as the first line before
    // any event output.
    std::cout << device << std::endl;
    // Simulated replies are written with the configured gap. The lambdas capture master and opt by
    // reference, and both outlive sim inside main.
    orv::SimStation sim(
        opt.config, [&](const orv::Bytes& b) { WriteAll(master, b, opt.gapMs); },
        [](const std::string& line) { std::cout << line << std::endl; });

    // While replay is set, bytes from the host go to it instead of sim, and sim sends nothing.
    std::unique_ptr<orv::TraceReplay> replay;
    if (!opt.replay.empty())
        replay = std::make_unique<orv::TraceReplay>(
            std::move(trace), [&](const orv::Bytes& b) { WriteAll(master, b, 0); },
            [](const std::string& line) { std::cout << line << std::endl; });

    std::string pendingInput;
    // -1 makes poll wait with no timeout. With a replay, the value Pump returns becomes the next
    // poll timeout.
    int waitMs = -1;
    for (;;) {
        // Rebuilt on each pass so revents starts cleared.
        pollfd fds[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, waitMs) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents & POLLIN) {
            uint8_t buf[512];
            // Chunks may hold part of a frame or several frames. Receive buffers them, so frames
            // can span reads. A read of 0 or an error is ignored here.
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0 && replay) replay->Receive(orv::Bytes(buf, buf + n), SteadyMs());
            else if (n > 0) sim.Receive(orv::Bytes(buf, buf + n));
        }
        // Pump runs after every wake-up, including timeouts and standard-input-only wake-ups, so
        // timed trace output goes out even when the host sends nothing.
        if (replay) waitMs = replay->Pump(SteadyMs());
        // POLLHUP is included so a closed standard input still reaches read, which returns 0 and
        // ends the loop.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buf[512];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) break;  // end of input ends the simulator
            // Lines may arrive split across reads. pendingInput keeps the unfinished tail until
            // its newline arrives, so a last line without a newline is never run.
            pendingInput.append(buf, static_cast<size_t>(n));
            size_t nl;
            while ((nl = pendingInput.find('\n')) != std::string::npos) {
                const std::string line = pendingInput.substr(0, nl);
                pendingInput.erase(0, nl + 1);
                std::istringstream in(line);
                std::string cmd;
                // Blank lines and lines whose first word starts with '#' are skipped with no
                // reply.
                if (!(in >> cmd) || cmd[0] == '#') continue;
                try {
                    // Replies ok and returns from main at once, skipping the closes below. The
                    // descriptors are released when the process exits.
                    if (cmd == "quit") {
                        std::cout << "ok" << std::endl;
                        return replay && replay->Failed() ? 1 : 0;
                    } else if (cmd == "help") {
                        std::cout << kHelp;
                    } else if (replay && cmd != "status") {
                        throw std::invalid_argument(cmd + " is not taken while a trace is replayed");
                    } else if (cmd == "insert") {
                        std::string file;
                        in >> file;
                        // With no file name, file stays empty, the open fails, and the reply is
                        // "cannot open ".
                        std::ifstream f(file);
                        if (!f) throw std::invalid_argument("cannot open " + file);
                        sim.InsertCard(orv::ReadCardFile(f));
                    } else if (cmd == "gen") {
                        sim.InsertCard(Generate(in));
                    } else if (cmd == "out") {
                        sim.RemoveCard();
                    } else if (cmd == "punch") {
                        // The time must fall within one day, 0 to 86399, because the station
                        // records seconds within a half day plus an afternoon bit. A non-numeric
                        // CARD fails here too.
                        int32_t card = 0, t = 0;
                        std::string ts, tenthsText, dateText;
                        if (!(in >> card >> ts) || !ParseTime(ts, t) || t < 0 || t >= 86400)
                            throw std::invalid_argument("punch CARD T [TENTHS [DATE]]");
                        int tenths = 0;
                        // TENTHS becomes the 1/256-second byte in Punch. DATE is read only after
                        // TENTHS, so giving a date requires giving tenths.
                        if (in >> tenthsText) tenths = static_cast<int>(WholeNumber("TENTHS", tenthsText, 0, 9));
                        std::optional<orv::SimDate> date;
                        if (in >> dateText) date = ParseDate(dateText);
                        sim.Punch(card, static_cast<uint32_t>(t), static_cast<uint8_t>(tenths), date);
                    } else if (cmd == "nak") {
                        // Each counted NAK answers one whole incoming frame. The default is 1 and
                        // the maximum 1000.
                        sim.InjectNak(CountArgument(in, cmd, 1, 1000));
                    } else if (cmd == "corrupt") {
                        sim.CorruptNext();
                    } else if (cmd == "split") {
                        // The default of 2 chunks applies when no count follows "split".
                        sim.SplitNext(CountArgument(in, cmd, 2, 1000));
                    } else if (cmd == "pull") {
                        sim.PullOnNextRead();
                    } else if (cmd == "status") {
                        // While replaying, status reports the replay state instead of the station
                        // description. Failed is checked before Finished.
                        if (replay)
                            std::cout << (replay->Failed() ? "replay failed" : replay->Finished() ? "replay finished"
                                                                                                  : "replaying")
                                      << std::endl;
                        else
                            std::cout << sim.Describe() << std::endl;

                    } else {
                        throw std::invalid_argument("unknown command " + cmd + " (try help)");
                    }
                    // ok is printed only when the command returned. Any exception from the
                    // handlers, such as SimStation refusing a second card, becomes "error:
                    // <reason>" instead.
                    std::cout << "ok" << std::endl;
                } catch (const std::exception& e) {
                    std::cout << "error: " << e.what() << std::endl;
                }
            }
        }
    }
    // Reached when poll fails with an error other than EINTR, or when standard input ends.
    if (slave >= 0) ::close(slave);
    ::close(master);
    return 0;
}
