#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace hexlines {

// Where a stream command writes, in place: it asks for room, writes, and
// says where its bytes end.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Room for at least `size` bytes from the returned byte on.
    virtual char* Room(std::size_t size) = 0;
    // The bytes written into the room end at `end`.
    virtual void Commit(const char* end) = 0;
    // Bytes made elsewhere.
    virtual void Write(std::string_view bytes) = 0;
};

// "String -> Hex" over a stream that arrives in blocks of any size: the
// lines StringLinesToHex gives for the stream's lines (a line ends at LF;
// a CR right before the LF belongs to the break; a last line without LF is
// a line), each ended by the break it had: LF, CR LF or none. A block is
// converted in one pass, without splitting it into lines: every byte
// becomes its two digits, a break stays as it is. Its memory is that of one
// block's result, whatever the lines.
class StreamToHex {
public:
    // The most bytes Feed writes for a block of `size` bytes, and Finish.
    static constexpr std::size_t MostOutput(std::size_t size) { return 2 * size + 2; }
    static constexpr std::size_t kMostFinish = 2;

    // Writes the hex of `block` from `out` on; returns where it ends.
    char* Feed(std::string_view block, char* out);
    // Ends a last line that has no LF.
    char* Finish(char* out);

private:
    bool crHeld_ = false;  // the last block ended in a CR, which a LF may make a break
};

// "Hex -> String" over a stream that arrives in blocks of any size: the
// lines HexLinesToString gives for the stream's lines (split as above),
// each ended by the break it had, written in place with no line copied
// except one that spans blocks. A ConversionError ends the run after the
// lines before the failing one are written.
class HeldHexLine;

class StreamFromHex {
public:
    explicit StreamFromHex(std::int32_t start);
    ~StreamFromHex();
    StreamFromHex(const StreamFromHex&) = delete;
    StreamFromHex& operator=(const StreamFromHex&) = delete;

    void Feed(std::string_view block, ByteSink& sink);
    // Converts a last line that has no LF.
    void Finish(ByteSink& sink);

    // How many result lines are written, and how many of them are
    // "-- Error --:" lines.
    std::size_t LinesDone() const { return linesDone_; }
    std::size_t ErrorLines() const { return errorLines_; }
    // The length of the line being read, as far as it has come: what a
    // report says when the line cannot be held.
    std::size_t CurrentLineBytes() const { return currentLineBytes_; }

private:
    class Writer;
    // The held line, which ran across blocks, ended at a LF or at the
    // stream's end.
    void ConvertHeldLine(bool atLineFeed, ByteSink& sink);

    std::int32_t start_;
    std::unique_ptr<HeldHexLine> held_;
    std::size_t currentLineBytes_ = 0;
    std::size_t linesDone_ = 0;
    std::size_t errorLines_ = 0;
};

}  // namespace hexlines
