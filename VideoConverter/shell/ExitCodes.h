// The process exit codes of start-up failures. Each is thrown where its
// condition is found and caught at the end of main.
#pragma once

namespace Internal {

enum ExitCode {
    // The application configuration cannot be read.
    ExitAppConfigError = 200,
    // Another instance answered the second "Wake up!" after the
    // configuration was read.
    ExitAnotherInstance = 201,
    // The installer holds the mutex named after the application GUID.
    ExitInstallerRunning = 202,
};

}  // namespace Internal
