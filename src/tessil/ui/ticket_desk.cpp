// TicketDesk: printer choice, queue and sounds.
#include "tessil/ui/ticket_desk.h"

#include <QDate>
#include <QLocale>

#include "tessil/print/qt/ticket_printers.h"

namespace orv {

TicketDesk::TicketDesk(std::string programDir, QObject* parent)
    : QObject(parent), programDir_(std::move(programDir)), sounds_(QString::fromStdString(programDir_), this) {}

// Closing in the destructor prints what waits and stops the queue's thread before the members are
// destroyed.
TicketDesk::~TicketDesk() { Close(); }

std::vector<std::string> TicketDesk::Configure(const PrintSetup& setup) {
    // Any earlier queue is closed first. The setup is stored even when printing is off, and then
    // no queue exists and Printing() is false.
    Close();
    setup_ = setup;
    if (!setup.on) return {};
    try {
        TicketPrinterChoice choice = MakeTicketPrinter(setup.target, setup.layout, programDir_);
        std::vector<std::string> problems;
        // Each layout problem is prefixed with the layout's text. A throw instead yields the
        // single line "No printing: ...", and no queue is started.
        for (const std::string& p : choice.problems) problems.push_back(setup.layout.text + ": " + p);
        StartQueue(std::move(choice.printer));
        return problems;
    } catch (const std::exception& e) {
        return {std::string("No printing: ") + e.what()};
    }
}

void TicketDesk::UsePrinter(std::unique_ptr<TicketPrinter> printer) {
    Close();
    // UsePrinter always turns printing on, whatever the stored setup said.
    setup_.on = true;
    StartQueue(std::move(printer));
}

void TicketDesk::StartQueue(std::unique_ptr<TicketPrinter> printer) {
    // The queue's thread posts its lines to this object's thread; Close joins that thread before the desk goes
    // away, and posted events of a deleted object are dropped.
    queue_ = std::make_unique<PrintQueue>(std::move(printer), [this](const std::string& line) {
        // The text is copied into the queued lambda because line belongs to the queue thread's
        // call.
        const QString text = QString::fromStdString(line);
        QMetaObject::invokeMethod(this, [this, text] { emit logLine(text); }, Qt::QueuedConnection);
    });
}

void TicketDesk::Print(TicketInput in) {
    if (!queue_) return;
    // The date is stamped when the ticket is submitted, not when it prints.
    queue_->Submit(std::move(in), Today());
}

void TicketDesk::Close() {
    // Close does nothing when no queue exists, so repeated calls are harmless.
    if (!queue_) return;
    queue_->Close();
    queue_.reset();
}

void TicketDesk::WaitIdle() {
    if (queue_) queue_->WaitIdle();
}

std::string TicketDesk::Today() {
    // The system locale's short date format is used.
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
}

}  // namespace orv
