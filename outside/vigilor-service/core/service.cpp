/*
 * Serves the status protocol on the listening socket and keeps one Printer per spooler queue.
 * Client frames arrive through OnClientEvents and HandleFrame and go to the On* handlers; replies
 * and notifications leave through Send. A look at a printer is a chain: StartPoll sends the status
 * query, QueryFailed falls back to the PJL status and then to IPP, and FinishPoll applies the
 * outcome, notifies subscribers and answers refresh requests. Exchanges, one-way sends and looks
 * share a printer's target and exclude one another. Streams are closed through Retire and freed on
 * a later turn of the loop.
 */
#include "outside/vigilor-service/core/service.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

#include "common/ovsrm_api.h"
#include "common/status_record.h"
#include "outside/srm-protocol/socket.h"
#include "outside/vigilor-service/core/standard_status.h"
#include "outside/vigilor-service/core/status_query.h"
#include "platform/clock/clock.h"
#include "platform/paths/paths.h"
#include "platform/spooler/spooler.h"

namespace ov::vigilor {

namespace {

using wire::Type;

constexpr std::u16string_view kPortAlias = u"PortEx";  // notified when "Port" changes
constexpr std::size_t kMaxClientOutput = 2 * wire::kMaxFrameBytes;
constexpr std::size_t kMaxExchangeInput = 8 * 1024 * 1024;
constexpr std::size_t kMaxSubscriptionNames = 256;
constexpr std::size_t kMaxSubscriptions = 64;
// After one-way data went out: how long the printer may take to close its side.
constexpr std::uint32_t kOneWayLingerMs = 5000;
// A printer whose status comes the standard ways is asked the status query
// again at every this many looks, in case it is now one that answers it.
constexpr std::uint32_t kQueryRecheckLooks = 12;
// How long accepting pauses when the process runs out of descriptors.
constexpr std::uint32_t kAcceptPauseMs = 200;

std::string ReplyFrame(std::uint32_t sequence, int result) {
    return wire::Writer().I32(result).Finish(Type::kReply, sequence);
}

// True when a reply that is not a status reply still begins with the echo of
// the status query: the printer speaks PJL but does not know the query.
bool EchoesStatusQuery(std::string_view received) {
    // The comparison ignores case by upper-casing only a to z in what was received; the echo text
    // itself is already upper case.
    constexpr std::string_view kEcho = "@PJL INFO OVSTATUS\r\n";
    if (received.size() < kEcho.size()) return false;
    for (std::size_t i = 0; i < kEcho.size(); ++i) {
        char c = received[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c != kEcho[i]) return false;
    }
    return true;
}

// The text of a relay value as the client handed it: UTF-16 up to its
// terminator (wide form) or bytes taken as Windows-1252 text.
std::optional<std::u16string> RelayText(std::uint8_t form, const std::vector<std::uint8_t>& data) {
    // Byte form stops at the first NUL and is converted from Windows-1252. Wide form is UTF-16
    // with the low byte first, so the bytes 0x41 0x00 give u'A'.
    if (form == wire::kFormBytes) {
        std::string bytes(data.begin(), data.end());
        if (const auto nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
        return text::FromAnsi(bytes);
    }
    // An odd byte count cannot be UTF-16; the empty result is answered as BAD_ARGUMENT by the
    // callers.
    if (data.size() % 2 != 0) return std::nullopt;
    std::u16string out;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        out.push_back(c);
    }
    return out;
}

// What goes to the printer for one-way data: wide text as Windows-1252, bytes
// as they are.
std::optional<std::string> OneWayBytes(std::uint8_t form, const std::vector<std::uint8_t>& data) {
    // Bytes pass through unchanged, embedded NULs included; only wide text is converted, and it is
    // cut at its terminator.
    if (form == wire::kFormBytes) return std::string(data.begin(), data.end());
    auto text16 = RelayText(form, data);
    if (!text16) return std::nullopt;
    return text::ToAnsi(*text16);
}

}  // namespace

Service::Service(EventLoop& loop, ServiceOptions options) : loop_(loop), options_(options) {}

Service::~Service() {
    discovery_.reset();  // no more snapshots posted
    for (auto& [id, c] : clients_) {
        loop_.Unwatch(c->watch);
        ::close(c->fd);
    }
    clients_.clear();
    // The pending timers capture this and p, so each is cancelled before the printers they point
    // to are freed.
    for (auto& [name, p] : printers_) {
        loop_.Cancel(p->poll_timer);
        if (p->exchange) {
            loop_.Cancel(p->exchange->connect_timer);
            loop_.Cancel(p->exchange->idle_timer);
        }
        for (auto& w : p->one_ways)
            loop_.Cancel(w->timer);
    }
    printers_.clear();
    if (listen_watch_) loop_.Unwatch(listen_watch_);
    // A round holds the polling mutex until its last look ends; it is released here so that other
    // holders can take it.
    if (round_active_) polling_mutex_.Release();
}

bool Service::Start(int listen_fd) {
    listen_fd_ = listen_fd;
    // Rounds run only while this named mutex is held, so pollers that open the same name never
    // poll at the same time.
    polling_mutex_ = sync::NamedMutex::Create(u"OVPSP:PollingMutex");
    // The first snapshot is applied at once, so the printers exist before any client can open one.
    ApplySnapshot(
        TakeSnapshot(spool::DefaultSpooler(), reg::DefaultRegistry(), paths::SpoolerDir()));
    listen_watch_ = loop_.Watch(listen_fd_, EPOLLIN, [this](std::uint32_t) { OnAccept(); });
    if (listen_watch_ == 0) return false;
    // The discovery callback runs on another thread. The snapshot is moved into a shared_ptr
    // because Post needs a copyable task, and ApplySnapshot then runs on the loop's thread.
    discovery_ = std::make_unique<Discovery>(options_.discovery_interval_ms, [this](Snapshot s) {
        auto shared = std::make_shared<Snapshot>(std::move(s));
        loop_.Post([this, shared] { ApplySnapshot(std::move(*shared)); });
    });
    // The first round starts on the loop's first turn; each round arms the next one.
    loop_.After(0, [this] { StartRound(); });
    return true;
}

// ------------------------------------------------------------------ clients

void Service::OnAccept() {
    for (;;) {
        // Accepts until EAGAIN, so one wake-up takes every queued connection.
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // Out of descriptors: the connection stays queued, and would wake
            // the loop at once forever. Stop accepting for a moment.
            loop_.Unwatch(listen_watch_);
            listen_watch_ = 0;
            loop_.After(kAcceptPauseMs, [this] {
                listen_watch_ =
                    loop_.Watch(listen_fd_, EPOLLIN, [this](std::uint32_t) { OnAccept(); });
            });
            return;
        }
        // A peer of another user, or any connection beyond max_clients, is closed at once.
        if (!wire::PeerIsSameUser(fd) || clients_.size() >= options_.max_clients) {
            ::close(fd);
            continue;
        }
        auto c = std::make_unique<Client>();
        c->id = next_client_++;
        c->fd = fd;
        // The handler holds a raw pointer; DropClient removes the watch before it frees the
        // Client.
        Client* raw = c.get();
        c->watch = loop_.Watch(fd, EPOLLIN | EPOLLRDHUP,
                               [this, raw](std::uint32_t events) { OnClientEvents(raw, events); });
        if (c->watch == 0) {
            ::close(fd);
            continue;
        }
        clients_.emplace(c->id, std::move(c));
    }
}

Service::Client* Service::FindClient(std::uint64_t id) {
    const auto it = clients_.find(id);
    return it == clients_.end() ? nullptr : it->second.get();
}

void Service::OnClientEvents(Client* c, std::uint32_t events) {
    const std::uint64_t id = c->id;
    if (events & EPOLLOUT) {
        // An empty frame only flushes c->out; the client is looked up again because it may have
        // been dropped by then.
        Send(c, {});
        if (!FindClient(id)) return;
    }
    if (!(events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))) return;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::recv(c->fd, buf, sizeof buf, 0);
        if (n > 0) {
            c->parser.Feed(buf, static_cast<std::size_t>(n));
            // Counted before parsing, so a read that pushes the shared total over the limit is
            // caught while the data is still buffered.
            CountInput(c);
            if (pending_input_ > options_.max_pending_input) {
                // Half-sent frames of many clients would otherwise hold
                // memory without bound; this one goes over the limit.
                DropClient(id);
                return;
            }
            wire::Frame frame;
            for (;;) {
                const auto st = c->parser.Next(&frame);
                if (st == wire::FrameParser::Status::kNeedMore) break;
                if (st == wire::FrameParser::Status::kBad) {
                    DropClient(id);
                    return;
                }
                HandleFrame(c, frame);
                // The client is looked up by id again, because c must not be used once the client
                // has been dropped.
                if (!FindClient(id)) return;
            }
            // Counted again after frames were taken out, so the total holds only what is still
            // buffered.
            CountInput(c);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // n == 0 is an orderly close by the peer.
        DropClient(id);  // closed by the client, or failed
        return;
    }
}

void Service::Send(Client* c, const std::string& frame) {
    c->out += frame;
    // Writes whatever the socket accepts now; the rest stays in c->out, and EPOLLOUT stays watched
    // until it drains.
    while (!c->out.empty()) {
        const ssize_t n = ::send(c->fd, c->out.data(), c->out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c->out.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // The client is gone; its own event drops it.
        c->out.clear();
        break;
    }
    // A client whose unread output passes twice kMaxFrameBytes is cut off. The drop is posted
    // rather than done here, because Send runs inside handlers that still use c.
    if (c->out.size() > kMaxClientOutput) {
        // A client that does not read what it asked for is not served further.
        const std::uint64_t id = c->id;
        loop_.Post([this, id] { DropClient(id); });
        c->out.clear();
        ::shutdown(c->fd, SHUT_RDWR);
        return;
    }
    // EPOLLOUT is watched only while output is waiting, so an idle client does not wake the loop.
    loop_.Modify(c->watch, EPOLLIN | EPOLLRDHUP | (c->out.empty() ? 0u : EPOLLOUT));
}

void Service::Reply(Client* c, std::uint32_t sequence, int result) {
    Send(c, ReplyFrame(sequence, result));
}

void Service::ReplyTo(const Waiter& w, int result) {
    if (Client* c = FindClient(w.client)) Reply(c, w.sequence, result);
}

void Service::CountInput(Client* c) {
    const std::size_t now = c->parser.Buffered();
    // pending_input_ is the sum of every client's buffered bytes: this client's old share is
    // swapped for its new one.
    pending_input_ = pending_input_ - c->counted_input + now;
    c->counted_input = now;
}

void Service::DropClient(std::uint64_t id) {
    const auto it = clients_.find(id);
    if (it == clients_.end()) return;
    // The entry is taken out of the map first, so FindClient no longer returns it while the
    // cleanup below runs.
    std::unique_ptr<Client> c = std::move(it->second);
    clients_.erase(it);
    pending_input_ -= c->counted_input;
    loop_.Unwatch(c->watch);
    ::close(c->fd);
    if (Printer* p = c->printer) {
        // Only an exchange this client owns is closed; an exchange owned by another client stays
        // open.
        if (p->exchange && p->exchange->owner == id) CloseExchange(p);
        auto drop = [id](std::vector<RefreshRequest>& v) {
            std::erase_if(v, [id](const RefreshRequest& r) { return r.client == id; });
        };
        drop(p->refresh_now);
        drop(p->refresh_next);
        // This client may have been the last user of a printer whose queue vanished.
        MaybeErase(p);
    }
}

void Service::HandleFrame(Client* c, const wire::Frame& f) {
    // Every frame except kOpen needs an opened printer, so the handlers below can use c->printer
    // without checking it.
    if (f.type != Type::kOpen && !c->printer) {
        Reply(c, f.sequence, OVSRM_NO_PRINTER);
        return;
    }
    switch (f.type) {
        case Type::kOpen:
            return OnOpen(c, f);
        case Type::kGet:
            return OnGet(c, f);
        case Type::kSet:
            return OnSet(c, f);
        case Type::kRequest:
            return OnRequest(c, f);
        case Type::kRelease:
            return OnRelease(c, f);
        case Type::kSubscribe:
            return OnSubscribe(c, f);
        case Type::kUnsubscribe:
            return OnUnsubscribe(c, f);
        case Type::kUpdate:
            return OnUpdate(c, f);
        default:
            return Reply(c, f.sequence, OVSRM_BAD_ARGUMENT);
    }
}

void Service::OnOpen(Client* c, const wire::Frame& f) {
    wire::Reader r(f.payload);
    std::uint32_t mode;
    std::u16string name;
    // A client opens one printer for its whole life; a second kOpen is refused.
    if (!r.U32(&mode) || !r.Str16(&name) || !r.Done() || name.empty() || c->printer) {
        Reply(c, f.sequence, OVSRM_BAD_ARGUMENT);
        return;
    }
    Printer* p = FindPrinter(name);
    // A printer marked gone is refused, even though its entry is kept while others still use it.
    if (!p || p->gone) {
        // Perhaps a queue added since the last look: look again soon.
        if (discovery_) discovery_->RequestNow();
        Reply(c, f.sequence, OVSRM_NO_PRINTER);
        return;
    }
    c->printer = p;
    Reply(c, f.sequence, OVSRM_OK);
}

void Service::OnGet(Client* c, const wire::Frame& f) {
    wire::Reader r(f.payload);
    std::u16string name;
    if (!r.Str16(&name) || !r.Done()) return Reply(c, f.sequence, OVSRM_BAD_ARGUMENT);
    Printer* p = c->printer;
    const Bytes* value = nullptr;
    Bytes reply_text;
    // VLValue is not part of the record: it is read from this client's own exchange, and reading
    // it keeps the exchange alive.
    if (name == u"VLValue") {
        // The reply collected in the client's exchange, as NUL-terminated 8-bit text.
        if (!p->exchange || p->exchange->owner != c->id)
            return Reply(c, f.sequence, OVSRM_NO_EXCHANGE);
        TouchExchange(p);
        if (p->exchange->collected.empty()) return Reply(c, f.sequence, OVSRM_NO_VALUE_YET);
        reply_text.assign(p->exchange->collected.begin(), p->exchange->collected.end());
        // A collected "OK" is sent as the three bytes 'O', 'K', 0.
        reply_text.push_back(0);
        value = &reply_text;
    } else {
        if (!IsKnownValueName(name)) return Reply(c, f.sequence, OVSRM_FAILED);
        value = p->record.Find(name);
        if (!value) return Reply(c, f.sequence, OVSRM_NO_VALUE_YET);
    }
    Send(c, wire::Writer().I32(OVSRM_OK).Bytes(*value).Finish(Type::kReply, f.sequence));
}

void Service::OnSet(Client* c, const wire::Frame& f) {
    wire::Reader r(f.payload);
    std::u16string name;
    std::uint8_t form;
    std::vector<std::uint8_t> data;
    if (!r.Str16(&name) || !r.U8(&form) || !r.Bytes(&data) || !r.Done() ||
        (form != wire::kFormWide && form != wire::kFormBytes))
        return Reply(c, f.sequence, OVSRM_BAD_ARGUMENT);
    Printer* p = c->printer;
    Exchange* ex = p->exchange.get();
    const bool own = ex && ex->owner == c->id;

    if (name == srm::kStartExchangeMc || name == srm::kStartExchangeSend) {
        if (p->gone) return Reply(c, f.sequence, OVSRM_NO_PRINTER);
        // A broken exchange owned by this client is replaced by a new connection. A working one is
        // reused: it is answered at once if connected, or queued in opening until it connects.
        if (own && ex->broken) {
            // The printer closed the old connection: this start makes a new one.
            CloseExchange(p);
            ex = nullptr;
        } else if (own) {
            // Opened again by its owner: the same connection goes on.
            TouchExchange(p);
            if (ex->ready) return Reply(c, f.sequence, OVSRM_OK);
            ex->opening.push_back({c->id, f.sequence});
            return;
        }
        // A printer has at most one exchange, and none while a look is running, because both use
        // the same target.
        if (ex) return Reply(c, f.sequence, OVSRM_BUSY);
        if (p->poll_in_flight) return Reply(c, f.sequence, OVSRM_BUSY_POLLING);
        const int result = StartExchange(c, p, f.sequence);
        // On OVSRM_OK the reply waits in opening until the stream connects, closes, or the connect
        // timer runs out.
        if (result != OVSRM_OK) Reply(c, f.sequence, result);
        return;  // answered once connected
    }
    if (name == srm::kExchangeEnd) {
        if (!own) return Reply(c, f.sequence, ex ? OVSRM_BUSY : OVSRM_NO_EXCHANGE);
        CloseExchange(p);
        return Reply(c, f.sequence, OVSRM_OK);
    }
    if (name == srm::kExchangeRead) {
        if (!own) return Reply(c, f.sequence, ex ? OVSRM_BUSY : OVSRM_NO_EXCHANGE);
        const auto text16 = RelayText(form, data);
        if (!text16) return Reply(c, f.sequence, OVSRM_BAD_ARGUMENT);
        TouchExchange(p);
        // kGetResponse moves pending into collected. NO_VALUE_YET means nothing new has arrived
        // yet; FAILED means nothing more will come, because the printer closed the connection.
        if (*text16 == srm::kGetResponse) {
            // Whatever the printer has sent since the last ask joins the reply.
            if (ex->pending.empty())
                return Reply(c, f.sequence, ex->broken ? OVSRM_FAILED : OVSRM_NO_VALUE_YET);
            ex->collected += ex->pending;
            ex->pending.clear();
            return Reply(c, f.sequence, OVSRM_OK);
        }
        if (text16->empty()) return Reply(c, f.sequence, OVSRM_BAD_ARGUMENT);
        if (ex->broken) return Reply(c, f.sequence, OVSRM_FAILED);
        // A new request: what came back for the previous one is dropped.
        ex->pending.clear();
        ex->collected.clear();
        ex->stream->Write(text::ToAnsi(*text16));
        return Reply(c, f.sequence, OVSRM_OK);
    }
    if (name == srm::kOneWayValue) {
        auto bytes = OneWayBytes(form, data);
        if (!bytes || bytes->empty()) return Reply(c, f.sequence, OVSRM_BAD_ARGUMENT);
        // The owner of an exchange sends one-way data over that connection. Anyone else needs a
        // printer with no exchange and no look running, and gets a connection of its own.
        if (own) {
            if (ex->broken) return Reply(c, f.sequence, OVSRM_FAILED);
            TouchExchange(p);
            ex->stream->Write(*bytes);
            return Reply(c, f.sequence, OVSRM_OK);
        }
        if (ex) return Reply(c, f.sequence, OVSRM_BUSY);
        if (p->poll_in_flight) return Reply(c, f.sequence, OVSRM_BUSY_POLLING);
        if (p->gone) return Reply(c, f.sequence, OVSRM_NO_PRINTER);
        const int result = SendOneWay(c, p, f.sequence, std::move(*bytes));
        if (result != OVSRM_OK) Reply(c, f.sequence, result);
        return;  // answered once the data went out
    }
    Reply(c, f.sequence, OVSRM_FAILED);
}

void Service::OnRequest(Client* c, const wire::Frame& f) {
    wire::Reader r(f.payload);
    std::u16string request, keys;
    if (!r.Str16(&request) || !r.Str16(&keys) || !r.Done() || !wire::SplitNames(keys))
        return Reply(c, f.sequence, OVSRM_BAD_ARGUMENT);
    if (request != srm::kRefreshRequest) return Reply(c, f.sequence, OVSRM_FAILED);
    Printer* p = c->printer;
    if (p->gone) return Reply(c, f.sequence, OVSRM_NO_PRINTER);
    // Request ids skip 0 when the counter wraps: after 0xFFFFFFFF the next id would be 0, so 1 is
    // used instead.
    std::uint32_t id = next_request_++;
    if (id == 0) id = next_request_++;
    c->requests.insert(id);
    // The reply carrying the id goes out before the look starts, so kRequestDone still follows it
    // even if the look ends at once, as it does for a printer without a target.
    Send(c, wire::Writer().I32(OVSRM_OK).U32(id).Finish(Type::kReply, f.sequence));

    // The spooler's side is read at once; the printer's side by a look now,
    // or right after the one that is running (it may have begun too early).
    QueueState queue = ReadQueue(spool::DefaultSpooler(), p->name);
    // A queue the spooler no longer shows keeps its last known port name, so Port does not change
    // to empty.
    if (!queue.exists)
        if (const Bytes* port = p->record.Find(u"Port")) queue.port_name = status::PortName(*port);
    Notify(p, p->record.ApplyQueue(queue));
    // Snapshots begun up to now are older than this read, and ApplySnapshot skips them for this
    // printer.
    if (discovery_) p->queue_read_after = discovery_->LastStarted();
    if (p->poll_in_flight) {
        // Requests in refresh_next wait for the look after the running one; FinishPoll moves them
        // into refresh_now.
        p->refresh_next.push_back({c->id, id});
    } else {
        p->refresh_now.push_back({c->id, id});
        StartPoll(p, false);
    }
}

void Service::OnRelease(Client* c, const wire::Frame& f) {
    wire::Reader r(f.payload);
    std::uint32_t id;
    if (!r.U32(&id) || !r.Done()) return Reply(c, f.sequence, OVSRM_BAD_ARGUMENT);
    // Answered OK even for an unknown id. Releasing only withholds the kRequestDone; the look goes
    // on.
    c->requests.erase(id);
    auto drop = [&](std::vector<RefreshRequest>& v) {
        std::erase_if(v, [&](const RefreshRequest& q) { return q.client == c->id && q.id == id; });
    };
    drop(c->printer->refresh_now);
    drop(c->printer->refresh_next);
    Reply(c, f.sequence, OVSRM_OK);
}

void Service::OnSubscribe(Client* c, const wire::Frame& f) {
    wire::Reader r(f.payload);
    std::u16string keys;
    if (!r.Str16(&keys) || !r.Done()) return Reply(c, f.sequence, OVSRM_BAD_ARGUMENT);
    auto names = wire::SplitNames(keys);
    if (!names || names->size() > kMaxSubscriptionNames ||
        c->subscriptions.size() >= kMaxSubscriptions)
        return Reply(c, f.sequence, OVSRM_BAD_ARGUMENT);
    // Subscription ids come from a counter kept per client. A client may hold at most
    // kMaxSubscriptions subscriptions, each of at most kMaxSubscriptionNames names.
    const std::uint32_t id = c->next_subscription++;
    c->subscriptions[id].names = std::move(*names);
    Send(c, wire::Writer().I32(OVSRM_OK).U32(id).Finish(Type::kReply, f.sequence));
}

void Service::OnUnsubscribe(Client* c, const wire::Frame& f) {
    wire::Reader r(f.payload);
    std::uint32_t id;
    if (!r.U32(&id) || !r.Done()) return Reply(c, f.sequence, OVSRM_BAD_ARGUMENT);
    Reply(c, f.sequence, c->subscriptions.erase(id) ? OVSRM_OK : OVSRM_BAD_ARGUMENT);
}

void Service::OnUpdate(Client* c, const wire::Frame& f) {
    wire::Reader r(f.payload);
    std::u16string name;
    if (!r.Str16(&name) || !r.Done()) return Reply(c, f.sequence, OVSRM_BAD_ARGUMENT);
    if (!IsKnownValueName(name)) return Reply(c, f.sequence, OVSRM_FAILED);
    Printer* p = c->printer;
    if (p->gone) return Reply(c, f.sequence, OVSRM_NO_PRINTER);
    Reply(c, f.sequence, OVSRM_OK);
    // An update only starts a look; while one is running, poll_again makes FinishPoll start one
    // more after it.
    if (p->poll_in_flight)
        p->poll_again = true;
    else
        StartPoll(p, false);
}

// ------------------------------------------------------------------ relay

int Service::StartExchange(Client* c, Printer* p, std::uint32_t sequence) {
    // kNone means the printer has no address to connect to.
    if (p->target.kind == Target::Kind::kNone) return OVSRM_FAILED;
    auto ex = std::make_unique<Exchange>();
    ex->owner = c->id;
    Exchange* raw = ex.get();
    Stream::Callbacks cb;
    cb.connected = [this, p, raw] {
        raw->ready = true;
        loop_.Cancel(raw->connect_timer);
        raw->connect_timer = 0;
        for (const auto& w : raw->opening)
            ReplyTo(w, OVSRM_OK);
        raw->opening.clear();
        TouchExchange(p);
    };
    cb.data = [raw](std::string_view d) {
        // A printer that never stops talking is cut off at the bound.
        const std::size_t room =
            kMaxExchangeInput -
            std::min(kMaxExchangeInput, raw->pending.size() + raw->collected.size());
        raw->pending.append(d.substr(0, room));
    };
    cb.closed = [this, p, raw](int) {
        raw->broken = true;
        // A close before connecting counts as a failed open, and the exchange is removed at once.
        if (!raw->ready) {
            for (const auto& w : raw->opening)
                ReplyTo(w, OVSRM_FAILED);
            raw->opening.clear();
            CloseExchange(p);
        }
        // An open exchange whose printer closed stays until its owner ends it,
        // so what arrived before can still be read.
    };
    ex->stream = std::make_unique<Stream>(loop_, std::move(cb));
    if (!ex->stream->Connect(p->target)) return OVSRM_FAILED;
    ex->opening.push_back({c->id, sequence});
    // If the stream is not connected in time, every waiting opener gets TIMEOUT and the exchange
    // is closed.
    ex->connect_timer = loop_.After(options_.connect_timeout_ms, [this, p, raw] {
        raw->connect_timer = 0;
        for (const auto& w : raw->opening)
            ReplyTo(w, OVSRM_TIMEOUT);
        raw->opening.clear();
        CloseExchange(p);
    });
    p->exchange = std::move(ex);
    return OVSRM_OK;
}

void Service::TouchExchange(Printer* p) {
    Exchange* ex = p->exchange.get();
    if (!ex) return;
    loop_.Cancel(ex->idle_timer);
    // Each use re-arms the idle timer, so an exchange left unused for exchange_idle_ms is closed.
    ex->idle_timer = loop_.After(options_.exchange_idle_ms, [this, p] {
        if (p->exchange) p->exchange->idle_timer = 0;
        CloseExchange(p);
    });
}

void Service::CloseExchange(Printer* p) {
    if (!p->exchange) return;
    std::unique_ptr<Exchange> ex = std::move(p->exchange);
    loop_.Cancel(ex->connect_timer);
    loop_.Cancel(ex->idle_timer);
    // Openers still waiting get FAILED, so no open is left without an answer.
    for (const auto& w : ex->opening)
        ReplyTo(w, OVSRM_FAILED);
    Retire(std::move(ex->stream));
    // MaybeErase is posted rather than called, so the printer is not erased while callers up the
    // stack still use p.
    loop_.Post([this, name16 = p->name] {
        if (Printer* q = FindPrinter(name16)) MaybeErase(q);
    });
}

int Service::SendOneWay(Client* c, Printer* p, std::uint32_t sequence, std::string bytes) {
    if (p->target.kind == Target::Kind::kNone) return OVSRM_FAILED;
    auto w = std::make_unique<OneWay>();
    OneWay* raw = w.get();
    raw->waiter = {c->id, sequence};
    Stream::Callbacks cb;
    // Runs once every byte has been handed to the socket.
    cb.drained = [this, p, raw] {
        // Handed over: the caller may go on; the printer closes when it has read it.
        if (!raw->answered) {
            raw->answered = true;
            ReplyTo(raw->waiter, OVSRM_OK);
        }
        loop_.Cancel(raw->timer);
        // After the reply, the connection may linger up to kOneWayLingerMs for the printer to
        // close it; reaching that limit still counts as OK.
        raw->timer = loop_.After(kOneWayLingerMs, [this, p, raw] { EndOneWay(p, raw, OVSRM_OK); });
    };
    cb.closed = [this, p, raw](int error) {
        // A clean close after the data drained is OK. An error, or a close before everything
        // drained, is FAILED, which reaches the client only if it was not answered already.
        EndOneWay(p, raw, error == 0 && raw->answered ? OVSRM_OK : OVSRM_FAILED);
    };
    w->stream = std::make_unique<Stream>(loop_, std::move(cb));
    if (!w->stream->Connect(p->target)) return OVSRM_FAILED;
    w->stream->Write(bytes);
    w->stream->FinishWriting();
    // The overall limit for the send; when it runs out, the client gets TIMEOUT unless it was
    // answered already.
    w->timer = loop_.After(options_.one_way_timeout_ms,
                           [this, p, raw] { EndOneWay(p, raw, OVSRM_TIMEOUT); });
    p->one_ways.push_back(std::move(w));
    return OVSRM_OK;
}

void Service::EndOneWay(Printer* p, OneWay* w, int result) {
    // Looked up by pointer, because another path may have ended this send already; then only the
    // posted MaybeErase runs.
    for (auto it = p->one_ways.begin(); it != p->one_ways.end(); ++it) {
        if (it->get() != w) continue;
        loop_.Cancel(w->timer);
        if (!w->answered) ReplyTo(w->waiter, result);
        Retire(std::move(w->stream));
        p->one_ways.erase(it);
        break;
    }
    loop_.Post([this, name16 = p->name] {
        if (Printer* q = FindPrinter(name16)) MaybeErase(q);
    });
}

// ------------------------------------------------------------------ polling

void Service::StartRound() {
    // Re-armed first, so rounds keep coming every poll_interval_ms even when this one is skipped.
    loop_.After(options_.poll_interval_ms, [this] { StartRound(); });
    if (round_active_) return;
    // Take(0) does not wait, so the round is skipped while another process holds the polling
    // mutex. An abandoned mutex counts as taken.
    const auto taken = polling_mutex_.Take(0);
    if (taken != sync::WaitResult::kSignaled && taken != sync::WaitResult::kAbandoned) return;
    round_active_ = true;
    // The count starts at 1 so that a look ending inside StartPoll cannot reach 0 and end the
    // round before every look has started. With two printers it goes 1 → 3; both looks end → 1;
    // the final decrement → 0 → EndRound.
    round_outstanding_ = 1;  // held until every look has started
    for (auto& [name, p] : printers_) {
        if (p->gone || p->poll_in_flight) continue;
        ++round_outstanding_;
        StartPoll(p.get(), true);
    }
    // If no look started, or every look ended at once, the round ends here.
    if (--round_outstanding_ == 0) EndRound();
}

void Service::EndRound() {
    round_active_ = false;
    polling_mutex_.Release();
}

void Service::StartPoll(Printer* p, bool in_round) {
    if (p->poll_in_flight) return;
    p->poll_in_flight = true;
    p->poll_in_round = in_round;
    p->poll_buffer.clear();
    p->poll_phase = Printer::Phase::kQuery;
    p->query_outcome = PollOutcome::kFailed;
    p->pjl_code.reset();
    p->ipp_look.reset();
    p->standard_answered = false;
    if (p->target.kind == Target::Kind::kNone) {
        FinishPoll(p, PollOutcome::kFailed, {});
        return;
    }
    // While skip_query is set, the status query is left out of kQueryRecheckLooks - 1 looks in a
    // row. With 12, looks 1 to 11 skip it, and the 12th resets the counter and asks the query
    // again. A printer that needs no PJL and has an IPP address goes straight to IPP.
    if (p->skip_query && ++p->looks_without_query < kQueryRecheckLooks) {
        if (!p->standard_pjl && !p->target.ipp_uri.empty()) {
            StartIppLook(p);
            return;
        }
        p->poll_phase = Printer::Phase::kPjlStatus;
    } else {
        p->looks_without_query = 0;
    }
    // One timer covers the query and PJL phases; StartIppLook replaces it with a timer of its own.
    p->poll_timer = loop_.After(options_.poll_timeout_ms, [this, p] {
        p->poll_timer = 0;
        // Silent or too slow: the IPP address, if there is one, gets its own time.
        QueryFailed(p, PollOutcome::kFailed, false);
    });
    SendPoll(p);
}

void Service::QueryFailed(Printer* p, PollOutcome outcome, bool speaks_pjl) {
    Retire(std::move(p->poll_stream));
    // The query's outcome becomes the fallback result. A printer that echoed the query is then
    // asked for the PJL status on a new connection, because the old stream was retired just above.
    if (p->poll_phase == Printer::Phase::kQuery) {
        p->query_outcome = outcome;
        if (speaks_pjl) {
            p->poll_phase = Printer::Phase::kPjlStatus;
            p->poll_buffer.clear();
            SendPoll(p);
            return;
        }
    }
    // IPP is tried once, when the printer has an address; a failure during the IPP phase does not
    // start it again.
    if (p->poll_phase != Printer::Phase::kIpp && !p->target.ipp_uri.empty()) {
        StartIppLook(p);
        return;
    }
    // A PJL code already read counts as a standard answer even without IPP.
    if (p->pjl_code) {
        FinishStandard(p);
        return;
    }
    FinishPoll(p, p->query_outcome, {});
}

void Service::StartIppLook(Printer* p) {
    p->poll_phase = Printer::Phase::kIpp;
    loop_.Cancel(p->poll_timer);
    // IPP gets its own poll_timeout_ms. When that runs out, resetting ipp_look throws away the
    // thread's result.
    p->poll_timer = loop_.After(options_.poll_timeout_ms, [this, p] {
        p->poll_timer = 0;
        p->ipp_look.reset();
        if (p->pjl_code)
            FinishStandard(p);
        else
            FinishPoll(p, p->query_outcome, {});
    });
    // The library waits in real time.
    const auto real_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             SystemClock().RealDuration(options_.poll_timeout_ms))
                             .count();
    const int timeout_ms = static_cast<int>(std::clamp<long long>(real_ms, 1, INT_MAX));
    p->ipp_look = std::make_unique<IppLook>(
        loop_, p->target.ipp_uri, timeout_ms, [this, p](std::optional<IppStatus> status) {
            p->ipp_look.reset();
            // No IPP answer and no PJL code: the query's outcome stands.
            if (!status && !p->pjl_code) {
                FinishPoll(p, p->query_outcome, {});
                return;
            }
            p->standard_answered = true;
            // Either part may be missing: the IPP status, the PJL code or both go to
            // StandardStatusValues.
            FinishPoll(p, PollOutcome::kAnswered, StandardStatusValues(status, p->pjl_code));
        });
}

void Service::FinishStandard(Printer* p) {
    p->standard_answered = true;
    FinishPoll(p, PollOutcome::kAnswered, StandardStatusValues(std::nullopt, p->pjl_code));
}

void Service::SendPoll(Printer* p) {
    // A kept stream is reused between looks. poll_fresh records whether this ask uses a new
    // connection, which OnPollClosed needs.
    p->poll_fresh = !p->poll_stream || !p->poll_stream->open();
    if (p->poll_fresh) {
        Retire(std::move(p->poll_stream));
        Stream::Callbacks cb;
        cb.connected = [p] { p->poll_connected = true; };
        cb.data = [this, p](std::string_view d) { OnPollData(p, d); };
        cb.closed = [this, p](int error) { OnPollClosed(p, error); };
        p->poll_connected = false;
        p->poll_stream = std::make_unique<Stream>(loop_, std::move(cb));
        if (!p->poll_stream->Connect(p->target)) {
            QueryFailed(p, PollOutcome::kFailed, false);
            return;
        }
    }
    p->poll_stream->Write(p->poll_phase == Printer::Phase::kPjlStatus ? PjlInfoStatusRequest()
                                                                      : StatusQueryRequest());
}

void Service::OnPollData(Printer* p, std::string_view data) {
    if (!p->poll_in_flight) {
        // Nothing was asked: the connection is out of step. Start afresh.
        Retire(std::move(p->poll_stream));
        return;
    }
    p->poll_buffer.append(data);
    if (p->poll_phase == Printer::Phase::kPjlStatus) {
        int code = 0;
        std::size_t consumed = 0;
        switch (ParsePjlInfoStatus(p->poll_buffer, &code, &consumed)) {
            case PjlStatusParse::kIncomplete:
                return;
            case PjlStatusParse::kInvalid:
                QueryFailed(p, p->query_outcome, false);
                return;
            case PjlStatusParse::kComplete:
                p->pjl_code = code;
                // Bytes beyond the reply mean the connection is out of step, so it is not kept for
                // the next look.
                if (consumed != p->poll_buffer.size()) Retire(std::move(p->poll_stream));
                if (!p->target.ipp_uri.empty())
                    StartIppLook(p);
                else
                    FinishStandard(p);
                return;
        }
    }
    StatusReply reply;
    switch (ParseStatusReply(p->poll_buffer, &reply)) {
        case ReplyState::kIncomplete:
            return;
        case ReplyState::kInvalid:
            // An invalid reply that begins with the query's echo marks the printer as speaking
            // PJL, so QueryFailed asks for the PJL status next.
            QueryFailed(p, PollOutcome::kFailed, EchoesStatusQuery(p->poll_buffer));
            return;
        case ReplyState::kComplete:
            if (reply.consumed != p->poll_buffer.size()) Retire(std::move(p->poll_stream));
            FinishPoll(p, PollOutcome::kAnswered, reply.values);
            return;
    }
}

void Service::OnPollClosed(Printer* p, int /*error*/) {
    const bool connected = p->poll_connected;
    Retire(std::move(p->poll_stream));
    if (!p->poll_in_flight) return;  // an idle connection ended; the next look reconnects
    if (p->poll_phase == Printer::Phase::kIpp) return;  // the stream was already done with
    // A close before connecting, or after part of a reply, is a failure.
    if (!connected || !p->poll_buffer.empty()) {
        QueryFailed(p, PollOutcome::kFailed, false);
        return;
    }
    // Taken and closed without a word. On a connection kept from an earlier
    // look that may only mean the printer let it go: ask once more on a new one.
    if (!p->poll_fresh) {
        SendPoll(p);
        return;
    }
    QueryFailed(p, PollOutcome::kOff, false);
}

void Service::FinishPoll(Printer* p, PollOutcome outcome,
                         const std::map<std::u16string, Bytes>& values) {
    // A callback or timer that arrives after the look has finished does nothing.
    if (!p->poll_in_flight) return;
    p->poll_in_flight = false;
    loop_.Cancel(p->poll_timer);
    p->poll_timer = 0;
    p->ipp_look.reset();
    // The next looks skip the query only if this look was answered the standard ways; standard_pjl
    // records whether that answer included a PJL code.
    p->skip_query = p->standard_answered;
    p->standard_pjl = p->pjl_code.has_value();
    // An answered look keeps its connection for reuse; any other outcome drops it.
    if (outcome != PollOutcome::kAnswered) Retire(std::move(p->poll_stream));

    Notify(p, p->record.ApplyPoll(outcome, values));

    // Requests are answered after Notify, so a client gets kChanged before kRequestDone.
    CompleteRequests(p);
    if (p->poll_in_round) {
        p->poll_in_round = false;
        // Only looks started by a round count toward ending it, and the check keeps the count from
        // going below zero.
        if (round_outstanding_ > 0 && --round_outstanding_ == 0) EndRound();
    }
    if (!p->refresh_next.empty() || p->poll_again) {
        // refresh_now was emptied by CompleteRequests, so the swap moves the waiting requests in
        // and leaves refresh_next empty.
        p->refresh_now.swap(p->refresh_next);
        p->poll_again = false;
        if (!p->gone) {
            StartPoll(p, false);
            return;
        }
        // Nothing to look at any more: the requests end here.
        CompleteRequests(p);
    }
    // Posted, so p is not freed while callers up the stack still use it.
    if (p->gone)
        loop_.Post([this, name16 = p->name] {
            if (Printer* q = FindPrinter(name16)) MaybeErase(q);
        });
}

void Service::CompleteRequests(Printer* p) {
    std::vector<RefreshRequest> done;
    done.swap(p->refresh_now);
    for (const auto& r : done) {
        Client* c = FindClient(r.client);
        // A request already released, or one whose client is gone, gets nothing.
        if (!c || !c->requests.erase(r.id)) continue;
        Send(c, wire::Writer().U32(r.id).I32(OVSRM_OK).Finish(Type::kRequestDone, 0));
    }
}

void Service::Notify(Printer* p, const NameSet& changed) {
    if (changed.empty()) return;
    // Subscribers to PortEx are told whenever Port changes.
    const bool port_changed = changed.count(u"Port") != 0;
    for (auto& [id, c] : clients_) {
        if (c->printer != p) continue;
        for (const auto& [reg, sub] : c->subscriptions) {
            for (std::size_t i = 0; i < sub.names.size(); ++i) {
                const auto& n = sub.names[i];
                // A notification carries the subscription id and the name's index in it: if the
                // second name changed, the index is 1.
                if (changed.count(n) || (port_changed && n == kPortAlias))
                    Send(c.get(), wire::Writer()
                                      .U32(reg)
                                      .U32(static_cast<std::uint32_t>(i))
                                      .Finish(Type::kChanged, 0));
            }
        }
    }
}

// ------------------------------------------------------------------ printers

Service::Printer* Service::FindPrinter(const std::u16string& name) {
    const auto it = printers_.find(name);
    return it == printers_.end() ? nullptr : it->second.get();
}

void Service::ApplySnapshot(Snapshot snapshot) {
    if (!snapshot.ok) return;
    std::set<Printer*> seen;
    for (auto& q : snapshot.queues) {
        Printer* p = FindPrinter(q.state.name);
        if (!p) {
            auto fresh = std::make_unique<Printer>();
            fresh->name = q.state.name;
            fresh->record = Record(options_.fixed);
            p = fresh.get();
            printers_.emplace(q.state.name, std::move(fresh));
        } else if (snapshot.id != 0 && snapshot.id <= p->queue_read_after) {
            // Begun before a refresh read this queue: its view is older.
            seen.insert(p);
            // It is still marked seen, so a stale snapshot cannot mark the printer as vanished
            // either.
            continue;
        }
        seen.insert(p);
        p->gone = false;
        if (!(p->target == q.target)) {
            // The port moved: later looks and exchanges go to the new place.
            p->target = q.target;
            // A running look keeps its stream; otherwise the kept connection to the old place is
            // dropped.
            if (!p->poll_in_flight) Retire(std::move(p->poll_stream));
        }
        Notify(p, p->record.ApplyQueue(q.state));
    }
    std::vector<Printer*> vanished;
    for (auto& [name, p] : printers_)
        if (!seen.count(p.get()) && !p->gone && snapshot.id > p->queue_read_after)
            vanished.push_back(p.get());
    for (Printer* p : vanished) {
        p->gone = true;
        QueueState state;
        state.name = p->name;
        // The last known port name is kept while the queue is recorded as not existing.
        if (const Bytes* port = p->record.Find(u"Port")) state.port_name = status::PortName(*port);
        Notify(p, p->record.ApplyQueue(state));
        CloseExchange(p);
        MaybeErase(p);
    }
}

void Service::MaybeErase(Printer* p) {
    // A printer is erased only once it is gone and no look, exchange, one-way send or opened
    // client uses it.
    if (!p->gone || p->poll_in_flight || p->exchange || !p->one_ways.empty()) return;
    for (auto& [id, c] : clients_)
        if (c->printer == p) return;
    Retire(std::move(p->poll_stream));
    loop_.Cancel(p->poll_timer);
    printers_.erase(p->name);
}

void Service::Retire(std::unique_ptr<Stream> stream) {
    if (!stream) return;
    stream->Close();
    // Streams are freed on a later turn of the loop, so a stream retired from inside its own
    // callback is not destroyed while that callback runs. One posted task frees every retired
    // stream.
    retired_.push_back(std::move(stream));
    if (retire_posted_) return;
    retire_posted_ = true;
    loop_.Post([this] {
        retire_posted_ = false;
        retired_.clear();
    });
}

}  // namespace ov::vigilor
