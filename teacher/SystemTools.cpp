/*
 * Sets up the tools for checking tasks, putting the font substitutes in place before the task line
 * that measures text is made.
 */
#include "SystemTools.h"

#include "Fonts.h"
#include "Keyboards.h"
#include "TaskLine.h"

SystemTools::SystemTools() {
    substituteWindowsFonts();
    line_ = controls::makeTaskLine();
    tools_.room = line_->textRoom();
    // The function points into line_, so it works only while this object lives.
    tools_.width = [line = line_.get()](const QString &text) { return line->textWidth(text); };
    tools_.typable = typableCharacters();
}

SystemTools::~SystemTools() = default;
