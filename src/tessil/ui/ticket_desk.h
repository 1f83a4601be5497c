// TicketDesk: the readout window's printing and sounds. Tickets go to a print queue served on its own
// thread (the layout and printer of the main window); its log lines come back to the window's thread through
// the logLine signal. Sounds play from the program directory.
#pragma once
#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "tessil/print/layout_list.h"
#include "tessil/print/print_queue.h"
#include "tessil/print/ticket_input.h"
#include "tessil/print/qt/sound_player.h"

namespace orv {

struct PrintSetup {
    bool on = false;
    LayoutChoice layout;
    std::string target;  // "printer:NAME" or "pdf:DIR"
    SpeedOption speed = SpeedOption::None;
    bool labelForStand = false;
    std::string advert;
};

class TicketDesk : public QObject {
    Q_OBJECT
public:
    explicit TicketDesk(std::string programDir, QObject* parent = nullptr);
    ~TicketDesk() override;

    // Prepares the printer of the setup; returns the problems of the layout file or why nothing will print.
    std::vector<std::string> Configure(const PrintSetup& setup);
    // Prints on the given printer instead (a printer of the caller's own, e.g. in tests).
    void UsePrinter(std::unique_ptr<TicketPrinter> printer);
    const PrintSetup& Setup() const { return setup_; }
    bool Printing() const { return queue_ != nullptr; }

    // Queues a ticket (nothing when printing is off). Returns at once.
    void Print(TicketInput in);
    size_t Waiting() const { return queue_ ? queue_->Waiting() : 0; }
    size_t Failed() const { return queue_ ? queue_->Failed().size() : 0; }
    size_t ReprintFailed() { return queue_ ? queue_->ReprintFailed() : 0; }
    // Prints what waits (and the collected A4 page) and stops the queue.
    void Close();
    // Blocks until the queue is empty (tests, screenshots).
    void WaitIdle();

    SoundPlayer& Sounds() { return sounds_; }

    // The date printed at the foot of a ticket: today in the short form.
    static std::string Today();

signals:
    void logLine(const QString& line);

private:
    void StartQueue(std::unique_ptr<TicketPrinter> printer);

    std::string programDir_;
    PrintSetup setup_;
    std::unique_ptr<PrintQueue> queue_;
    SoundPlayer sounds_;
};

}  // namespace orv
