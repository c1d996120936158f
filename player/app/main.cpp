// Entry point: the window system is prepared before the toolkit starts.
#include <wx/app.h>

#include "app/MyApp.h"
#include "platform/NativeWindow.h"

wxIMPLEMENT_APP_NO_MAIN(MyApp);

int main(int argc, char **argv)
{
    PrepareWindowSystem();
    return wxEntry(argc, argv);
}
