// orvalis-cli serve with the web service as a child process for the tests: started on
// 127.0.0.1 with ports the system picks, its ports read from its output, stopped with
// SIGTERM.
#pragma once
#include <sys/types.h>

#include <string>
#include <thread>
#include <vector>

namespace orv::test {

class ServeProcess {
public:
    // Starts "orvalis-cli serve EVENT_DIR --port 0 --address 127.0.0.1 --web-port 0
    // --web-root WEB_ROOT" plus extra arguments. Ok() tells whether both ports were read.
    ServeProcess(const std::string& eventDir, const std::string& webRoot, const std::vector<std::string>& extra = {});
    ~ServeProcess();
    ServeProcess(const ServeProcess&) = delete;
    ServeProcess& operator=(const ServeProcess&) = delete;

    bool Ok() const { return dataPort_ > 0 && webPort_ > 0; }
    int DataPort() const { return dataPort_; }
    int WebPort() const { return webPort_; }
    const std::string& Output() const { return output_; }
    bool Running();  // the process has not ended
    pid_t Pid() const { return pid_; }
    // The process's resident size now (MB, from /proc), 0 when unknown.
    double RssMb() const;
    // SIGTERM and wait; the exit status (-1 when it did not end normally).
    int Stop();

    // The orvalis-cli of this build, empty when it is not there.
    static std::string CliPath();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int dataPort_ = 0, webPort_ = 0;
    std::string output_;
    std::thread drain_;  // keeps reading the output so that the server never blocks on it
};

}  // namespace orv::test
