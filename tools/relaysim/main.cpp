// vocamo-relay-sim: a relay data server for Vocamo's relay board, on 127.0.0.1.
//   vocamo-relay-sim [--port P] [--push-every SECONDS]
// Prints "listening on 127.0.0.1:PORT" when ready; runs until stopped (SIGINT/SIGTERM).
// With --push-every it runs the next changeover every so many seconds and pushes its "Z" line.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "relay_script.h"
#include "script_server.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    int port = 0, pushEvery = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--port" || a == "--push-every") && i + 1 < argc) {
            (a == "--port" ? port : pushEvery) = std::atoi(argv[++i]);
        } else {
            std::cerr << "usage: vocamo-relay-sim [--port P] [--push-every SECONDS]\n";
            return 2;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    orv::tools::RelayScript script;
    try {
        orv::tools::ScriptServer server([&](const std::string& line, auto& s) { script.Handle(line, s); }, 
                                        "O*V Welcome to ResultService", port);
        std::cout << "listening on 127.0.0.1:" << server.Port() << std::endl;
        int ticks = 0;
        while (!g_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (pushEvery > 0 && ++ticks >= pushEvery * 10) {
                ticks = 0;
                const std::string z = script.NextChangeover();
                if (!z.empty()) server.Push(z);
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "vocamo-relay-sim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
