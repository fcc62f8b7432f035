#pragma once
// The status service: keeps the printer status record of every watched queue
// current, tells subscribed clients what changed, serves refresh requests and
// relays PJL exchanges between a client and its printer.
//
// Everything runs on one event loop thread; the look at the spooler and the
// registry runs on the discovery thread and reaches the loop as a posted task.
//
// Polling. Every poll interval the service takes the session's polling mutex
// without waiting (someone else holding it skips the round), asks every
// printer for its status at once, and gives the mutex back when every look of
// the round has ended. Each look has its own time-out, so a printer that is
// slow, silent or gone never holds up the others. A refresh request looks at
// the printer at once, without the mutex (its requester holds it).
//
// A printer that does not answer the status query is looked at in the ways
// every printer speaks, within the same time-out: one that answers PJL but
// not the query is asked "INFO STATUS", and one whose port names an IPP
// address is asked for its attributes (standard_status.h maps both). Once
// that worked, later looks go the same way at once and try the query again
// every kQueryRecheckLooks looks.
//
// Exchanges. A client opens an exchange with its printer: one connection to
// the printer that lives until the client ends it, its connection to the
// service drops, or it stays idle for the exchange time-out. Only one exchange
// per printer is open at a time; others are told -19, and -38 while the
// service is looking at the printer.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "outside/srm-protocol/protocol.h"
#include "outside/vigilor-service/core/discovery.h"
#include "outside/vigilor-service/core/event_loop.h"
#include "outside/vigilor-service/core/ipp_look.h"
#include "outside/vigilor-service/core/record.h"
#include "outside/vigilor-service/core/stream.h"
#include "platform/sync/named_mutex.h"
#include "platform/text/text.h"

namespace ov::vigilor {

namespace wire = srm::wire;

struct ServiceOptions {
    std::uint32_t poll_interval_ms = 5000;
    std::uint32_t poll_timeout_ms = 4000;      // one look at one printer
    std::uint32_t connect_timeout_ms = 5000;   // opening an exchange
    std::uint32_t exchange_idle_ms = 60000;    // an exchange nobody uses is closed
    std::uint32_t one_way_timeout_ms = 30000;  // handing one-way data to the printer
    std::uint32_t discovery_interval_ms = 5000;
    std::size_t max_clients = 512;
    // Bytes of unfinished frames held for all clients together; the client
    // whose bytes go over it is dropped. Room for four frames of the largest
    // size at once.
    std::size_t max_pending_input = 4 * std::size_t{wire::kMaxFrameBytes};
    // UserAuthority, CompulsivePolling, DualLM and LMStatus of every queue.
    FixedValues fixed;
};

class Service {
  public:
    Service(EventLoop& loop, ServiceOptions options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Reads the watched queues once, starts serving the listening socket and
    // the polling. The socket must be non-blocking.
    bool Start(int listen_fd);

  private:
    struct NameLess {
        bool operator()(const std::u16string& a, const std::u16string& b) const {
            return text::CompareIgnoreCase(a, b) < 0;
        }
    };
    struct Waiter {
        std::uint64_t client;
        std::uint32_t sequence;
    };
    struct RefreshRequest {
        std::uint64_t client;
        std::uint32_t id;
    };
    struct Exchange {
        std::uint64_t owner = 0;
        std::unique_ptr<Stream> stream;
        bool ready = false;           // connected to the printer
        bool broken = false;          // the printer's side has closed
        std::string pending;          // received, not collected yet
        std::string collected;        // collected since the last request
        std::vector<Waiter> opening;  // clients told once the connection is there
        EventLoop::TimerId connect_timer = 0;
        EventLoop::TimerId idle_timer = 0;
    };
    struct OneWay {
        std::unique_ptr<Stream> stream;
        Waiter waiter{};
        bool answered = false;
        EventLoop::TimerId timer = 0;
    };
    struct Printer {
        std::u16string name;
        Target target;
        bool gone = false;
        // Looks at the spooler that began up to this id are older than what
        // a refresh read of the queue directly.
        std::uint64_t queue_read_after = 0;
        Record record;
        // The look at the printer.
        std::unique_ptr<Stream> poll_stream;
        bool poll_in_flight = false;
        bool poll_in_round = false;
        bool poll_fresh = false;      // this look opened the connection
        bool poll_connected = false;  // the connection of this look is up
        bool poll_again = false;
        std::string poll_buffer;
        EventLoop::TimerId poll_timer = 0;
        // The ways of the look: the status query, then PJL INFO STATUS, then IPP.
        enum class Phase { kQuery, kPjlStatus, kIpp } poll_phase = Phase::kQuery;
        PollOutcome query_outcome = PollOutcome::kFailed;  // how the status query ended
        std::optional<int> pjl_code;                       // INFO STATUS code of this look
        std::unique_ptr<IppLook> ipp_look;
        // The last look found the status query unanswered and a standard way
        // answering: the next looks begin with that way (PJL INFO STATUS when
        // it answered, else IPP), and ask the query again only now and then,
        // so that a printer silent to it does not cost a time-out every look.
        bool standard_answered = false;  // this look ended through a standard way
        bool skip_query = false;
        bool standard_pjl = false;
        std::uint32_t looks_without_query = 0;
        std::vector<RefreshRequest> refresh_now;   // ended by the running look
        std::vector<RefreshRequest> refresh_next;  // need a look after it
        std::unique_ptr<Exchange> exchange;
        std::list<std::unique_ptr<OneWay>> one_ways;
    };
    struct Subscription {
        std::vector<std::u16string> names;
    };
    struct Client {
        std::uint64_t id = 0;
        int fd = -1;
        EventLoop::WatchId watch = 0;
        wire::FrameParser parser;
        std::size_t counted_input = 0;  // parser bytes in pending_input_
        std::string out;
        Printer* printer = nullptr;
        std::map<std::uint32_t, Subscription> subscriptions;
        std::uint32_t next_subscription = 1;
        std::set<std::uint32_t> requests;
    };

    // Clients.
    void OnAccept();
    void OnClientEvents(Client* c, std::uint32_t events);
    void HandleFrame(Client* c, const wire::Frame& frame);
    void Send(Client* c, const std::string& frame);
    void Reply(Client* c, std::uint32_t sequence, int result);
    void ReplyTo(const Waiter& w, int result);
    void DropClient(std::uint64_t id);
    Client* FindClient(std::uint64_t id);
    // Brings pending_input_ up to date with what `c` holds unparsed.
    void CountInput(Client* c);

    void OnOpen(Client* c, const wire::Frame& f);
    void OnGet(Client* c, const wire::Frame& f);
    void OnSet(Client* c, const wire::Frame& f);
    void OnRequest(Client* c, const wire::Frame& f);
    void OnRelease(Client* c, const wire::Frame& f);
    void OnSubscribe(Client* c, const wire::Frame& f);
    void OnUnsubscribe(Client* c, const wire::Frame& f);
    void OnUpdate(Client* c, const wire::Frame& f);

    // Relay.
    int StartExchange(Client* c, Printer* p, std::uint32_t sequence);
    void CloseExchange(Printer* p);
    void TouchExchange(Printer* p);
    int SendOneWay(Client* c, Printer* p, std::uint32_t sequence, std::string bytes);
    void EndOneWay(Printer* p, OneWay* w, int result);

    // Polling.
    void StartRound();
    void EndRound();
    void StartPoll(Printer* p, bool in_round);
    void SendPoll(Printer* p);
    void OnPollData(Printer* p, std::string_view data);
    void OnPollClosed(Printer* p, int error);
    // The status query failed: tries the standard ways, else ends the look.
    void QueryFailed(Printer* p, PollOutcome outcome, bool speaks_pjl);
    void StartIppLook(Printer* p);
    // Ends a look that went the standard ways with what they told.
    void FinishStandard(Printer* p);
    void FinishPoll(Printer* p, PollOutcome outcome, const std::map<std::u16string, Bytes>& values);
    // Tells the requesters of the look that ended.
    void CompleteRequests(Printer* p);
    void Notify(Printer* p, const NameSet& changed);

    // Printers.
    void ApplySnapshot(Snapshot snapshot);
    void MaybeErase(Printer* p);
    Printer* FindPrinter(const std::u16string& name);
    // Lets go of a stream from anywhere, its own callbacks included.
    void Retire(std::unique_ptr<Stream> stream);

    EventLoop& loop_;
    ServiceOptions options_;
    int listen_fd_ = -1;
    EventLoop::WatchId listen_watch_ = 0;

    std::map<std::u16string, std::unique_ptr<Printer>, NameLess> printers_;
    std::map<std::uint64_t, std::unique_ptr<Client>> clients_;
    std::size_t pending_input_ = 0;  // unfinished frames of all clients
    std::uint64_t next_client_ = 1;
    std::uint32_t next_request_ = 1;

    sync::NamedMutex polling_mutex_;
    bool round_active_ = false;
    std::size_t round_outstanding_ = 0;

    std::unique_ptr<Discovery> discovery_;
    std::vector<std::unique_ptr<Stream>> retired_;
    bool retire_posted_ = false;
};

}  // namespace ov::vigilor
