#pragma once

#include <QString>
#include <QStringList>

// A synthetic Data.sdb of realistic size for the benchmarks. It is consistent like a real one: every goods'
// stock is the sum of its lines, every counter stands at the highest id drawn, every document names an
// existing kind, partner and operator, every line an existing goods.
namespace BenchDatabase {

struct Size
{
    int goods = 100000;
    int categories = 500;
    int partners = 2000;
    int documents = 200000;
    int lines = 1000000;
};

// The benchmark's command line: [folder] [--goods N]. The folder holds the database (a temporary
// "vemora-bench" by default); --goods sets the number of goods, so that growth can be measured.
QString folderFromArguments(const QStringList& arguments);
Size sizeFromArguments(const QStringList& arguments, Size size = {});

// The database at `path`: reused when it was built for this size, otherwise (re)built. The file is closed
// again, so a benchmark opens it as the program does. False with a reason when it cannot be built.
//
// With VEMORA_BENCH_SERVER=<database> the program folder is set up for that database on the PostgreSQL
// server named by PGHOST, PGPORT and PGUSER (a Connection.ini beside Data.sdb): the file is copied there
// when the server's copy differs from it. Without it the folder has no Connection.ini.
bool ensure(const QString& path, const Size& size = {}, QString* error = nullptr);

} // namespace BenchDatabase
