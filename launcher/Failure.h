// A reason why the trainer cannot be started, worded for the user.
#pragma once

#include <QString>

#include <stdexcept>

namespace launcher {

class Failure : public std::runtime_error {
public:
    explicit Failure(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

} // namespace launcher
