// Any bytes through the formats that write more than pairs: Dump reads back
// what it writes; the dump reader gives the bytes of lines shaped as each
// tool writes them (each written here the plain way, with printf), and
// takes any other text without reading past it; C arrays and Python bytes
// literals, written the plain way, read back as their bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/dump_line.h"
#include "codec/hex_format.h"

namespace {

using namespace hexlines;

void Check(bool condition) {
    if (!condition) std::abort();
}

// What "Hex -> String" hands a format: the line without bytes 0..32 at its
// ends.
std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && static_cast<unsigned char>(line.front()) <= 32) line.remove_prefix(1);
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32) line.remove_suffix(1);
    return line;
}

std::string Printed(const char* format, unsigned value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Pair(char byte, bool upper) {
    return Printed(upper ? "%02X" : "%02x", static_cast<unsigned char>(byte));
}

char Shown(char byte) {
    return byte >= 0x20 && byte <= 0x7E ? byte : '.';
}

enum class Tool {
    kXxd,
    kXxdPairs,
    kHexdump,
    kOdText,
    kOd,
    kWireshark,
    kWiresharkHex,
    kOldWireshark,
    kTcpdump
};
constexpr unsigned kTools = 9;

// One line of `tool`'s dump of `bytes` (1 to 16 of them) at `offset`, as the
// tool pads a short one.
std::string DumpLine(Tool tool, std::string_view bytes, unsigned offset, bool upper) {
    std::string line, text;
    for (const char byte : bytes) text += Shown(byte);
    const auto pairsFrom = [&](std::size_t i) { return i < bytes.size() ? Pair(bytes[i], upper) : "  "; };
    switch (tool) {
        case Tool::kXxd:
        case Tool::kXxdPairs:
        case Tool::kTcpdump: {
            const std::size_t group = tool == Tool::kXxdPairs ? 1 : 2;
            line = tool == Tool::kTcpdump ? "\t" + Printed("0x%04x:  ", offset & 0xFFFF)
                                          : Printed("%08x: ", offset);
            for (std::size_t i = 0; i < 16; ++i) line += pairsFrom(i) + (i % group == group - 1 ? " " : "");
            return line + " " + text;
        }
        case Tool::kHexdump:
            line = Printed("%08x  ", offset);
            for (std::size_t i = 0; i < 16; ++i)
                line += (i < bytes.size() ? Pair(bytes[i], upper) + " " : "   ") + (i == 7 ? " " : "");
            return line + " |" + text + "|";
        case Tool::kOdText:
        case Tool::kOd:
            line = Printed("%06x", offset);
            for (std::size_t i = 0; i < 16; ++i)
                if (i < bytes.size() || tool == Tool::kOdText) line += " " + pairsFrom(i);
            return tool == Tool::kOd ? line : line + "  >" + text + "<";
        case Tool::kWireshark:
        case Tool::kWiresharkHex:
            line = Printed("%04x  ", offset & 0xFFFF);
            for (std::size_t i = 0; i < bytes.size(); ++i) line += " " + Pair(bytes[i], upper);
            if (tool == Tool::kWiresharkHex) return line;
            return line + "   " + std::string(3 * (16 - bytes.size()), ' ') + text;
        case Tool::kOldWireshark:
            line = Printed("%04x  ", offset & 0xFFFF);
            for (std::size_t i = 0; i < 16; ++i) line += pairsFrom(i) + (i == 7 ? "  " : " ");
            if (text.size() > 8) text.insert(8, " ");
            return line + "  " + text;
    }
    return line;
}

void CheckDumps(std::string_view data) {
    // Dump's own lines read back, in either case.
    for (const bool lowerCase : {false, true}) {
        const std::string line = StringToHex(data, {HexFormat::kDump, lowerCase});
        Check(line.size() == FormattedHexSize(data.size(), {HexFormat::kDump, lowerCase}));
        std::string back;
        Check(AppendFormattedHexDecoded(Trimmed(line), HexFormat::kDump, back) == !data.empty());
        Check(back == data);
    }
    // Each tool's line of up to 16 of the bytes, its shape and offset picked
    // by the first bytes.
    if (data.size() >= 3) {
        const auto tool = static_cast<Tool>(static_cast<unsigned char>(data[0]) % kTools);
        const bool upper = (static_cast<unsigned char>(data[0]) / kTools) % 2 != 0;
        const unsigned offset = static_cast<unsigned char>(data[1]) * 0x1010u;
        const std::string_view bytes = data.substr(2, 16);
        const std::string line = DumpLine(tool, bytes, offset, upper);
        std::string back = "kept";
        Check(AppendDumpLineDecoded(Trimmed(line), back));
        Check(back == "kept" + std::string(bytes));
    }
    // Any text: read or left as it was.
    std::string out = "kept";
    if (!AppendDumpLineDecoded(data, out)) Check(out == "kept");
}

// The bytes as a Python bytes literal, each written one of the ways Python
// reads it, picked by the byte after it.
std::string PythonLiteral(std::string_view bytes, std::string_view ways, char quote) {
    std::string literal = "b";
    literal += quote;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        const unsigned way = i < ways.size() ? static_cast<unsigned char>(ways[i]) % 3 : 0;
        const auto value = static_cast<unsigned char>(byte);
        if (way == 1) {
            literal += Printed("\\%03o", value);
        } else if (way == 2 || byte == '\\' || byte == quote || value < 0x20 || value > 0x7E) {
            literal += Printed("\\x%02x", value);
        } else {
            literal += byte;
        }
    }
    return literal + quote;
}

// The bytes as a C array, each literal written as C allows.
std::string CArray(std::string_view bytes, std::string_view ways) {
    const unsigned shape = ways.empty() ? 0 : static_cast<unsigned char>(ways[0]);
    std::string array = shape % 2 != 0 ? "static const unsigned char data[] = {" : "{";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned way = i < ways.size() ? static_cast<unsigned char>(ways[i]) % 3 : 0;
        array += Printed(way == 0   ? "0x%02x"
                         : way == 1 ? "0X%X"
                                    : "0x%03x",
                         static_cast<unsigned char>(bytes[i]));
        if (i + 1 < bytes.size() || shape % 4 >= 2) array += way == 2 ? "," : ", ";
    }
    return array + (shape % 8 >= 4 ? "};" : "}");
}

void CheckCodeLiterals(std::string_view data) {
    const std::string_view ways = data.substr(0, data.size() / 2), bytes = data.substr(data.size() / 2);
    for (const HexFormat format : kHexFormats) {
        if (format == HexFormat::kDump) continue;
        for (const std::string& literal :
             {PythonLiteral(bytes, ways, '\''), PythonLiteral(bytes, ways, '"'), CArray(bytes, ways)}) {
            std::string back;
            Check(AppendFormattedHexDecoded(literal, format, back));
            Check(back == bytes);
        }
        // Any text: read or left as it was.
        std::string out = "kept";
        if (!AppendFormattedHexDecoded(data, format, out)) Check(out == "kept");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckDumps(bytes);
    CheckCodeLiterals(bytes);
    return 0;
}
