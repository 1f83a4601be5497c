// tessil-cli decode FILE: reads a card file (or standard input for "-"), decodes the card
// and prints it as JSON; a file that cannot be read or decoded is reported on stderr.
#include <fstream>
#include <ostream>

#include "tessil/card/card_file.h"
#include "tessil/card/card_json.h"
#include "tessil/card/decode_card.h"
#include "tessil/cli/cli_command.h"

namespace orv::cli {

int RunDecode(std::span<const std::string> args, CliIo& io) {
    if (args.size() != 1) {
        io.err << UsageLine("decode") << "   (- for standard input)\n";
        return kExitUsage;
    }
    const std::string& path = args[0];
    CardImage image;
    try {
        if (path == "-") {
            image = ReadCardFile(io.in);
        } else {
            std::ifstream file(path, std::ios::binary);
            if (!file) {
                io.err << "tessil-cli decode: cannot open " << path << "\n";
                return kExitFailed;
            }
            image = ReadCardFile(file);
        }
    } catch (const CardFileError& e) {
        io.err << "tessil-cli decode: " << path << ": " << e.what() << "\n";
        return kExitFailed;
    }
    TSIKaart card;
    const DecodeResult result = DecodeCard(image, card);
    if (!result.ok()) {
        io.err << "tessil-cli decode: " << path << ": bad card data: " << result.reason << "\n";
        return kExitFailed;
    }
    io.out << CardToJson(card);
    return kExitOk;
}

}  // namespace orv::cli
