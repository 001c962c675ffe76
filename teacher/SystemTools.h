// The check's tools on this system: the trainer's own task line to measure in, and the
// characters the system's keyboard layouts type. Needs a QApplication.
#pragma once

#include "TaskCheck.h"

#include <memory>

namespace controls {
class KeyEdit;
}

class SystemTools {
public:
    SystemTools();
    ~SystemTools();
    const CheckTools &tools() const { return tools_; }

private:
    std::unique_ptr<controls::KeyEdit> line_;
    CheckTools tools_;
};
