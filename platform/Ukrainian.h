// The program speaks Ukrainian, whatever the system's language: Qt's own texts too (the buttons
// of message boxes, the edit menu of a text field), from Qt's translations installed with it.
#pragma once

class QCoreApplication;

// Loads and installs Qt's Ukrainian texts; where they are not installed Qt's own English stays.
void speakUkrainian(QCoreApplication &app);
