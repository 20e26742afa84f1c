#include "SessionBus.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// libdbus takes $XDG_RUNTIME_DIR/bus only when it is a socket of this user's,
// not a link to one.
bool runtimeDirHasBus()
{
    const char *runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (!runtimeDir)
        return false;
    const std::string bus = std::string(runtimeDir) + "/bus";
    struct stat status;
    return ::lstat(bus.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) && status.st_uid == ::getuid();
}

// The home folder as dbus-launch finds it: $HOME, else the user database.
std::string homeFolder()
{
    if (const char *home = std::getenv("HOME"))
        return home;
    if (const passwd *user = ::getpwuid(::getuid()))
        return user->pw_dir;
    return {};
}

// dbus-launch writes the bus down in ~/.dbus/session-bus/, making the folders
// that are missing; it can when the deepest of them that exists is a folder it
// may write in.
bool dbusLaunchCanKeepABus()
{
    const std::string home = homeFolder();
    if (home.empty())
        return false;
    for (const std::string &folder : {home + "/.dbus/session-bus", home + "/.dbus", home}) {
        struct stat status;
        if (::stat(folder.c_str(), &status) == 0)
            return S_ISDIR(status.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
    }
    return false;
}

}  // namespace

void avoidFutileSessionBusAutolaunch()
{
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") || runtimeDirHasBus() || dbusLaunchCanKeepABus())
        return;
    // An address of no transport libdbus knows: it gives up at once, without
    // starting dbus-launch. Programs started from this one inherit it and give
    // up as fast.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}
