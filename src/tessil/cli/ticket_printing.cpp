// Headless ticket printing.
#include "tessil/cli/ticket_printing.h"

#include <QGuiApplication>

#include <ctime>
#include <ostream>

#include "tessil/cli/cli_options.h"
#include "tessil/flow/readout_flow.h"
#include "tessil/print/layout_list.h"
#include "tessil/print/qt/ticket_printers.h"
#include "tessil/print/ticket_from_record.h"
#include "tessil/settings/station_dir.h"

namespace orv::cli {

// Without --print the target stays empty and the program folder is not opened. A failure to open
// that folder becomes a UsageError, so callers report it as a usage mistake.
TicketOptions TicketOptionsFrom(const CliOptions& o) {
    TicketOptions t;
    t.target = o.Value("--print").value_or("");
    // When --layout is absent, the layout keeps TicketOptions' own default.
    t.layout = o.Value("--layout").value_or(t.layout);
    // The same folder as the window's, seeded with the shipped layouts, so "--layout Receipt80.spd"
    // is found as the window finds it.
    try {
        if (!t.target.empty()) t.programDir = OpenStationDir(o.Value("--program-dir"));
    } catch (const std::runtime_error& e) {
        throw UsageError(e.what());
    }
    t.advert = o.Value("--advert").value_or("");
    t.labelForStand = o.Flag("--label");
    const std::string speed = o.Value("--speed").value_or("none");
    if (speed == "kmh") t.speed = SpeedOption::Kmh;
    else if (speed == "minkm") t.speed = SpeedOption::MinKm;
    else if (speed != "none") throw UsageError("--speed takes kmh, minkm or none, not " + speed);
    return t;
}

// This does nothing when any Qt application already exists, so it must run before HeadlessLoop
// makes its plain one. The offscreen platform is chosen unless the user set one, so no display is
// needed.
void EnsureTicketApp() {
    if (QCoreApplication::instance()) return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tessil-cli";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

// The date is in local time as day.month.year with zero padding: day 5 of month 3 gives "05.03."
// followed by the four-digit year.
std::string TicketDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d.%m.%Y", &local);
    return buf;
}

TicketPrinting::TicketPrinting(const TicketOptions& o, std::ostream& out) : o_(o), out_(out) {
    TicketPrinterChoice choice = MakeTicketPrinter(o.target, LayoutByName(o.layout, o.programDir), o.programDir);
    // Each problem is printed with the layout name in front, and construction goes on.
    for (const std::string& p : choice.problems) out_ << o.layout << ": " << p << std::endl;
    // The queue's lines are written on the application's thread, between the flow's log lines.
    queue_ = std::make_unique<PrintQueue>(std::move(choice.printer), [this](const std::string& line) {
        std::string text = line;
        for (char& c : text)
            if (c == '\r') c = ' ';
        // The copy of the text is posted to the application object's thread and written there when
        // the event loop, or sendPostedEvents in Close, delivers it.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this, text] { out_ << text << std::endl; },
                                  Qt::QueuedConnection);
    });
}

// read calls Close itself as well, so Close can run twice for one object.
TicketPrinting::~TicketPrinting() { Close(); }

void TicketPrinting::Attach(ReadoutFlow& flow) {
    const auto header = [this, &flow] {
        return MakeTicketHeader(o_.labelForStand, flow.Event().title, o_.advert, flow.Event().mode);
    };
    // Each wrapper calls the observer that was there before and then prints. An observer assigned
    // after Attach would replace the printing.
    auto answered = flow.observer.answered;
    flow.observer.answered = [this, header, answered](const ResultReply& reply) {
        if (answered) answered(reply);
        Print(TicketFromReply(reply, header(), o_.speed));
    };
    auto openCourse = flow.observer.openCourse;
    flow.observer.openCourse = [this, header, openCourse](const TResultRecord& r) {
        if (openCourse) openCourse(r);
        // An open-course record becomes a ResultReply with its other two parts left empty.
        Print(TicketFromReply(ResultReply{r, {}, {}}, header(), o_.speed));
    };
}

// Nothing is printed while there is no queue.
void TicketPrinting::Print(TicketInput in) {
    if (queue_) queue_->Submit(std::move(in), TicketDate());
}

void TicketPrinting::Close() {
    if (queue_) queue_->Close();
    // Delivering the posted events writes the queue's last lines before the caller goes on or
    // exits.
    QCoreApplication::sendPostedEvents();  // the queue's last lines
}

}  // namespace orv::cli
