#pragma once
// A CUPS server of the test's own: cupsd run from a temporary folder with its
// own configuration, spool and port on 127.0.0.1, anyone allowed to do
// anything, and a socket backend that sends jobs to host:port as a printer on
// the network would take them. It is started once per test program and
// stopped with it: the server runs in a process group of its own that the
// destructor ends, and it is killed by the system if the test process dies
// first.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

namespace ov::testing {

class PrivateCupsd {
  public:
    // True when cupsd is installed (else the tests that need it skip).
    static bool Installed();
    // Starts a server; nullptr with `why` set when it does not come up.
    static std::unique_ptr<PrivateCupsd> Start(std::string* why);
    ~PrivateCupsd();
    PrivateCupsd(const PrivateCupsd&) = delete;
    PrivateCupsd& operator=(const PrivateCupsd&) = delete;

    // "127.0.0.1:PORT", what CUPS_SERVER or CupsSpoolerOptions::server take.
    std::string Server() const;
    int Port() const { return port_; }
    std::filesystem::path Folder() const { return folder_; }
    // The server's error log, for failure messages.
    std::string Log() const;
    // Stops the server (a server that is down); the object stays.
    void Stop();

  private:
    PrivateCupsd() = default;

    std::filesystem::path folder_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace ov::testing
