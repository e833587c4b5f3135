// A watch on who goes to a serial line. The user-interface thread never does: for as long as the
// device takes, it would paint nothing and answer no click. A test that wants to see the rule
// kept defines the function below; each call of SerialPort that goes to the line (Open,
// Configure, Read, Write, the drains and purges, WaitTransmitted, SetRts, SetRtsControl,
// InputQueued, and Close of an open port) then calls it with its own name, on the calling
// thread. The program defines none, and the serial layer only finds it
// absent.
//
// A function the test program defines, rather than a flag kept here: the ccTalk library carries
// its own private copy of this layer, and only a symbol resolved when the program loads reaches
// that copy as well as the program's own.
#pragma once

extern "C" __attribute__((weak, visibility("default"))) void
PantegraWireCallWatch(const char* call);
