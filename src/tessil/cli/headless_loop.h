// The event loop of the headless commands: a QCoreApplication that ends on SIGINT or SIGTERM, and lines typed
// on standard input handed to a callback without blocking the loop.
#pragma once
#include <functional>
#include <memory>
#include <string>

class QCoreApplication;
class QSocketNotifier;

namespace orv::cli {

class HeadlessLoop {
public:
    HeadlessLoop();
    ~HeadlessLoop();
    HeadlessLoop(const HeadlessLoop&) = delete;
    HeadlessLoop& operator=(const HeadlessLoop&) = delete;

    // Every line read from standard input (without its line end; a last line without one counts too); onEnd runs
    // once at the end of input.
    void OnInputLine(std::function<void(const std::string&)> fn, std::function<void()> onEnd = {});
    // Runs until Quit, SIGINT or SIGTERM.
    void Run();
    void Quit();
    // True when the loop ended by a signal.
    bool Signalled() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace orv::cli
