#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "encoding/code_page.h"
#include "text_buffer/text_buffer.h"

class QComboBox;
class QWidget;

namespace hexlines {

class ByteTextEdit;
class JobRunner;

// The code page both text areas show their bytes in, chosen in a drop-down.
// A switch carries typed text over into the new code page's bytes, asking
// first when it cannot hold all of it. Where an area holds bytes from
// outside (a file, a paste, a command's result) that read otherwise in the
// new code page, it asks whether to read those bytes anew, as editors
// reopen a file in another encoding, or to keep the characters. Each code
// page's tables are made once in a run.
class CodePageSwitch : public QObject {
    Q_OBJECT
public:
    // `name` names one of OfferedCodePages(); empty for the system's.
    CodePageSwitch(const std::string& name, QWidget* window);

    const std::shared_ptr<const CodePage>& current() const { return current_; }
    // Fills `box` with the offered code pages and switches when its choice
    // changes; the jobs run on `jobs`.
    void control(QComboBox* box, ByteTextEdit* input, ByteTextEdit* output, JobRunner* jobs);

signals:
    // A switch that could not be made: the reason, to be shown.
    void failed(const QString& message);

private:
    enum class Reading { kKeepCharacters, kReadBytesAnew };

    void choose(int index);
    // How the areas go over to `chosen`: asked when an area holds bytes
    // from outside that read otherwise in it. Nothing when the user
    // cancelled.
    std::optional<Reading> askReading(const CodePage& chosen, int index);
    // Which of `areas` read otherwise in `chosen`, found by a job; nothing
    // when it was cancelled.
    std::optional<std::vector<bool>> readOtherwise(const std::vector<ByteTextEdit*>& areas,
                                                   const CodePage& chosen);
    // The texts of `areas` with their characters kept, in `chosen`'s bytes,
    // made by a job before any area changes; false (with the reason told)
    // when the switch is not to go on.
    bool writeAnew(const std::vector<ByteTextEdit*>& areas, const std::shared_ptr<const CodePage>& chosen,
                   int index, std::vector<IndexedBytes>& texts);
    bool confirmLosses(std::size_t characters, const QString& codePage);
    std::shared_ptr<const CodePage> named(const std::string& name);
    void keepCurrent();

    QWidget* window_;
    std::vector<CodePageChoice> offered_;
    int index_ = 0;
    std::shared_ptr<const CodePage> current_;
    std::map<std::string, std::shared_ptr<const CodePage>> tables_;
    QComboBox* box_ = nullptr;
    ByteTextEdit* input_ = nullptr;
    ByteTextEdit* output_ = nullptr;
    JobRunner* jobs_ = nullptr;
};

}  // namespace hexlines
