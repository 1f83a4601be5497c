// The private scheduler: configuration files written at start, cupsd in the foreground as a child process.
#include "private_cups.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

// Handed to posix_spawn in Start, so cupsd runs with the same environment as the test process.
extern char** environ;

namespace orv::test {

namespace fs = std::filesystem;

namespace {

// Start checks that this path exists before it creates any file, and passes it to posix_spawn both
// as the program and as argv[0].
constexpr const char* kCupsd = "/usr/sbin/cupsd";

// The stream truncates any existing file. If the file cannot be opened, nothing is written and no
// error is reported.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// True only when something accepts a connection on the Unix socket at path, which means cupsd is
// listening and not merely that the socket file exists.
bool SocketAnswers(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr was zero-initialised and at most sun_path minus one bytes are copied, so the name
    // always ends in a zero byte. A longer path is cut short and would name a different socket.
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

// mkdtemp replaces the XXXXXX in tmpl in place. On failure dir_ stays empty, Start then refuses
// with "no temporary folder", and the destructor removes nothing.
PrivateCups::PrivateCups() {
    char tmpl[] = "/tmp/private_cups_XXXXXX";
    dir_ = ::mkdtemp(tmpl) ? tmpl : "";
}

PrivateCups::~PrivateCups() {
    // Stops cupsd before its folder is removed. The error_code overload of remove_all keeps a
    // failed removal from throwing out of the destructor.
    Stop();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
}

bool PrivateCups::Start() {
    if (!fs::exists(kCupsd)) {
        why_ = std::string(kCupsd) + " is not installed (Debian package cups)";
        return false;
    }
    if (dir_.empty()) {
        why_ = "no temporary folder";
        return false;
    }
    // Creates the folders that cups-files.conf names below: spool, tmp, cache, state and log.
    // bin/backend holds the private backend. These calls throw if a folder cannot be made.
    for (const char* sub : {"spool", "tmp", "cache", "state", "log", "bin/backend"}) fs::create_directories(dir_ + "/" + sub);
    // Filters and helpers of the system; the backend is ours.
    for (const char* sub : {"filter", "daemon", "notifier", "cgi-bin", "driver", "monitor"}) {
        // Uses the error_code overload so that a missing system folder or a link left from an
        // earlier attempt does not abort Start. Such a link is then simply absent.
        std::error_code ec;
        fs::create_symlink(std::string("/usr/lib/cups/") + sub, dir_ + "/bin/" + sub, ec);
    }
    // Writes the backend script. Run with no arguments, it prints the device line that cupsd uses
    // to list it. Otherwise it strips "keep:" from DEVICE_URI and appends the job's file ($6), or
    // stdin when there is none, to the path that remains.
    const std::string backend = dir_ + "/bin/backend/keep";
    WriteFile(backend,
              "#!/bin/sh\n"
              "[ $# -eq 0 ] && { echo 'direct keep \"Unknown\" \"Keep\"'; exit 0; }\n"
              "out=${DEVICE_URI#keep:}\n"
              "if [ -n \"$6\" ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n");
    ::chmod(backend.c_str(), 0700);
    // Listens on the socket inside the temporary folder, so Server() names the same path that the
    // clients and SocketAnswers use.
    WriteFile(dir_ + "/cupsd.conf",
              "Listen " + Server() + "\nLogLevel warn\nBrowsing No\nWebInterface No\n"
              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    WriteFile(dir_ + "/cups-files.conf",
              "FileDevice Yes\nServerRoot " + dir_ + "\nRequestRoot " + dir_ + "/spool\nTempDir " + dir_ +
                  "/tmp\nCacheDir " + dir_ + "/cache\nStateDir " + dir_ + "/state\nErrorLog " + dir_ +
                  "/log/error_log\nAccessLog " + dir_ + "/log/access_log\nPageLog " + dir_ + "/log/page_log\n"
                  "ServerBin " + dir_ + "/bin\nDataDir /usr/share/cups\n");
    // The queue's DeviceURI is keep: plus received.prn in the folder, which is the file that
    // Received reads back.
    WriteFile(dir_ + "/printers.conf", "<Printer rawq>\nDeviceURI keep:" + dir_ +
                                           "/received.prn\nState Idle\nAccepting Yes\nShared No\n</Printer>\n");
    ::chmod(dir_.c_str(), 0777);

    const std::string c = dir_ + "/cupsd.conf";
    const std::string s = dir_ + "/cups-files.conf";
    // -f keeps cupsd in the foreground, so pid_ is cupsd itself and Stop can signal it and wait
    // for it.
    const char* argv[] = {kCupsd, "-f", "-c", c.c_str(), "-s", s.c_str(), nullptr};
    if (::posix_spawn(&pid_, kCupsd, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        pid_ = -1;
        why_ = "cupsd could not be started";
        return false;
    }
    // Makes up to 200 polls 50 ms apart, about ten seconds in all, before giving up.
    for (int i = 0; i < 200; ++i) {
        if (SocketAnswers(Server())) return true;
        int status = 0;
        // With WNOHANG, waitpid returns pid_ only when cupsd has already exited. That reaps it,
        // and resetting pid_ keeps Stop from waiting on it again.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            why_ = "cupsd ended at once (see " + dir_ + "/log/error_log)";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    why_ = "cupsd did not open its socket";
    return false;
}

void PrivateCups::Stop() {
    // Returns at once when cupsd was never started or has already been reaped, so Stop can be
    // called more than once, including from the destructor.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

// Rereads the whole file on each pass instead of tracking an offset. The do-while reads at least
// once, even with timeoutMs 0. At the timeout it returns whatever was there, which may be shorter
// than minBytes, or empty if the file does not exist yet.
std::string PrivateCups::Received(size_t minBytes, int timeoutMs) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string data;
    do {
        std::ifstream in(dir_ + "/received.prn", std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), {});
        if (data.size() >= minBytes) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return data;
}

}  // namespace orv::test
