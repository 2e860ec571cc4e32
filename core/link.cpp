#include "core/link.h"
#include "core/logging.h"

#include <hidapi/hidapi.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>

// hidapi's error texts are wchar_t strings, 32 bits wide here: convert them
// whole instead of printing them with "%ls".
void Keypad_Link::Log_Hid_Error(hid_device *dev)
{
    const wchar_t *text = hid_error(dev);
    const QString err = text ? QString::fromWCharArray(text) : QString();
    qCDebug(Quillbox_Log, "err_string = %s\n", qUtf8Printable(err));
}

Keypad_Link::Operation::Operation(Keypad_Link &link) : link(link), outer(!link.In_Operation)
{
    if (outer) {
        link.Operation_Deadline = QDeadlineTimer(TRANSFER_WAIT_MS, Qt::PreciseTimer);
        link.In_Operation = true;
        link.Prepared = false;
    }
}

Keypad_Link::Operation::~Operation()
{
    if (outer) {
        link.In_Operation = false;
        link.Prepared = false;
    }
}

void Keypad_Link::Reset()
{
    Owed = 0;
    Keeping = false;
    Late_Came = false;
    Sample_Count = 0;
}

// The earlier of a deadline and the bound of the operation under way.
QDeadlineTimer Keypad_Link::Within_Operation(QDeadlineTimer deadline) const
{
    return In_Operation && Operation_Deadline < deadline ? Operation_Deadline : deadline;
}

bool Keypad_Link::Bound_Cuts(QDeadlineTimer deadline) const
{
    return In_Operation && Operation_Deadline < deadline;
}

void Keypad_Link::Note_Activity()
{
    Quiet_At = QDeadlineTimer(QUIET_MS, Qt::PreciseTimer);
}

// Reads one whole report by `deadline`, within the operation's bound.
// Shorter reports are the keypad's own (a key pressed or a knob turned while
// the window talks to it): they are skipped and the wait goes on, `stretchNs`
// longer for each, since each took one of the keypad's frames. Once the
// deadline has passed, only what has already arrived is looked at. Returns
// REPLY_SIZE, 0 when none came, or the failed read's negative result.
int Keypad_Link::Read_Whole(Reply &reply, QDeadlineTimer &deadline, qint64 stretchNs)
{
    uchar report[REPLY_SIZE];
    for (int late = 0; late < 256;) {
        const int wait = int(qMax<qint64>(Within_Operation(deadline).remainingTime(), 0));
        late += wait == 0;
        const int result = hid_read_timeout(Handle, report, REPLY_SIZE, wait);
        if (result < 0) {
            Log_Hid_Error(Handle);
            return result;
        }
        if (result == 0)
            return 0;
        if (result == REPLY_SIZE) {
            memcpy(reply.data(), report, REPLY_SIZE);
            return result;
        }
        qCDebug(Quillbox_Log, "input report of %d bytes skipped", result);
        if (stretchNs > 0)
            deadline = QDeadlineTimer::addNSecs(deadline, stretchNs);
    }
    return 0;
}

int Keypad_Link::Read_Whole(Reply &reply, QDeadlineTimer deadline)
{
    return Read_Whole(reply, deadline, 0);
}

// A whole report that came while no request was waiting for it.
void Keypad_Link::Count_Off(const Reply &reply)
{
    Note_Activity();
    if (Owed == 0) {
        qCDebug(Quillbox_Log, "stray reply dropped");
        return;
    }
    --Owed;
    if (Keeping && Owed == 0) {
        Late_Reply = reply;
        Late_Came = true;
        qCDebug(Quillbox_Log, "late reply kept");
    } else {
        qCDebug(Quillbox_Log, "owed reply read off");
    }
}

void Keypad_Link::Forget_Owed()
{
    qCDebug(Quillbox_Log, "%d owed replies forgotten", Owed);
    Owed = 0;
    Keeping = false;
}

// Reads off the replies too many that are still coming, each within a settle
// of the one before, the keypad's own reports counted as frames. False when
// a read failed.
bool Keypad_Link::Drain()
{
    Reply extra;
    for (int i = 0; i < 4096; ++i) {
        QDeadlineTimer settle(Settle_Ms(), Qt::PreciseTimer);
        const int got = Read_Whole(extra, settle, Frame_Ns());
        if (got <= 0)
            return got == 0;
        Note_Activity();
        qCDebug(Quillbox_Log, "reply too many read off");
    }
    return true;
}

// Waits until `deadline`, a frame longer for each report of the keypad's own
// that comes meanwhile, for a whole report that no request asked for. One
// that comes is read off with any that follow it.
Keypad_Link::Outcome Keypad_Link::Reply_Too_Many(QDeadlineTimer &deadline)
{
    Reply extra;
    const int got = Read_Whole(extra, deadline, Frame_Ns());
    if (got <= 0)
        return got < 0 ? Outcome::Failed : Outcome::Done;
    Note_Activity();
    qCDebug(Quillbox_Log, "reply too many");
    return Drain() ? Outcome::Out_Of_Step : Outcome::Failed;
}

Keypad_Link::Outcome Keypad_Link::Prepare()
{
    Operation operation(*this);
    if (Prepared && Owed == 0)
        return Outcome::Done;
    Reply reply;
    bool came = false;
    while (Owed > 0) {
        const bool boundFirst = Operation_Deadline < Quiet_At;
        const int got = Read_Whole(reply, boundFirst ? Operation_Deadline : Quiet_At);
        if (got < 0)
            return Outcome::Failed;
        if (got == 0) {
            if (boundFirst) {
                qCDebug(Quillbox_Log, "%d owed replies still due", Owed);
                return came ? Outcome::Busy : Outcome::Unanswered;
            }
            Forget_Owed();
            break;
        }
        came = true;
        Count_Off(reply);
    }
    // Nothing has been asked that a report waiting now could answer.
    for (int i = 0; i < 256; ++i) {
        const int got = Read_Whole(reply, QDeadlineTimer(0));
        if (got < 0)
            return Outcome::Failed;
        if (got == 0)
            break;
        Count_Off(reply);
    }
    Prepared = true;
    return Outcome::Done;
}

Keypad_Link::Outcome Keypad_Link::Send(const Report &report, bool logFailure)
{
    Operation operation(*this);
    const Outcome ready = Prepare();
    if (ready != Outcome::Done)
        return ready;
    if (hid_write(Handle, report.data(), REPORT_SIZE) < 0) {
        if (logFailure)
            Log_Hid_Error(Handle);
        return Outcome::Not_Sent;
    }
    return Outcome::Done;
}

Keypad_Link::Outcome Keypad_Link::Exchange(const Report &request, int replies, std::vector<Reply> &into, int waitMs)
{
    Operation operation(*this);
    if (Prepared && Owed == 0) {
        // Later in an operation, a whole report already waiting answers one
        // of the requests before: each of them took its replies, so it is one
        // too many.
        QDeadlineTimer look(0);
        const Outcome extra = Reply_Too_Many(look);
        if (extra != Outcome::Done)
            return extra;
    }
    const Outcome ready = Prepare();
    if (ready != Outcome::Done)
        return ready;
    // Timed from before the request goes out. The host polls the keypad on
    // a grid of its interval, so the first reply may come any fraction of an
    // interval after the request; reply n comes n - 1 whole intervals after
    // that at the soonest, however late a busy host reads. Only replies after
    // the first tell the pace, and none tells one below the keypad's own.
    QElapsedTimer clock;
    clock.start();
    const Outcome sent = Send(request);
    if (sent != Outcome::Done)
        return sent;
    Owed += replies;
    Note_Activity();

    for (int i = 0; i < replies; ++i) {
        Reply reply{};
        const int got = Read_Whole(reply, QDeadlineTimer(waitMs, Qt::PreciseTimer));
        hid_set_nonblocking(Handle, 0);
        if (got < 0)
            return Outcome::Failed;
        if (got == 0) {
            qCDebug(Quillbox_Log, "hid_read_timeout = %s\n", "timeout");
            return Outcome::Unanswered;
        }
        --Owed;
        Note_Activity();
        if (i > 0) {
            const qint64 meanUs = clock.nsecsElapsed() / 1000 / i;
            Pace_Samples_Us[size_t(Sample_Count++ % int(Pace_Samples_Us.size()))] = int(qMin<qint64>(meanUs, 60000000));
        }
        into.push_back(reply);
    }
    return Outcome::Done;
}

Keypad_Link::Outcome Keypad_Link::Settle()
{
    Operation operation(*this);
    QDeadlineTimer end(Settle_Ms(), Qt::PreciseTimer);
    const Outcome extra = Reply_Too_Many(end);
    if (extra != Outcome::Done)
        return extra;
    if (Bound_Cuts(end)) {
        // Whether one more reply follows cannot be told any more.
        qCDebug(Quillbox_Log, "no time left to settle");
        return Outcome::Unanswered;
    }
    return Outcome::Done;
}

bool Keypad_Link::Poll()
{
    Reply reply;
    for (int i = 0; i < 256 && !(Keeping && Late_Came); ++i) {
        const int got = Read_Whole(reply, QDeadlineTimer(0));
        if (got < 0)
            return false;
        if (got == 0)
            break;
        // What follows a kept reply is left for its settle.
        Count_Off(reply);
    }
    if (Owed > 0 && Quiet_At.hasExpired())
        Forget_Owed();
    return true;
}

void Keypad_Link::Keep_Late_Reply()
{
    Keeping = Owed > 0;
    Late_Came = false;
}

bool Keypad_Link::Take_Late_Reply(Reply &reply)
{
    if (!Keeping || !Late_Came)
        return false;
    reply = Late_Reply;
    Keeping = false;
    Late_Came = false;
    return true;
}

int Keypad_Link::Pace_Us() const
{
    const int count = qMin(Sample_Count, int(Pace_Samples_Us.size()));
    if (count == 0)
        return 0;
    std::array<int, 32> samples = Pace_Samples_Us;
    std::nth_element(samples.begin(), samples.begin() + count / 2, samples.begin() + count);
    return samples[size_t(count / 2)];
}

// Before a request of several replies has told the pace, a slow keypad's is
// assumed: a settle too short would take a reply too many for the next
// request's.
int Keypad_Link::Known_Pace_Us() const
{
    return Sample_Count > 0 ? Pace_Us() : UNKNOWN_PACE_US;
}

int Keypad_Link::Settle_Ms() const
{
    const qint64 intervals = (qint64(SETTLE_INTERVALS) * Known_Pace_Us() + 999) / 1000;
    return int(qBound<qint64>(SETTLE_FLOOR_MS, intervals, TRANSFER_WAIT_MS));
}

qint64 Keypad_Link::Frame_Ns() const
{
    return qint64(qMax(Known_Pace_Us(), FRAME_US)) * 1000;
}
