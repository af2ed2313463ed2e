// Programs the console starts on the user's behalf. Each runs from an argument list, never through
// a shell, with its standard input from /dev/null and a bounded wait; texts given to them are
// checked by the callers (host addresses) or are paths the program built itself.
#pragma once

#include <string>

namespace qvtr {

enum class OpenResult {
    kOpened,    // the opener ran and reported success
    kNoOpener,  // there is no opener to run (xdg-open is not installed)
    kFailed,    // it ran and failed, or did not end in time
};

// Opens a document, folder or web address with the desktop's default application (xdg-open).
OpenResult OpenWithDefaultApplication(const std::string& target);

// "ping -c 4 -w 10 <address>"; true when it exited with status 0.
bool PingHost(const std::string& address);

}  // namespace qvtr
