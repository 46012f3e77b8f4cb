#pragma once

#include "platform/language.h"

class FileDialog;
class Messenger;
class Platform;
class ProfileDialogs;

namespace Module1 {

// True from the entry until the splash window's 15th tick; tells the splash window, each time it
// is activated, whether its timer is to run.
extern bool SplashActive;

// The program entry: shows the splash window, which brings up the main window at its 15th tick,
// and runs until the last window has closed, every text in `language`. Returns the
// application's exit code.
int Main(Language language, Platform& platform, Messenger& messenger, FileDialog& fileDialog,
         ProfileDialogs& dialogs);

} // namespace Module1
