// Messages of the runner on standard error, one line each, starting "veldmoor-cli: ".
// A progress bar on the same terminal is wiped first, so a message never lands mid-bar.
#pragma once

#include <string>

// Prints the line; a file name it concerns belongs inside the text.
void message_print(const std::string& text);
