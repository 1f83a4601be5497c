// HeadlessLoop: signals through a self-pipe, standard input through a socket notifier.
#include "tessil/cli/headless_loop.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace orv::cli {

namespace {
// The process-wide self-pipe: the signal handler writes into index 1 and the loop's notifier reads
// index 0. It is created by the first HeadlessLoop and kept for later ones; -1 means it was not
// created.
int g_signalPipe[2] = {-1, -1};

// This runs in signal context, so it only calls write(). The byte's value is never read. On a
// non-blocking pipe that is already full the write fails and is ignored, since one unread byte
// already wakes the loop.
void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// A plain QCoreApplication is made only when no application exists, so an application made earlier
// by EnsureTicketApp is reused. argc and argv are static because the application keeps referring
// to them for its whole life.
QCoreApplication& App() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "tessil-cli";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
    return *QCoreApplication::instance();
}
}  // namespace

struct HeadlessLoop::State {
    std::unique_ptr<QSocketNotifier> signalNotifier;
    std::unique_ptr<QSocketNotifier> input;
    std::function<void(const std::string&)> onLine;
    std::function<void()> onEnd;
    std::string pending;
    bool signalled = false;
    struct sigaction oldInt {}, oldTerm {};
};

HeadlessLoop::HeadlessLoop() : s_(std::make_unique<State>()) {
    App();
    // When pipe2 fails the read end stays -1, and no notifier is made below.
    if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) g_signalPipe[0] = -1;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    // The previous handlers are saved so that the destructor can put them back.
    sigaction(SIGINT, &sa, &s_->oldInt);
    sigaction(SIGTERM, &sa, &s_->oldTerm);
    if (g_signalPipe[0] >= 0) {
        s_->signalNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        // The handler drains every byte, so several signals that arrive together end the loop
        // once. signalled is set before quit, so Signalled() is already true when Run returns.
        QObject::connect(s_->signalNotifier.get(), &QSocketNotifier::activated, [this] {
            char buf[16];
            while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
            }
            s_->signalled = true;
            QCoreApplication::quit();
        });
    }
}

HeadlessLoop::~HeadlessLoop() {
    sigaction(SIGINT, &s_->oldInt, nullptr);
    sigaction(SIGTERM, &s_->oldTerm, nullptr);
}

void HeadlessLoop::OnInputLine(std::function<void(const std::string&)> fn, std::function<void()> onEnd) {
    s_->onLine = std::move(fn);
    s_->onEnd = std::move(onEnd);
    s_->input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(s_->input.get(), &QSocketNotifier::activated, [this] {
        char buf[512];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        // End of input and a read error are treated alike. The notifier is disabled because an
        // input at its end would otherwise report as readable again and again.
        if (n <= 0) {
            s_->input->setEnabled(false);  // end of input
            std::string last;
            last.swap(s_->pending);
            // A final line without a newline is delivered first, then onEnd runs.
            if (!last.empty() && last.back() == '\r') last.pop_back();
            if (!last.empty() && s_->onLine) s_->onLine(last);
            if (s_->onEnd) s_->onEnd();
            return;
        }
        // A line can arrive split across reads, and pending keeps the unfinished tail. For
        // example, reads of "se" and then "nd\n" deliver the single line "send".
        s_->pending.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = s_->pending.find('\n')) != std::string::npos) {
            std::string line = s_->pending.substr(0, nl);
            s_->pending.erase(0, nl + 1);
            // A CRLF line end loses its \r as well.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (s_->onLine) s_->onLine(line);
        }
    });
}

// exec blocks until QCoreApplication::quit, which comes from Quit or from the signal notifier.
void HeadlessLoop::Run() { QCoreApplication::exec(); }

// Queued, so that a Quit before Run still ends the loop.
void HeadlessLoop::Quit() { QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection); }

// The flag is never reset, so it stays true for any later Run on this loop.
bool HeadlessLoop::Signalled() const { return s_->signalled; }

}  // namespace orv::cli
