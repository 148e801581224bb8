// A DNS server that never answers: it binds a UDP socket and reads whatever arrives, so a
// client waits out its whole time-out. It goes to the background once the socket is bound and
// prints the background process's id, so a script can stop it by that id.
//   silent_server [ADDRESS [PORT]]     (default 127.0.0.78 53)
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* address = argc > 1 ? argv[1] : "127.0.0.78";
    const int port = argc > 2 ? std::atoi(argv[2]) : 53;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    if (port <= 0 || port > 65535 || inet_pton(AF_INET, address, &local.sin_addr) != 1) {
        std::fprintf(stderr, "silent_server: bad address or port: %s %s\n", address, argc > 2 ? argv[2] : "");
        return 2;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        std::perror("silent_server: bind");
        return 1;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("silent_server: fork");
        return 1;
    }
    if (child > 0) {
        std::printf("%d\n", static_cast<int>(child));
        return 0;
    }
    // Let go of the caller's terminal and pipes, so that a $(...) around the start returns.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (null > STDERR_FILENO) close(null);
    }
    setsid();
    unsigned char datagram[2048];
    while (recv(fd, datagram, sizeof datagram, 0) >= 0 || errno == EINTR) {
    }
    return 0;
}
