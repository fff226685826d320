#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "encoding/code_page.h"

class QComboBox;
class QWidget;

namespace hexlines {

class ByteTextEdit;
class JobRunner;

// The code page both text areas show their bytes in, chosen in a drop-down:
// a switch carries both texts over into the new code page's bytes, asking
// first when it cannot hold all of them. Each code page's tables are made
// once in a run.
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
    void choose(int index);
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
