/*
 * Stands between database clients and a PostgreSQL server on Unix sockets and can lose the answer
 * to a COMMIT that the server did receive. The constructor listens in a folder of its own and
 * starts a thread; clients get there with the data from server(). That one thread serves all
 * connections in relay() until the destructor stops it.
 */
#include "support/ServerRelay.h"

#include <QByteArray>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// PostgreSQL clients build this name from folder and port: "/tmp" and 5432 give
// "/tmp/.s.PGSQL.5432". The relay must listen under the same pattern to be found.
QByteArray socketPath(const QString& folder, int port)
{
    return (folder + QStringLiteral("/.s.PGSQL.%1").arg(port)).toLocal8Bit();
}

sockaddr_un address(const QByteArray& path)
{
    // The path has to fit into sun_path, which is short; qstrncpy cuts off the rest and ends it
    // with a zero.
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    qstrncpy(a.sun_path, path.constData(), sizeof a.sun_path);
    return a;
}

// One desk's connection: its socket and the server's.
struct Pair
{
    int desk;
    int server;
    bool committing = false; // a COMMIT was passed on and its answer is to be cut
};

} // namespace

ServerRelay::ServerRelay(const ConnectionFile& server) : m_server(server)
{
    const int port = m_server.port > 0 ? m_server.port : 5432;
    const sockaddr_un a = address(socketPath(m_dir.path(), port));
    m_listener = socket(AF_UNIX, SOCK_STREAM, 0);
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        listen(m_listener, 16) != 0) {
        // On failure no thread is started and -1 marks that there is nothing to close later.
        if (m_listener >= 0)
            close(m_listener);
        m_listener = -1;
        return;
    }
    // Started last, when the socket already listens; clients that come sooner wait in its queue.
    m_thread = std::thread([this] { relay(); });
}

ServerRelay::~ServerRelay()
{
    // The thread uses the listener, so it must have ended before the socket is closed.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        close(m_listener);
}

ConnectionFile ServerRelay::server() const
{
    // Only the host changes: a folder as host makes the client use the socket in it. The port
    // stays, as the socket's name was built from it.
    ConnectionFile relayed = m_server;
    relayed.host = m_dir.path();
    return relayed;
}

void ServerRelay::relay()
{
    const sockaddr_un target = address(socketPath(m_server.host, m_server.port > 0 ? m_server.port : 5432));
    std::vector<Pair> pairs;
    char buffer[65536];
    while (!m_stop) {
        // Built anew each round, in fixed places: the listener at 0, pair 0 at 1 and 2, pair 1 at
        // 3 and 4.
        std::vector<pollfd> watched{{m_listener, POLLIN, 0}};
        for (const Pair& p : pairs) {
            watched.push_back({p.desk, POLLIN, 0});
            watched.push_back({p.server, POLLIN, 0});
        }
        // The 20 ms limit lets the loop notice m_stop when there is no traffic.
        if (poll(watched.data(), nfds_t(watched.size()), 20) <= 0)
            continue;
        std::vector<bool> ended(pairs.size(), false);
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair& p = pairs[i];
            const pollfd& fromDesk = watched[1 + 2 * i];
            const pollfd& fromServer = watched[2 + 2 * i];
            // Any event counts, not just data: after a hang-up the read returns 0 and ends the
            // pair.
            if (fromDesk.revents) {
                const ssize_t n = read(p.desk, buffer, sizeof buffer);
                // Passed on before the search for COMMIT, so the server gets the statement even
                // when its answer is to be lost.
                ended[i] = n <= 0 || write(p.server, buffer, size_t(n)) != n;
                // The statement's text travels whole in its Parse message.
                if (n > 0 && m_armed && QByteArrayView(buffer, n).contains(QByteArrayView("COMMIT\0", 7)))
                    p.committing = true;
            }
            if (!ended[i] && fromServer.revents) {
                const ssize_t n = read(p.server, buffer, sizeof buffer);
                // The server answers once the commit is done: the answer goes nowhere.
                if (n > 0 && p.committing) {
                    // Disarmed here, so a COMMIT read after this goes through with its answer.
                    m_armed = false;
                    m_cut = true;
                    ended[i] = true;
                } else {
                    ended[i] = n <= 0 || write(p.desk, buffer, size_t(n)) != n;
                }
            }
        }
        // Backwards, so that erasing a pair does not shift those still to be visited. Closing both
        // sockets makes the client see a lost connection.
        for (size_t i = pairs.size(); i-- > 0;)
            if (ended[i]) {
                close(pairs[i].desk);
                close(pairs[i].server);
                pairs.erase(pairs.begin() + qsizetype(i));
            }
        // New pairs join only now, because watched and ended are indexed by the pairs as they
        // stood at the start of the round.
        if (watched[0].revents & POLLIN) {
            const int desk = accept(m_listener, nullptr, nullptr);
            const int server = desk < 0 ? -1 : socket(AF_UNIX, SOCK_STREAM, 0);
            if (server >= 0 && connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
                pairs.push_back({desk, server});
            } else {
                // Without a server connection the client is dropped too, rather than left waiting.
                if (server >= 0)
                    close(server);
                if (desk >= 0)
                    close(desk);
            }
        }
    }
    for (const Pair& p : pairs) {
        close(p.desk);
        close(p.server);
    }
}
