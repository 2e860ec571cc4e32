// The conversation with the open keypad: every report to it and every reply
// from it passes here, and so does the bookkeeping that keeps replies with
// the requests they answer.
//
// The keypad answers in order, one report per USB frame, and never says
// which request a reply belongs to. A reply that comes after its wait ran
// out is still owed: it is read off before anything else is sent, and only
// forgotten once the line has been quiet for QUIET_MS. A read ends with a
// settle, a wait of a few of the keypad's report intervals in which a reply
// too many would arrive; one that does fails the read. The intervals are
// those the connection's requests of several replies have shown, and a slow
// keypad's until one has. A report the keypad sends on its own meanwhile
// takes one of its frames, so it moves the settle's end by one: the settle
// counts frames, not only time.
#pragma once

#include "core/reports.h"

#include <QDeadlineTimer>

#include <array>
#include <vector>

struct hid_device_;
typedef struct hid_device_ hid_device;

using Reply = std::array<uchar, REPLY_SIZE>;

class Keypad_Link
{
public:
    // How an exchange with the keypad ended.
    enum class Outcome {
        Done,        // every reply taken, or the report sent
        Not_Sent,    // the request could not be written: nothing is owed for it
        Failed,      // a read failed: the handle is dead
        Unanswered,  // a reply did not come in time
        Out_Of_Step, // a reply too many came
        Busy,        // replies owed to an earlier request were still coming when the bound ran out
    };

    // The link talks through the window's device handle, which only the
    // poll loop opens and closes.
    explicit Keypad_Link(hid_device *&handle) : Handle(handle) {}

    // Every wait of the exchanges made while an Operation lives ends by one
    // deadline, TRANSFER_WAIT_MS after the outermost one began. The first
    // report sent within it goes out only once nothing is owed.
    class Operation
    {
    public:
        explicit Operation(Keypad_Link &link);
        ~Operation();
        Operation(const Operation &) = delete;
        Operation &operator=(const Operation &) = delete;

    private:
        Keypad_Link &link;
        bool outer;
    };

    // A new keypad was opened, or the open one closed: nothing is owed and
    // nothing is known of its pace.
    void Reset();

    // Reads off what is owed (forgetting it once the line has been quiet
    // for QUIET_MS) and drops whole reports that nobody owes. Done when the
    // keypad may be sent a report.
    Outcome Prepare();

    // One report that asks for no reply (a record, an LED write, the save
    // command). Done when the write went out.
    Outcome Send(const Report &report, bool logFailure = true);

    // A request and its `replies` replies, each awaited up to `waitMs`
    // within the operation's bound. Replies that do not come are owed.
    Outcome Exchange(const Report &request, int replies, std::vector<Reply> &into, int waitMs = REPLY_WAIT_MS);

    // Waits Settle_Ms() for a reply too many. One that comes is read off
    // with any that follow it: the replies taken may not be their requests'.
    Outcome Settle();

    // Between operations: reads whatever has arrived, counting off owed
    // replies and dropping the others. False when the handle is dead.
    bool Poll();

    // The reply still owed is kept when it comes instead of being dropped
    // (a model reply that missed its 10 ms).
    void Keep_Late_Reply();
    bool Awaiting_Late_Reply() const { return Keeping && Owed > 0; }
    // The kept reply, once it has come; false before, and once forgotten.
    bool Take_Late_Reply(Reply &reply);

    int Owed_Replies() const { return Owed; }
    // The keypad's interval between reports as seen on this connection, in
    // microseconds: the median of the recent samples, each a request's reply
    // n (n >= 2) timed from the request over n - 1. The host polls the keypad
    // on a grid of its interval, so a first reply may come any fraction of an
    // interval after its request and tells nothing; reply n comes n - 1 whole
    // intervals after it at the soonest, so no sample is below the keypad's
    // own interval. 0 while no request of several replies has been answered.
    int Pace_Us() const;
    // The settle: a few report intervals, at least SETTLE_FLOOR_MS; while
    // the pace is unknown, a few of UNKNOWN_PACE_US.
    int Settle_Ms() const;

    static void Log_Hid_Error(hid_device *dev);

private:
    // One of the keypad's frames: its pace, and never less than a USB frame.
    qint64 Frame_Ns() const;
    // The pace, or UNKNOWN_PACE_US while it is unknown.
    int Known_Pace_Us() const;
    int Read_Whole(Reply &reply, QDeadlineTimer &deadline, qint64 stretchNs);
    int Read_Whole(Reply &reply, QDeadlineTimer deadline);
    void Count_Off(const Reply &reply);
    void Forget_Owed();
    bool Drain();
    Outcome Reply_Too_Many(QDeadlineTimer &deadline);
    void Note_Activity();
    QDeadlineTimer Within_Operation(QDeadlineTimer deadline) const;
    bool Bound_Cuts(QDeadlineTimer deadline) const;

    hid_device *&Handle;
    int Owed = 0;
    bool Keeping = false;   // the last owed reply is to be kept
    bool Late_Came = false; // ... and has come
    Reply Late_Reply{};
    QDeadlineTimer Quiet_At;    // when owed replies are forgotten unless another report comes
    bool In_Operation = false;
    bool Prepared = false;      // the operation's first report may go out
    QDeadlineTimer Operation_Deadline;
    // Recent samples of the pace (see Pace_Us).
    std::array<int, 32> Pace_Samples_Us{};
    int Sample_Count = 0;
};
