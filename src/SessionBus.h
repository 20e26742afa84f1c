#pragma once

// With no session bus to be found, libdbus starts one on the first D-Bus call
// ("autolaunch"), and Qt makes that call while the application starts: the
// accessibility bridge looks for the screen readers' bus. The start goes
// through dbus-launch, from dbus-x11. When dbus-launch cannot write down the
// bus it started in ~/.dbus/session-bus/ (no home folder, or one it may not
// write in), it stops that bus again, sleeps three seconds while it dies, and
// hands back the dead bus's address: the window comes three seconds late and
// there is no bus all the same.
//
// Called before the QApplication is made, this turns the autolaunch off in
// just that case. A bus named by DBUS_SESSION_BUS_ADDRESS, one listening at
// $XDG_RUNTIME_DIR/bus, or one dbus-launch can start and keep is used as
// before, and screen readers reach the program through it.
void avoidFutileSessionBusAutolaunch();
