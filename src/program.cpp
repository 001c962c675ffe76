#include "ErrorReport.h"
#include "Fonts.h"
#include "Main.h"

int main(int argc, char **argv) {
    platform::Application app(argc, argv);
    platform::substituteWindowsFonts();
    TForm1 Form1;
    Form1.show();
    app.exec();
    return 0;
}
