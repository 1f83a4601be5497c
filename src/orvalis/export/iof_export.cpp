// IOF XML export: reading the event and writing the document straight into the file, UTF-8
// for 3.0, ISO-8859-1 with character references for 2.0.3; then the compressed copy.
#include "orvalis/export/iof_export.h"

#include <optional>

#include "orvalis/export/compressed_copy.h"
#include "orvalis/export/iof_builder.h"
#include "orvalis/export/output_file.h"
#include "orvalis/shell/event_settings.h"
#include "orvalis/shell/program_settings.h"

namespace orv {

std::string CompressedCopyPath(const std::string& path) { return path + "zip.xml"; }

void TakeSettings(IofExportOptions& o, const ProgramSettings& program, const EventSettings& event) {
    o.timeFracLen = program.seTimeFracLen;
    o.startFracLen = program.seStartFracLen;
    o.eventId = event.eEventID;
    o.eventName = event.eEventName;
    o.organizer = event.eOrganizer;
    o.homepage = event.eEventHomepage;
}

void WriteIofResultList(TdmData& tdm, const IofExportOptions& o, const std::string& path) {
    const IofScope scope{o.overall ? 1 : o.currentDay, o.currentDay};
    std::optional<OutputFile> file;
    try {
        file.emplace(path);
    } catch (const OutputFileError& e) {
        throw IofExportError(e.what());
    }
    XmlWriter xml(*file, o.iof3 ? XmlCharset::Utf8 : XmlCharset::Latin1);
    std::string error;
    try {
        xml.Declaration();
        if (o.iof3)
            StartIofV3(xml, o);
        else
            StartIofV2(xml, o);
        ExportData data(tdm);
        if (o.iof3)
            WriteIofV3(xml, data, o, scope);
        else
            WriteIofV2(xml, data, o, scope);
    } catch (const std::exception& e) {
        error = e.what();  // what was written so far stays, closed, and is said to be incomplete
    }
    try {
        xml.EndAll();
        file->Close();
    } catch (const OutputFileError& e) {
        if (error.empty()) error = e.what();
    }
    if (o.compressed && !file->Failed()) {
        try {
            WriteCompressedCopy(path);
        } catch (const std::exception& e) {
            throw IofExportError(e.what());
        }
    }
    if (!error.empty()) throw IofExportError("The file is incomplete: " + error);
}

}  // namespace orv
