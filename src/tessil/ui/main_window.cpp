// TfPeamine: controls, settings round trip, port/printer/layout lists, connection test, test print, start.
#include "tessil/ui/main_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstring>
#include <filesystem>

#include "common/ini_file.h"
#include "tessil/flow/qt/qt_line_transport.h"
#include "tessil/flow/readout_protocol.h"
#include "tessil/flow/server_client.h"
#include "tessil/link/port_list.h"
#include "tessil/station/qt/qt_station_io.h"
#include "tessil/ui/readout_window.h"

namespace orv {

namespace {
// This prefix tells the PDF entry apart from real printer names, and PrintTargetOf strips it by
// its length.
constexpr const char* kPdfPrefix = "PDF files in ";
}

// SetPrinters appends this as the last printer entry, with the folder dir_/tickets.
QString PdfPrinterEntry(const std::string& folder) { return kPdfPrefix + QString::fromStdString(folder); }

// Turns a printer list entry into a target string: "PDF files in /d/tickets" becomes
// "pdf:/d/tickets", and any other entry such as "Office" becomes "printer:Office".
std::string PrintTargetOf(const QString& entry) {
    if (entry.startsWith(kPdfPrefix)) return "pdf:" + entry.mid(int(strlen(kPdfPrefix))).toStdString();
    return "printer:" + entry.toStdString();
}

// Order matters: Build creates the controls, then the port, printer and layout lists are filled,
// and only then are the saved settings shown, since their printer, layout and port indices are
// passed to ChoiceIndex with the list counts.
TfPeamine::TfPeamine(std::string settingsDir, QWidget* parent) : QWidget(parent), dir_(std::move(settingsDir)) {
    setWindowTitle("Tessil 2012");
    Build();
    std::vector<std::string> ports;
    // Each port is listed by its entry text; ChosenDevice and SelectPort get the device back from
    // that text through PortDeviceName.
    for (const SerialPortEntry& e : ListStationPorts()) ports.push_back(PortEntryText(e));
    SetPorts(ports);
    std::vector<std::string> printers;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) printers.push_back(name.toStdString());
    SetPrinters(printers);
    RefreshLayouts();
    StationSettings s;
    // A settings file that cannot be read leaves the defaults of StationSettings in place and puts
    // the error on the status line.
    try {
        s = LoadStationSettings(SettingsPath());
    } catch (const IniError& e) {
        Message(QString("Settings not read: %1").arg(e.what()), true);
    }
    ShowSettings(s);
    // The desk is created after the controls because its log lines go to the status label as
    // errors.
    desk_ = std::make_unique<TicketDesk>(dir_, this);
    connect(desk_.get(), &TicketDesk::logLine, this, [this](const QString& line) { Message(line, true); });
}

TfPeamine::~TfPeamine() {
    // A destructor must not throw, so a failed save is dropped here.
    try {
        SaveSettings();
    } catch (const std::exception&) {
        // Reported by closeEvent already when the file cannot be written.
    }
}

std::string TfPeamine::SettingsPath() const { return (std::filesystem::path(dir_) / kSettingsFile).string(); }

void TfPeamine::Build() {
    auto* top = new QVBoxLayout(this);

    auto* server = new QGroupBox("Result service", this);
    auto* serverRow = new QHBoxLayout(server);
    eServer_ = new QLineEdit(server);
    eServer_->setObjectName("eServer");
    // The Qt mask allows four dotted groups of optional digits and a port of up to five digits,
    // the last one required; blanks show as '_'.
    eServer_->setInputMask("000.000.000.000:00009;_");
    eServer_->setToolTip("Data server address and port");
    auto* btnTest = new QPushButton("&Test connection", server);
    btnTest->setObjectName("btnTest");
    serverRow->addWidget(new QLabel("Server", server));
    serverRow->addWidget(eServer_, 1);
    serverRow->addWidget(btnTest);
    top->addWidget(server);

    auto* station = new QGroupBox("SPORTident station", this);
    auto* stationForm = new QFormLayout(station);
    cbCom_ = new QComboBox(station);
    cbCom_->setObjectName("cbCom");
    cbCom_->setMinimumContentsLength(40);
    stationForm->addRow("Port", cbCom_);
    cbHighSpeed_ = new QCheckBox("BSM7 38400", station);
    cbAutoStart_ = new QCheckBox("Auto start", station);
    auto* stationChecks = new QHBoxLayout;
    stationChecks->addWidget(cbHighSpeed_);
    stationChecks->addWidget(cbAutoStart_);
    stationChecks->addStretch();
    stationForm->addRow(stationChecks);
    cbMultiChip_ = new QCheckBox("Multi SI-Chip support", station);
    cbZarn_ = new QCheckBox("Zarn suport for open Course", station);
    cbZarn_->setToolTip("If startime exists in chip, then save result in Zarn format");
    stationForm->addRow(cbMultiChip_);
    stationForm->addRow(cbZarn_);
    top->addWidget(station);

    auto* print = new QGroupBox("Tickets", this);
    auto* printForm = new QFormLayout(print);
    cbPrint_ = new QCheckBox("Print results", print);
    cbPrint_->setObjectName("cbPrint");
    cbLabel_ = new QCheckBox("Label for stand", print);
    auto* printChecks = new QHBoxLayout;
    printChecks->addWidget(cbPrint_);
    printChecks->addWidget(cbLabel_);
    printChecks->addStretch();
    printForm->addRow(printChecks);
    cbPrinter_ = new QComboBox(print);
    cbPrinter_->setObjectName("cbPrinter");
    printForm->addRow("Printer", cbPrinter_);
    cbLayout_ = new QComboBox(print);
    cbLayout_->setObjectName("cbLayout");
    auto* btnTestPrint = new QPushButton("Test print", print);
    btnTestPrint->setObjectName("btnTestPrint");
    auto* layoutRow = new QHBoxLayout;
    layoutRow->addWidget(cbLayout_, 1);
    layoutRow->addWidget(btnTestPrint);
    printForm->addRow("Layout", layoutRow);
    auto* speedBox = new QWidget(print);
    auto* speedRow = new QHBoxLayout(speedBox);
    speedRow->setContentsMargins(0, 0, 0, 0);
    // Button ids 0, 1 and 2 follow the texts; the checked id is saved as printSpeed and cast to
    // SpeedOption for printing.
    rgSpeed_ = new QButtonGroup(this);
    int id = 0;
    for (const char* text : {"No", "km/h", "min/km"}) {
        auto* r = new QRadioButton(text, speedBox);
        rgSpeed_->addButton(r, id++);
        speedRow->addWidget(r);
    }
    speedRow->addStretch();
    printForm->addRow("Speed", speedBox);
    eAdvert_ = new QLineEdit(print);
    eAdvert_->setObjectName("eAdvert");
    eAdvert_->setMaxLength(75);
    printForm->addRow("Advertise", eAdvert_);
    top->addWidget(print);

    lStatus_ = new QLabel(this);
    lStatus_->setObjectName("lStatus");
    lStatus_->setWordWrap(true);
    top->addWidget(lStatus_);

    auto* buttons = new QHBoxLayout;
    auto* btnStart = new QPushButton("&Start", this);
    btnStart->setObjectName("btnStart");
    // Making it the default button lets Enter in the window start reading.
    btnStart->setDefault(true);
    auto* btnClose = new QPushButton("&Close", this);
    buttons->addStretch();
    buttons->addWidget(btnStart);
    buttons->addWidget(btnClose);
    top->addLayout(buttons);

    connect(btnTest, &QPushButton::clicked, this, &TfPeamine::TestConnection);
    connect(btnTestPrint, &QPushButton::clicked, this, &TfPeamine::TestPrint);
    connect(btnStart, &QPushButton::clicked, this, &TfPeamine::Start);
    // Close goes through closeEvent, which saves the settings.
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TfPeamine::SetPorts(const std::vector<std::string>& entries) {
    cbCom_->clear();
    for (const std::string& e : entries) cbCom_->addItem(QString::fromStdString(e));
}

void TfPeamine::SetPrinters(const std::vector<std::string>& names) {
    // The previous choice is kept by index, not by name, so it can land on another printer when
    // the system list changed.
    const int keep = cbPrinter_->currentIndex();
    cbPrinter_->clear();
    for (const std::string& n : names) cbPrinter_->addItem(QString::fromStdString(n));
    cbPrinter_->addItem(PdfPrinterEntry((std::filesystem::path(dir_) / "tickets").string()));
    cbPrinter_->setCurrentIndex(ChoiceIndex(keep, cbPrinter_->count()));
}

void TfPeamine::RefreshLayouts() {
    const int keep = cbLayout_->currentIndex();
    // layouts_ stays parallel to the combo entries, so CurrentPrintSetup can take
    // layouts_[currentIndex].
    layouts_ = ListLayouts(dir_);
    cbLayout_->clear();
    for (const LayoutChoice& l : layouts_) cbLayout_->addItem(QString::fromStdString(l.text));
    cbLayout_->setCurrentIndex(ChoiceIndex(keep, cbLayout_->count()));
}

void TfPeamine::SelectPort(const std::string& device) {
    // Entries are compared by their device part, not by their whole text.
    for (int i = 0; i < cbCom_->count(); ++i) {
        if (PortDeviceName(cbCom_->itemText(i).toStdString()) == device) {
            cbCom_->setCurrentIndex(i);
            return;
        }
    }
    // A device that is not in the list is appended with the text device followed by "@ given on
    // the command line", and is then chosen.
    cbCom_->addItem(QString::fromStdString(device + "@ given on the command line"));
    cbCom_->setCurrentIndex(cbCom_->count() - 1);
}

bool TfPeamine::SelectLayout(const std::string& text) {
    // findText needs the exact list text; when nothing matches, the current layout stays.
    const int i = cbLayout_->findText(QString::fromStdString(text));
    if (i >= 0) cbLayout_->setCurrentIndex(i);
    return i >= 0;
}

bool TfPeamine::SelectPrinter(const std::string& name) {
    const int i = cbPrinter_->findText(QString::fromStdString(name));
    if (i >= 0) cbPrinter_->setCurrentIndex(i);
    return i >= 0;
}

// Printer, layout and port are stored as list indices, not names. No control shows readTime_, so
// it passes through unchanged from ShowSettings.
StationSettings TfPeamine::CurrentSettings() const {
    StationSettings s;
    s.server = eServer_->text().toStdString();
    s.highSpeed = cbHighSpeed_->isChecked();
    s.printResults = cbPrint_->isChecked();
    s.zarn = cbZarn_->isChecked();
    s.autoStart = cbAutoStart_->isChecked();
    // checkedId is -1 when no speed button is checked, and 0 is stored then.
    s.printSpeed = std::max(0, rgSpeed_->checkedId());
    s.advert = eAdvert_->text().toStdString();
    s.labelForStand = cbLabel_->isChecked();
    s.multiChip = cbMultiChip_->isChecked();
    s.printer = cbPrinter_->currentIndex();
    s.layout = cbLayout_->currentIndex();
    s.com = cbCom_->currentIndex();
    s.readTime = readTime_;
    return s;
}

void TfPeamine::ShowSettings(const StationSettings& s) {
    eServer_->setText(QString::fromStdString(s.server));
    cbHighSpeed_->setChecked(s.highSpeed);
    cbPrint_->setChecked(s.printResults);
    cbZarn_->setChecked(s.zarn);
    cbAutoStart_->setChecked(s.autoStart);
    // A printSpeed with no matching button leaves the speed buttons as they were.
    if (auto* b = rgSpeed_->button(s.printSpeed)) b->setChecked(true);
    eAdvert_->setText(QString::fromStdString(s.advert));
    cbLabel_->setChecked(s.labelForStand);
    cbMultiChip_->setChecked(s.multiChip);
    cbPrinter_->setCurrentIndex(ChoiceIndex(s.printer, cbPrinter_->count()));
    cbLayout_->setCurrentIndex(ChoiceIndex(s.layout, cbLayout_->count()));
    cbCom_->setCurrentIndex(ChoiceIndex(s.com, cbCom_->count()));
    readTime_ = s.readTime;
}

void TfPeamine::SaveSettings() const {
    std::error_code ec;
    // The folder is made with the error_code form so that a failure there does not throw;
    // SaveStationSettings can still throw, and closeEvent and the destructor catch that.
    std::filesystem::create_directories(dir_, ec);
    SaveStationSettings(SettingsPath(), CurrentSettings());
}

void TfPeamine::closeEvent(QCloseEvent* e) {
    try {
        SaveSettings();
    } catch (const std::exception& err) {
        QMessageBox::warning(this, windowTitle(), QString("Settings not saved: %1").arg(err.what()));
    }
    // The window closes even when saving failed.
    e->accept();
}

PrintSetup TfPeamine::CurrentPrintSetup() const {
    PrintSetup p;
    const int layout = cbLayout_->currentIndex();
    // Printing is on only with "Print results" checked and a layout index inside layouts_;
    // otherwise p.layout keeps its default.
    p.on = cbPrint_->isChecked() && layout >= 0 && layout < static_cast<int>(layouts_.size());
    if (layout >= 0 && layout < static_cast<int>(layouts_.size())) p.layout = layouts_[layout];
    p.target = PrintTargetOf(cbPrinter_->currentText());
    p.speed = static_cast<SpeedOption>(std::max(0, rgSpeed_->checkedId()));
    p.labelForStand = cbLabel_->isChecked();
    p.advert = eAdvert_->text().toStdString();
    return p;
}

std::string TfPeamine::ChosenDevice() const {
    // currentIndex is -1 when the port list is empty.
    if (cbCom_->currentIndex() < 0) return {};
    return PortDeviceName(cbCom_->currentText().toStdString());
}

void TfPeamine::Message(const QString& text, bool error) {
    lastMessage_ = text;
    lStatus_->setText(text);
    // Errors are shown in red and other messages in green.
    lStatus_->setStyleSheet(error ? "color: #b00000" : "color: #006000");
}

void TfPeamine::TestConnection() {
    const auto address = ParseServerAddress(eServer_->text().toStdString());
    if (!address) {
        Message("The server address is not valid", true);
        return;
    }
    // The transport, timer and client are created on the first test and reused afterwards, so the
    // result callback is installed once and the client gets readTime_ as it was at that first
    // test.
    if (!testClient_) {
        testTransport_ = std::make_unique<QtLineTransport>();
        testTimer_ = std::make_unique<QtStationTimer>(this);
        testClient_ = std::make_unique<ServerClient>(*testTransport_, *testTimer_, readTime_);
        testClient_->events.testResult = [this](const std::string& text) {
            // Success is judged by the reply text starting with "Connection OK"; any other reply
            // is shown as an error, with a warning box.
            const bool ok = text.rfind("Connection OK", 0) == 0;
            Message(QString::fromStdString(text), !ok);
            auto* box = new QMessageBox(ok ? QMessageBox::Information : QMessageBox::Warning, windowTitle(),
                                        QString::fromStdString(text), QMessageBox::Ok, this);
            box->setAttribute(Qt::WA_DeleteOnClose);
            // The box is not modal and deletes itself when closed.
            box->show();
        };
    }
    Message("Testing the connection to " + QString::fromStdString(address->host) + ":" + QString::number(address->port), false);
    testClient_->TestConnection(address->host, address->port);
}

void TfPeamine::TestPrint() {
    PrintSetup setup = CurrentPrintSetup();
    if (cbLayout_->currentIndex() < 0) {
        Message("Choose a layout", true);
        return;
    }
    // The setup is forced on so that a test print works even when "Print results" is unchecked.
    setup.on = true;
    // Each problem that Configure reports replaces the previous message, so only the last one
    // stays on the status line.
    for (const std::string& p : desk_->Configure(setup)) Message(QString::fromStdString(p), true);
    // Nothing is printed when the desk is not printing after Configure.
    if (!desk_->Printing()) return;
    desk_->Print(SampleTicket());
    Message("Test ticket sent to " + cbPrinter_->currentText(), false);
}

TfLugemine* TfPeamine::OpenReadoutWindow() {
    // Both checks stop before any window is made; the port check also shows a warning box.
    if (cbCom_->currentIndex() < 0) {
        auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), "Choose correct COM port!", QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        Message("Choose correct COM port!", true);
        return nullptr;
    }
    const auto address = ParseServerAddress(eServer_->text().toStdString());
    if (!address) {
        Message("The server address is not valid", true);
        return nullptr;
    }
    ReadoutSetup setup;
    // The settings are taken from the controls as they are now, and programDir and workDir are
    // both the settings folder.
    setup.settings = CurrentSettings();
    setup.device = ChosenDevice();
    setup.host = address->host;
    setup.port = address->port;
    setup.print = CurrentPrintSetup();
    setup.programDir = dir_;
    setup.workDir = dir_;
    auto* w = new TfLugemine(setup, this);
    // This window owns the readout window, but the readout window is also deleted as soon as it is
    // closed.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

void TfPeamine::Start() {
    // The settings are saved before reading starts; exec then runs until the readout window is
    // closed, unlike OpenReadoutWindow on its own.
    SaveSettings();
    if (TfLugemine* w = OpenReadoutWindow()) w->exec();
}

}  // namespace orv
