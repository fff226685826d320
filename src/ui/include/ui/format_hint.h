#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "codec/hex_format.h"
#include "commands/area_conversion.h"
#include "commands/job_control.h"
#include "commands/line_list.h"
#include "commands/other_format_readings.h"

class QLabel;
class QPushButton;

namespace hexlines {

// A line under the command buttons saying that the error lines of a "Hex ->
// String" under Plain would read under another format ("12 lines read as
// Spaced"), with the one action of using it. Plain keeps the design's rule
// (upper-case pairs only); this points the way to the format the text is in.
class FormatHint : public QWidget {
    Q_OBJECT
public:
    // `title` names a format as the Format drop-down does.
    FormatHint(std::function<QString(HexFormat)> title, QWidget* parent);

    // What a command's job needs to count, taken on the window's thread
    // before it runs: whether it is a "Hex -> String" under Plain, and its
    // start.
    struct Request {
        bool plainToText = false;
        std::int32_t start = 1;
    };
    // Counts, in the command's job, how the error lines of `result` read
    // under the other formats: the one that reads the most, or nothing
    // (also for any other command).
    static std::optional<FormatReading> count(const Request& request, const InputLineList& input,
                                              const AreaConversion& result, JobControl& control);
    // Shows what was counted for the result now shown, or hides.
    void showReading(std::optional<FormatReading> reading);
    // What it says while shown: "12 lines read as Spaced".
    QString text() const;
    // Takes no click while a job runs, as the command panel it lies over.
    void setBusy(bool busy);

signals:
    // "Use Spaced": the format to choose and read the input with again.
    void useFormat(HexFormat format);

private:
    std::function<QString(HexFormat)> title_;
    QLabel* text_;
    QPushButton* use_;
    HexFormat format_ = HexFormat::kPlain;
    bool busy_ = false;
};

}  // namespace hexlines
