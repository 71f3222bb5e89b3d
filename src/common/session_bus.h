#pragma once

#include <string>
#include <vector>

// The session bus of the desktop, as the program found it at start. The web engine's own processes are kept off it
// (they would publish a media control of their own for a page's sound, which does nothing), so the program's own
// connection and the programs it starts are given this address explicitly.

// Noted once, before the program's environment stops naming the bus; empty until then, or when there is none.
void NoteSessionBusAddress(std::string address);
const std::string& SessionBusAddress();

// The program's environment as a program it starts gets it: with the desktop's session bus.
std::vector<std::string> EnvironmentForChildren();
