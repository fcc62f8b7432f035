// A stand-in for the socket backend of a CUPS installation, for the private
// CUPS server of the tests (Debian puts the real one in a package the tests do
// not need): sends the job, from the file named by the sixth argument or from
// standard input, to the host and port of DEVICE_URI (socket://HOST:PORT) and
// closes the connection. Without arguments it lists itself, as backends do.

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kBackendOk = 0;
constexpr int kBackendFailed = 1;

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        std::puts("network socket \"Unknown\" \"Raw socket (test)\"");
        return kBackendOk;
    }
    const char* uri = std::getenv("DEVICE_URI");
    std::string rest = uri ? uri : "";
    if (rest.rfind("socket://", 0) != 0) {
        std::fprintf(stderr, "ERROR: not a socket URI\n");
        return kBackendFailed;
    }
    rest.erase(0, 9);
    rest = rest.substr(0, rest.find_first_of("/?"));
    const auto colon = rest.rfind(':');
    const std::string host = rest.substr(0, colon);
    const std::string port = colon == std::string::npos ? "9100" : rest.substr(colon + 1);

    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        std::fprintf(stderr, "ERROR: unknown host %s\n", host.c_str());
        return kBackendFailed;
    }
    const int sock = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, 0);
    const bool connected = sock >= 0 && ::connect(sock, found->ai_addr, found->ai_addrlen) == 0;
    ::freeaddrinfo(found);
    if (!connected) {
        std::fprintf(stderr, "ERROR: cannot connect to %s:%s\n", host.c_str(), port.c_str());
        return kBackendFailed;
    }
    const int in = argc > 6 ? ::open(argv[6], O_RDONLY | O_CLOEXEC) : 0;
    if (in < 0) return kBackendFailed;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof(buf));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return kBackendFailed;
        if (n == 0) break;
        if (!SendAll(sock, buf, static_cast<std::size_t>(n))) return kBackendFailed;
    }
    ::shutdown(sock, SHUT_WR);
    // The printer closes when it has taken the job.
    while (::read(sock, buf, sizeof(buf)) > 0) {
    }
    ::close(sock);
    return kBackendOk;
}
