// Tessil's screenshot walk.
#include "tessil/ui/screenshot_tour.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <filesystem>

#include "tessil/flow/qt/station_session.h"
#include "tessil/print/layout_list.h"
#include "tessil/print/qt/page_ticket_printer.h"
#include "tessil/print/ticket_from_record.h"
#include "tessil/ui/main_window.h"
#include "tessil/ui/read_ssd_dialog.h"
#include "tessil/ui/readout_window.h"
#include "tessil/ui/ticket_desk.h"

namespace orv {
namespace {

// Lets the event loop run until done() holds or ms have passed.
template <typename Done>
bool Settle(int ms, Done done) {
    // The event loop runs in slices of up to 20 ms with 5 ms sleeps between them. The method
    // returns true as soon as done() holds, and checks once more after the time is up. With a
    // done() that is always false it is a fixed wait.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done()) return true;
        QThread::msleep(5);
    }
    return done();
}

bool Save(QWidget& w, const QString& dir, const QString& name) {
    // 200 ms of event processing lets pending layout and paint work finish before the widget is
    // grabbed.
    Settle(200, [] { return false; });
    // The result is whether the file was written. For example, name "x" becomes dir/x.png.
    return w.grab().save(QDir(dir).filePath(name + ".png"));
}

}  // namespace

int RunTessilScreenshotTour(TfPeamine& main, const QString& dir) {
    QDir().mkpath(dir);
    // n counts only the PNG files actually saved.
    int n = 0;
    main.show();
    main.TestConnection();
    // The tour waits up to 5 s for the connection test to report either success or a "No ..."
    // message. The shot is taken either way.
    Settle(5000, [&main] { return main.LastMessage().startsWith("Connection OK") || main.LastMessage().startsWith("No "); });
    n += Save(main, dir, "tessil_main_window") ? 1 : 0;

    TfLugemine* readout = main.OpenReadoutWindow();
    // Without a readout window, only the main-window shot is counted.
    if (!readout) return n;
    readout->move(main.pos() + QPoint(40, 40));
    // The card is inserted into the simulator by the caller; wait for its answer.
    Settle(30000, [readout] { return readout->Session().Flow().LastPrinted().has_value(); });
    Settle(500, [] { return false; });
    n += Save(*readout, dir, "tessil_readout_window") ? 1 : 0;

    if (const auto& reply = readout->Session().Flow().LastPrinted()) {
        const std::string programDir = QDir::currentPath().toStdString();
        const std::vector<LayoutChoice> layouts = ListLayouts(programDir);
        for (const LayoutChoice& l : layouts) {
            // Only layouts of the driver kind are rendered, one picture each.
            if (l.kind != LayoutKind::Driver) continue;
            try {
                TicketJob job;
                // The ticket header is fixed to labelForStand false with MinKm speed, not taken
                // from the print setup.
                job.input = TicketFromReply(*reply, MakeTicketHeader(false, readout->Session().Flow().Event().title,
                                                                     main.CurrentPrintSetup().advert,
                                                                     readout->Session().Flow().Event().mode),
                                            SpeedOption::MinKm);
                job.date = TicketDesk::Today();
                const QString name = "tessil_ticket_" + QString::fromStdString(std::filesystem::path(l.path).stem().string());
                n += RenderDriverTicket(job, LoadDriverLayout(l.path)).save(QDir(dir).filePath(name + ".png")) ? 1 : 0;
            } catch (const std::exception&) {
                // A layout that cannot be read has no picture.
            }
        }
    }
    // The print queue must be idle before the backup dialog opens.
    readout->Desk().WaitIdle();

    TfReadSSD dialog(QDir::currentPath().toStdString(), readout->Session().Flow().Files().DatePart(), readout);
    dialog.ReadFile(QString::fromStdString(readout->Session().Flow().Files().BackupPath()));
    dialog.show();
    n += Save(dialog, dir, "tessil_backup_dialog") ? 1 : 0;
    dialog.hide();
    // Closing the readout window runs its done(), which stops the session and the desk.
    readout->close();
    return n;
}

}  // namespace orv
