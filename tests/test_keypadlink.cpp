// The link's bookkeeping on its own, without a window: against the emulated
// keypad at real pace, which replies belong to which request, what is owed,
// when it is forgotten, and how long each wait may last.
#include "core/link.h"
#include "fakehid.h"
#include "waits.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>

namespace {

// A newer keypad, opened; its layer reads answer `n` replies.
struct Open_Keypad
{
    explicit Open_Keypad(int intervalMs)
        : kp(fakehid::plug())
    {
        kp.setModel(12, 2, 12);
        kp.fillPattern(3);
        kp.intervalMs = intervalMs;
        handle = hid_open_path(kp.pathOf(0).c_str());
        link.Reset();
    }
    ~Open_Keypad() { hid_close(handle); }

    fakehid::Keypad &kp;
    hid_device *handle = nullptr;
    Keypad_Link link{handle};
};

Report layerRead(int n, int layer = 1) { return Layer_Read_Report(uchar(n), 0, uchar(layer)); }

// Record `key` of layer 1 as the keypad sends it, from reply byte 2 on.
bool carries(const Reply &reply, fakehid::Keypad &kp, int key)
{
    return memcmp(reply.data() + 2, kp.record(0, key) + 1, 59) == 0;
}

int sentCount() { return int(fakehid::sentReports().size()); }

} // namespace

class TestKeypadLink : public QObject
{
    Q_OBJECT

private slots:
    void init() { fakehid::reset(); }

    // A keypad that answers in step: its replies, in order, and a settle of
    // a few of its intervals as the link measured them, in which nothing more
    // comes. A busy machine that reads late makes the measure longer, never
    // shorter than the keypad's own interval.
    void exchangeAndSettle_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("1 ms") << 1;
        QTest::newRow("3 ms") << 3;
        QTest::newRow("20 ms") << 20;
    }
    void exchangeAndSettle()
    {
        QFETCH(int, intervalMs);
        Open_Keypad o(intervalMs);
        Keypad_Link::Operation operation(o.link);
        std::vector<Reply> replies;
        const long long called = fakehid::nowNs();
        QCOMPARE(o.link.Exchange(layerRead(25), 25, replies), Keypad_Link::Outcome::Done);
        const long long returned = fakehid::nowNs();
        QCOMPARE(int(replies.size()), 25);
        for (int k = 1; k <= 25; ++k)
            QVERIFY2(carries(replies[size_t(k - 1)], o.kp, k), qPrintable(QString::number(k)));
        QCOMPARE(o.link.Owed_Replies(), 0);

        // The pace is the median of the samples of replies 2 to 25: each
        // one's time since the request over its place less one. Reply k
        // arrives k - 1 intervals after the first at the soonest, so no
        // sample is below the keypad's interval; each is at most the time
        // from the call to the start of the read after it (the return, for
        // the last), over k - 1.
        const std::vector<fakehid::Read> &reads = fakehid::reads();
        const size_t first = reads.size() - 25;
        std::vector<long long> longest;
        for (size_t k = 2; k <= 25; ++k) {
            const size_t next = first + k;
            const long long after = next < reads.size() ? reads[next].beginNs : returned;
            longest.push_back((after - called) / (1000 * qint64(k - 1)));
        }
        std::sort(longest.begin(), longest.end());
        const long long slowestUs = longest[12];
        const QString seen = QStringLiteral("pace %1 us, settle %2 ms; at most %3 us")
                                 .arg(o.link.Pace_Us()).arg(o.link.Settle_Ms()).arg(slowestUs);
        QVERIFY2(intervalMs * 1000 <= o.link.Pace_Us() && o.link.Pace_Us() <= slowestUs, qPrintable(seen));
        // The settle: SETTLE_INTERVALS of those intervals, never less than the floor.
        const auto settleOf = [](long long us) {
            return qBound<long long>(SETTLE_FLOOR_MS, (SETTLE_INTERVALS * us + 999) / 1000, TRANSFER_WAIT_MS);
        };
        QVERIFY2(settleOf(intervalMs * 1000) <= o.link.Settle_Ms() && o.link.Settle_Ms() <= settleOf(slowestUs),
                 qPrintable(seen));

        const int settleMs = o.link.Settle_Ms();
        const long long settling = fakehid::nowNs();
        QCOMPARE(o.link.Settle(), Keypad_Link::Outcome::Done);
        QVERIFY(waits::waitedFrom(fakehid::reads().back(), settling, settleMs));
    }

    // A request of a single reply tells nothing of the pace: the host takes
    // it at its next poll, any fraction of an interval after the request.
    // Until a request of several replies has shown the pace, the settle is
    // that of a slow keypad; after one, the single replies before it do not
    // drag the pace below the keypad's interval. A new keypad starts unknown.
    void singleRepliesTellNoPace()
    {
        Open_Keypad o(8);
        o.kp.gridPhaseMs = 1;
        Keypad_Link::Operation operation(o.link);
        std::vector<Reply> replies;
        QCOMPARE(o.link.Exchange(Model_Query_Report(), 1, replies, MODEL_REPLY_WAIT_MS), Keypad_Link::Outcome::Done);
        QCOMPARE(o.link.Exchange(Led_Read_Report(0), 1, replies), Keypad_Link::Outcome::Done);
        QCOMPARE(o.link.Pace_Us(), 0);
        QCOMPARE(o.link.Settle_Ms(), SETTLE_INTERVALS * UNKNOWN_PACE_US / 1000);
        const long long settling = fakehid::nowNs();
        QCOMPARE(o.link.Settle(), Keypad_Link::Outcome::Done);
        QVERIFY(waits::waitedFrom(fakehid::reads().back(), settling, SETTLE_INTERVALS * UNKNOWN_PACE_US / 1000));

        QCOMPARE(o.link.Exchange(layerRead(25), 25, replies), Keypad_Link::Outcome::Done);
        QVERIFY2(o.link.Pace_Us() >= 8000, qPrintable(QString::number(o.link.Pace_Us())));
        QVERIFY(o.link.Settle_Ms() >= SETTLE_INTERVALS * 8);

        // Another keypad: its pace is not known.
        o.link.Reset();
        QCOMPARE(o.link.Pace_Us(), 0);
        QCOMPARE(o.link.Settle_Ms(), SETTLE_INTERVALS * UNKNOWN_PACE_US / 1000);
    }

    // A reply sent twice, at any pace: the read that took it fails at its
    // settle, which reads the one too many off, so the next request's
    // replies are its own. So too where the host was held up after sending
    // the request and then read the replies that had come all at once.
    void replyTooManyFailsTheReadThatGotIt_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("twice"); // reply number sent twice
        QTest::addColumn<int>("stallMs");
        for (int ms : {0, 1, 3, 20}) {
            QTest::addRow("%d ms, first reply", ms) << ms << 0 << 0;
            QTest::addRow("%d ms, mid-read", ms) << ms << 11 << 0;
            QTest::addRow("%d ms, last reply", ms) << ms << 24 << 0;
        }
        for (int twice : {11, 24}) {
            QTest::addRow("20 ms, reply %d, host held up 300 ms", twice + 1) << 20 << twice << 300;
            QTest::addRow("12 ms, reply %d, host held up 200 ms", twice + 1) << 12 << twice << 200;
        }
    }
    void replyTooManyFailsTheReadThatGotIt()
    {
        QFETCH(int, intervalMs);
        QFETCH(int, twice);
        QFETCH(int, stallMs);
        Open_Keypad o(intervalMs);
        o.kp.duplicateReply = twice;
        fakehid::stallAfterNextWrite(stallMs);
        {
            Keypad_Link::Operation operation(o.link);
            std::vector<Reply> replies;
            QCOMPARE(o.link.Exchange(layerRead(25), 25, replies), Keypad_Link::Outcome::Done);
            QCOMPARE(o.link.Settle(), Keypad_Link::Outcome::Out_Of_Step);
        }
        Keypad_Link::Operation operation(o.link);
        std::vector<Reply> replies;
        QCOMPARE(o.link.Exchange(layerRead(25), 25, replies), Keypad_Link::Outcome::Done);
        QCOMPARE(o.link.Settle(), Keypad_Link::Outcome::Done);
        for (int k = 1; k <= 25; ++k)
            QVERIFY(carries(replies[size_t(k - 1)], o.kp, k));
    }

    // The keypad's own reports take its frames: a reply too many behind them
    // still fails the read in its settle, and one more behind them is read
    // off with it, so the next request's replies are its own.
    void ownReportsTakeFrames_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("taps"); // two reports each
        for (int ms : {2, 8, 20})
            for (int taps : {2, 5})
                QTest::addRow("%d ms, %d reports", ms, 2 * taps) << ms << taps;
    }
    void ownReportsTakeFrames()
    {
        QFETCH(int, intervalMs);
        QFETCH(int, taps);
        Open_Keypad o(intervalMs);
        // The last reply comes three times, the keypad's own reports before
        // each copy.
        o.kp.replyRule = [taps](fakehid::Keypad &k, std::vector<unsigned char> r) {
            std::vector<std::vector<unsigned char>> sent{r};
            if (k.repliesSent - 1 == 24) {
                for (int i = 0; i < taps; ++i)
                    sent.insert(sent.end(), {fakehid::keyboardReport(), fakehid::keyboardReport(true)});
                sent.push_back(r);
            }
            return sent;
        };
        o.kp.duplicateReply = 24;
        o.kp.tapKey(24, taps, true);
        {
            Keypad_Link::Operation operation(o.link);
            std::vector<Reply> replies;
            QCOMPARE(o.link.Exchange(layerRead(25), 25, replies), Keypad_Link::Outcome::Done);
            QCOMPARE(o.link.Settle(), Keypad_Link::Outcome::Out_Of_Step);
        }
        o.kp.replyRule = nullptr;
        o.kp.tapKey(o.kp.repliesSent + 24, taps);
        Keypad_Link::Operation operation(o.link);
        std::vector<Reply> replies;
        QCOMPARE(o.link.Exchange(layerRead(25), 25, replies), Keypad_Link::Outcome::Done);
        QCOMPARE(o.link.Settle(), Keypad_Link::Outcome::Done);
        for (int k = 1; k <= 25; ++k)
            QVERIFY2(carries(replies[size_t(k - 1)], o.kp, k), qPrintable(QString::number(k)));
    }

    // Within one operation, a whole report already waiting before the next
    // request answers one of the requests before: the next request does not
    // go out. Between operations it answers nothing that will be asked, and
    // is dropped.
    void reportWaitingBeforeARequest()
    {
        Open_Keypad o(0);
        o.kp.duplicateReply = 4;
        {
            Keypad_Link::Operation operation(o.link);
            std::vector<Reply> replies;
            QCOMPARE(o.link.Exchange(layerRead(5), 5, replies), Keypad_Link::Outcome::Done);
            QCOMPARE(o.link.Exchange(layerRead(5, 2), 5, replies), Keypad_Link::Outcome::Out_Of_Step);
            QCOMPARE(sentCount(), 1);
        }
        o.kp.duplicateReply = 9;
        {
            Keypad_Link::Operation operation(o.link);
            std::vector<Reply> replies;
            QCOMPARE(o.link.Exchange(layerRead(5), 5, replies), Keypad_Link::Outcome::Done);
        }
        Keypad_Link::Operation operation(o.link);
        std::vector<Reply> replies;
        QCOMPARE(o.link.Exchange(layerRead(5, 2), 5, replies), Keypad_Link::Outcome::Done);
        QCOMPARE(o.link.Settle(), Keypad_Link::Outcome::Done);
        QCOMPARE(sentCount(), 3);
    }

    // Replies that come after their wait are owed: the polls count them off
    // as they arrive, and a request goes out only once none is owed. (A busy
    // host that begins the read waiting for the paused reply 300 ms late
    // takes it in time: then nothing is owed.)
    void owedRepliesReadOffByThePoll()
    {
        Open_Keypad o(1);
        o.kp.replyDelayMs = [](int n) { return n == 10 ? 1300 : 0; };
        bool missed;
        {
            Keypad_Link::Operation operation(o.link);
            std::vector<Reply> replies;
            const Keypad_Link::Outcome result = o.link.Exchange(layerRead(25), 25, replies);
            missed = waits::missedItsWait(10);
            QCOMPARE(result, missed ? Keypad_Link::Outcome::Unanswered : Keypad_Link::Outcome::Done);
            QCOMPARE(int(replies.size()), missed ? 10 : 25);
        }
        QCOMPARE(o.link.Owed_Replies(), missed ? 15 : 0);
        QVERIFY(o.link.Poll());
        // Still on their way while the pause lasts: it ends 1300 ms and 11
        // frames after the request at the soonest.
        if (missed && fakehid::nowNs() < fakehid::writes().back().atNs + (1300 + 11) * waits::Ms)
            QCOMPARE(o.link.Owed_Replies(), 15);
        QTest::qWait(400);
        QVERIFY(o.link.Poll());
        QCOMPARE(o.link.Owed_Replies(), 0);

        Keypad_Link::Operation operation(o.link);
        std::vector<Reply> replies;
        QCOMPARE(o.link.Exchange(layerRead(25, 2), 25, replies), Keypad_Link::Outcome::Done);
        QCOMPARE(o.link.Settle(), Keypad_Link::Outcome::Done);
        QVERIFY(memcmp(replies[0].data() + 2, o.kp.record(1, 1) + 1, 59) == 0);
    }

    // At a click, owed replies still coming are waited for within the
    // operation's bound. When the bound runs out while they still come,
    // nothing is sent.
    void requestWaitsForOwedReplies_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<bool>("sent");
        QTest::newRow("they come in time") << 20 << true;
        QTest::newRow("still coming when the bound runs out") << 95 << false;
    }
    void requestWaitsForOwedReplies()
    {
        QFETCH(int, intervalMs);
        QFETCH(bool, sent);
        Open_Keypad o(intervalMs);
        o.kp.replyDelayMs = [](int n) { return n == 5 ? 200 : 0; };
        {
            Keypad_Link::Operation operation(o.link);
            std::vector<Reply> replies;
            const Keypad_Link::Outcome result = o.link.Exchange(layerRead(60), 60, replies, 50);
            // The paused reply misses its wait, unless a busy host began the
            // read that waits for it late; then a later one may.
            int missed = 0;
            while (missed < 60 && !waits::missedItsWait(missed))
                ++missed;
            QCOMPARE(result, missed < 60 ? Keypad_Link::Outcome::Unanswered : Keypad_Link::Outcome::Done);
            QCOMPARE(o.link.Owed_Replies(), 60 - missed);
        }
        if (!sent) // more than the bound's worth still to come
            QVERIFY(o.link.Owed_Replies() * intervalMs > TRANSFER_WAIT_MS);
        const size_t first = fakehid::reads().size();
        const long long start = fakehid::nowNs();
        Keypad_Link::Operation operation(o.link);
        const long long bound = fakehid::nowNs() + TRANSFER_WAIT_MS * waits::Ms; // or sooner
        std::vector<Reply> replies;
        const Keypad_Link::Outcome result = o.link.Exchange(layerRead(2, 2), 2, replies);
        QCOMPARE(result, sent ? Keypad_Link::Outcome::Done : Keypad_Link::Outcome::Busy);
        QCOMPARE(sentCount(), sent ? 2 : 1);
        QVERIFY(waits::keptBound(first, start, bound));
        if (sent)
            QVERIFY(memcmp(replies[0].data() + 2, o.kp.record(1, 1) + 1, 59) == 0);
    }

    // Owed replies that do not come are forgotten once the line has been
    // quiet for QUIET_MS, and not before.
    void owedRepliesForgottenAfterQuiet()
    {
        Open_Keypad o(1);
        o.kp.repliesBeforeSilence = 5;
        {
            Keypad_Link::Operation operation(o.link);
            std::vector<Reply> replies;
            QCOMPARE(o.link.Exchange(layerRead(25), 25, replies, 100), Keypad_Link::Outcome::Unanswered);
        }
        const long long returned = fakehid::nowNs();
        long long lastReply = 0;
        for (const fakehid::Read &r : fakehid::reads())
            lastReply = r.result > 0 ? r.endNs : lastReply;
        QCOMPARE(o.link.Owed_Replies(), 20);
        // A poll that ends within QUIET_MS of the last reply keeps them owed;
        // the first to begin QUIET_MS after the exchange returned forgets them.
        for (bool quiet = false; !quiet;) {
            QTest::qWait(100);
            quiet = fakehid::nowNs() >= returned + QUIET_MS * waits::Ms;
            QVERIFY(o.link.Poll());
            if (fakehid::nowNs() < lastReply + QUIET_MS * waits::Ms)
                QCOMPARE(o.link.Owed_Replies(), 20);
        }
        QCOMPARE(o.link.Owed_Replies(), 0);
    }

    // A reply that misses its wait is kept when it comes, however late,
    // while the line is not quiet for QUIET_MS.
    void lateReplyKept()
    {
        Open_Keypad o(1);
        o.kp.replyDelayMs = [](int n) { return n == 0 ? 900 : 0; };
        {
            Keypad_Link::Operation operation(o.link);
            std::vector<Reply> replies;
            const Keypad_Link::Outcome result = o.link.Exchange(Model_Query_Report(), 1, replies, MODEL_REPLY_WAIT_MS);
            // Only a busy host that began the read 890 ms late took it in time.
            if (!waits::missedItsWait(0)) {
                QCOMPARE(result, Keypad_Link::Outcome::Done);
                QSKIP("the reply paused before came within its wait: nothing late to keep");
            }
            QCOMPARE(result, Keypad_Link::Outcome::Unanswered);
        }
        o.link.Keep_Late_Reply();
        Reply reply{};
        QVERIFY(o.link.Awaiting_Late_Reply());
        QVERIFY(!o.link.Take_Late_Reply(reply));
        QTest::qWait(1000);
        QVERIFY(o.link.Poll());
        QVERIFY(!o.link.Awaiting_Late_Reply());
        QVERIFY(o.link.Take_Late_Reply(reply));
        QCOMPARE(QByteArray(reinterpret_cast<char *>(reply.data() + 2), 3), QByteArray::fromHex("0C020C"));
        QVERIFY(!o.link.Take_Late_Reply(reply)); // taken once
    }

    // Every wait of an operation ends within its bound, however slow the
    // keypad: here 75 replies 95 ms apart. The replies come well within
    // their own wait: the bound ends the operation, not sooner.
    void operationBound()
    {
        Open_Keypad o(95);
        QElapsedTimer clock;
        clock.start();
        const long long start = fakehid::nowNs();
        Keypad_Link::Operation operation(o.link);
        const long long bound = fakehid::nowNs() + TRANSFER_WAIT_MS * waits::Ms; // or sooner
        std::vector<Reply> replies;
        Keypad_Link::Outcome result = Keypad_Link::Outcome::Done;
        for (int layer = 1; layer <= 3 && result == Keypad_Link::Outcome::Done; ++layer)
            result = o.link.Exchange(layerRead(25, layer), 25, replies);
        QCOMPARE(result, Keypad_Link::Outcome::Unanswered);
        QVERIFY2(clock.elapsed() >= TRANSFER_WAIT_MS - 5, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(waits::keptBound(0, start, bound));
    }

    // The keypad unplugged: the poll finds the handle dead, and every
    // exchange fails.
    void deadHandle()
    {
        Open_Keypad o(1);
        o.kp.unplug();
        QVERIFY(!o.link.Poll());
        std::vector<Reply> replies;
        QCOMPARE(o.link.Exchange(layerRead(25), 25, replies), Keypad_Link::Outcome::Failed);
    }
};

QTEST_GUILESS_MAIN(TestKeypadLink)
#include "test_keypadlink.moc"
