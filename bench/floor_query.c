/* The floor of a whole query: the least a program can do to ask over UDP and print the answer,
 * so that bench/run-all can say how far vexor-query is above it. It asks NAME of the server
 * ADDRESS (IPv4, port 53) for each TYPE in turn (A when none is given) over one socket, waits up
 * to 2 seconds for each reply, and prints one line per answer record: the type, the TTL and, for
 * an A record, the address. Exit status 1 when a reply is missing or none has an answer.
 *   floor_query ADDRESS NAME [TYPE...]      TYPE: A, NS, CNAME, SOA, MX, TXT, AAAA */
#include <arpa/inet.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

/* Skips the name at *at (labels or a compression pointer); 0 when it runs past the reply. */
static int skip_name(const uint8_t* reply, size_t size, size_t* at) {
    while (*at < size) {
        const uint8_t length = reply[*at];
        if (length == 0) {
            *at += 1;
            return 1;
        }
        if ((length & 0xC0) == 0xC0) {
            *at += 2;
            return *at <= size;
        }
        *at += 1u + length;
    }
    return 0;
}

static int type_code(const char* name) {
    static const struct {
        const char* name;
        int code;
    } types[] = {{"A", 1}, {"NS", 2}, {"CNAME", 5}, {"SOA", 6}, {"MX", 15}, {"TXT", 16}, {"AAAA", 28}};
    for (size_t i = 0; i < sizeof types / sizeof types[0]; ++i)
        if (strcmp(name, types[i].name) == 0) return types[i].code;
    return -1;
}

/* Sends the query for NAME and TYPE with this ID, waits for its reply and prints its answer
 * records; -1 without a reply, else the number of answer records. */
static int ask(int fd, const struct sockaddr_in* server, const char* name, int type, uint16_t id) {
    uint8_t query[512] = {0};
    query[0] = (uint8_t)(id >> 8);
    query[1] = (uint8_t)id;
    query[2] = 0x01; /* RD */
    query[5] = 1;    /* one question */
    size_t at = 12;
    for (const char* label = name; *label != '\0';) {
        const char* dot = strchr(label, '.');
        const size_t length = dot ? (size_t)(dot - label) : strlen(label);
        if (length == 0 || length > 63 || at + length + 6 > sizeof query) return -1;
        query[at++] = (uint8_t)length;
        memcpy(query + at, label, length);
        at += length;
        label += length + (dot ? 1 : 0);
    }
    query[at++] = 0;
    query[at++] = (uint8_t)(type >> 8);
    query[at++] = (uint8_t)type;
    query[at++] = 0;
    query[at++] = 1; /* IN */

    if (sendto(fd, query, at, 0, (const struct sockaddr*)server, sizeof *server) != (ssize_t)at) return -1;
    struct pollfd wait = {fd, POLLIN, 0};
    if (poll(&wait, 1, 2000) != 1) return -1;
    static uint8_t reply[65535];
    const ssize_t got = recv(fd, reply, sizeof reply, 0);
    if (got < 12 || reply[0] != query[0] || reply[1] != query[1]) return -1;
    const size_t size = (size_t)got;
    const unsigned answers = (unsigned)reply[6] << 8 | reply[7];
    size_t pos = 12;
    if (!skip_name(reply, size, &pos) || pos + 4 > size) return -1;
    pos += 4;
    for (unsigned i = 0; i < answers; ++i) {
        if (!skip_name(reply, size, &pos) || pos + 10 > size) return -1;
        const unsigned rtype = (unsigned)reply[pos] << 8 | reply[pos + 1];
        const unsigned long ttl = (unsigned long)reply[pos + 4] << 24 | (unsigned long)reply[pos + 5] << 16 |
                                  (unsigned long)reply[pos + 6] << 8 | reply[pos + 7];
        const size_t rdlength = (size_t)reply[pos + 8] << 8 | reply[pos + 9];
        pos += 10;
        if (pos + rdlength > size) return -1;
        if (rtype == 1 && rdlength == 4)
            printf("A %lu %u.%u.%u.%u\n", ttl, reply[pos], reply[pos + 1], reply[pos + 2], reply[pos + 3]);
        else
            printf("TYPE%u %lu (%zu bytes)\n", rtype, ttl, rdlength);
        pos += rdlength;
    }
    return (int)answers;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fputs("usage: floor_query ADDRESS NAME [TYPE...]\n", stderr);
        return 2;
    }
    struct sockaddr_in server;
    memset(&server, 0, sizeof server);
    server.sin_family = AF_INET;
    server.sin_port = htons(53);
    if (inet_pton(AF_INET, argv[1], &server.sin_addr) != 1) return 2;
    for (int i = 3; i < argc; ++i)
        if (type_code(argv[i]) < 0) return 2;

    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 1;
    int answered = 0;
    const int count = argc > 3 ? argc - 3 : 1;
    for (int i = 0; i < count; ++i) {
        const int type = argc > 3 ? type_code(argv[3 + i]) : 1;
        const int answers = ask(fd, &server, argv[2], type, (uint16_t)(getpid() + i));
        if (answers < 0) {
            close(fd);
            return 1;
        }
        answered += answers;
    }
    close(fd);
    return answered > 0 ? 0 : 1;
}
