#pragma once

#include <QObject>
#include <QStringList>

// The test functions shard `shard` of `shards` (from 1) runs: every shards-th of `test`'s, in the
// order the class declares them, from the shard-th on.
QStringList shardFunctions(const QObject& test, int shard, int shards);

// Runs `test` as QTest::qExec does. With QX40_TEST_SHARD=i/n in the environment and no
// arguments, only the functions of shard i of n run: CTest runs the shards of a real-time test,
// whose time goes on waiting for the line, side by side (qx40_add_sharded_test).
int runTestShard(QObject& test, int argc, char** argv);

// QTEST_MAIN, or QTEST_GUILESS_MAIN with QCoreApplication, for a test run in shards.
#define QX40_SHARDED_TEST_MAIN(TestObject, Application)                                            \
    int main(int argc, char** argv) {                                                              \
        Application app(argc, argv);                                                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return runTestShard(test, argc, argv);                                                     \
    }
