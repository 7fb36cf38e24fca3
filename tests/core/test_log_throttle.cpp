#include "link/LogThrottle.h"

#include <QtTest>

using Lines = std::vector<std::string>;

class TestLogThrottle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesWithinTheLimitPassAsTheyCome()
    {
        LogThrottle throttle(3);
        QCOMPARE(throttle.take("a", 0), Lines{"a"});
        QCOMPARE(throttle.take("b", 500), Lines{"b"});
        QCOMPARE(throttle.take("c", 999), Lines{"c"});
        QCOMPARE(throttle.take("d", 1000), Lines{"d"});
        QVERIFY(!throttle.flush(5000, true));
    }

    void theRestIsCountedOnceTheSecondIsOver()
    {
        LogThrottle throttle(2);
        QCOMPARE(throttle.take("a", 100), Lines{"a"});
        QCOMPARE(throttle.take("b", 100), Lines{"b"});
        for (int i = 0; i < 5; ++i)
            QCOMPARE(throttle.take("flood", 200 + i), Lines{});
        QVERIFY(!throttle.flush(1099));
        QCOMPARE(throttle.flush(1100).value_or(""), std::string("... 5 lines suppressed"));
        QVERIFY(!throttle.flush(1200));
    }

    // The count comes before the first line of a later second, when no flush came between.
    void countComesBeforeTheNextLine()
    {
        LogThrottle throttle(1);
        QCOMPARE(throttle.take("a", 0), Lines{"a"});
        QCOMPARE(throttle.take("b", 10), Lines{});
        QCOMPARE(throttle.take("c", 2500), (Lines{"... 1 line suppressed", "c"}));
        QCOMPARE(throttle.take("d", 2600), Lines{});
        // At the end the count is told whether or not its second is over.
        QCOMPARE(throttle.flush(2700, true).value_or(""), std::string("... 1 line suppressed"));
    }
};

QTEST_APPLESS_MAIN(TestLogThrottle)
#include "test_log_throttle.moc"
