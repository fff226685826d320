#pragma once

#include <exception>
#include <string>
#include <utility>

namespace hexlines {

// Base of every failure the program reports to the user; carries the message
// text exactly as it is shown (the report adds the final full stop).
// The message is held whole, so a zero byte quoted from the input survives.
class Error : public std::exception {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    // The class name a start-up failure report shows.
    virtual const char* ReportedClassName() const noexcept { return "Exception"; }

private:
    std::string message_;
};

// A hexadecimal pair that is not two hexadecimal digits. Reports show it
// under the conversion error's traditional name.
class ConversionError : public Error {
public:
    using Error::Error;
    const char* ReportedClassName() const noexcept override { return "EConvertError"; }
};

// A message as the user is shown it: a full stop is added when its last byte
// is above '.' (a letter, digit, colon, slash, any non-ASCII byte ...).
inline std::string MessageWithFullStop(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

}  // namespace hexlines
