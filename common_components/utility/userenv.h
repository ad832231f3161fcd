// The user's name and the shared and per-user application-data folders, as
// UTF-8 texts; "" when the system cannot tell. Any thread.
#pragma once

#include <string>

// $USER, else the name of the effective user from the password database.
std::string getUserName();
// The folder for data shared by all users: the first entry of
// $XDG_DATA_DIRS, else "/usr/share".
std::string getAllUsersProfilePath();
// The user's data folder: $XDG_DATA_HOME, else ~/.local/share.
std::string getAppDataPath();
