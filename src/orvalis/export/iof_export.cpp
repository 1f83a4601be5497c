// IOF XML export: reading the event, building the document, saving it (ISO-8859-1 with
// character references for 2.0.3, UTF-8 for 3.0) and the compressed copy.
#include "orvalis/export/iof_export.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "orvalis/export/compressed_copy.h"
#include "orvalis/export/iof_builder.h"

namespace orv {
namespace {

// UTF-8 text as ISO-8859-1 bytes; a character outside it becomes a character reference
// (the document holds no comments or names where one would not be allowed). A byte that is
// not valid UTF-8 is taken as the Latin-1 character it stands for.
std::string ToLatin1WithReferences(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        uint32_t cp = len == 4 ? c & 0x07 : len == 3 ? c & 0x0F : c & 0x1F;
        bool ok = len > 0 && i + static_cast<size_t>(len) <= text.size();
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (cp <= 0xFF) out += static_cast<char>(cp);
        else out += "&#" + std::to_string(cp) + ";";
        i += static_cast<size_t>(len);
    }
    return out;
}

std::string Serialize(IofSink& sink, bool iof3) {
    if (iof3) return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + sink.Text();
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + ToLatin1WithReferences(sink.Text());
}

void Save(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw IofExportError("Cannot write " + path + ": " + std::strerror(errno));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw IofExportError("Cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace

std::string CompressedCopyPath(const std::string& path) { return path + "zip.xml"; }

void WriteIofResultList(TdmData& tdm, const IofExportOptions& o, const std::string& path) {
    const IofScope scope{o.overall ? 1 : o.currentDay, o.currentDay};
    IofSink sink("ResultList");
    std::string error;
    try {
        ExportData data(tdm);
        if (o.iof3)
            BuildIofV3(sink, data, o, scope);
        else
            BuildIofV2(sink, data, o, scope);
    } catch (const std::exception& e) {
        error = e.what();  // what was built so far is still saved, and said to be incomplete
    }
    Save(path, Serialize(sink, o.iof3));
    if (o.compressed) {
        try {
            WriteCompressedCopy(path);
        } catch (const std::exception& e) {
            throw IofExportError(e.what());
        }
    }
    if (!error.empty()) throw IofExportError("The file is incomplete: " + error);
}

}  // namespace orv
