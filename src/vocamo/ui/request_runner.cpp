// The request connection's thread.
#include "vocamo/ui/request_runner.h"

#include <QPointer>

namespace orv {

RequestRunner::RequestRunner(QObject* parent) : QObject(parent) {
    QPointer<RequestRunner> self(this);
    // The log callback may run on the worker thread, so each line is queued to this object's
    // thread. The QPointer drops lines that arrive after destruction.
    connection_ = std::make_unique<TdmYhendus2006>(transport_, SystemClock::Instance(), [self](const std::string& line) {
        const QString text = QString::fromStdString(line);
        QMetaObject::invokeMethod(self.data(), [self, text] { if (self) emit self->logLine(text); }, Qt::QueuedConnection);
    });
    // The worker has no parent so it can move to the thread; it is deleted once the thread
    // finishes.
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

RequestRunner::~RequestRunner() {
    // Blocks until Disconnect has run on the worker thread, after any jobs queued before it, and
    // only then stops the thread.
    QMetaObject::invokeMethod(worker_, [this] { connection_->Disconnect(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void RequestRunner::Post(Job job, Done done) {
    // pending_ is only touched on this object's thread: here and in the queued completion.
    if (pending_++ == 0) emit busyChanged(true);
    TdmYhendus2006* conn = connection_.get();
    QMetaObject::invokeMethod(
        worker_,
        [this, conn, job = std::move(job), done = std::move(done)] {
            job(*conn);
            // The offset is read on the worker right after the job and carried to the completion
            // by value.
            const int offset = conn->ClockOffset();
            QMetaObject::invokeMethod(
                this,
                [this, done, offset] {
                    emit clockOffsetKnown(offset);
                    if (done) done();
                    if (--pending_ == 0) emit busyChanged(false);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void RequestRunner::Drain() {
    // Queued calls run in order, so when this empty blocking call returns, every job posted
    // earlier has run.
    QMetaObject::invokeMethod(worker_, [] {}, Qt::BlockingQueuedConnection);
}

}  // namespace orv
