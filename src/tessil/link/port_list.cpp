// Serial port enumeration by scanning the device folder.
#include "tessil/link/port_list.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace orv {
namespace fs = std::filesystem;

namespace {

// rfind starting at position 0 can only match there, which makes this a prefix test.
bool HasPrefix(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// Returns an empty string when the file cannot be opened or is empty.
std::string ReadFirstLine(const fs::path& p) {
    std::ifstream in(p);
    std::string line;
    if (in) std::getline(in, line);
    return line;
}

// Product name of a USB serial adapter, else the driver name; empty when the system does not say.
std::string Describe(const std::string& sysClassTty, const std::string& name, bool& realDevice) {
    // This stays true when no sysfs folder is given, so ttyS nodes are kept in that case.
    realDevice = true;
    if (sysClassTty.empty()) return {};
    std::error_code ec;
    const fs::path dev = fs::path(sysClassTty) / name / "device";
    if (!fs::exists(dev, ec)) {
        // A name that sysfs knows but that has no device link is marked not real; a name that
        // sysfs lacks entirely is kept.
        realDevice = !fs::exists(fs::path(sysClassTty) / name, ec);  // unknown to sysfs: keep it
        return {};
    }
    // The product file is searched for one to three folders above the device link, and the nearest
    // non-empty one wins; the driver's symlink name is the fallback.
    for (const char* up : {"../product", "../../product", "../../../product"}) {
        std::string product = ReadFirstLine(dev / up);
        if (!product.empty()) return product;
    }
    const fs::path driver = fs::read_symlink(dev / "driver", ec);
    if (!ec) return driver.filename().string();
    return {};
}

}  // namespace

std::vector<SerialPortEntry> ListSerialPorts(const std::string& devDir, const std::string& sysClassTty,
                                             const std::vector<std::string>& extra) {
    std::vector<SerialPortEntry> out;
    std::error_code ec;
    // A directory error ends the scan without reporting; a missing devDir yields only the extra
    // entries.
    for (fs::directory_iterator it(devDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!(HasPrefix(name, "ttyUSB") || HasPrefix(name, "ttyACM") || HasPrefix(name, "ttyS"))) continue;
        bool real = true;
        std::string desc = Describe(sysClassTty, name, real);
        // Legacy ttyS nodes exist whether or not a UART sits behind them; keep only those with a driver.
        if (HasPrefix(name, "ttyS") && !real) continue;
        out.push_back({it->path().string(), desc});
    }
    // This is plain string order, so /dev/ttyUSB10 sorts before /dev/ttyUSB2. The extra entries
    // are appended afterwards and keep the order they were given in.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.device < b.device; });
    for (const auto& e : extra) out.push_back({e, "pseudo-terminal"});
    return out;
}

std::vector<std::string> PortChoices(const std::string& definedPortList, const std::vector<SerialPortEntry>& probed) {
    std::vector<std::string> out;
    size_t start = 0;
    // Using <= lets the text after the last comma be read. Example: "a, ,b," yields items "a", "",
    // "b", "" and the result a, b. An empty list yields no items, so the probed ports are offered
    // instead.
    while (start <= definedPortList.size()) {
        size_t comma = definedPortList.find(',', start);
        if (comma == std::string::npos) comma = definedPortList.size();
        std::string item = definedPortList.substr(start, comma - start);
        const auto first = item.find_first_not_of(' ');
        const auto last = item.find_last_not_of(' ');
        if (first != std::string::npos) out.push_back(item.substr(first, last - first + 1));
        start = comma + 1;
    }
    if (!out.empty()) return out;
    for (const auto& e : probed) out.push_back(PortEntryText(e));
    return out;
}

// PortDeviceFromEntry reverses this by taking the text before "@" with trailing blanks trimmed.
std::string PortEntryText(const SerialPortEntry& e) { return e.device + "@ " + e.description; }

std::string PortDeviceFromEntry(const std::string& entry) {
    const auto at = entry.find('@');
    // With no "@", the whole text is taken as the device, unchanged.
    if (at == std::string::npos) return entry;
    std::string d = entry.substr(0, at);
    while (!d.empty() && d.back() == ' ') d.pop_back();
    return d;
}

std::vector<SerialPortEntry> ListStationPorts(const std::string& devDir, const std::string& sysClassTty,
                                              const std::string& byIdDir, const std::vector<std::string>& extra) {
    std::vector<SerialPortEntry> out = ListSerialPorts(devDir, sysClassTty, extra);
    std::error_code ec;
    for (fs::directory_iterator it(byIdDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        // Only the link target's file name is used and joined to devDir, so a relative target such
        // as ../../ttyUSB0 maps to /dev/ttyUSB0.
        const fs::path target = fs::read_symlink(it->path(), linkError);
        if (linkError) continue;
        const std::string device = (fs::path(devDir) / target.filename()).string();
        // The sysfs description is replaced; when several by-id links name the same device, the
        // last one read wins.
        for (SerialPortEntry& e : out)
            if (e.device == device) e.description = it->path().filename().string();
    }
    return out;
}

std::string PortDeviceName(const std::string& entry) {
    const std::string name = PortDeviceFromEntry(entry);
    // Matches COM or com followed only by digits, at most nine characters in all, so stoi never
    // gets more than six digits.
    const bool com = name.size() > 3 && name.size() <= 9 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "com") == 0) &&
                     name.find_first_not_of("0123456789", 3) == std::string::npos;
    if (!com) return name;
    const int n = std::stoi(name.substr(3));
    // Examples: "COM3 @ x" gives "COM3", "com12" gives "\\.\COM12", and leading zeros disappear,
    // so "COM05" gives "COM5".
    return n < 10 ? "COM" + std::to_string(n) : "\\\\.\\COM" + std::to_string(n);
}

}  // namespace orv
