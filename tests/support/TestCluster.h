#pragma once

#include "core/datalib/ConnectionFile.h"

#include <QString>
#include <QTemporaryDir>
#include <optional>

// A PostgreSQL cluster of one test's own, which the test may stop and start while the program works on it:
// the suite's server (TestServer) keeps running for the other tests. Made with the programs tools/with-test-server
// names (VEMORA_TEST_PGBIN), run as the user it names (VEMORA_TEST_RUNAS), on a Unix socket in its folder.
class TestCluster
{
public:
    static bool available();
    // initdb and start; ok() tells whether it runs.
    TestCluster();
    ~TestCluster();

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    // pg_ctl stop -m immediate: the server is gone at once, as in a power cut, its transactions rolled back.
    bool stop();
    // Starts it again and waits until it accepts connections.
    bool start();
    // A database of the cluster, as a desk names it.
    ConnectionFile server(const QString& database) const;
    // A new, empty database on the cluster.
    std::optional<ConnectionFile> createDatabase(const QString& name);

private:
    bool ctl(const QStringList& arguments);
    bool run(const QString& program, const QStringList& arguments);

    QTemporaryDir m_dir;
    QString m_bin;
    bool m_ok = false;
    QString m_error;
};
