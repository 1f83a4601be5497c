// The test data server.
#include "test_data_server.h"

#include <stdexcept>

#include "common/clock.h"
#include "event_fixture.h"
#include "orvalis/server/client_list.h"
#include "orvalis/server/server_log.h"
#include "orvalis/server/qt/data_server.h"

namespace orv::test {

// The event fixture, log and client list are declared before server, so they are destroyed after
// it, and the server never outlives what it was handed.
struct TestDataServer::Impl {
    ServerEventFixture event;
    ServerLog log{SystemClock::Instance()};
    ClientList clients;
    std::unique_ptr<DataServer> server;
};

TestDataServer::TestDataServer() : impl_(std::make_unique<Impl>()) {
    ServerSettings settings;
    // Port 0 lets the system choose a free port; Port() reports the one actually bound.
    settings.port = 0;
    impl_->server = std::make_unique<DataServer>(DataServerConfig{impl_->event.Dir(), 1, settings, QHostAddress::LocalHost},
                                                 impl_->log, impl_->clients, SystemClock::Instance());
    std::string error;
    // A server that cannot listen throws with its error text, so the test fails at setup.
    if (!impl_->server->Start(&error)) throw std::runtime_error(error);
}

TestDataServer::~TestDataServer() = default;

int TestDataServer::Port() const { return impl_->server->Port(); }

}  // namespace orv::test
