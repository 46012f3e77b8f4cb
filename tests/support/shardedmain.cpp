/*
 * Divides a test class's functions among processes that run side by side. The shard comes from the
 * environment, the class's meta-object gives the names, and the chosen ones go to QTest as
 * command-line arguments. Without a valid shard, or with arguments, the whole test runs as usual.
 */
#include "support/shardedmain.h"

#include <QMetaMethod>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>

QStringList shardFunctions(const QObject& test, int shard, int shards) {
    static const QStringList notTests = {"initTestCase", "initTestCase_data", "cleanupTestCase",
                                         "init", "cleanup"};
    const QMetaObject* meta = test.metaObject();
    QStringList functions;
    int index = 0;
    // Starts at the class's own methods, so inherited slots are not counted.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private ||
            method.parameterCount() != 0 || name.endsWith(QStringLiteral("_data")) ||
            notTests.contains(name))
            continue;
        // The index counts test functions only: shard 2 of 3 takes indexes 1, 4, 7.
        if (index++ % shards == shard - 1)
            functions.append(name);
    }
    return functions;
}

int runTestShard(QObject& test, int argc, char** argv) {
    static const QRegularExpression form(QStringLiteral("^([1-9][0-9]*)/([1-9][0-9]*)$"));
    const QRegularExpressionMatch shard = form.match(qEnvironmentVariable("QX40_TEST_SHARD"));
    if (argc > 1 || !shard.hasMatch())
        return QTest::qExec(&test, argc, argv);
    const QStringList functions =
        shardFunctions(test, shard.captured(1).toInt(), shard.captured(2).toInt());
    // Without names QTest would run every function, so an empty shard fails instead.
    if (functions.isEmpty()) {
        std::fprintf(stderr, "no test function in shard %s\n", qPrintable(shard.captured(0)));
        return 1;
    }
    return QTest::qExec(&test, QStringList{QString::fromLocal8Bit(argv[0])} + functions);
}
