/*
 * Creates the application and its main window amid platform setup steps, then runs the event loop
 * and returns 0 whatever its result.
 */
#include "EndSignals.h"
#include "ErrorReport.h"
#include "Fonts.h"
#include "Main.h"
#include "WindowSystem.h"

int main(int argc, char **argv) {
    platform::catchEndSignals();
    platform::preferX11();
    Application app(argc, argv);
    platform::keepFixedSizes();
    substituteWindowsFonts();
    TForm1 Form1;
    platform::closeOnEndSignals(&Form1);
    Form1.show();
    app.exec();
    return 0;
}
