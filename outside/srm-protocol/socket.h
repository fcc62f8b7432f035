#pragma once
// Where the status service listens and who may talk to whom: the socket is
// "vigilor.sock" in the per-user runtime folder of the state root (so one
// service serves one OVROOT), and each side accepts only a peer that runs as
// the same user.

#include <filesystem>
#include <string>

namespace ov::srm::wire {

// <runtime folder>/vigilor.sock.
std::filesystem::path SocketPath();
// <runtime folder>/vigilor.lock: held by the running service.
std::filesystem::path LockPath();

// True when the process at the other end of the connected AF_UNIX socket
// runs as this process's effective user (SO_PEERCRED).
bool PeerIsSameUser(int fd);

// Connects to the service's socket, non-blocking and close-on-exec, and checks
// that the service runs as this user. -1 when there is no service to reach
// (no socket, nobody listening, path too long) or it runs as someone else.
int ConnectToService(const std::filesystem::path& socket_path);

}  // namespace ov::srm::wire
