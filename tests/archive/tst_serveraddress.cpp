// A team archive address as messages show it: every password, in the user
// part or as a parameter, well formed or not, shown as "***"; the rest as
// typed. And the file archive's opening refuses such an address naming it so.

#include "archive/archive.h"
#include "archive/serveraddress.h"

#include <QTest>

class ServerAddressTest : public QObject
{
    Q_OBJECT

private slots:
    void masked_data();
    void masked();
    void refusedByName();
};

void ServerAddressTest::masked_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("password");
    QTest::newRow("user and password") << "postgresql://bob:secret@office/marvolex"
                                       << "postgresql://bob:***@office/marvolex" << true;
    QTest::newRow("socket folder") << "postgresql://bob:secret@/marvolex?host=/run/pg"
                                   << "postgresql://bob:***@/marvolex?host=/run/pg" << true;
    QTest::newRow("port and parameters") << "postgres://ann:s3cret@db.example:5433/m?sslmode=require"
                                         << "postgres://ann:***@db.example:5433/m?sslmode=require" << true;
    QTest::newRow("'@' in the password") << "postgresql://bob:p@ss@office/m" << "postgresql://bob:***@office/m" << true;
    QTest::newRow("password parameter") << "postgresql:///m?host=/s&password=secret&user=bob"
                                        << "postgresql:///m?host=/s&password=***&user=bob" << true;
    QTest::newRow("parameter any case") << "postgresql:///m?PassWord=secret" << "postgresql:///m?PassWord=***" << true;
    QTest::newRow("both") << "postgresql://bob:secret@/m?password=other" << "postgresql://bob:***@/m?password=***"
                          << true;
    QTest::newRow("not well formed") << "postgresql:/bob:secret@office/m" << "postgresql:/bob:***@office/m" << true;
    QTest::newRow("no scheme, blanks") << "office/m bob:secret@x" << "office/m bob:***@x" << true;
    QTest::newRow("user only") << "postgresql://bob@office/m" << "postgresql://bob@office/m" << false;
    QTest::newRow("empty password") << "postgresql://bob:@office/m" << "postgresql://bob:@office/m" << false;
    QTest::newRow("port, no user") << "postgresql://office:5432/m" << "postgresql://office:5432/m" << false;
    QTest::newRow("IPv6 host") << "postgresql://bob@[::1]:5432/m" << "postgresql://bob@[::1]:5432/m" << false;
    QTest::newRow("file path") << "/home/ann/surveys.sqlite" << "/home/ann/surveys.sqlite" << false;
    QTest::newRow("Windows path") << "C:\\dati\\surveys.sqlite" << "C:\\dati\\surveys.sqlite" << false;
}

void ServerAddressTest::masked()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QFETCH(bool, password);
    QCOMPARE(maskedAddress(address), shown);
    QCOMPARE(addressCarriesPassword(address), password);
}

void ServerAddressTest::refusedByName()
{
    for (const QString &address : {QStringLiteral("postgresql://bob:secret@/marvolex?host=/nowhere"),
                                   QStringLiteral("postgresql:///marvolex?host=/nowhere&password=secret")}) {
        Archive a;
        const auto opened = a.open(address);
        QVERIFY(!opened);
        QVERIFY(a.addressRefused());
        const QString why = opened.error().sentence;
        QVERIFY2(why.contains(QStringLiteral("carries a password")), qPrintable(why));
        QVERIFY2(why.contains(QStringLiteral("***")), qPrintable(why));
        QVERIFY2(!why.contains(QStringLiteral("secret")), qPrintable(why));
        // Asked again later, the archive still says why it is not open.
        QCOMPARE(a.opened().error().sentence, why);
    }
    Archive a;
    const auto opened = a.open(QStringLiteral("postgresql://bob:secret@/marvolex?host=/nowhere"));
    QVERIFY(!opened);
    QVERIFY2(opened.error().sentence.startsWith(QStringLiteral("postgresql://bob:***@/marvolex?host=/nowhere: ")),
             qPrintable(opened.error().sentence));
}

QTEST_GUILESS_MAIN(ServerAddressTest)
#include "tst_serveraddress.moc"
