// The command lines of marrowdesk and marrowdesk-sql as a user types them:
// help and version without a display, wrong options refused in one line
// with status 2, --database opening the file given, --csv printing CSV.

#include "support/TestDatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void optionsAsTyped_data();
    void optionsAsTyped();
    void databaseChosenByOptionEnvironmentOrSettings();
};

namespace {
struct Run {
    int exitCode;
    QString out, err;
};

Run runMarrowdesk(const QStringList &arguments, const QString &environmentDatabase = QString())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("MARROWDESK_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    environment.remove(QStringLiteral("MARROWDESK_DATABASE"));
    if (!environmentDatabase.isEmpty())
        environment.insert(QStringLiteral("MARROWDESK_DATABASE"), environmentDatabase);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MARROWDESK_BIN_DIR "/marrowdesk"), arguments);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError()).remove(QRegularExpression("QStandardPaths: [^\n]*\n"))};
}
} // namespace

void TestCommandLine::optionsAsTyped_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments"); // %1: a copy of the template
    QTest::addColumn<bool>("display");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // the start of standard output
    QTest::addColumn<QString>("err"); // all of standard error
    const QString md = QStringLiteral("marrowdesk");
    const QString sql = QStringLiteral("marrowdesk-sql");
    QTest::newRow("help") << md << QStringList{"--help"} << false << 0 << "Usage: marrowdesk [options]"
                          << "";
    QTest::newRow("version") << md << QStringList{"--version"} << false << 0 << "marrowdesk 0."
                             << "";
    QTest::newRow("unknown option") << md << QStringList{"--frobnicate"} << false << 2 << ""
                                    << "marrowdesk: Unknown option 'frobnicate'.\n";
    QTest::newRow("stray argument") << md << QStringList{"stray.mdb"} << false << 2 << ""
                                    << "marrowdesk: Unexpected argument: stray.mdb\n";
    QTest::newRow("database without a file") << md << QStringList{"--database"} << false << 2 << ""
                                             << "marrowdesk: Missing value after '--database'.\n";
    QTest::newRow("restore without a file, as before") << md << QStringList{"--restore"} << false << 1 << ""
                                                       << "marrowdesk: Missing value after '--restore'.\n";
    QTest::newRow("database missing") << md << QStringList{"--database", "%1.gone"} << true << 1 << ""
                                      << "marrowdesk: the database \"%1.gone\" does not exist or is not a file.\n";
    QTest::newRow("database opened, Qt's option kept")
        << md << QStringList{"--database", "%1", "-platform", "offscreen"} << true << 0
        << "marrowdesk: main window shown, database %1\n"
        << "";
    QTest::newRow("shell version") << sql << QStringList{"--version"} << false << 0 << "marrowdesk-sql 0."
                                   << "";
    QTest::newRow("shell unknown option") << sql << QStringList{"--tsv", "%1"} << false << 2 << ""
                                          << "marrowdesk-sql: unknown option --tsv; see marrowdesk-sql --help\n";
    QTest::newRow("shell csv") << sql
                               << QStringList{"--csv", "%1", "insert into Status values ('a \"b\", c')",
                                              "select Status, null as [None], 1 as One from Status"}
                               << false << 0 << "Status,None,One\r\n\"a \"\"b\"\", c\",,1\r\n"
                               << "";
}

void TestCommandLine::optionsAsTyped()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    TestDatabase database;
    for (QString &argument : arguments)
        argument.replace(QLatin1String("%1"), database.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (display) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("MARROWDESK_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MARROWDESK_BIN_DIR "/") + program, arguments);
    QVERIFY(process.waitForFinished(60000));
    const QString printed = QString::fromUtf8(process.readAllStandardOutput());
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()).remove(QRegularExpression("QStandardPaths: [^\n]*\n")),
             QString(err).replace(QLatin1String("%1"), database.path()));
    const QString expected = QString(out).replace(QLatin1String("%1"), database.path());
    QCOMPARE(printed.left(expected.size()), expected);
    QCOMPARE(process.exitCode(), exitCode);
}

// The option wins over MARROWDESK_DATABASE, which wins over the kept choice;
// a server target with a password is never kept.
void TestCommandLine::databaseChosenByOptionEnvironmentOrSettings()
{
    TestDatabase kept;
    TestDatabase other;
    const QString shown = QStringLiteral("marrowdesk: main window shown, database %1\n");
    QCOMPARE(runMarrowdesk({"--database", kept.path(), "--remember"}).out,
             QStringLiteral("Marrowdesk will open \"%1\" from now on.\n").arg(kept.path()));
    QCOMPARE(runMarrowdesk({}).out, shown.arg(kept.path()));
    QCOMPARE(runMarrowdesk({}, other.path()).out, shown.arg(other.path()));
    QCOMPARE(runMarrowdesk({"--database", kept.path()}, other.path()).out, shown.arg(kept.path()));
    const Run gone = runMarrowdesk({}, other.path() + ".gone");
    QCOMPARE(gone.exitCode, 1);
    QCOMPARE(gone.err, QStringLiteral("marrowdesk: the database \"%1.gone\" (from MARROWDESK_DATABASE) does not "
                                      "exist or is not a file.\n")
                           .arg(other.path()));
    const Run secret = runMarrowdesk({"--database", "postgresql://ann:secret@db.example/issues", "--remember"});
    QVERIFY(secret.err.startsWith("marrowdesk: The database was not kept: it holds a password"));
    QCOMPARE(secret.exitCode, 1);
    QCOMPARE(runMarrowdesk({}).out, shown.arg(kept.path()));
    QCOMPARE(runMarrowdesk({"--forget-database"}).exitCode, 0);
    QVERIFY(runMarrowdesk({}).out.endsWith("/Tamberlyn/Marrowdesk/dbData.mdb\n"));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
