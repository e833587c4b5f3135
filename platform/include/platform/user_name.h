// The name of the user the program runs for, as audit files record who exported them.
#pragma once

#include <string>

namespace platform {

// The login name of the process's real user: the password database's entry for the user id,
// else $LOGNAME, else $USER; empty when none of them names the user.
std::string LoginName();

} // namespace platform
