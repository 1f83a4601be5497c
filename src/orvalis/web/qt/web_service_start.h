// Starting the web service beside the data server, for the server window and for
// orvalis-cli serve: the configuration from the event's settings, the subscription to the
// data server's notifications and the "WebService: http://…" log lines.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>

#include "orvalis/web/qt/web_service_host.h"

namespace orv {

class DataServer;
class ServerLog;

// Port seWebServicePort of "setup.ini", document folder programDir + "/localweb", the event's
// name and number of races, the result texts' fraction digits.
WebServiceConfig WebServiceConfigFor(const std::string& eventDir, const std::string& programDir, int race);

// Starts the service on its own thread, has it listen to the data server's notifications and
// logs its addresses. Throws WebServiceError.
std::unique_ptr<WebServiceHost> StartWebService(WebServiceConfig config, const Clock& clock, DataServer& server,
                                            ServerLog& log);

}  // namespace orv
