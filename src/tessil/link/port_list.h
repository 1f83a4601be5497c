// The list of serial ports offered to the operator, from the system's device folder.
#pragma once
#include <string>
#include <vector>

namespace orv {

struct SerialPortEntry {
    std::string device;       // full device path, e.g. /dev/ttyUSB0
    std::string description;  // driver or product name, may be empty
};

// Devices named ttyUSB*, ttyACM* and ttyS* in devDir (normally "/dev"), sorted by name, with a description read
// from sysClassTty (normally "/sys/class/tty") when available. ttyS ports without a real device behind them are
// left out when sysClassTty tells so. Pseudo-terminals given by name in extra are added as they are.
std::vector<SerialPortEntry> ListSerialPorts(const std::string& devDir = "/dev",
                                             const std::string& sysClassTty = "/sys/class/tty",
                                             const std::vector<std::string>& extra = {});

// The entries offered on the station panel: the comma-separated definedPortList when it is not empty (blanks
// around entries removed, empty entries skipped), else the entry texts of the probed ports.
std::vector<std::string> PortChoices(const std::string& definedPortList, const std::vector<SerialPortEntry>& probed);

// "device@ description": the entry text of the port list.
std::string PortEntryText(const SerialPortEntry& e);

// The station's port list: the probed ports, each described by its /dev/serial/by-id name when the device has
// one (byIdDir, normally "/dev/serial/by-id"), else by what sysfs says.
std::vector<SerialPortEntry> ListStationPorts(const std::string& devDir = "/dev", const std::string& sysClassTty = "/sys/class/tty",
                                              const std::string& byIdDir = "/dev/serial/by-id",
                                              const std::vector<std::string>& extra = {});

// The device to open for an entry text: the text before the first "@" (trimmed); a "COMn" name gives "COMn"
// for n < 10 and "\\.\COMn" otherwise; any other name (a device path) is used unchanged.
std::string PortDeviceName(const std::string& entry);

// The device name from an entry text: the text before the first "@" (trailing blanks removed), or the whole text.
std::string PortDeviceFromEntry(const std::string& entry);

}  // namespace orv
