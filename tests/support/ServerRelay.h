#pragma once

#include "core/datalib/ConnectionFile.h"

#include <QTemporaryDir>
#include <atomic>
#include <thread>

// A Unix socket in a folder of its own that passes every connection on to a server's socket, for a desk to
// connect through. It can let the server carry out the next COMMIT and then cut the connection before the
// answer reaches the desk, as a server that goes down just after a commit does.
class ServerRelay
{
public:
    explicit ServerRelay(const ConnectionFile& server);
    ~ServerRelay();
    ServerRelay(const ServerRelay&) = delete;
    ServerRelay& operator=(const ServerRelay&) = delete;

    bool listening() const { return m_listener >= 0; }
    // The server as a desk reaches it through the relay.
    ConnectionFile server() const;
    void cutAnswerToNextCommit() { m_armed = true; }
    // Whether an answer to a COMMIT was cut.
    bool answerCut() const { return m_cut; }

private:
    void relay();

    ConnectionFile m_server;
    QTemporaryDir m_dir;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_cut{false};
    std::thread m_thread;
};
