#include "ErrorReport.h"
#include "Main.h"

int main(int argc, char **argv) {
    platform::Application app(argc, argv);
    TForm1 Form1;
    Form1.show();
    return app.exec() == 0 ? 0 : 0;
}
