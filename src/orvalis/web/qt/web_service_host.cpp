// Start and end of the web service's thread.
#include "orvalis/web/qt/web_service_host.h"

#include <QThread>

namespace orv {

template <typename Fn>
void WebServiceHost::OnServiceThread(Fn fn) {
    // Waits until fn has run on the service's thread, so fn may capture the caller's locals by
    // reference; called from the service's own thread it would never return.
    QMetaObject::invokeMethod(anchor_, fn, Qt::BlockingQueuedConnection);
}

WebServiceHost::WebServiceHost(WebServiceConfig config, const Clock& clock) : thread_(std::make_unique<QThread>()) {
    thread_->setObjectName("web service");
    anchor_ = new QObject;  // freed in the destructor, after its thread ended
    anchor_->moveToThread(thread_.get());
    thread_->start();
    std::string error;
    // config is moved and error is filled inside the lambda; both stay valid because the call
    // waits for the lambda to finish.
    OnServiceThread([&] {
        service_ = std::make_unique<WebService>(std::move(config), clock);
        if (!service_->Start(&error)) {
            service_.reset();
            return;
        }
        port_ = service_->Port();
        addressLines_ = service_->AddressLines();
    });
    // No destructor runs when a constructor throws, so the thread is ended and anchor_ freed here
    // before the error leaves.
    if (!service_) {
        thread_->quit();
        thread_->wait();
        delete anchor_;
        anchor_ = nullptr;
        throw WebServiceError(error);
    }
}

WebServiceHost::~WebServiceHost() {
    if (anchor_) {
        // The service is freed on the thread that made it, before that thread stops.
        OnServiceThread([this] { service_.reset(); });
        thread_->quit();
        thread_->wait();
        delete anchor_;
    }
}

void WebServiceHost::Listen(PushHub& hub) {
    OnServiceThread([this, &hub] { service_->Listen(hub); });
}

void WebServiceHost::Notify(const std::string& line) { service_->Notify(line); }

}  // namespace orv
